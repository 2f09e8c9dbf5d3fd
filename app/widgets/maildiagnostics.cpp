/*
 * Tests the mail account settings, lists IMAP folders and sends the support message. The tests,
 * the support mail and ListFolders run their sessions through offWindowThread, which blocks the
 * asking window and returns the work's result. A failed MailResult then becomes a message box and
 * false or, for the folder list, a TwError. The tests also hand back the connection's protection
 * text, which ProtectionSummary puts into words.
 */
#include "maildiagnostics.h"

#include "imapsession.h"
#include "jobrunner.h"
#include "mailcomposer.h"
#include "mailresult.h"
#include "messageservice.h"
#include "modsharedobject.h"
#include "pop3session.h"
#include "smtpsender.h"
#include "systemhelpers.h"
#include "twerror.h"
#include "usersettings.h"

#include <QApplication>
#include <QPointer>
#include <QSet>
#include <QWidget>

namespace {
const QString kDiagnosticsTitle = QStringLiteral("Tarnwick");
const QString kCrLf = QStringLiteral("\r\n");

// A session can wait on the server for many seconds: it runs as a job of the runner so
// the window that asked keeps repainting, and that window takes no input meanwhile, so the
// same test cannot start twice.
template <typename Work>
auto offWindowThread(JobRunner::Job job, QWidget *parent, Work work)
{
    // A QPointer, because the window may be destroyed while the job runs; it then turns null and
    // the enabling below is skipped. Without a parent the active window is blocked, and there may
    // be none.
    QPointer<QWidget> window = parent ? parent->window() : QApplication::activeWindow();
    // Remembered so that a window somebody else had already disabled is not enabled at the end.
    const bool wasEnabled = window && window->isEnabled();
    if (wasEnabled)
        window->setEnabled(false);
    // Exists before the job fills it in, so the work's result type needs a default constructor.
    // The job writes to it by reference, which relies on Run returning only once the work has
    // ended.
    decltype(work()) result{};
    try {
        JobRunner::Instance().Run(job, [&](JobContext &) { result = work(); });
    } catch (...) {
        // A failed job must free the window too, or it would take no input any more; the exception
        // then goes on to the caller.
        if (wasEnabled && window)
            window->setEnabled(true);
        throw;
    }
    if (wasEnabled && window)
        window->setEnabled(true);
    return result;
}

void showFailure(QWidget *parent, const QString &heading, const QString &detail)
{
    MessageService::Show(parent, {QMessageBox::NoIcon, kDiagnosticsTitle, heading + kCrLf + detail, QMessageBox::Ok});
}
} // namespace

// Trimming here lets the callers test with isEmpty alone: a setting of nothing but blanks counts
// as not set.
QString MailDiagnosticsSetting(UserSettings::Setting setting)
{
    return UserSettings::Get(setting).trimmed();
}

QString ListFolders(const QString &server, const QString &account, const QString &password)
{
    // The null parent makes offWindowThread block the active window, and the empty function means
    // that no cancel check is supplied.
    return offWindowThread(JobRunner::Job::FolderList, nullptr,
                           [&] { return ReadFolderList(server, account, password, {}); });
}

// Works on the calling thread and opens no window, so a job can call it directly and pass its own
// cancel check. A failed logon or listing is raised as TwError, so a returned text always stands
// for a complete listing.
QString ReadFolderList(const QString &server, const QString &account, const QString &password,
                       const std::function<bool()> &cancelled)
{
    const QString source = QStringLiteral("ListFolders");
    QList<ImapFolder> folders;
    ImapSession session(server, account, password);
    session.SetCancelCheck(cancelled);
    // r keeps the first failure: the folders are read only after a good logon, and LogOff runs
    // only after a good listing. The outcome of LogOff itself is not looked at.
    MailResult r = session.LogOn();
    if (r.Ok())
        r = session.Folders(&folders);
    if (r.Ok())
        session.LogOff();
    if (!r.Ok())
        throw TwError(TwErr::Fail, source, r.IncomingMessage(MailResult::Wording::ConnectionTest));

    QStringList names;
    QSet<QString> topLevel;
    for (const ImapFolder &top : std::as_const(folders)) {
        if (top.depth != 1)
            continue;
        // Case-folded, so that INBOX and Inbox count as one top-level folder; the spelling met
        // first is the one listed.
        const QString folded = top.name.toCaseFolded();
        if (topLevel.contains(folded))
            continue;
        topLevel.insert(folded);
        names << top.name;
        // Subfolders are found by their parent's path, so the order in which the server lists
        // folders does not matter. Each follows its parent in the result, and folders deeper than
        // 2 are left out.
        for (const ImapFolder &sub : std::as_const(folders)) {
            if (sub.depth == 2 && sub.parentPath == top.path)
                names << sub.name;
        }
    }
    // INBOX with a subfolder Old, followed by Sent, gives "--~INBOX~Old~Sent~"; without folders
    // the text is just "--~". Each name ends with the separator, the last one included.
    QString text = QStringLiteral("--~");
    for (const QString &n : std::as_const(names))
        text += n + QLatin1Char('~');
    return text;
}

QString ListFolders()
{
    const auto info = GetCurrentGeneralinfo();
    if (!info)
        throw TwError(TwErr::InvalidCall, QStringLiteral("ListFolders"),
                      QStringLiteral("The mail account settings are not loaded."));
    return ListFolders(info->UserPOPServer().trimmed(), info->Username().trimmed(),
                       info->Password().trimmed());
}

