#include "frmsettings.h"

#include "comboselect.h"
#include "currentuser.h"
#include "leads.h"
#include "maildiagnostics.h"
#include "messageservice.h"
#include "modsharedobject.h"
#include "rep.h"
#include "reps.h"
#include "systemhelpers.h"
#include "twerror.h"
#include "ui_frmsettings.h"
#include "waitcursor.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QTimer>

namespace {
const QString kSettingsTitle = QStringLiteral("Tarnwick");

} // namespace

frmSettings::frmSettings(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::frmSettings>())
{
    ui->setupUi(this);
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i)
        group->addButton(optEmail(i), i);
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            MessageService::Guard(this, [&] { onMailType(id); });
    });
    connect(ui->chkAuth, &QCheckBox::toggled, this, &frmSettings::onAuth);
    connect(ui->cmdOk, &QPushButton::clicked, this, &frmSettings::onSave);
    connect(ui->cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->cmdTest, &QPushButton::clicked, this, &frmSettings::onTest);
    for (QLineEdit *box : {ui->txtFname, ui->txtLname, ui->txtCompany}) {
        connect(box, &QLineEdit::editingFinished, this,
                [box] { box->setText(ProperCase(box->text())); });
    }
    ui->cboFolders->setEditable(false);
    try {
        Load();
    } catch (const TwError &e) {
        MessageService::Critical(this, kSettingsTitle, e.description());
    }
}

frmSettings::~frmSettings() = default;

QRadioButton *frmSettings::optEmail(int index) const
{
    switch (index) {
    case 1: return ui->optEmail_1;
    case 2: return ui->optEmail_2;
    default: return ui->optEmail_0;
    }
}

int frmSettings::MailType() const
{
    return ui->optEmail_2->isChecked() ? 2 : ui->optEmail_1->isChecked() ? 1 : 0;
}

void frmSettings::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui->txtFname->setFocus();
}

void frmSettings::Load()
{
    m_loading = true;
    ui->txtWork->setText(QStringLiteral("(###) ###-####  Ext. ###"));
    ui->txtOthers->setText(QStringLiteral("(###) ###-####"));
    m_infos.Load(Generalinfos::All);
    ui->optEmail_0->setChecked(true);
    onMailType(0);
    ui->chkAuth->setChecked(false);
    onAuth(false);

    if (m_infos.Count() > 0) {
        const auto info = m_infos.Item(1);
        ui->txtLname->setText(info->Userlname().trimmed());
        ui->txtFname->setText(info->Userfname().trimmed());
        ui->txtCompany->setText(info->Usercompany());
        ui->txtSMTP->setText(info->Usersmtpserver().trimmed());
        ui->txtPop->setText(info->UserPOPServer().trimmed());
        ui->txtAcct->setText(info->Username().trimmed());
        ui->txtSMTPUserName->setText(info->SMTPUserName().trimmed());
        ui->txtWork->setText(info->PhoneFormatWork());
        ui->txtOthers->setText(info->PhoneFormatOther());
        ui->txtCode->setText(info->AccessCode());
        if (info->SMTPAuth())
            ui->chkAuth->setChecked(true);
        // The passwords stay in the row: the boxes are left empty and an empty box keeps them.
        const int mailSet = info->MailSet();
        if (mailSet == 1 || mailSet == 2) {
            optEmail(mailSet)->setChecked(true);
            if (MailType() == 1) {
                ui->txtOLEmail->setText(info->Userfromaddress().trimmed());
                SelectComboByText(ui->cboFolders, info->DefMapiFolder());
            } else if (MailType() == 2) {
                ui->txtEmail->setText(info->Userfromaddress().trimmed());
            }
        }
    } else {
        ui->txtCode->setText(NewGuidString());
    }
    m_addressAtOpening = MailType() == 1 ? ui->txtOLEmail->text()
                         : MailType() == 2 ? ui->txtEmail->text() : QString();
    m_loading = false;
}

void frmSettings::onMailType(int index)
{
    // Only the chosen kind's boxes take input, and the texts name its protocol.
    const bool imap = index == 1;
    const bool pop3 = index == 2;
    const bool account = imap || pop3;
    for (QWidget *w : std::initializer_list<QWidget *>{ui->lblOLEmail, ui->txtOLEmail, ui->lblFolders, ui->cboFolders})
        w->setEnabled(imap);
    for (QWidget *w : std::initializer_list<QWidget *>{ui->lblInfo_2, ui->txtEmail})
        w->setEnabled(pop3);
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->lblInfo_3, ui->lblInfo_7, ui->lblInfo_8, ui->lblInfo_9, ui->txtPop, ui->txtSMTP,
             ui->txtAcct, ui->txtPwd, ui->cmdTest, ui->chkAuth})
        w->setEnabled(account);
    ui->lblInfo_7->setText(imap ? QStringLiteral("IMAP Server (incoming) :") : QStringLiteral("POP3 Server (incoming) :"));
    ui->fraPOP->setTitle(imap   ? QStringLiteral("Servers and log-on (IMAP)")
                         : pop3 ? QStringLiteral("Servers and log-on (POP3)")
                                : QStringLiteral("Servers and log-on"));
    onAuth(account && ui->chkAuth->isChecked());
    if (imap) {
        LoadFolders();
        ui->txtOLEmail->setFocus();
    } else if (pop3) {
        ui->txtEmail->setFocus();
    }
}

