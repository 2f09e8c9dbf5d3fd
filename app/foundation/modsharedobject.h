#pragma once
// The program-wide values every window reads (the settings record, the installation kind,
// the main window's ready flag) and the one-time database update the start-up runs.

#include "generalinfo.h"

#include <memory>

// The settings record the start-up loaded (item 1 of the settings list); empty before the
// start-up has set it and after it was released.
extern std::shared_ptr<Generalinfo> CurrentGeneralinfo;

// The same object for the whole run, so a change made in one window is seen by all.
std::shared_ptr<Generalinfo> GetCurrentGeneralinfo();

// Ends the run's use of the settings record (main window unload).
void ReleaseCurrentGeneralinfo();

// Installation kind: 0 manager, 1 sales. It picks the installation's settings group and the
// per-user settings applications ("TWAGENT"/"TWNAGENT" or "TWAGENTS"/"TWNAGENTS").
long AppType();
void SetAppType(long kind);

// Set once by the main window near the end of its load; the splash polls it.
void SetMainWindowReady(bool ready);
bool IsMainWindowReady();

// Runs the one-time database update when the per-user setting "TW"/"Updates"/"101" says it
// is due (missing or "0") and records "1" once it went through.
void RunPendingUpdates();

// Gives table Rep its four sign-in columns. A database that already has them (created from
// the current schema, or updated by another user's start) is left as it is; the change runs
// as one transaction, so a failure leaves the table as it was.
void ApplyUpdate101();
