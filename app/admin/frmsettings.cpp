/*
 * Edits the general information row: the user's name and company, the phone formats and the mail
 * account. Load copies the row into the boxes and Save writes them back; the mail type (0 none, 1
 * IMAP, 2 POP3) decides which account boxes are open and checked. For IMAP a job of JobRunner
 * reads the account's folders: m_listing marks that it runs, and m_listedAddress remembers the
 * server last asked, so that it is not asked again without need. onMailType sets the controls anew
 * whenever the type or m_listing changes.
 */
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
#include <QIntValidator>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace {
const QString kSettingsTitle = QStringLiteral("Tarnwick");

// A stored server "host:port" (or "imaps://host:port") as host and port; a server without a
// port keeps it empty.
std::pair<QString, QString> SplitPort(const QString &server)
{
    static const QRegularExpression withPort(QStringLiteral("^(.*[^/:]):(\\d{1,5})$"));
    const QRegularExpressionMatch m = withPort.match(server.trimmed());
    if (!m.hasMatch())
        return {server.trimmed(), QString()};
    return {m.captured(1), m.captured(2)};
}
} // namespace

frmSettings::frmSettings(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::frmSettings>())
{
    ui->setupUi(this);
    auto *group = new QButtonGroup(this);
    // The button ids are the mail types themselves: id 1 is what MailType() returns and what the
    // row keeps in MailSet.
    for (int i = 0; i < 3; ++i)
        group->addButton(optEmail(i), i);
    // A change of choice emits this twice, for the button going off and for the one going on; only
    // the second counts. It also comes when Load checks a button, so the boxes follow the stored
    // type.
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
    ui->txtImapPort->setValidator(new QIntValidator(1, 65535, ui->txtImapPort));
    connect(ui->cmdFolders, &QPushButton::clicked, this, [this] {
        // The same button stops a list being read.
        if (m_listing)
            JobRunner::Instance().Cancel();
        else
            RequestFolderList(false);
    });
    // Leaving the server boxes with an address not listed yet asks the server it names.
    for (QLineEdit *box : {ui->txtImap, ui->txtImapPort}) {
        // Loading a stored IMAP server and starting a list both record the address, so passing
        // through unchanged boxes asks no server. The request is quiet: a missing account name
        // brings no message while the form is still being filled in.
        connect(box, &QLineEdit::editingFinished, this, [this] {
            if (MailType() == 1 && !m_listing && ImapAddress() != m_listedAddress)
                RequestFolderList(true);
        });
    }
    try {
        Load();
    } catch (const TwError &e) {
        MessageService::Critical(this, kSettingsTitle, e.description());
    }
}

frmSettings::~frmSettings()
{
    // A list still being read is of no use any more; its session ends at once.
    if (m_listing)
        JobRunner::Instance().Cancel();
}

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
    // Load may have put the focus into an address box through onMailType; the window still opens
    // on the first name.
    ui->txtFname->setFocus();
}