void frmSettings::onAuth(bool checked)
{
    const bool on = checked && ui->chkAuth->isEnabled();
    for (QWidget *w : std::initializer_list<QWidget *>{ui->txtSMTPUserName, ui->txtSMTPPWD,
                                                       ui->lblSMTP_0, ui->lblSMTP_1})
        w->setEnabled(on);
}

void frmSettings::LoadFolders()
{
    // Without a server and an account there is nothing to ask yet; the test fills the list.
    if (ui->txtPop->text().trimmed().isEmpty() || ui->txtAcct->text().trimmed().isEmpty()) {
        ui->cboFolders->clear();
        ui->cboFolders->addItem(QString());
        ui->cboFolders->setCurrentIndex(0);
        return;
    }
    WaitCursor wait;
    try {
        FillFolderList();
    } catch (const TwError &e) {
        ui->optEmail_0->setChecked(true);
        MessageService::Critical(this, kSettingsTitle, e.description());
    }
}

void frmSettings::FillFolderList()
{
    const QString previous = ui->cboFolders->currentText();
    ui->cboFolders->clear();
    const QString text = ListFolders(ui->txtPop->text().trimmed(), ui->txtAcct->text().trimmed(),
                                     IncomingPassword().trimmed());
    if (!text.isEmpty()) {
        QStringList pieces = text.split(QLatin1Char('~'));
        // Sorted, the empty entry (no folder) first.
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        ui->cboFolders->addItems(pieces);
    }
    if (ui->cboFolders->count() > 0)
        ui->cboFolders->setCurrentIndex(0);
    SelectComboByText(ui->cboFolders, previous);
}

QString frmSettings::IncomingPassword() const
{
    if (!ui->txtPwd->text().isEmpty() || m_infos.Count() == 0)
        return ui->txtPwd->text();
    return m_infos.Item(1)->Password().trimmed();
}

QString frmSettings::SmtpPassword() const
{
    if (!ui->txtSMTPPWD->text().isEmpty() || m_infos.Count() == 0)
        return ui->txtSMTPPWD->text();
    return m_infos.Item(1)->SMTPPWD().trimmed();
}

void frmSettings::onSave()
{
    MessageService::Guard(this, [this] { Save(); });
}