// Gives a text to be appended to a message, hence the two line breaks at its start. "TLSv1.3"
// becomes "encrypted, TLSv1.3" and the exact word "none" becomes "not encrypted"; everything else,
// an empty text included, reads "unknown".
QString ProtectionSummary(const QString &incoming, const QString &outgoing)
{
    const auto describe = [](const QString &protection) {
        if (protection.startsWith(QLatin1String("TLS")))
            return QStringLiteral("encrypted, ") + protection;
        if (protection == QLatin1String("none"))
            return QStringLiteral("not encrypted");
        return QStringLiteral("unknown");
    };
    return kCrLf + kCrLf + QStringLiteral("Incoming mail server: ") + describe(incoming) + kCrLf
           + QStringLiteral("Outgoing mail server: ") + describe(outgoing);
}

bool HasInternetConnection()
{
    return IsInternetConnected();
}

namespace {

// Logs on to an incoming server off the window's thread and logs off again; the failure box
// names the kind of server.
template <class Session>
bool testIncoming(QWidget *parent, const QString &account, const QString &password, const QString &server,
                  QString *protection, const QString &failureTitle)
{
    QString got;
    const MailResult r = offWindowThread(JobRunner::Job::ConnectionTest, parent, [&] {
        Session session(server, account, password);
        const MailResult result = session.LogOn();
        // Read whatever the outcome of the logon, and before LogOff ends the session, so the
        // caller gets the text for a failed test as well.
        got = session.Protection();
        if (result.Ok())
            session.LogOff();
        return result;
    });
    // Copied out only after the job has ended, and before the result is judged; a caller with no
    // interest in the protection passes null.
    if (protection)
        *protection = got;
    if (r.Ok())
        return true;
    showFailure(parent, failureTitle, r.IncomingMessage(MailResult::Wording::ConnectionTest));
    return false;
}

} // namespace

bool TestPopSettings(QWidget *parent, const QString &account, const QString &password,
                     const QString &popServer, QString *protection)
{
    return testIncoming<Pop3Session>(parent, account, password, popServer, protection,
                                     QStringLiteral("There was an error connecting to your POP Server"));
}

bool TestImapSettings(QWidget *parent, const QString &account, const QString &password,
                      const QString &imapServer, QString *protection)
{
    return testIncoming<ImapSession>(parent, account, password, imapServer, protection,
                                     QStringLiteral("There was an error connecting to your IMAP Server"));
}

// Sends a real message instead of only logging on. It goes to the recipient from the settings or,
// when that is blank, to the sender's own address. The two unnamed parameters are ignored.
bool TestSmtpSettings(QWidget *parent, const QString &, const QString &fromAddress,
                      const QString &smtpServer, const QString &, bool auth,
                      const QString &smtpUserName, const QString &smtpPassword, QString *protection)
{
    QString recipient = MailDiagnosticsSetting(UserSettings::Setting::SupportTestRecipient);
    if (recipient.isEmpty())
        recipient = fromAddress;
    const QByteArray message = MailComposer::Compose(
        fromAddress, recipient, QStringLiteral("Test Email from Tarnwick"),
        QStringLiteral("If you received this email your settings are correct for address: ") + fromAddress);
    // Created outside the job because its protection text is read after Send has returned. The
    // user name and password are handed over only when auth is set.
    std::unique_ptr<SmtpSender> sender = auth
        ? std::make_unique<SmtpSender>(smtpServer, smtpUserName, smtpPassword)
        : std::make_unique<SmtpSender>(smtpServer);
    const MailResult r = offWindowThread(JobRunner::Job::ConnectionTest, parent,
                                         [&] { return sender->Send(fromAddress, recipient, message); });
    if (protection)
        *protection = sender->Protection();
    if (r.Ok())
        return true;
    showFailure(parent, QStringLiteral("There was an error connecting to your SMTP Server"),
                r.SendMessage(MailResult::Wording::ConnectionTest));
    return false;
}

// Gives the names of the settings that are blank, not their values, so a caller can say what has
// to be filled in. An empty list means that SendSupportMail has both a server and a mailbox to
// work with.
QStringList MissingSupportSettings()
{
    QStringList missing;
    const std::pair<UserSettings::Setting, QString> settings[] = {
        {UserSettings::Setting::SupportSmtpServer, QStringLiteral("SupportSmtpServer")},
        {UserSettings::Setting::SupportMailbox, QStringLiteral("SupportMailbox")}};
    for (const auto &[setting, key] : settings) {
        if (MailDiagnosticsSetting(setting).isEmpty())
            missing << key;
    }
    return missing;
}

// Expects the support server and mailbox to be set, which MissingSupportSettings tells beforehand.
// The log follows the user's description after an empty line, in the same message body.
bool SendSupportMail(QWidget *parent, const QString &debugLog, const QString &description,
                     const QString &fromAddress)
{
    const QString mailbox = MailDiagnosticsSetting(UserSettings::Setting::SupportMailbox);
    const QByteArray message = MailComposer::Compose(
        fromAddress, mailbox, QStringLiteral("Customer Support Issue"),
        description + kCrLf + kCrLf + debugLog);
    SmtpSender sender(MailDiagnosticsSetting(UserSettings::Setting::SupportSmtpServer));
    const MailResult r = offWindowThread(JobRunner::Job::SupportMessage, parent,
                                         [&] { return sender.Send(fromAddress, mailbox, message); });
    if (r.Ok())
        return true;
    // Only needed for the wording of the failure; when no account settings are loaded, the account
    // name is passed as empty text.
    const auto info = GetCurrentGeneralinfo();
    MessageService::Critical(parent, QStringLiteral("Please check your Internet Connection"),
                             QStringLiteral("An error occurred attempting to send the Log File: ")
                                 + r.SendMessage(MailResult::Wording::SupportMail,
                                                        info ? info->Username().trimmed() : QString()));
    return false;
}