void frmSettings::Load()
{
    m_loading = true;
    ui->txtWork->setText(QStringLiteral("(###) ###-####  Ext. ###"));
    ui->txtOthers->setText(QStringLiteral("(###) ###-####"));
    m_infos.Load(Generalinfos::All);
    ui->optEmail_0->setChecked(true);
    // Called directly, since checking a button that is already checked emits nothing and the boxes
    // would not be set for type 0. The same holds for onAuth(false) below.
    onMailType(0);
    ui->chkAuth->setChecked(false);
    onAuth(false);

    if (m_infos.Count() > 0) {
        const auto info = m_infos.Item(1);
        ui->txtLname->setText(info->Userlname().trimmed());
        ui->txtFname->setText(info->Userfname().trimmed());
        ui->txtCompany->setText(info->Usercompany());
        ui->txtSMTP->setText(info->Usersmtpserver().trimmed());
        // The incoming server goes to the box of its protocol.
        if (info->MailSet() == 1)
            ShowImapAddress(info->UserPOPServer());
        else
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
            // Emits idToggled, so onMailType has run before the next line. That also opens the
            // SMTP log-on boxes if chkAuth was checked above; until now type 0 kept chkAuth
            // disabled and them closed.
            optEmail(mailSet)->setChecked(true);
            if (MailType() == 1) {
                ui->txtOLEmail->setText(info->Userfromaddress().trimmed());
                // The stored folder stays chosen until the user lists the account's folders.
                const QString folder = info->DefMapiFolder();
                // The box gets an empty entry for no folder and then the stored one. "NA" is how
                // Save stores no folder, so it is not offered as a name.
                ui->cboFolders->clear();
                ui->cboFolders->addItem(QString());
                if (!folder.isEmpty() && folder != QLatin1String("NA"))
                    ui->cboFolders->addItem(folder);
                SelectComboByText(ui->cboFolders, folder);
            } else if (MailType() == 2) {
                ui->txtEmail->setText(info->Userfromaddress().trimmed());
            }
        }
    } else {
        // Without a row a fresh code is offered, since Save refuses an empty one.
        ui->txtCode->setText(NewGuidString());
    }
    m_addressAtOpening = MailType() == 1 ? ui->txtOLEmail->text()
                         : MailType() == 2 ? ui->txtEmail->text() : QString();
    m_loading = false;
}

void frmSettings::onMailType(int index)
{
    // Only the chosen kind's boxes take input: each protocol has its own incoming server,
    // and the account, password and SMTP boxes serve both. Choosing asks no server: the
    // folder list is read when the user asks for it.
    const bool imap = index == 1;
    const bool pop3 = index == 2;
    const bool account = imap || pop3;
    for (QWidget *w : std::initializer_list<QWidget *>{ui->lblOLEmail, ui->txtOLEmail, ui->lblImap, ui->txtImap,
                                                       ui->lblImapPort, ui->txtImapPort, ui->lblFolders})
        w->setEnabled(imap);
    // Locked while a list is being read, because FillFolderList will replace its entries.
    ui->cboFolders->setEnabled(imap && !m_listing);
    // Stays open during a list even if the type moves to POP3 or none, since it is then the button
    // that stops the list.
    ui->cmdFolders->setEnabled(imap || m_listing);
    for (QWidget *w : std::initializer_list<QWidget *>{ui->lblInfo_2, ui->txtEmail, ui->lblInfo_7, ui->txtPop})
        w->setEnabled(pop3);
    for (QWidget *w : std::initializer_list<QWidget *>{ui->lblInfo_3, ui->lblInfo_8, ui->lblInfo_9, ui->txtSMTP,
                                                       ui->txtAcct, ui->txtPwd, ui->chkAuth})
        w->setEnabled(account);
    ui->cmdTest->setEnabled(account && !m_listing);
    ui->fraPOP->setTitle(imap   ? QStringLiteral("Servers and log-on (IMAP)")
                         : pop3 ? QStringLiteral("Servers and log-on (POP3)")
                                : QStringLiteral("Servers and log-on"));
    // Has to follow the loop that enables chkAuth, because onAuth asks whether that box is
    // enabled.
    onAuth(account && ui->chkAuth->isChecked());
    if (imap)
        ui->txtOLEmail->setFocus();
    else if (pop3)
        ui->txtEmail->setFocus();
}

// The SMTP log-on boxes open only when chkAuth is both checked and enabled, so a check left over
// from an account opens nothing while the type is none.
void frmSettings::onAuth(bool checked)
{
    const bool on = checked && ui->chkAuth->isEnabled();
    for (QWidget *w : std::initializer_list<QWidget *>{ui->txtSMTPUserName, ui->txtSMTPPWD,
                                                       ui->lblSMTP_0, ui->lblSMTP_1})
        w->setEnabled(on);
}

// Joins the two boxes: "host" and "993" give "host:993", and "host:143" with "993" gives
// "host:993" too. With an empty port box the server is returned as typed, "host:143" included.
QString frmSettings::ImapAddress() const
{
    const QString port = ui->txtImapPort->text().trimmed();
    const QString server = ui->txtImap->text().trimmed();
    if (port.isEmpty() || server.isEmpty())
        return server;
    // A port typed into the server box too gives way to the port box's.
    return SplitPort(server).first + QLatin1Char(':') + port;
}

