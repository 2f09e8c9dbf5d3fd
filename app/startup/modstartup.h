#pragma once
// The program's start: the one-time database update, the settings row or the first-run
// set-up, the current user (signed in, or the owner), the splash and the main window.

#include <QString>
#include <functional>
#include <memory>

class QDialog;
class QWidget;

// The windows the start-up opens, handed in by the program's main (and by tests standing
// in for them), so the start-up names none of them. A set-up window that is not part of
// the program yet is left empty and skipped.
struct StartupWindows
{
    using Dialog = std::function<std::unique_ptr<QDialog>()>;
    Dialog profile;        // the user profile (frmSettings)
    Dialog customFields;   // set-up step 1
    Dialog regions;        // set-up step 2
    Dialog campaigns;      // set-up step 3
    Dialog importMaps;     // set-up step 4
    Dialog login;          // sign-in; accepted once a user signed in
    // Loads and shows the main window; it sets the ready flag and hides the splash near the
    // end of its load. A failure is raised as TwError.
    std::function<std::unique_ptr<QWidget>()> mainWindow;
};

// Runs the start-up. True when the main window is up and the program runs on; false when
// the program is to end (an error was shown, no settings row, sign-in cancelled).
bool Main(const StartupWindows &windows);

// The splash window while the run lasts (null before Main showed it).
QWidget *SplashWindow();

// Gives a window its caption and widens it, when needed, so its title bar shows the
// caption whole (the set-up steps put long captions on small editors).
void SetCaptionFitted(QWidget *window, const QString &caption);

// Unloads the windows Main made, before the application object goes.
void ReleaseStartupWindows();
