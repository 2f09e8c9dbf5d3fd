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
    case MailResult::InTaken:
        // Another receive works on the same mailbox: the message is its now.
        Engine::LogMail(QStringLiteral("Error obtaining leads: ") + why.IncomingMessage(MailResult::Wording::Engine)
                            + kLeaveNext,
                        true);
        return;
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

// One walk of one mailbox, in its steps: plan what the listing asks for, read ahead on the
// download thread, store what was read in batches, remove a committed batch's messages,
// log off.
class MailboxWalk
{
public:
    explicit MailboxWalk(Mailbox &mailbox) : m_mailbox(mailbox), m_where(mailbox.Where()) {}

    ReceiveLoop::Outcome Run()
    {
        if (!PlanListing())
            return m_outcome;
        // A stop ends a download waiting for its server, not only the walk between
        // messages; the removals and the log-off after a stop still go out, so that what
        // was stored leaves the mailbox now. The check is this walk's: the session may
        // outlive it.
        m_mailbox.SetStopCheck([this, stopped = EngineStop::Check()] { return m_downloading && stopped(); });
        const auto unhook = qScopeGuard([this] { m_mailbox.SetStopCheck({}); });
        // The downloads run ahead on a thread of their own, which has the session to
        // itself until Finish: the removals are posted to it.
        // It starts at once: the downloads get it as their own argument.
        MessagePrefetch prefetch(
            int(m_wanted.size()),
            [this, &prefetch](int index, QByteArray *raw, bool *whole) { return ReadAhead(prefetch, index, raw, whole); },
            [this] { return m_mailbox.Lost(); },
            m_headersFirst ? MessagePrefetch::Sift() : [this](const MailMessage &header) {
                return m_sieve->MayBeLead(header.SenderAddress(), header.Subject(), header.SenderName());
            },
            // A web lead's body is turned into the text its parser reads (HTML to text above
            // all) before the message reaches the batch's transaction.
            [](const MailMessage &message) { return Engine::ParserBody(message); });
        m_prefetch = &prefetch;
        // Handled messages still gathered when the walk ends early by an error go out too;
        // their records make the next receive take them out if this one cannot.
        auto removeGathered = qScopeGuard([this] {
            try {
                PostRemovals();
            } catch (...) {
            }
        });
        // Messages are read in batches and what they carried committed together; a batch's
        // messages leave the mailbox only after its commit.
        ReceiveBatch batch(EngineConnection::GetConnection(), [this](const QStringList &handled) { RemoveBatch(handled); });
        const int listedCount = int(m_items.size());
        int position = 0;
        for (const Mailbox::Item &item : std::as_const(m_items)) {
            EngineProgress::Tell(position, listedCount);
            // A stop between messages: what was read is stored and leaves the mailbox below.
            if (prefetch.Lost() || EngineStop::Requested())
                break;
            ++position;
            Store(item, batch);
        }
        batch.Commit();
        if (position == listedCount)
            EngineProgress::Tell(listedCount, listedCount);
        removeGathered.dismiss();
        PostRemovals();
        prefetch.Finish();
        LogUnremoved();
        LogOff();
        return m_outcome;
    }

private:
    // Lists the mailbox, forgets the handled messages it no longer holds and chooses the
    // ones to download; false when the listing failed (logged).
    bool PlanListing()
    {
        const MailResult listed = m_mailbox.List(&m_items);
        if (!listed.Ok()) {
            m_outcome.lost = m_outcome.failed = m_mailbox.Lost();
            if (m_outcome.lost)
                logLost(m_mailbox.LostBecause(), m_mailbox.LostAt(), m_where, {}, nullptr);
            else
                Engine::LogMail(QStringLiteral("Error obtaining leads: %1: %2")
                                    .arg(m_where, listed.IncomingMessage(MailResult::Wording::Engine)),
                                true);
            return false;
        }
        Engine::DebugLog(kLoopSource, QStringLiteral("(%1) Messages found in %2").arg(m_items.size()).arg(m_where));

        HandledMessages &known = m_known.emplace(EngineConnection::GetConnection(), m_mailbox.Account(), m_mailbox.Folder());
        QStringList present;
        present.reserve(m_items.size());
        for (const Mailbox::Item &item : std::as_const(m_items))
            present << item.id;
        // A receive that ended between taking a handled message out and the server
        // confirming it may have left it there, out of the listing: it goes now, before
        // its record does.
        m_mailbox.RemoveUnlisted(known.HandledUnlisted(present));
        known.Prune(present);

        // The messages to download, in the mailbox's order; one handled before (by a
        // receive that ended before it left the mailbox) is taken out unread.
        QList<Mailbox::Item> reading;
        for (int i = 0; i < m_items.size(); ++i) {
            const Mailbox::Item &item = m_items.at(i);
            if (known.StateOf(item.id) == HandledMessages::State::Unknown && item.size != 0
                && item.size <= HandledMessages::MaxMessageBytes) {
                m_wanted << i;
                reading << item;
            }
        }
        m_mailbox.WillRead(reading);
        // Where a header can be had alone (and reading the whole would mark the message
        // read), the user's own mail is told by its header and never downloaded whole;
        // elsewhere by the header of the whole message, before its body is taken apart.
        m_headersFirst = m_mailbox.OffersHeaders();
        m_sieve.emplace(m_mailbox.FolderName());
        return true;
    }

