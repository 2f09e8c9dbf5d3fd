// Tarnwick: opens the installation's database and shows the main window.

#include "installsettings.h"
#include "modconnection.h"
#include "modstatic.h"
#include "twerror.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>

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

    QMainWindow window;
    window.setObjectName(QStringLiteral("SDIMain"));
    window.setWindowTitle(QStringLiteral("Tarnwick"));
    auto *label = new QLabel(QStringLiteral("Database: %1").arg(InstallSettings::DatabasePath()), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(900, 600);
    window.show();
    const int rc = app.exec();
    CloseConnection();
    return rc;
}
