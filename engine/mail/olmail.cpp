#include "olmail.h"

#include "enginecall.h"
#include "engineconnection.h"
#include "enginelog.h"
#include "enginesettings.h"
#include "handledmessages.h"
#include "imapsession.h"
#include "mailmessage.h"
#include "messageclassification.h"
#include "messagedispatch.h"
#include "messageprefetch.h"
#include "receivebatch.h"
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
    const MailResult result = session->LogOn();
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
    if (sendTo.contains(QLatin1Char('@'))) {
        try {
            if (Engine::SendBySmtp(subject, body, sendTo, err))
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
                                          QStringLiteral("SELECT DISTINCT olfolder FROM ImportMap "
                                                         "WHERE maptype IN (1, 2) AND inactive = 0"),
                                          {}, QStringLiteral("GetMapFolders"));
        while (q.next())
            folders << RecordStore::Text(q.value(0));
    } catch (const TwError &e) {
        Engine::LogMail(QStringLiteral("Error in GetMapFolders function: ") + e.description(), true);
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
            if (EngineStop::Requested())
                break;
            if (!folder.selectable || !IsMapFolder(mapFolders, folder.name))
                continue;
            Engine::DebugLog(source, QStringLiteral("Traversing leads in IMAP folder: ") + folder.name);
            total += TraverseFolder(*session, folder, account);
            if (session->Lost()) {
                Engine::LogMail(QStringLiteral("Error obtaining leads: the connection to the mail server was lost; "
                                               "the messages handled so far leave the mailbox at the next receive"),
                                true);
                return false;
            }
        }
        session->LogOff();
    } catch (const TwError &e) {
        Engine::LogMail(QStringLiteral("Error obtaining leads: ") + e.description(), true);
        return false;
    }
    return total > 0;
}

