#include "frmtechsupport.h"

#include "installsettings.h"
#include "maildiagnostics.h"
#include "messageservice.h"
#include "modconnection.h"
#include "twerror.h"
#include "ui_frmtechsupport.h"

#include <QGuiApplication>
#include <QScopeGuard>

namespace {
const QString kSupportTitle = QStringLiteral("Tarnwick");
}

frmTechSupport::frmTechSupport(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::frmTechSupport>())
{
    ui->setupUi(this);
    connect(ui->cmdSend, &QPushButton::clicked, this, [this] { MessageService::Guard(this, [&] { onSend(); }); });
    // A failure to read the settings row reaches the opener, which then shows no window.
    const QString mailbox = MailDiagnosticsSetting(UserSettings::Setting::SupportMailbox);
    if (!mailbox.isEmpty())
        ui->lblTo->setText(ui->lblTo->text() + QStringLiteral(" <") + mailbox + QLatin1Char('>'));
    ui->lblFrom->setText(QStringLiteral("From: ") + GetMyOwnerEmail());
}

frmTechSupport::~frmTechSupport() = default;

void frmTechSupport::onSend()
{
    const QString description = ui->txtBody->toPlainText();
    if (description.isEmpty()) {
        MessageService::Show(this, {QMessageBox::NoIcon, kSupportTitle,
                                    QStringLiteral("Please enter a brief description of your problem."),
                                    QMessageBox::Ok});
        return;
    }
    // Without a server or a mailbox the send could only fail with a misleading connection
    // message: the user is told which setting to fill in instead.
    const QStringList missing = MissingSupportSettings();
    if (!missing.isEmpty()) {
        QString text = QStringLiteral("The log file can not be sent.");
        for (const QString &key : missing)
            text += QStringLiteral("\n")
                + (key == QLatin1String("SupportSmtpServer") ? QStringLiteral("No support mail server is set")
                                                             : QStringLiteral("No support mailbox is set"))
                + QStringLiteral(" (setting \"%1\" in section \"Support\" of TW.ini).").arg(key);
        MessageService::Exclamation(this, kSupportTitle, text);
        return;
    }
    bool sent = false;
    try {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        sent = SendSupportMail(this, m_filetext, description, GetMyOwnerEmail());
    } catch (const TwError &e) {
        MessageService::Critical(this, kSupportTitle, e.description());
        return;
    } catch (const std::exception &e) {
        MessageService::Critical(this, kSupportTitle, QString::fromLocal8Bit(e.what()));
        return;
    }
    // A refused send has shown its own box; the description stays for another try.
    if (!sent)
        return;
    MessageService::Show(this, {QMessageBox::NoIcon, QStringLiteral("Please allow 24-48 hours for a response"),
                                QStringLiteral("File sent successfully!"), QMessageBox::Ok});
    accept();
}