    // On the download thread: the index-th wanted message, or its header alone where that
    // says it is none of the engine's.
    MailResult ReadAhead(MessagePrefetch &prefetch, int index, QByteArray *raw, bool *whole)
    {
        m_downloading = true;
        const auto done = qScopeGuard([this] { m_downloading = false; });
        // The message downloaded before is parsed once this one's request is out.
        m_mailbox.WhenAsked(prefetch.HandOver());
        if (m_headersFirst) {
            bool mayBeLead = true;
            const MailResult header = ReadHeader(prefetch, index, raw, &mayBeLead);
            if (!header.Ok())
                return header;
            if (!mayBeLead) {
                *whole = false;
                return header;
            }
            AskNextAhead(index);
        }
        return m_mailbox.Fetch(m_items.at(m_wanted.at(index)), raw);
    }

    // The header of the index-th wanted message, read now or already by AskNextAhead, and
    // whether it may be a lead's.
    MailResult ReadHeader(MessagePrefetch &prefetch, int index, QByteArray *raw, bool *mayBeLead)
    {
        if (m_next.index == index) {
            m_next.index = -1;
            *mayBeLead = m_next.mayBeLead;
            if (!*mayBeLead)
                *raw = std::move(m_next.header);
            return MailResult(0, QString());
        }
        const MailResult header = m_mailbox.Header(m_items.at(m_wanted.at(index)), raw);
        if (!header.Ok())
            return header;
        // A removal waiting for the session goes out while the header is read.
        const MailMessage head = prefetch.ParseMeanwhile(*raw);
        *mayBeLead = m_sieve->MayBeLead(head.SenderAddress(), head.Subject(), head.SenderName());
        return header;
    }

    // The next message's header has mostly arrived by now: where it may be a lead, its
    // download goes out before the one in hand is waited for.
    void AskNextAhead(int index)
    {
        if (index + 1 >= m_wanted.size())
            return;
        const Mailbox::Item &following = m_items.at(m_wanted.at(index + 1));
        QByteArray header;
        if (!m_mailbox.Header(following, &header).Ok())
            return;
        try {
            const MailMessage head = MailMessage::ParseHeader(header);
            m_next = {index + 1, std::move(header), m_sieve->MayBeLead(head.SenderAddress(), head.Subject(), head.SenderName())};
            if (m_next.mayBeLead)
                m_mailbox.FetchAhead(following);
        } catch (...) {
            // Its own turn reads it again and reports what is wrong with it.
        }
    }

    // One message of the listing into the batch: passed by, taken out unread, left with a
    // row, or downloaded and classified, its handler run at the batch's commit.
    void Store(const Mailbox::Item &item, ReceiveBatch &batch)
    {
        HandledMessages &known = *m_known;
        const HandledMessages::State state = known.StateOf(item.id);
        if (state == HandledMessages::State::TooLarge)
            return;
        batch.Next(state == HandledMessages::State::Unknown && item.size > 0 ? item.size : 0);
        if (state == HandledMessages::State::Handled) {
            ++m_outcome.leads;
            m_toRemove.insert(item.id, {item, QString()});
            batch.Add(item.id, 0, {});
            return;
        }
        if (item.size > HandledMessages::MaxMessageBytes || item.size == 0) {
            batch.Add(item.id, 0, [&known, where = m_where, item] {
                if (item.size == 0)
                    Engine::LeaveEmpty(known, item.id, item.name, where);
                else
                    Engine::LeaveTooLarge(known, item.id, item.size, where);
                return false;
            });
            return;
        }
        MessagePrefetch::Message got = m_prefetch->Take();
        if (!got.result.Ok()) {
            // One that ended the session is told at the log-off, with why.
            if (!m_prefetch->Lost())
                Engine::LogMail(QStringLiteral("Error obtaining leads: message %1 in %2: %3")
                                    .arg(item.name, m_where, failureText(got.result)),
                                true);
            return;
        }
        if (!got.whole)
            return; // none of the engine's, going by its header
        try {
            const MailMessage message = std::move(got.message);
            long mapId = 0;
            QString leadCode;
            const long kind = Engine::ClassifyMessage(message.SenderAddress(), message.Subject(), message.SenderName(),
                                                      m_mailbox.FolderName(), mapId, leadCode);
            Engine::DebugLog(kLoopSource, QStringLiteral("%1 returned for the mail from ").arg(kind) + message.SenderAddress()
                                              + QStringLiteral(" | ") + message.Subject());
            if (!ReceiveLoop::IsLeadKind(kind))
                return;
            ++m_outcome.leads;
            batch.Add(item.id, got.bytes, [this, &known, item, message, kind, mapId, leadCode, body = std::move(got.prepared)] {
                if (!Engine::DispatchAndRecord(message, kind, mapId, leadCode, known, item.id, body ? &*body : nullptr))
                    return false;
                m_toRemove.insert(item.id, {item, message.Subject()});
                return true;
            });
        } catch (const TwError &e) {
            if (!m_prefetch->Lost())
                Engine::LogMail(QStringLiteral("Error obtaining leads: ") + e.description(), true);
        }
    }