long OLMail::TraverseFolder(ImapSession &session, const ImapFolder &folder, const QString &account)
{
    const QString source = QStringLiteral("TraverseFolder");
    Engine::DebugLog(source, QStringLiteral("Begin TraverseFolder...."));
    QStringList ids;
    QHash<QString, qint64> sizes;
    MailResult listed = session.MessageIds(folder.path, &ids);
    if (listed.Ok() && !ids.isEmpty())
        listed = session.MessageSizes(ids, &sizes);
    if (!listed.Ok()) {
        if (!session.Lost())
            Engine::LogMail(QStringLiteral("Error obtaining leads: folder %1: %2")
                                .arg(folder.path, listed.IncomingMessage(MailResult::Wording::Engine)),
                            true);
        return 0;
    }
    HandledMessages known(EngineConnection::GetConnection(), account, folder.path);
    QStringList present;
    for (const QString &id : std::as_const(ids))
        present << ImapSession::MessageOfId(id);
    // A receive that ended between flagging a handled message deleted and expunging it left
    // it in the folder, out of the listing: it is expunged now, before its record goes.
    QStringList unfinished;
    const QString validity = session.UidValidity(folder.path);
    for (const QString &messageId : known.HandledUnlisted(present))
        if (messageId.section(QLatin1Char(':'), 0, 0) == validity)
            unfinished << ImapSession::IdOf(folder.path, messageId);
    if (!unfinished.isEmpty())
        session.Remove(unfinished);
    known.Prune(present);

    long count = 0;
    // Each message on its own: one that fails stays for the next receive and the walk goes
    // on. Messages are read in batches and what they carried committed together, and a
    // batch's messages leave the folder together once it is committed. A message handled before (by a
    // receive that ended before removing it) is removed unread.
    QStringList wanted; // the messages to download, in the folder's order
    for (const QString &id : std::as_const(ids))
        if (known.StateOf(ImapSession::MessageOfId(id)) == HandledMessages::State::Unknown
            && sizes.value(id, -1) != 0 && sizes.value(id, 0) <= HandledMessages::MaxMessageBytes)
            wanted << id;
    // The downloads run ahead on a thread of their own, which has the session to itself
    // until Finish: the removals are posted to it, their failures logged here.
    MessagePrefetch prefetch(
        int(wanted.size()), [&](int index, QByteArray *raw, bool *) { return session.Retrieve(wanted.at(index), raw); },
        [&] { return session.Lost(); });
    const auto logUnremoved = [&] {
        for (const QString &failure : prefetch.TakeFailures())
            Engine::LogMail(failure, true);
    };
    QHash<QString, QString> subjects; // of the handled messages, by id
    ReceiveBatch batch(EngineConnection::GetConnection(), [&](const QStringList &handled) {
        logUnremoved();
        // The server answers an expunge with a line per message, and libcurl refuses a reply
        // of very many lines: the messages go in slices.
        constexpr qsizetype kSlice = 100;
        for (qsizetype from = 0; from < handled.size(); from += kSlice) {
            QList<QPair<QString, QString>> slice; // id, subject
            for (const QString &id : handled.mid(from, kSlice))
                slice.append({id, subjects.take(id)});
            prefetch.Post([&session, &prefetch, slice] {
                if (session.Lost())
                    return;
                QStringList ids;
                for (const auto &message : slice)
                    ids << message.first;
                const MailResult removed = session.Remove(ids);
                if (removed.Ok() || session.Lost())
                    return;
                for (const auto &[id, subject] : slice)
                    prefetch.Fail(QStringLiteral("Error obtaining leads: the handled message \"%1\" could not be removed: %2")
                                      .arg(subject.isEmpty() ? id : subject, removed.Detail()));
            });
        }
    });
    for (const QString &id : std::as_const(ids)) {
        // A stop between messages: what was read is stored and leaves the folder below.
        if (prefetch.Lost() || EngineStop::Requested())
            break;
        const QString messageId = ImapSession::MessageOfId(id);
        const HandledMessages::State state = known.StateOf(messageId);
        if (state == HandledMessages::State::TooLarge)
            continue;
        const qint64 size = sizes.value(id, 0);
        batch.Next(state == HandledMessages::State::Unknown ? size : 0);
        if (state == HandledMessages::State::Handled) {
            ++count;
            batch.Add(id, 0, {});
            continue;
        }
        if (size > HandledMessages::MaxMessageBytes) {
            batch.Add(id, 0, [&known, &folder, messageId, size] {
                Engine::LeaveTooLarge(known, messageId, size, QStringLiteral("folder ") + folder.path);
                return false;
            });
            continue;
        }
        if (sizes.value(id, -1) == 0) {
            batch.Add(id, 0, [&known, &folder, messageId] {
                Engine::LeaveEmpty(known, messageId, QStringLiteral("UID ") + messageId.section(QLatin1Char(':'), 1),
                                   QStringLiteral("folder ") + folder.path);
                return false;
            });
            continue;
        }
        MessagePrefetch::Message got = prefetch.Take();
        try {
            if (!got.result.Ok())
                throw TwError(got.result.Code(), source, got.result.IncomingMessage(MailResult::Wording::Engine));
            const MailMessage message = std::move(got.message);
            Engine::DebugLog(source, QStringLiteral("Parsing mail from ") + message.SenderName() + QStringLiteral(" | ")
                                         + message.Subject() + QStringLiteral(" | "));
            long mapId = 0;
            QString leadCode;
            const long kind = Engine::ClassifyMessage(message.SenderAddress(), message.Subject(), message.SenderName(),
                                                      folder.name, mapId, leadCode);
            Engine::DebugLog(source, QStringLiteral("%1 returned attempting to parse mail from ").arg(kind)
                                         + message.SenderName());
            if (kind < 1 || kind > 8)
                continue;
            ++count;
            batch.Add(id, got.bytes, [&known, &subjects, id, messageId, message, kind, mapId, leadCode] {
                if (!Engine::DispatchAndRecord(message, kind, mapId, leadCode, known, messageId))
                    return false;
                subjects.insert(id, message.Subject());
                return true;
            });
        } catch (const TwError &e) {
            if (!prefetch.Lost())
                Engine::LogMail(QStringLiteral("Error obtaining leads: ") + e.description(), true);
        }
    }
    batch.Commit();
    prefetch.Finish();
    logUnremoved();
    Engine::DebugLog(source, QStringLiteral("End TraverseFolder...."));
    return count;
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
    QString list = QStringLiteral("--~");
    QStringList seen;
    for (const ImapFolder &folder : walkOrder(folders)) {
        if (!folder.selectable || seen.contains(folder.name))
            continue;
        seen << folder.name;
        list += folder.name + QLatin1Char('~');
    }
    session->LogOff();
    return list;
}
