// Tarnwick: starts the program. It reads no command line.

#include "installsettings.h"
#include "modconnection.h"
#include "modsharedobject.h"
#include "modstartup.h"
#include "programwindows.h"
#include "sdimain.h"
#include "singleinstance.h"
#include "systemhelpers.h"
#include "twerror.h"

#include <QApplication>
#include <QMainWindow>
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

// A later start asked for this copy: its open dialog when one waits for an answer,
// otherwise the main window.
void ShowRunningWindow()
{
    QWidget *target = QApplication::activeModalWidget();
    if (!target) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow *>(w) && w->isVisible())
                target = w;
        }
    }
    SingleInstance::BringToFront(target);
}
} // namespace

int main(int argc, char *argv[])
{
    PinLocalTimeZone();
    KeepFreedHeap();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));

    // A second copy ends before it shows or writes anything; it only asks the first to
    // bring its window to the front (and ends all the same when no answer comes).
    SingleInstance instance;
    if (!instance.TryLock()) {
        instance.AskRunningCopyToShow(1000);
        return 0;
    }
    instance.Listen(ShowRunningWindow);

    InstallSettings::setAppType(InstallSettings::AppKind::Manager);
    try {
        InstallSettings::EnsureInstalled();
        GetConnection();
    } catch (const TwError &e) {
        QMessageBox::critical(nullptr, QStringLiteral("Tarnwick"), e.description());
        return 1;
    }

    int rc = 1;
    if (Main(ProgramStartupWindows(LoadMainWindow)))
        rc = app.exec();
    ReleaseStartupWindows();
    ReleaseCurrentGeneralinfo();
    CloseConnection();
    return rc;
}
