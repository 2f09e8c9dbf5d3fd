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
#include <QScopeGuard>
#include <atomic>
#include <optional>

namespace {
const QString kLoopSource = QStringLiteral("GetLeads");
const QString kLeaveNext = QStringLiteral("; the messages handled so far leave the mailbox at the next receive");

// What a failed request says in the mail log: a refusal names the request and the server's
// words, a failure of ours its own detail.
QString failureText(const MailResult &result)
{
    if (result.Code() == MailResult::InUnspecified && !result.Detail().isEmpty())
        return result.Detail();
    return result.IncomingMessage(MailResult::Wording::Engine);
}

// A session that ended early: what it handled stays in the mailbox, and the next receive
// takes it out without storing it again. A message whose reply went over the bounds stays
// unread for good (a server that sent it so once will again), named in the one row; a stop
// the user asked for is no error.
void logLost(const MailResult &why, const QString &at, const QString &where, const QList<Mailbox::Item> &items,
             HandledMessages *known)
{
    QString name = at;
    for (const Mailbox::Item &item : items)
        if (item.id == at)
            name = item.name;
    switch (why.Code()) {
    case MailResult::InCancelled:
        Engine::DebugLog(kLoopSource, QStringLiteral("Stopped while the server was answering") + kLeaveNext);
        return;
    case MailResult::InOverLimit: {
        const QString text = QStringLiteral("%1 (%2)").arg(why.IncomingMessage(MailResult::Wording::Engine), why.Detail());
        if (at.isEmpty() || !known)
            Engine::LogMail(QStringLiteral("Error obtaining leads: ") + text + kLeaveNext, true);
        else
            Engine::LeaveUnread(*known, at,
                                QStringLiteral("Error obtaining leads: message %1 in %2 stays in the mailbox unread: ")
                                        .arg(name, where)
                                    + text + kLeaveNext);
        return;
    }
    case MailResult::InNoAnswer:
        Engine::LogMail(QStringLiteral("Error obtaining leads: ") + why.IncomingMessage(MailResult::Wording::Engine)
                            + (at.isEmpty() ? QString() : QStringLiteral(" (while message %1 in %2 was read)").arg(name, where))
                            + kLeaveNext,
                        true);
        return;
    default:
        Engine::LogMail(QStringLiteral("Error obtaining leads: the connection to the mail server was lost") + kLeaveNext, true);
    }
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
            logLost(mailbox.LostBecause(), mailbox.LostAt(), where, {}, nullptr);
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
    // A stop ends a download waiting for its server, not only the walk between messages;
    // the removals and the log-off after a stop still go out, so that what was stored
    // leaves the mailbox now.
    std::atomic<bool> downloading{false};
    mailbox.SetStopCheck([&downloading, stopped = EngineStop::Check()] { return downloading && stopped(); });
    // Both are this walk's: the session may outlive it.
    const auto unhook = qScopeGuard([&mailbox] { mailbox.SetStopCheck({}); });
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
            downloading = true;
            const auto done = qScopeGuard([&downloading] { downloading = false; });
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
                // Each message has its own result: a refusal blames only what it refused.
                const QList<MailResult> results = mailbox.RemoveEach(out);
                for (qsizetype i = 0; i < messages.size(); ++i) {
                    const MailResult &result = results.value(i);
                    if (result.Ok()) {
                        ++removed;
                        continue;
                    }
                    if (mailbox.Lost())
                        return;
                    const auto &[item, subject] = messages.at(i);
                    prefetch.Fail(QStringLiteral("Error obtaining leads: the handled message \"%1\" could not be "
                                                 "removed: %2")
                                      .arg(subject.isEmpty() ? item.id : subject, failureText(result)));
                }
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
        if (!got.result.Ok()) {
            // One that ended the session is told below, with why.
            if (!prefetch.Lost())
                Engine::LogMail(QStringLiteral("Error obtaining leads: message %1 in %2: %3")
                                    .arg(item.name, where, failureText(got.result)),
                                true);
            continue;
        }
        try {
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
        logLost(mailbox.LostBecause(), mailbox.LostAt(), where, items, &known);
        outcome.lost = outcome.failed = true;
        return outcome;
    }
    const MailResult loggedOff = mailbox.LogOff();
    if (!loggedOff.Ok() && removed > 0) {
        // A connection that broke at the log-off is a lost session like any other.
        const int code = loggedOff.Code();
        if (code == MailResult::InConnectError || code == MailResult::InNoAnswer || code == MailResult::InCancelled
            || code == MailResult::InOverLimit)
            logLost(loggedOff, QString(), where, items, &known);
        else
            Engine::LogMail(QStringLiteral("Error obtaining leads: %1; the messages handled so far leave the mailbox "
                                           "at the next receive")
                                .arg(loggedOff.Detail()),
                            true);
        outcome.failed = true;
    }
    return outcome;
}
