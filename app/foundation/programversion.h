#pragma once
// The program's version as the splash and the about box show it: major.minor.revision.

#include <QString>

QString ProgramVersion();
