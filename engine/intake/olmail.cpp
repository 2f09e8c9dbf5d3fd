/*
 * Receives leads from an IMAP account and sends mail over SMTP. GetLeads takes the folder names
 * from the import maps, logs on, goes through the account's folders in walkOrder and hands each
 * selectable one that a map names to ReceiveLoop::Walk. ListFolders logs on and orders the folders
 * the same way but returns their names as one text. It raises its failures, whereas GetLeads turns
 * a TwError into a log row and false.
 */
#include "olmail.h"

#include "enginecall.h"
#include "engineconnection.h"
#include "enginelog.h"
#include "enginesettings.h"
#include "handledmessages.h"
#include "imapmailbox.h"
#include "imapsession.h"
#include "receiveloop.h"
#include "recordstore.h"
#include "smtpdelivery.h"
#include "twerror.h"

#include <QSqlQuery>

namespace {
// The account stands for the desktop client's store: its top folders are the store's
// folders, their subfolders the third level; nothing deeper is walked.
constexpr int kDeepestFolder = 2;

std::unique_ptr<ImapSession> openSession(QString *failure)
{
    const QString account = Engine::GetPopUserName();
    auto session = std::make_unique<ImapSession>(Engine::GetPopServer(), account, Engine::GetPopPassword());
    session->SetLogFile(Engine::ProtocolLogFile(QStringLiteral("IMAP_Log.txt")));
    // Log file and stop check are set before LogOn, so that they apply to the log-on too.
    session->SetStopCheck(EngineStop::Check());
    const MailResult result = session->LogOn();
    // The null result tells the caller of the failure; *failure is written on this path alone and
    // must point to a string.
    if (!result.Ok()) {
        *failure = result.IncomingMessage(MailResult::Wording::Engine, account);
        return nullptr;
    }
    return session;
}

// The walkable folders in the order a desktop client shows them: each top folder, then its
// subfolders.
QList<ImapFolder> walkOrder(const QList<ImapFolder> &folders)
{
    QList<ImapFolder> ordered;
    // A listing of A, B, A/x becomes A, A/x, B. Folders of equal depth keep the order they were
    // listed in, and one of depth 3 is left out.
    for (const ImapFolder &top : folders) {
        if (top.depth != 1)
            continue;
        ordered.append(top);
        for (const ImapFolder &sub : folders)
            if (sub.depth == kDeepestFolder && sub.parentPath == top.path)
                ordered.append(sub);
    }
    return ordered;
}
} // namespace

long OLMail::GetMapCount()
{
    return Engine::CountActiveMaps();
}

bool OLMail::SendMail(const QString &subject, const QString &body, const QString &sendTo, QString &err)
{
    // An address the account cannot use fails without a text of its own (the queue gives
    // the row its reason); the mail log still gets the failure.
    QString reason = QStringLiteral("Not sent: \"%1\" is not an e-mail address").arg(sendTo.simplified());
    // Cleared for each send, so that a stall reported for an earlier message does not carry over
    // to this one.
    m_sendStalled = false;
    if (sendTo.contains(QLatin1Char('@'))) {
        try {
            // A failure comes back either as false with its text in err or as a TwError whose text
            // is put there; both then go through the same logging below.
            if (Engine::SendBySmtp(subject, body, sendTo, err, &m_sendStalled))
                return true;
        } catch (const TwError &e) {
            err = e.description();
        }
        reason = err;
    }
    // As over POP3, every failed send leaves its row in the mail log.
    Engine::LogMail(QStringLiteral("Error sending your message to ") + sendTo.simplified(), true);
    Engine::LogMail(reason, true);
    return false;
}

QStringList OLMail::GetMapFolders()
{
    QStringList folders;
    try {
        QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(),
                                          QStringLiteral("SELECT DISTINCT olfolder FROM ImportMap WHERE ")
                                              + Engine::ActiveEmailMaps(),
                                          {}, QStringLiteral("GetMapFolders"));
        while (q.next())
            folders << RecordStore::Text(q.value(0));
    } catch (const TwError &e) {
        Engine::LogMail(QStringLiteral("Error in GetMapFolders function: ") + e.description(), true);
        // A read that breaks off half way gives no folders rather than some of them; GetLeads then
        // matches none and returns false.
        folders.clear();
    }
    return folders;
}

bool OLMail::IsMapFolder(const QStringList &mapFolders, const QString &name)
{
    return mapFolders.contains(name, Qt::CaseSensitive);
}

bool OLMail::GetLeads()
{
    const QString source = QStringLiteral("GetLeads");
    long total = 0;
    try {
        const QStringList mapFolders = GetMapFolders();
        QString failure;
        const std::unique_ptr<ImapSession> session = openSession(&failure);
        if (!session) {
            Engine::LogMail(QStringLiteral("Error: ") + failure, true);
            Engine::DebugLog(source, QStringLiteral("Error attempting to Log On: ") + failure);
            return false;
        }
        QList<ImapFolder> folders;
        const MailResult result = session->Folders(&folders);
        if (!result.Ok()) {
            Engine::LogMail(QStringLiteral("Error: ") + result.IncomingMessage(MailResult::Wording::Engine),
                            true);
            return false;
        }
        const QString account =
            HandledMessages::Account(QStringLiteral("imap"), Engine::GetPopUserName(), Engine::GetPopServer());
        for (const ImapFolder &folder : walkOrder(folders)) {
            // A stop between folders is no failure: the loop ends, the session logs off, and the
            // leads counted so far decide the result.
            if (EngineStop::Requested())
                break;
            if (!folder.selectable || !IsMapFolder(mapFolders, folder.name))
                continue;
            Engine::DebugLog(source, QStringLiteral("Traversing leads in IMAP folder: ") + folder.name);
            ImapMailbox mailbox(*session, folder, account);
            const ReceiveLoop::Outcome outcome = ReceiveLoop::Walk(mailbox);
            total += outcome.leads;
            // One failed folder makes the whole receive false, even when earlier folders brought
            // leads, and the remaining folders are not visited.
            if (outcome.failed)
                return false;
        }
        session->LogOff();
    } catch (const TwError &e) {
        Engine::LogMail(QStringLiteral("Error obtaining leads: ") + e.description(), true);
        return false;
    }
    // False can mean a failure or simply no new leads; the return value does not tell them apart.
    return total > 0;
}

QString OLMail::ListFolders()
{
    QString failure;
    const std::unique_ptr<ImapSession> session = openSession(&failure);
    if (!session)
        throw TwError(TwErr::Fail, QStringLiteral("ListFolders"), failure);
    QList<ImapFolder> folders;
    const MailResult result = session->Folders(&folders);
    if (!result.Ok())
        throw TwError(TwErr::Fail, QStringLiteral("ListFolders"),
                      result.IncomingMessage(MailResult::Wording::Engine));
    // Each entry is closed by "~": folders Inbox and Leads give "--~Inbox~Leads~", and an account
    // with no selectable folder gives "--~".
    QString list = QStringLiteral("--~");
    QStringList seen;
    for (const ImapFolder &folder : walkOrder(folders)) {
        // Names are listed without their path, so two subfolders of the same name under different
        // top folders appear once here, while GetLeads walks both.
        if (!folder.selectable || seen.contains(folder.name))
            continue;
        seen << folder.name;
        list += folder.name + QLatin1Char('~');
    }
    session->LogOff();
    return list;
}