void frmSettings::Save()
{
    const QString folderText = ui->cboFolders->currentIndex() < 0 ? QString() : ui->cboFolders->currentText();
    const QString folder = folderText.isEmpty() ? QStringLiteral("NA") : folderText;

    auto refuse = [this](const QString &text) {
        MessageService::Critical(this, QStringLiteral("Invalid Save Record"), text);
    };
    if (ui->txtLname->text().isEmpty())
        return refuse(QStringLiteral("Please enter your last name"));
    if (ui->txtFname->text().isEmpty())
        return refuse(QStringLiteral("Please enter your first name"));
    if (ui->txtCompany->text().isEmpty())
        return refuse(QStringLiteral("Please enter your Company name"));
    if (ui->txtCode->text().isEmpty())
        return refuse(QStringLiteral("Please enter a unique Transmission Access Code"));

    auto ask = [this](const QString &text) {
        MessageService::Show(this, {QMessageBox::NoIcon, kSettingsTitle, text, QMessageBox::Ok});
    };
    const int mailType = MailType();
    if (mailType == 1 && ui->txtOLEmail->text().isEmpty())
        return ask(QStringLiteral("Please enter your Email Address."));
    if (mailType == 2 && ui->txtEmail->text().isEmpty())
        return ask(QStringLiteral("Please enter your Email Address."));
    if (mailType != 0) {
        if (ui->txtPop->text().isEmpty())
            return ask(mailType == 1 ? QStringLiteral("Please enter your IMAP Server Address.")
                                     : QStringLiteral("Please enter your POP Server Address."));
        if (ui->txtSMTP->text().isEmpty())
            return ask(QStringLiteral("Please enter your SMTP Server Address."));
        if (ui->txtAcct->text().isEmpty())
            return ask(QStringLiteral("Please enter your Account Name."));
        if (IncomingPassword().isEmpty())
            return ask(QStringLiteral("Please enter your Password."));
    } else {
        const bool blank = MessageService::Show(
            this, {QMessageBox::Critical, QStringLiteral("Warning: No Email Information"),
                   QStringLiteral("You have not entered your Email Account Information.\r\n"
                                  "Tarnwick will NOT be able to retrieve/send leads without this information\r\n"
                                  "Are you sure you wish to leave this information blank?"),
                   QMessageBox::Yes | QMessageBox::No}) == QMessageBox::Yes;
        if (!blank)
            return;
    }
    const QString address = mailType == 1 ? ui->txtOLEmail->text()
                            : mailType == 2 ? ui->txtEmail->text() : QString();

    if (m_infos.Count() > 0) {
        auto info = GetCurrentGeneralinfo();
        if (!info)
            info = m_infos.Item(1);
        info->setUserlname(ui->txtLname->text());
        info->setUserfname(ui->txtFname->text());
        info->setUsercompany(ui->txtCompany->text());
        info->setSMTPUserName(ui->txtSMTPUserName->text());
        if (!ui->txtSMTPPWD->text().isEmpty())
            info->setSMTPPWD(ui->txtSMTPPWD->text());
        info->setSMTPAuth(ui->chkAuth->isChecked());
        info->setUsersmtpserver(ui->txtSMTP->text().trimmed());
        info->setUserfromaddress(address.trimmed());
        info->setUserPOPServer(ui->txtPop->text().trimmed());
        info->setUsername(ui->txtAcct->text().trimmed());
        if (!ui->txtPwd->text().isEmpty())
            info->setPassword(ui->txtPwd->text().trimmed());
        info->setUseMapi(mailType != 0);
        info->setMailSet(mailType);
        // The assignment limit belongs to the assignment settings: a profile save keeps it.
        info->setDefMapiFolder(folder);
        info->setPhoneFormatOther(ui->txtOthers->text().left(50));
        info->setPhoneFormatWork(ui->txtWork->text().left(50));
        info->Save();
    } else {
        m_infos.Create(ui->txtCompany->text(), ui->txtFname->text(), address, ui->txtLname->text(),
                       ui->txtSMTP->text(), 0, mailType != 0, ui->txtPop->text(), ui->txtAcct->text(),
                       ui->txtPwd->text(), ui->txtCode->text(), mailType, 0, folder,
                       ui->txtWork->text().left(50), ui->txtOthers->text().left(50),
                       ui->chkAuth->isChecked(), ui->txtSMTPUserName->text(), ui->txtSMTPPWD->text(), true);
    }

    if (AppType() == 1) {
        Reps reps;
        reps.Load(Reps::All);
        if (reps.Count() > 0) {
            auto rep = reps.Item(1);
            rep->setFirstname(ui->txtFname->text());
            rep->setLastname(ui->txtLname->text());
            rep->Save();
        }
    }

    if (!address.isEmpty() && address != m_addressAtOpening) {
        Leads leads;
        leads.UpdateAllOwnerEmails(address, ui->txtCode->text());
    }
    accept();
}

void frmSettings::onTest()
{
    const int mailType = MailType();
    if (mailType == 0)
        return;
    WaitCursor wait;
    try {
        if (!HasInternetConnection()) {
            MessageService::Critical(this, kSettingsTitle,
                                     QStringLiteral("An Internet Connection could not be detected. Please retry later."));
            return;
        }
        const QString account = ui->txtAcct->text();
        const QString password = IncomingPassword();
        QString incomingProtection, outgoingProtection;
        const bool incomingOk = mailType == 1
            ? TestImapSettings(this, account, password, ui->txtPop->text(), &incomingProtection)
            : TestPopSettings(this, account, password, ui->txtPop->text(), &incomingProtection);
        if (!incomingOk)
            return;
        const QString address = mailType == 1 ? ui->txtOLEmail->text() : ui->txtEmail->text();
        if (!TestSmtpSettings(this, account, address, ui->txtSMTP->text(), password,
                              ui->chkAuth->isChecked(), ui->txtSMTPUserName->text(), SmtpPassword(),
                              &outgoingProtection))
            return;
        if (mailType == 1)
            FillFolderList();
        MessageService::Show(this, {QMessageBox::NoIcon, QStringLiteral("Settings OK"),
                                    QStringLiteral("Mail settings verified by Server")
                                        + ProtectionSummary(incomingProtection, outgoingProtection),
                                    QMessageBox::Ok});
    } catch (const TwError &e) {
        MessageService::Critical(this, kSettingsTitle, e.description());
    }
}