    // A batch was committed: its handled messages leave the mailbox once as many are
    // gathered as the mailbox takes out together.
    void RemoveBatch(const QStringList &handled)
    {
        LogUnremoved();
        m_gathered += handled;
        if (m_gathered.size() >= qMax(1, m_mailbox.RemoveTogether()))
            PostRemovals();
    }

    // The gathered messages leave the mailbox, as many at once as the mailbox takes, posted
    // to the session's thread.
    void PostRemovals()
    {
        const QStringList handled = std::exchange(m_gathered, {});
        const qsizetype slice = qMax(1, m_mailbox.RemoveAtOnce());
        for (qsizetype from = 0; from < handled.size(); from += slice) {
            QList<QPair<Mailbox::Item, QString>> messages;
            for (const QString &id : handled.mid(from, slice))
                messages.append(m_toRemove.take(id));
            m_prefetch->Post([this, messages] { RemoveNow(messages); });
        }
    }

    // On the download thread: each message has its own result, so a refusal blames only
    // what it refused.
    void RemoveNow(const QList<QPair<Mailbox::Item, QString>> &messages)
    {
        if (m_mailbox.Lost())
            return;
        QList<Mailbox::Item> out;
        for (const auto &message : messages)
            out << message.first;
        const QList<MailResult> results = m_mailbox.RemoveEach(out);
        for (qsizetype i = 0; i < messages.size(); ++i) {
            const MailResult &result = results.value(i);
            if (result.Ok()) {
                ++m_removed;
                continue;
            }
            if (m_mailbox.Lost())
                return;
            const auto &[item, subject] = messages.at(i);
            m_prefetch->Fail(QStringLiteral("Error obtaining leads: the handled message \"%1\" could not be removed: %2")
                                 .arg(subject.isEmpty() ? item.id : subject, failureText(result)));
        }
    }

    void LogUnremoved()
    {
        for (const QString &failure : m_prefetch->TakeFailures())
            Engine::LogMail(failure, true);
    }

    // The removals take effect at the log-off where the mailbox is a session of its own;
    // when it did not happen the handled messages stay and the next receive takes them
    // out without storing them again.
    void LogOff()
    {
        if (m_mailbox.Lost()) {
            logLost(m_mailbox.LostBecause(), m_mailbox.LostAt(), m_where, m_items, &*m_known);
            m_outcome.lost = m_outcome.failed = true;
            return;
        }
        const MailResult loggedOff = m_mailbox.LogOff();
        if (loggedOff.Ok() || m_removed == 0)
            return;
        // A connection that broke at the log-off is a lost session like any other.
        const int code = loggedOff.Code();
        if (code == MailResult::InConnectError || code == MailResult::InNoAnswer || code == MailResult::InCancelled
            || code == MailResult::InOverLimit)
            logLost(loggedOff, QString(), m_where, m_items, &*m_known);
        else
            Engine::LogMail(QStringLiteral("Error obtaining leads: ") + loggedOff.Detail() + kLeaveNext, true);
        m_outcome.failed = true;
    }

    Mailbox &m_mailbox;
    const QString m_where;
    ReceiveLoop::Outcome m_outcome;
    QList<Mailbox::Item> m_items;
    QList<int> m_wanted; // where in m_items the messages to download are, in order
    std::optional<HandledMessages> m_known;
    std::optional<Engine::MessageSieve> m_sieve;
    bool m_headersFirst = false; // the mailbox offers headers alone
    // What the header of the message after the one in hand said, read before waiting for
    // the one in hand, so that its download is asked for meanwhile (download thread).
    struct Decided
    {
        int index = -1;
        QByteArray header;
        bool mayBeLead = false;
    } m_next;
    std::atomic<bool> m_downloading{false};
    MessagePrefetch *m_prefetch = nullptr;
    QHash<QString, QPair<Mailbox::Item, QString>> m_toRemove; // by id: the message, its subject
    QStringList m_gathered; // committed and handled, not yet posted for removal
    int m_removed = 0; // on the download thread until Finish
};
} // namespace

bool ReceiveLoop::IsLeadKind(long kind)
{
    return kind >= Engine::WebLeadInBody && kind <= Engine::RepUpdate;
}

ReceiveLoop::Outcome ReceiveLoop::Walk(Mailbox &mailbox)
{
    return MailboxWalk(mailbox).Run();
}
