/*
 * Asks for a user name and password and makes the matching user the current user of the run. The
 * constructor shows the database path and the last saved user name. OK checks that no box is
 * blank, saves the server and user name, sets the server name and then loads the users that match
 * the sign-in. One match closes the dialog as accepted, which Main needs to go on; otherwise the
 * dialog stays open for another try.
 */
#include "frmlogin.h"

#include "currentuser.h"
#include "installsettings.h"
#include "messageservice.h"
#include "modconnection.h"
#include "modsharedobject.h"
#include "rep.h"
#include "twerror.h"
#include "reps.h"
#include "ui_frmlogin.h"
#include "usersettings.h"

#include <QDir>

frmLogin::frmLogin(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::frmLogin>())
{
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(ui->cmdOK, &QPushButton::clicked, this, &frmLogin::onOk);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The installation works on its own database file: the box names it and cannot be
    // changed, so a user of a local file is never asked for a server.
    QString database;
    try {
        database = QDir::toNativeSeparators(InstallSettings::DatabasePath());
    } catch (const TwError &) {
        // No database named: the box stays empty and OK says so.
    }
    ui->cboServer->addItem(database);
    ui->cboServer->setCurrentIndex(0);
    ui->cboServer->setToolTip(ui->cboServer->currentText());
    ui->txtUserName->setText(UserSettings::Get(UserSettings::Setting::LoginUserName));
}

// Defined here because the unique_ptr needs the complete Ui::frmLogin to delete it, and the header
// only declares that class.
frmLogin::~frmLogin() = default;

void frmLogin::onOk()
{
    MessageService::Guard(this, [this] {
        const QString server = ui->cboServer->currentText();
        const QString user = ui->txtUserName->text();
        const QString password = ui->txtPassword->text();
        // Trimming serves the blank checks only; the name and password go to the query as typed.
        if (server.trimmed().isEmpty()) {
            MessageService::Critical(this, QStringLiteral("No Database Found"),
                                     QStringLiteral("Please enter the name of the Database Server"));
            return;
        }
        if (user.trimmed().isEmpty()) {
            MessageService::Critical(this, QStringLiteral("No User Name Found"),
                                     QStringLiteral("Please enter a valid User Name"));
            return;
        }
        if (password.trimmed().isEmpty()) {
            MessageService::Critical(this, QStringLiteral("No Password Found"),
                                     QStringLiteral("Please enter a valid Password"));
            return;
        }
        // Saved before the sign-in is tried, so a name that fails is still filled in next time.
        UserSettings::Save(UserSettings::Setting::LoginServer, server);
        UserSettings::Save(UserSettings::Setting::LoginUserName, user);
        SetServerName(server);

        Reps reps;
        reps.Load(Reps::SignIn, {user, password});
        // No match and several matches are both refused, so an ambiguous sign-in never picks a
        // user.
        if (reps.Count() == 1) {
            // Set before accept() ends the dialog, since the splash reads the current user's role
            // as soon as Main builds it.
            CurrentUser() = *reps.Item(1);
            m_signedIn = true;
            accept();
            return;
        }
        MessageService::Critical(this, QStringLiteral("Invalid Username/Password"),
                                 QStringLiteral("There was an error attempting to log onto Tarnwick"));
        ui->txtPassword->setFocus();
        ui->txtPassword->selectAll();
    });
}
