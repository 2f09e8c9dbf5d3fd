#pragma once
// The windows the program's start-up opens. The start-up itself names none of them; main
// (and tests that want the real ones) hand this set in.

#include "modstartup.h"

StartupWindows ProgramStartupWindows(std::function<std::unique_ptr<QWidget>()> mainWindow);
