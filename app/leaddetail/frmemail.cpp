#include "frmemail.h"
#include "ui_frmemail.h"

#include "emailtemplates.h"
#include "messageservice.h"
#include "prospectmail.h"
#include "twerror.h"

#include <QPalette>

frmEmail::frmEmail(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::frmEmail>()),
      m_templates(std::make_unique<Emailtemplates>())
{
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // A white sheet, like the message being written: the window's own palette, which every
    // style paints and its labels take over.
    QPalette sheet = palette();
    sheet.setColor(QPalette::Window, Qt::white);
    setPalette(sheet);
    setAutoFillBackground(true);
    connect(ui->cboTemplate, &QComboBox::activated, this, &frmEmail::onTemplateChosen);
    connect(ui->cmdSend, &QPushButton::clicked, this, &frmEmail::onSend);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadTemplates();
}

frmEmail::~frmEmail() = default;

void frmEmail::LoadTemplates()
{
    // Without templates the message can still be written by hand.
    MessageService::Guard(this, [this] {
        try {
            m_templates->Load(Emailtemplates::All);
        } catch (const TwError &e) {
            m_templates->Clear();
            throw e.rethrownAs(e.number(), QStringLiteral("LoadTemplates"));
        }
        for (const auto &t : *m_templates)
            ui->cboTemplate->addItem(t->Templatedesc(), t->Emailtemplateid());
    });
    ui->cboTemplate->setCurrentIndex(-1);
}

void frmEmail::setLeadEmail(const QString &email)
{
    m_leadEmail = email;
    ui->lblSendto->setText(email);
}

void frmEmail::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui->txtSubject->setFocus();
}

void frmEmail::onTemplateChosen(int index)
{
    if (index < 0)
        return;
    MessageService::Guard(this, [&] {
        const auto chosen = m_templates->Item(QString::number(ui->cboTemplate->itemData(index).toLongLong()));
        // Appended at the very end, after whatever the body holds: the body is never replaced.
        QPlainTextEdit *body = ui->txtMemo;
        body->setPlainText(body->toPlainText() + chosen->emailtemplate());
        body->moveCursor(QTextCursor::End);
    });
}

void frmEmail::onSend()
{
    const QString body = ui->txtMemo->toPlainText();
    if (body.isEmpty()) {
        MessageService::Critical(this, QStringLiteral("No message found"),
                                 QStringLiteral("Please enter a message in the body of the Email"));
        return;
    }
    // Lead fields hold a lone blank when empty: that is no address either.
    if (m_leadEmail.trimmed().isEmpty()) {
        MessageService::Critical(this, QStringLiteral("No email address for lead found"),
                                 QStringLiteral("Please enter an email address in the lead info screen before sending email"));
        return;
    }
    ProspectMail::Outcome outcome = ProspectMail::Queued;
    // A failure keeps the window with the message as typed.
    if (!MessageService::Guard(this, [&] {
            outcome = ProspectMail::Queue(m_leadId, m_leadEmail, ui->txtSubject->text(), body);
        }))
        return;
    switch (outcome) {
    case ProspectMail::NoSettings:
        MessageService::Critical(this, QStringLiteral("User has not entered data in Settings screen"),
                                 QStringLiteral("No User Settings are found in database"));
        break;
    case ProspectMail::NoSmtpServer:
        MessageService::Critical(this, QStringLiteral("Invalid Email Setup"),
                                 QStringLiteral("You must setup your Email SMTP Server on the Settings screen before "
                                                "sending email"));
        break;
    case ProspectMail::Queued:
        m_queued = true;
        break;
    }
    accept();
}
