#include "inetmail.h"

#include "enginecall.h"
#include "engineconnection.h"
#include "enginelog.h"
#include "enginesettings.h"
#include "handledmessages.h"
#include "installsettings.h"
#include "mailmessage.h"
#include "messageclassification.h"
#include "messagedispatch.h"
#include "messageprefetch.h"
#include "pop3session.h"
#include "receivebatch.h"
#include "smtpdelivery.h"
#include "twerror.h"

namespace {
const QString kSource = QStringLiteral("GetLeads from Internet");
}

long INetMail::GetMapCount()
{
    return Engine::CountActiveMaps();
}

bool INetMail::SendMail(const QString &subject, const QString &body, const QString &sendTo, QString &err)
{
    if (Engine::SendBySmtp(subject, body, sendTo, err))
        return true;
    Engine::LogMail(QStringLiteral("Error sending your message to ") + sendTo.simplified(), true);
    Engine::LogMail(err, true);
    return false;
}

bool INetMail::GetLeads()
{
    bool leadSeen = false;
    try {
        const QString account = Engine::GetPopUserName();
        const QString server = Engine::GetPopServer();
        Pop3Session session(server, account, Engine::GetPopPassword());
        session.SetLogFile(Engine::ProtocolLogFile(QStringLiteral("POP_Log.txt")));
        MailResult result = session.LogOn();
        if (!result.Ok()) {
            const QString text = result.IncomingMessage(MailResult::Wording::Engine, account);
            Engine::LogMail(QStringLiteral("Error: ") + text, true);
            Engine::DebugLog(kSource, QStringLiteral("Error attempting to Log On: & ") + text);
            return false;
        }
        Engine::DebugLog(kSource, QStringLiteral("Logged On"));
        QList<Pop3Item> items;
        result = session.List(&items);
        if (!result.Ok()) {
            Engine::LogMail(QStringLiteral("Error: ") + result.IncomingMessage(MailResult::Wording::Engine, account),
                            true);
            return false;
        }
        Engine::DebugLog(kSource, QStringLiteral("(%1) Messages found").arg(items.size()));

        HandledMessages known(EngineConnection::GetConnection(),
                              HandledMessages::Account(QStringLiteral("pop3"), account, server), QString());
        QStringList listed;
        for (const Pop3Item &item : std::as_const(items))
            listed << item.uid;
        known.Prune(listed);

        // Each message on its own: one that fails stays in the mailbox and is read again at
        // the next receive, while the others are handled and deleted at log-off. A message
        // handled before (by a receive that ended before its log-off) is deleted unread.
        QList<int> wanted; // numbers of the messages to download, in the mailbox's order
        for (const Pop3Item &item : std::as_const(items))
            if (known.StateOf(item.uid) == HandledMessages::State::Unknown && item.size <= HandledMessages::MaxMessageBytes)
                wanted << item.number;
        // The downloads run ahead on a thread of their own, which has the session to itself
        // until Finish: the deletions are posted to it.
        // Most servers mark a retrieved message read, so the user's own mail is classified by
        // its header alone and only what may be the engine's is retrieved whole; a server
        // that does not offer TOP gets plain retrievals.
        const Engine::MessageSieve sieve{QString()};
        const bool byHeader = session.OffersTop();
        int deleted = 0;
        MessagePrefetch prefetch(
            int(wanted.size()),
            [&](int index, QByteArray *raw, bool *whole) {
                const int number = wanted.at(index);
                if (byHeader) {
                    const MailResult header = session.Header(number, raw);
                    if (!header.Ok())
                        return header;
                    const MailMessage head = MailMessage::Parse(*raw);
                    if (!sieve.MayBeLead(head.SenderAddress(), head.Subject(), head.SenderName())) {
                        *whole = false;
                        return header;
                    }
                }
                return session.Retrieve(number, raw);
            },
            [&] { return session.Lost(); });
        // Deletions that failed, logged on this thread.
        const auto logUndeleted = [&] {
            for (const QString &failure : prefetch.TakeFailures())
                Engine::LogMail(failure, true);
        };
        // Messages are read in batches and what they carried committed together; a batch's
        // messages are marked for deletion only after its commit.
        QHash<QString, QPair<int, QString>> toDelete; // unique id: number, subject
        ReceiveBatch batch(EngineConnection::GetConnection(), [&](const QStringList &uids) {
            logUndeleted();
            // One job per message, so the deletions take turns with the downloads.
            for (const QString &uid : uids)
                prefetch.Post([&session, &prefetch, &deleted, uid, item = toDelete.take(uid)] {
                    if (session.Lost())
                        return;
                    const MailResult deletion = session.Delete(item.first, uid);
                    if (deletion.Ok()) {
                        ++deleted;
                    } else if (!session.Lost()) {
                        prefetch.Fail(QStringLiteral("Error obtaining leads: the handled message \"%1\" could not be "
                                                     "deleted: %2")
                                          .arg(item.second.isEmpty() ? uid : item.second, deletion.Detail()));
                    }
                });
        });
        for (const Pop3Item &item : std::as_const(items)) {
            // A stop between messages: what was read is stored and leaves the mailbox below.
            if (prefetch.Lost() || EngineStop::Requested())
                break;
            const HandledMessages::State state = known.StateOf(item.uid);
            if (state == HandledMessages::State::TooLarge)
                continue;
            batch.Next(state == HandledMessages::State::Unknown ? item.size : 0);
            if (state == HandledMessages::State::Handled) {
                leadSeen = true;
                toDelete.insert(item.uid, {item.number, QString()});
                batch.Add(item.uid, 0, {});
                continue;
            }
            if (item.size > HandledMessages::MaxMessageBytes) {
                batch.Add(item.uid, 0, [&known, item, account] {
                    Engine::LeaveTooLarge(known, item.uid, item.size, QStringLiteral("the mailbox of ") + account);
                    return false;
                });
                continue;
            }
            MessagePrefetch::Message got = prefetch.Take();
            try {
                if (!got.result.Ok())
                    throw TwError(got.result.Code(), kSource,
                                  got.result.IncomingMessage(MailResult::Wording::Engine, account));
                if (!got.whole)
                    continue; // none of the engine's, going by its header
                const MailMessage message = std::move(got.message);
                long mapId = 0;
                QString leadCode;
                const long kind = Engine::ClassifyMessage(message.SenderAddress(), message.Subject(),
                                                          message.SenderName(), QString(), mapId, leadCode);
                Engine::DebugLog(kSource, QStringLiteral("From: ") + message.SenderAddress()
                                              + QStringLiteral(" Subject: ") + message.Subject());
                if (kind < 1 || kind > 8)
                    continue;
                leadSeen = true;
                batch.Add(item.uid, got.bytes, [&known, &toDelete, item, message, kind, mapId, leadCode] {
                    if (!Engine::DispatchAndRecord(message, kind, mapId, leadCode, known, item.uid))
                        return false;
                    toDelete.insert(item.uid, {item.number, message.Subject()});
                    return true;
                });
            } catch (const TwError &e) {
                if (!prefetch.Lost())
                    Engine::LogMail(QStringLiteral("Error obtaining leads: ") + e.description(), true);
            }
        }
        batch.Commit();
        prefetch.Finish();
        logUndeleted();
        // The deletions take effect at the log-off; when it did not happen the handled
        // messages stay and the next receive deletes them without storing them again.
        if (session.Lost()) {
            Engine::LogMail(QStringLiteral("Error obtaining leads: the connection to the mail server was lost; "
                                           "the messages handled so far leave the mailbox at the next receive"),
                            true);
            return false;
        }
        result = session.LogOff();
        if (!result.Ok() && deleted > 0) {
            Engine::LogMail(QStringLiteral("Error obtaining leads: %1; the messages handled so far leave the mailbox "
                                           "at the next receive")
                                .arg(result.Detail()),
                            true);
            return false;
        }
    } catch (const TwError &e) {
        Engine::LogMail(QStringLiteral("Error obtaining leads: ") + e.description(), true);
        return false;
    }
    return leadSeen;
}
