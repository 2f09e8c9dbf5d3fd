/*
 * Shows the edition and version while the main window loads, then hides itself. The current user
 * must be set before construction, because Load picks the edition from the role. One single-shot
 * timer drives the rest: each timeout either hides the window or arms the next check.
 */
#include "frmsplash.h"

#include "currentuser.h"
#include "messageservice.h"
#include "modsharedobject.h"
#include "programversion.h"
#include "rep.h"
#include "roles.h"
#include "twerror.h"
#include "ui_frmsplash.h"

#include <QKeyEvent>
#include <QScreen>

frmSplash::frmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::frmSplash>())
{
    ui->setupUi(this);
    setFixedSize(size());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_timer.setObjectName(QStringLiteral("Timer1"));
    // As designed: a load that fails before setting the interval still checks after a second.
    m_timer.setInterval(1000);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &frmSplash::onTimer);
    m_timer.start();
    try {
        Load();
    } catch (const TwError &e) {
        MessageService::Critical(this, QStringLiteral("Tarnwick"), e.description());
    }
}

frmSplash::~frmSplash() = default;

void frmSplash::Load()
{
    switch (CurrentUser().Role()) {
    case RoleManager:
    case RoleAdministrator:
        ui->lblEdition->setText(QStringLiteral(" Manager Edition"));
        break;
    case RoleSalesRep:
        ui->lblEdition->setText(QStringLiteral(" Sales Edition"));
        break;
    // Other roles keep the label text of the form.
    default:
        break;
    }
    ui->lblVersion->setText(QStringLiteral("v ") + ProgramVersion());
    // Restarts the running timer, replacing the one-second wait with three seconds.
    m_timer.start(3000);
}

void frmSplash::onTimer()
{
    m_timer.stop();
    if (IsMainWindowReady()) {
        hide();
        return;
    }
    // Checks again every half second: a main window ready after 3.2 seconds is noticed at about
    // 3.5.
    m_timer.start(500);
}

void frmSplash::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}
