#include "receiveloop.h"

#include "enginecall.h"
#include "engineconnection.h"
#include "enginelog.h"
#include "handledmessages.h"
#include "mailbox.h"
#include "mailmessage.h"
#include "messageclassification.h"
#include "messagedispatch.h"
#include "messageprefetch.h"
#include "receivebatch.h"
#include "twerror.h"

#include <QHash>
#include <optional>

namespace {
const QString kLoopSource = QStringLiteral("GetLeads");

// A session that dropped: what it handled stays in the mailbox, and the next receive takes
// it out without storing it again.
void logLost()
{
    Engine::LogMail(QStringLiteral("Error obtaining leads: the connection to the mail server was lost; "
                                   "the messages handled so far leave the mailbox at the next receive"),
                    true);
}
} // namespace

bool ReceiveLoop::IsLeadKind(long kind)
{
    return kind >= Engine::WebLeadInBody && kind <= Engine::RepUpdate;
}

ReceiveLoop::Outcome ReceiveLoop::Walk(Mailbox &mailbox)
{
    Outcome outcome;
    const QString where = mailbox.Where();
    QList<Mailbox::Item> items;
    const MailResult listed = mailbox.List(&items);
    if (!listed.Ok()) {
        outcome.lost = outcome.failed = mailbox.Lost();
        if (outcome.lost)
            logLost();
        else
            Engine::LogMail(QStringLiteral("Error obtaining leads: %1: %2")
                                .arg(where, listed.IncomingMessage(MailResult::Wording::Engine)),
                            true);
        return outcome;
    }
    Engine::DebugLog(kLoopSource, QStringLiteral("(%1) Messages found in %2").arg(items.size()).arg(where));

    HandledMessages known(EngineConnection::GetConnection(), mailbox.Account(), mailbox.Folder());
    QStringList present;
    present.reserve(items.size());
    for (const Mailbox::Item &item : std::as_const(items))
        present << item.id;
    // A receive that ended between taking a handled message out and the server confirming
    // it may have left it there, out of the listing: it goes now, before its record does.
    mailbox.RemoveUnlisted(known.HandledUnlisted(present));
    known.Prune(present);

    const auto readable = [](const Mailbox::Item &item) {
        return item.size != 0 && item.size <= HandledMessages::MaxMessageBytes;
    };
    // The messages to download, in the mailbox's order; one handled before (by a receive
    // that ended before it left the mailbox) is taken out unread.
    QList<int> wanted;
    for (int i = 0; i < items.size(); ++i)
        if (known.StateOf(items.at(i).id) == HandledMessages::State::Unknown && readable(items.at(i)))
            wanted << i;

    // Where a header can be had alone (and reading the whole would mark the message read),
    // the user's own mail is told by its header and never downloaded whole.
    QList<Mailbox::Item> reading;
    reading.reserve(wanted.size());
    for (const int i : std::as_const(wanted))
        reading << items.at(i);
    mailbox.WillRead(reading);
    std::optional<Engine::MessageSieve> sieve;
    if (mailbox.OffersHeaders())
        sieve.emplace(mailbox.FolderName());
    // The downloads run ahead on a thread of their own, which has the session to itself
    // until Finish: the removals are posted to it.
    // What the header of the message after the one in hand said, read before waiting for
    // the one in hand, so that its download is asked for meanwhile.
    struct Decided
    {
        int index = -1;
        QByteArray header;
        bool mayBeLead = false;
    } next;
    MessagePrefetch prefetch(
        int(wanted.size()),
        [&](int index, QByteArray *raw, bool *whole) {
            const Mailbox::Item &item = items.at(wanted.at(index));
            if (sieve) {
                if (next.index == index) {
                    next.index = -1;
                    if (!next.mayBeLead) {
                        *raw = std::move(next.header);
                        *whole = false;
                        return MailResult(0, QString());
                    }
                } else {
                    const MailResult header = mailbox.Header(item, raw);
                    if (!header.Ok())
                        return header;
                    // A removal waiting for the session goes out while the header is read.
                    const MailMessage head = prefetch.ParseMeanwhile(*raw);
                    if (!sieve->MayBeLead(head.SenderAddress(), head.Subject(), head.SenderName())) {
                        *whole = false;
                        return header;
                    }
                }
                // The next message's header has mostly arrived by now: where it may be a
                // lead, its download goes out before this one is waited for.
                if (index + 1 < wanted.size()) {
                    const Mailbox::Item &following = items.at(wanted.at(index + 1));
                    QByteArray header;
                    if (mailbox.Header(following, &header).Ok()) {
                        try {
                            const MailMessage head = MailMessage::Parse(header);
                            next = {index + 1, std::move(header),
                                    sieve->MayBeLead(head.SenderAddress(), head.Subject(), head.SenderName())};
                            if (next.mayBeLead)
                                mailbox.FetchAhead(following);
                        } catch (...) {
                            // Its own turn reads it again and reports what is wrong with it.
                        }
                    }
                }
            }
            return mailbox.Fetch(item, raw);
        },
        [&] { return mailbox.Lost(); });
    const auto logUnremoved = [&] {
        for (const QString &failure : prefetch.TakeFailures())
            Engine::LogMail(failure, true);
    };
    int removed = 0;
    QHash<QString, QPair<Mailbox::Item, QString>> toRemove; // by id: the message, its subject
    // Messages are read in batches and what they carried committed together; a batch's
    // messages leave the mailbox only after its commit.
    ReceiveBatch batch(EngineConnection::GetConnection(), [&](const QStringList &handled) {
        logUnremoved();
        const qsizetype slice = qMax(1, mailbox.RemoveAtOnce());
        for (qsizetype from = 0; from < handled.size(); from += slice) {
            QList<QPair<Mailbox::Item, QString>> messages;
            for (const QString &id : handled.mid(from, slice))
                messages.append(toRemove.take(id));
            prefetch.Post([&mailbox, &prefetch, &removed, messages] {
                if (mailbox.Lost())
                    return;
                QList<Mailbox::Item> out;
                for (const auto &message : messages)
                    out << message.first;
                const MailResult result = mailbox.Remove(out);
                if (result.Ok()) {
                    removed += int(out.size());
                    return;
                }
                if (mailbox.Lost())
                    return;
                for (const auto &[item, subject] : messages)
                    prefetch.Fail(QStringLiteral("Error obtaining leads: the handled message \"%1\" could not be "
                                                 "removed: %2")
                                      .arg(subject.isEmpty() ? item.id : subject, result.Detail()));
            });
        }
    });

    for (const Mailbox::Item &item : std::as_const(items)) {
        // A stop between messages: what was read is stored and leaves the mailbox below.
        if (prefetch.Lost() || EngineStop::Requested())
            break;
        const HandledMessages::State state = known.StateOf(item.id);
        if (state == HandledMessages::State::TooLarge)
            continue;
        batch.Next(state == HandledMessages::State::Unknown && item.size > 0 ? item.size : 0);
        if (state == HandledMessages::State::Handled) {
            ++outcome.leads;
            toRemove.insert(item.id, {item, QString()});
            batch.Add(item.id, 0, {});
            continue;
        }
        if (item.size > HandledMessages::MaxMessageBytes) {
            batch.Add(item.id, 0, [&known, &where, item] {
                Engine::LeaveTooLarge(known, item.id, item.size, where);
                return false;
            });
            continue;
        }
        if (item.size == 0) {
            batch.Add(item.id, 0, [&known, &where, item] {
                Engine::LeaveEmpty(known, item.id, item.name, where);
                return false;
            });
            continue;
        }
        MessagePrefetch::Message got = prefetch.Take();
        try {
            if (!got.result.Ok())
                throw TwError(got.result.Code(), kLoopSource, got.result.IncomingMessage(MailResult::Wording::Engine));
            if (!got.whole)
                continue; // none of the engine's, going by its header
            const MailMessage message = std::move(got.message);
            long mapId = 0;
            QString leadCode;
            const long kind = Engine::ClassifyMessage(message.SenderAddress(), message.Subject(), message.SenderName(),
                                                      mailbox.FolderName(), mapId, leadCode);
            Engine::DebugLog(kLoopSource, QStringLiteral("%1 returned for the mail from ").arg(kind) + message.SenderAddress()
                                          + QStringLiteral(" | ") + message.Subject());
            if (!IsLeadKind(kind))
                continue;
            ++outcome.leads;
            batch.Add(item.id, got.bytes, [&known, &toRemove, item, message, kind, mapId, leadCode] {
                if (!Engine::DispatchAndRecord(message, kind, mapId, leadCode, known, item.id))
                    return false;
                toRemove.insert(item.id, {item, message.Subject()});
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
    // The removals take effect at the log-off where the mailbox is a session of its own;
    // when it did not happen the handled messages stay and the next receive takes them out
    // without storing them again.
    if (mailbox.Lost()) {
        logLost();
        outcome.lost = outcome.failed = true;
        return outcome;
    }
    const MailResult loggedOff = mailbox.LogOff();
    if (!loggedOff.Ok() && removed > 0) {
        // A connection that broke at the log-off is a lost session like any other.
        if (loggedOff.Code() == MailResult::InConnectError || loggedOff.Code() == MailResult::InNoAnswer)
            logLost();
        else
            Engine::LogMail(QStringLiteral("Error obtaining leads: %1; the messages handled so far leave the mailbox "
                                           "at the next receive")
                                .arg(loggedOff.Detail()),
                            true);
        outcome.failed = true;
    }
    return outcome;
}
