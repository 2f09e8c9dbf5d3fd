#pragma once
// The program-wide values every window reads: the settings record loaded at start-up.

#include "generalinfo.h"

#include <memory>

// The settings record the start-up loaded (item 1 of the settings list); empty before the
// start-up has set it and after it was released.
extern std::shared_ptr<Generalinfo> CurrentGeneralinfo;

// The same object for the whole run, so a change made in one window is seen by all.
std::shared_ptr<Generalinfo> GetCurrentGeneralinfo();

// Ends the run's use of the settings record (main window unload).
void ReleaseCurrentGeneralinfo();
