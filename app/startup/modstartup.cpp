#include "modstartup.h"

#include "currentuser.h"
#include "frmsplash.h"
#include "generalinfos.h"
#include "messageservice.h"
#include "modconnection.h"
#include "modsharedobject.h"
#include "rep.h"
#include "roles.h"
#include "twerror.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLayout>

namespace {
std::unique_ptr<frmSplash> g_splash;
std::unique_ptr<QWidget> g_mainWindow;

const QString kTitle = QStringLiteral("Tarnwick");

// Shows one set-up window modal under its step caption; whatever the user did there, the
// next step follows.
void RunSetupStep(const StartupWindows::Dialog &make, const QString &caption)
{
    if (!make)
        return;
    std::unique_ptr<QDialog> dlg = make();
    SetCaptionFitted(dlg.get(), caption);
    dlg->exec();
}

// The owner of the installation, as a single-user installation runs.
void BuildOwnerUser()
{
    Generalinfos infos;
    infos.Load(Generalinfos::All);
    Rep user;
    user.setHasTW(true);
    user.setFirstname(infos.Item(1)->Userfname());
    user.setLastname(infos.Item(1)->Userlname());
    user.setRepID(7);
    CurrentUser() = user;
    CurrentUser().setRole(RoleAdministrator);
}
} // namespace

void SetCaptionFitted(QWidget *window, const QString &caption)
{
    window->setWindowTitle(caption);
    // The title bar is the window manager's: room for the caption in a bold face, the
    // window icon and three buttons.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int needed = QFontMetrics(titleFont).horizontalAdvance(caption) + 160;
    QLayout *layout = window->layout();
    const bool fixed = layout && layout->sizeConstraint() == QLayout::SetFixedSize;
    if (layout)
        layout->activate();
    const int width = fixed ? window->width() : std::max(window->width(), window->sizeHint().width());
    if (width >= needed)
        return;
    if (fixed) {
        // A fixed-size editor keeps its height and takes the wider width as its fixed size.
        const int height = window->height();
        layout->setSizeConstraint(QLayout::SetDefaultConstraint);
        window->setFixedSize(needed, height);
        return;
    }
    window->setMinimumWidth(needed);
    window->resize(needed, window->height());
}

QWidget *SplashWindow()
{
    return g_splash.get();
}

void ReleaseStartupWindows()
{
    g_mainWindow.reset();
    g_splash.reset();
}

bool Main(const StartupWindows &windows)
{
    try {
        RunPendingUpdates();
        SetAppType(0);

        Generalinfos infos;
        infos.Load(Generalinfos::All);
        if (infos.Count() > 0) {
            CurrentGeneralinfo = infos.Item(1);
        } else {
            MessageService::Information(nullptr, QStringLiteral("First Time Run"),
                                        QStringLiteral("Please setup your User Profile now"));
            if (windows.profile)
                windows.profile()->exec();
            infos.Load(Generalinfos::All);
            if (infos.Count() == 0) {
                MessageService::Critical(nullptr, QStringLiteral("No user info found"),
                                         QStringLiteral("Program can not open without user settings"));
                return false;
            }
            CurrentGeneralinfo = infos.Item(1);
            const bool setup = MessageService::Show(
                nullptr, {QMessageBox::Information, QStringLiteral("Finish Setup?"),
                          QStringLiteral("Do you wish to setup your Other Information now?"),
                          QMessageBox::Yes | QMessageBox::No}) == QMessageBox::Yes;
            if (setup) {
                RunSetupStep(windows.customFields, QStringLiteral("Setup Custom Fields --Step 1 of 4"));
                RunSetupStep(windows.regions, QStringLiteral("Setup Region Codes/Customer Types --Step 2 of 4"));
                RunSetupStep(windows.campaigns, QStringLiteral("Setup Lead Campaigns --Step 3 of 4"));
                RunSetupStep(windows.importMaps, QStringLiteral("Import Prospects from Email --Step 4 of 4"));
            }
        }

        // A named Administrator with a password means several people share the data: each
        // signs in and works under his own role. Otherwise the owner runs the installation.
        if (SignInRequired()) {
            if (!windows.login || windows.login()->exec() != QDialog::Accepted)
                return false;
        } else {
            BuildOwnerUser();
        }

        g_splash = std::make_unique<frmSplash>();
        g_splash->show();
        g_splash->repaint();
        QApplication::processEvents();
    } catch (const TwError &e) {
        MessageService::Critical(nullptr, kTitle, e.description());
        return false;
    }

    try {
        if (!windows.mainWindow)
            throw TwError(TwErr::Fail, QStringLiteral("Main"), QStringLiteral("The main window is missing."));
        g_mainWindow = windows.mainWindow();
    } catch (const TwError &e) {
        // Without its main window the program has nothing to offer: the splash goes and the
        // run ends.
        g_splash->hide();
        MessageService::Critical(nullptr, kTitle, e.description());
        return false;
    }
    return true;
}
