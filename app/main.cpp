// Tarnwick: starts the program. It reads no command line.

#include "installsettings.h"
#include "modconnection.h"
#include "modsharedobject.h"
#include "modstartup.h"
#include "twerror.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>

namespace {
// Stands in for the main window until it is built: it finishes its load the way the main
// window does, by setting the ready flag and hiding the splash.
std::unique_ptr<QWidget> LoadMainWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->setObjectName(QStringLiteral("SDIMain"));
    window->setWindowTitle(QStringLiteral("Tarnwick"));
    auto *label = new QLabel(QStringLiteral("Database: %1").arg(InstallSettings::DatabasePath()), window.get());
    label->setAlignment(Qt::AlignCenter);
    window->setCentralWidget(label);
    window->resize(900, 600);
    window->show();
    SetMainWindowReady(true);
    if (QWidget *splash = SplashWindow())
        splash->hide();
    return window;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));

    InstallSettings::setAppType(InstallSettings::AppKind::Manager);
    try {
        InstallSettings::EnsureInstalled();
        GetConnection();
    } catch (const TwError &e) {
        QMessageBox::critical(nullptr, QStringLiteral("Tarnwick"), e.description());
        return 1;
    }

    int rc = 1;
    if (Main(DefaultStartupWindows(LoadMainWindow)))
        rc = app.exec();
    ReleaseStartupWindows();
    ReleaseCurrentGeneralinfo();
    CloseConnection();
    return rc;
}