void frmSettings::ShowImapAddress(const QString &stored)
{
    const auto [server, port] = SplitPort(stored);
    ui->txtImap->setText(server);
    ui->txtImapPort->setText(port);
    // Built from the boxes again, so it has the same form as in later comparisons. The stored
    // server thus counts as listed, and opening the window asks no server.
    m_listedAddress = ImapAddress();
}

// For type 0 a filled POP box wins and the IMAP address is the fallback, so saving without an
// account does not lose a server that was typed in.
QString frmSettings::IncomingServer(int mailType) const
{
    if (mailType == 1)
        return ImapAddress();
    // Without an account the server of either box is kept.
    if (mailType == 0 && ui->txtPop->text().trimmed().isEmpty())
        return ImapAddress();
    return ui->txtPop->text();
}

void frmSettings::RequestFolderList(bool quiet)
{
    const QString server = ImapAddress();
    const QString account = ui->txtAcct->text().trimmed();
    const QString password = IncomingPassword().trimmed();
    const auto refuse = [&](const QString &text) {
        if (!quiet)
            MessageService::Show(this, {QMessageBox::NoIcon, kSettingsTitle, text, QMessageBox::Ok});
    };
    if (server.isEmpty())
        return refuse(QStringLiteral("Please enter your IMAP Server Address."));
    if (account.isEmpty())
        return refuse(QStringLiteral("Please enter your Account Name."));
    // Written by the job and read once it has ended; shared ownership keeps the string alive even
    // if the window is destroyed in between.
    auto text = std::make_shared<QString>();
    // Turns null when the dialog is destroyed, so a job that ends later does not call into a dead
    // object.
    QPointer<frmSettings> self(this);
    // The job works on copies of the server, account and password and touches no control. It
    // learns of a stop through the callback that asks Cancelled().
    const bool started = JobRunner::Instance().Start(
        JobRunner::Job::FolderList,
        [server, account, password, text](JobContext &job) {
            *text = ReadFolderList(server, account, password, [&job] { return job.Cancelled(); });
        },
        [self, text](const JobOutcome &outcome) {
            if (self)
                self->FoldersListed(outcome, *text);
        });
    if (!started)
        return refuse(QStringLiteral("Please wait until the work that runs now is done, then try again."));
    // Set only once the job has started: a refused start leaves the button and the boxes as they
    // were.
    m_listing = true;
    m_listedAddress = server;
    ui->cmdFolders->setText(QStringLiteral("&Stop"));
    onMailType(MailType());
}

void frmSettings::FoldersListed(const JobOutcome &outcome, const QString &text)
{
    // Comes first, since onMailType reads it to unlock the folder box and the test button.
    m_listing = false;
    ui->cmdFolders->setText(QStringLiteral("&List Folders"));
    onMailType(MailType());
    // A stopped list says nothing; a failed one says why, and the mail type stays as chosen.
    if (outcome.cancelled)
        return;
    if (!outcome.failure.isEmpty()) {
        // With the address forgotten, leaving the server boxes asks again even if nothing was
        // changed. After a stop it is kept, so a list the user stopped does not start again by
        // itself.
        m_listedAddress.clear();
        MessageService::Critical(this, kSettingsTitle, outcome.failure);
        return;
    }
    FillFolderList(text);
}

