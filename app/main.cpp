// Tarnwick: starts the program. It reads no command line.

#include "frmcustomcolumn.h"
#include "frmleadcampaign.h"
#include "frmlogin.h"
#include "frmregion.h"
#include "frmsettings.h"
#include "installsettings.h"
#include "modconnection.h"
#include "modsharedobject.h"
#include "modstartup.h"
#include "sdimain.h"
#include "singleinstance.h"
#include "systemhelpers.h"
#include "twerror.h"

#include <QApplication>
#include <QMessageBox>

namespace {
// The main window, maximised once its load is through; a failed load is raised to the
// start-up, which reports it and ends the run.
std::unique_ptr<QWidget> LoadMainWindow()
{
    auto window = std::make_unique<SDIMain>();
    window->Load();
    window->showMaximized();
    return window;
}

StartupWindows ProgramWindows()
{
    StartupWindows w;
    w.profile = [] { return std::unique_ptr<QDialog>(new frmSettings); };
    w.customFields = [] { return std::unique_ptr<QDialog>(new frmCustomColumn); };
    w.regions = [] { return std::unique_ptr<QDialog>(new frmRegion); };
    w.campaigns = [] { return std::unique_ptr<QDialog>(new frmLeadCampaign); };
    // The e-mail import-map editor is not part of the program yet: step 4 is skipped.
    w.login = [] { return std::unique_ptr<QDialog>(new frmLogin); };
    w.mainWindow = LoadMainWindow;
    return w;
}
} // namespace

int main(int argc, char *argv[])
{
    PinLocalTimeZone();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));

    // A second copy ends before it shows or writes anything; the first is left alone.
    SingleInstance instance;
    if (!instance.TryLock())
        return 0;

    InstallSettings::setAppType(InstallSettings::AppKind::Manager);
    try {
        InstallSettings::EnsureInstalled();
        GetConnection();
    } catch (const TwError &e) {
        QMessageBox::critical(nullptr, QStringLiteral("Tarnwick"), e.description());
        return 1;
    }

    int rc = 1;
    if (Main(ProgramWindows()))
        rc = app.exec();
    ReleaseStartupWindows();
    ReleaseCurrentGeneralinfo();
    CloseConnection();
    return rc;
}
