/*
 * Gathers the factories for the windows the start-up can open. Nothing is built here: each dialog
 * is made when its factory is called, anew each time and owned by the caller, while the main
 * window's factory is passed through from the argument.
 */
#include "programwindows.h"

#include "frmcustomcolumn.h"
#include "frmimport.h"
#include "frmleadcampaign.h"
#include "frmlogin.h"
#include "frmregion.h"
#include "frmsettings.h"

#include <QDialog>

StartupWindows ProgramStartupWindows(std::function<std::unique_ptr<QWidget>()> mainWindow)
{
    StartupWindows w;
    w.profile = [] { return std::unique_ptr<QDialog>(new frmSettings); };
    w.customFields = [] { return std::unique_ptr<QDialog>(new frmCustomColumn); };
    w.regions = [] { return std::unique_ptr<QDialog>(new frmRegion); };
    w.campaigns = [] { return std::unique_ptr<QDialog>(new frmLeadCampaign); };
    w.importMaps = [] { return std::unique_ptr<QDialog>(new frmImport); };
    w.login = [] { return std::unique_ptr<QDialog>(new frmLogin); };
    w.mainWindow = std::move(mainWindow);
    return w;
}