void frmSettings::FillFolderList(const QString &text)
{
    const QString previous = ui->cboFolders->currentText();
    ui->cboFolders->clear();
    if (!text.isEmpty()) {
        // "~Sent~Inbox" splits into "", "Sent" and "Inbox" and is shown as "", "Inbox", "Sent".
        // Names that differ only in case keep the order they came in.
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

// An empty box stands for the stored password, since Load does not show it; without a row the
// empty text comes back. Listing, testing and the check in Save share this rule.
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
    // A box without entries has index -1 and counts like the empty entry: both are stored as "NA".
    const QString folderText = ui->cboFolders->currentIndex() < 0 ? QString() : ui->cboFolders->currentText();
    const QString folder = folderText.isEmpty() ? QStringLiteral("NA") : folderText;

    // The checks from here on return at the first gap, before anything is written.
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
        if (IncomingServer(mailType).isEmpty())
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
        // The current object is preferred; the row loaded by this window is the fallback when
        // there is none.
        auto info = GetCurrentGeneralinfo();
        if (!info)
            info = m_infos.Item(1);
        info->setUserlname(ui->txtLname->text());
        info->setUserfname(ui->txtFname->text());
        info->setUsercompany(ui->txtCompany->text());
        info->setSMTPUserName(ui->txtSMTPUserName->text());
        // An empty box must not be written: it would wipe the stored password, which Load left out
        // of the box.
        if (!ui->txtSMTPPWD->text().isEmpty())
            info->setSMTPPWD(ui->txtSMTPPWD->text());
        info->setSMTPAuth(ui->chkAuth->isChecked());
        info->setUsersmtpserver(ui->txtSMTP->text().trimmed());
        info->setUserfromaddress(address.trimmed());
        info->setUserPOPServer(IncomingServer(mailType).trimmed());
        info->setUsername(ui->txtAcct->text().trimmed());
        if (!ui->txtPwd->text().isEmpty())
            info->setPassword(ui->txtPwd->text().trimmed());
        // True for IMAP and POP3 alike; MailSet tells the two apart.
        info->setUseMapi(mailType != 0);
        info->setMailSet(mailType);
        // The assignment limit belongs to the assignment settings: a profile save keeps it.
        info->setDefMapiFolder(folder);
        info->setPhoneFormatOther(ui->txtOthers->text().left(50));
        info->setPhoneFormatWork(ui->txtWork->text().left(50));
        info->Save();
    } else {
        // There is no stored password to fall back on here, so the boxes are written as they are.
        // With an account chosen, the check above has already refused an empty txtPwd.
        m_infos.Create(ui->txtCompany->text(), ui->txtFname->text(), address, ui->txtLname->text(),
                       ui->txtSMTP->text(), 0, mailType != 0, IncomingServer(mailType), ui->txtAcct->text(),
                       ui->txtPwd->text(), ui->txtCode->text(), mailType, 0, folder,
                       ui->txtWork->text().left(50), ui->txtOthers->text().left(50),
                       ui->chkAuth->isChecked(), ui->txtSMTPUserName->text(), ui->txtSMTPPWD->text(), true);
    }

    // When AppType() is 1 the user's name is kept in a rep record as well, which has to follow the
    // change.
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

    // Runs after the row is saved, so a failed save leaves the leads alone. Without an account the
    // address is empty and the leads keep theirs; in a first profile the address at opening is
    // empty, so a newly entered one is passed on.
    if (!address.isEmpty() && address != m_addressAtOpening) {
        Leads leads;
        leads.UpdateAllOwnerEmails(address, ui->txtCode->text());
    }
    // An exception above skips this, so the window stays open with its input.
    accept();
}

// Tries the values in the boxes without saving them, the outgoing server only after the incoming
// one has passed. The slot is connected without Guard, so it catches TwError itself.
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
            ? TestImapSettings(this, account, password, ImapAddress(), &incomingProtection)
            : TestPopSettings(this, account, password, ui->txtPop->text(), &incomingProtection);
        if (!incomingOk)
            return;
        const QString address = mailType == 1 ? ui->txtOLEmail->text() : ui->txtEmail->text();
        if (!TestSmtpSettings(this, account, address, ui->txtSMTP->text(), password,
                              ui->chkAuth->isChecked(), ui->txtSMTPUserName->text(), SmtpPassword(),
                              &outgoingProtection))
            return;
        MessageService::Show(this, {QMessageBox::NoIcon, QStringLiteral("Settings OK"),
                                    QStringLiteral("Mail settings verified by Server")
                                        + ProtectionSummary(incomingProtection, outgoingProtection),
                                    QMessageBox::Ok});
        // The account answered: its folders are listed for the choice of the inbox.
        if (mailType == 1)
            RequestFolderList(true);
    } catch (const TwError &e) {
        MessageService::Critical(this, kSettingsTitle, e.description());
    }
}
