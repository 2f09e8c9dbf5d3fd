/*
 * Runs a POP3 session in which commands may go out before earlier ones are answered. Request is
 * the centre: it opens the stream if needed, sends the command unless it is already under way, and
 * waits for its reply. Sent commands queue in m_pending, and as the server answers in sending
 * order, ReadReply reads for the front entry; a reply that is not the one awaited goes to m_early
 * under its command text. List records the numbers, sizes and ids that later reply limits and
 * deletions build on. LogOff, which the destructor also runs on an open stream, sends QUIT and
 * clears this state.
 */
#include "pop3session.h"

#include "mailconnection.h"
#include "maillimits.h"

#include <QLocale>
#include <QMap>

#include <algorithm>

namespace {
// Commands sent and not yet answered at most: enough to keep the server busy while a
// receive handles a message, few enough that a stop leaves little read for nothing.
constexpr size_t kWindow = 24;
} // namespace

Pop3Session::Pop3Session(const QString &server, const QString &user, const QString &password)
    : m_connection(std::make_unique<MailConnection>(MailConnection::Protocol::Pop3, server, user, password))
{
}

Pop3Session::~Pop3Session()
{
    // Logging off is what makes the server remove the marked messages.
    if (m_connection->Streaming())
        LogOff();
}

void Pop3Session::SetLogFile(const QString &path)
{
    m_connection->SetLogFile(path);
}

void Pop3Session::SetStopCheck(std::function<bool()> stopped)
{
    m_connection->SetStopCheck(std::move(stopped));
}

// The queue, the set-aside replies and the unread bytes belong to one stream and are dropped
// together; a leftover of any of them would pair the replies of a new connection with old
// commands.
void Pop3Session::Forget()
{
    m_pending.clear();
    m_early.clear();
    m_in.clear();
    m_inAt = 0;
}

MailResult Pop3Session::Open()
{
    if (m_connection->Streaming())
        return MailResult(0, QString());
    // While the connection counts as lost it is not opened again, and later requests get the
    // reason for the loss. Message numbers hold only within one session, so after a silent
    // reconnect a number could name another message.
    if (m_connection->Lost())
        return m_connection->LostBecause();
    Forget();
    m_lostAt = 0;
    return m_connection->OpenStream();
}

// Pairs a command with the limits its reply is read under. For RETR and TOP these follow from the
// size in m_sizes, so they are at their closest after List. expectBytes only sets how much
// ReadReply reserves; it is held between 0 and the reply limit, so a huge or negative listed size
// cannot ask for more memory than the reply may fill.
Pop3Session::Sent Pop3Session::Command(const QByteArray &command, bool multiline) const
{
    Sent sent{command, multiline, 0, MailLimits::StatusLineBytes, MailLimits::ReplyBytes, 0};
    const QList<QByteArray> words = command.split(' ');
    if (words.first() == "RETR" || words.first() == "TOP") {
        sent.message = words.value(1).toInt();
        sent.lineBytes = MailLimits::MessageLineBytes;
        // An unlisted message is passed as -1, which keeps it apart from one listed with size 0.
        sent.replyBytes = MailLimits::ListedReplyBytes(m_sizes.value(sent.message, -1));
        if (words.first() == "TOP")
            sent.replyBytes = qMin(sent.replyBytes, MailLimits::HeaderBytes);
        else
            sent.expectBytes = qBound<qint64>(0, m_sizes.value(sent.message, 0), sent.replyBytes);
    }
    return sent;
}

// The connection is given up because the rest of the oversized reply is still to come and would be
// read as the answers to the next commands. m_lostAt keeps the message concerned, or 0 for a
// command that names none.
MailResult Pop3Session::OverLimit(const Sent &sent, const QString &what)
{
    m_lostAt = sent.message;
    return m_connection->Abandon(MailResult(
        MailResult::InOverLimit, QStringLiteral("the reply to %1 %2").arg(QString::fromLatin1(sent.command), what)));
}

bool Pop3Session::Pipelining() const
{
    return m_connection->Capabilities().contains("PIPELINING");
}

bool Pop3Session::Pending(const QByteArray &command) const
{
    return std::any_of(m_pending.begin(), m_pending.end(), [&](const Sent &s) { return s.command == command; });
}

MailResult Pop3Session::LogOn()
{
    return Open();
}

MailResult Pop3Session::Refused(const QByteArray &command, const QByteArray &status) const
{
    return MailResult(MailResult::InRefused,
                      QStringLiteral("%1: %2").arg(QString::fromLatin1(command), QString::fromUtf8(status)),
                      m_connection->Host());
}

// Success does not mean that all the commands went out: without pipelining the loop stops once one
// is outstanding, and the callers rely on Request to send the others in turn.
MailResult Pop3Session::Send(const QList<Sent> &commands)
{
    QByteArray out;
    for (const Sent &c : commands) {
        // Commands are matched by their exact text, so a read-ahead and the later request for the
        // same message share one reply instead of fetching it twice.
        if (m_early.contains(c.command) || Pending(c.command))
            continue;
        // A server without pipelining gets a command only when it answered the last one.
        if (!Pipelining() && !m_pending.empty())
            break;
        out += c.command + "\r\n";
        m_pending.push_back(c);
    }
    return out.isEmpty() ? MailResult(0, QString()) : m_connection->StreamSend(out);
}

// Finds the end of the line that starts at m_inAt, receiving more as needed. The limit counts the
// bytes before the line feed, a carriage return included. Receiving shifts the buffer, so
// positions and pointers into m_in taken before a call do not hold after it.
MailResult Pop3Session::NextLineEnd(qsizetype most, qsizetype *end)
{
    // Bytes searched once are not searched again: a long line costs its length once.
    qsizetype from = m_inAt;
    for (;;) {
        *end = m_in.indexOf('\n', from);
        if (*end >= 0 && *end - m_inAt <= most)
            return MailResult(0, QString());
        // Covers a line feed that came too late and one that has not come yet, so a line without
        // an end is not collected past the limit by more than one read.
        if (*end >= 0 || m_in.size() - m_inAt > most)
            return MailResult(MailResult::InOverLimit, QString());
        // What was read is dropped before more is taken in, so the buffer holds one line
        // and a read at most.
        from = m_in.size() - m_inAt;
        // With m_inAt at 100 and 130 bytes held, the search goes on from 30, the first new byte
        // once the 100 used ones are gone.
        m_in.remove(0, m_inAt);
        m_inAt = 0;
        const MailResult got = m_connection->StreamReceive(&m_in);
        if (!got.Ok())
            return got;
    }
}

// Reads one whole reply and leaves m_inAt just behind it. The command passed has to be the front
// of m_pending, since nothing in a reply says which command it answers.
MailResult Pop3Session::ReadReply(const Sent &sent, Reply *reply)
{
    // NextLineEnd reports a line over the limit without any words; the command and the limit are
    // added here. Other failures pass through unchanged, with the message noted if they cost the
    // connection.
    const auto failed = [&](const MailResult &result) {
        if (result.Code() == MailResult::InOverLimit)
            return OverLimit(sent, QStringLiteral("has a line longer than %1 bytes")
                                       .arg(QLocale::c().toString(sent.lineBytes + 0LL)));
        if (m_connection->Lost())
            m_lostAt = sent.message;
        return result;
    };
    // The status line, without its line end.
    qsizetype end = 0;
    MailResult result = NextLineEnd(MailLimits::StatusLineBytes, &end);
    if (!result.Ok()) {
        if (result.Code() == MailResult::InOverLimit)
            return OverLimit(sent, QStringLiteral("has a status line longer than %1 bytes")
                                       .arg(QLocale::c().toString(MailLimits::StatusLineBytes + 0LL)));
        return failed(result);
    }
    // The carriage return is optional. Comparing with m_inAt first keeps an empty line from
    // looking at the byte before its start.
    const qsizetype stop = end > m_inAt && m_in.at(end - 1) == '\r' ? end - 1 : end;
    const QByteArray line = m_in.mid(m_inAt, stop - m_inAt);
    m_inAt = end + 1;
    m_connection->LogServerLine(line);
    reply->status = line;
    reply->ok = line.startsWith("+OK");
    reply->body.clear();
    // A refused command has no body even when it is a multiline one; reading on would wait for a
    // closing dot that never comes.
    if (!reply->ok || !sent.multiline) {
        m_connection->StreamReplyRead();
        return result;
    }
    // The lines up to the one holding a dot alone, each kept with its line end; a line the
    // server began with an extra dot gets it back off.
    reply->body.reserve(sent.expectBytes);
    for (;;) {
        result = NextLineEnd(sent.lineBytes, &end);
        if (!result.Ok())
            return failed(result);
        const qsizetype length = end + 1 - m_inAt;
        const char *at = m_in.constData() + m_inAt;
        // The line counts as used from here, but its bytes stay in m_in until the next
        // NextLineEnd, so the pointer still holds for the append below.
        m_inAt = end + 1;
        // The length includes the line end: ".\n" has 2 bytes and ".\r\n" has 3. ".a\n" has 3 as
        // well, but its second byte is no carriage return, so it is content.
        if (at[0] == '.' && (length == 2 || (length == 3 && at[1] == '\r'))) {
            m_connection->StreamReplyRead();
            return result;
        }
        // The line "..x\r\n" of 5 bytes is kept as ".x\r\n" of 4.
        const qsizetype skip = at[0] == '.' ? 1 : 0;
        // Tested before the line is appended, so the body never grows past the limit.
        if (reply->body.size() + length - skip > sent.replyBytes) {
            reply->body.clear();
            const qint64 listed = m_sizes.value(sent.message, -1);
            return OverLimit(sent, sent.message > 0 && listed >= 0
                                       ? QStringLiteral("went over %1 bytes, though the message was listed with %2")
                                             .arg(QLocale::c().toString(sent.replyBytes), QLocale::c().toString(listed))
                                       : QStringLiteral("went over %1 bytes").arg(QLocale::c().toString(sent.replyBytes)));
        }
        reply->body.append(at + skip, length - skip);
    }
}

// Reads replies in order until the wanted one turns up. With "TOP 1 0" and "TOP 2 0" outstanding,
// waiting for the second reads the first and sets it aside for its own request.
MailResult Pop3Session::Await(const QByteArray &command, Reply *reply)
{
    for (;;) {
        if (auto it = m_early.find(command); it != m_early.end()) {
            *reply = std::move(*it);
            m_early.erase(it);
            return MailResult(0, QString());
        }
        // With nothing outstanding no reply can come, so this returns an error instead of waiting
        // on the server.
        if (m_pending.empty())
            return MailResult(MailResult::InUnspecified, QStringLiteral("%1 was never sent").arg(QString::fromLatin1(command)));
        // A copy, because the queue entry is removed before its command is compared below.
        const Sent front = m_pending.front();
        Reply got;
        const MailResult result = ReadReply(front, &got);
        if (!result.Ok())
            return result;
        m_pending.pop_front();
        if (front.command == command) {
            *reply = std::move(got);
            return result;
        }
        m_early.insert(front.command, std::move(got));
    }
}

// Both body and status may be null. The status is filled in for a refusal too, while the body is
// handed over only after "+OK".
MailResult Pop3Session::Request(const QByteArray &command, bool multiline, QByteArray *body, QByteArray *status)
{
    MailResult result = Open();
    if (!result.Ok())
        return result;
    // Without pipelining the replies outstanding come first.
    const bool pending = Pending(command);
    // Otherwise Send would hold the new command back and Await would find it was never sent. A
    // command that is itself outstanding skips this, as Await reads up to it anyway.
    while (!Pipelining() && !pending && !m_pending.empty()) {
        const Sent front = m_pending.front();
        Reply got;
        result = ReadReply(front, &got);
        if (!result.Ok())
            return result;
        m_pending.pop_front();
        m_early.insert(front.command, std::move(got));
    }
    result = Send({Command(command, multiline)});
    if (!result.Ok())
        return result;
    Reply reply;
    result = Await(command, &reply);
    if (!result.Ok())
        return result;
    if (status)
        *status = reply.status;
    if (!reply.ok)
        return Refused(command, reply.status);
    if (body)
        *body = std::move(reply.body);
    return result;
}

MailResult Pop3Session::List(QList<Pop3Item> *items)
{
    // The old listing is void before anything can fail; with m_listedOn at -1 Delete asks the
    // server for each id instead of relying on a half-read listing.
    items->clear();
    m_listed.clear();
    m_sizes.clear();
    m_listedOn = -1;
    MailResult result = Open();
    if (!result.Ok())
        return result;
    // A LIST or UIDL reply set aside earlier would otherwise be handed out as the new listing.
    m_early.clear();
    // Both listings go out together where the server allows.
    result = Send({Command("LIST", true), Command("UIDL", true)});
    if (!result.Ok())
        return result;
    QByteArray sizes, uids;
    result = Request("LIST", true, &sizes);
    if (!result.Ok())
        return result;
    result = Request("UIDL", true, &uids);
    if (!result.Ok())
        return result;
    QMap<int, QString> uidOf;
    QHash<QString, int> uses;
    for (const QByteArray &line : uids.split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() >= 2) {
            const QString uid = QString::fromLatin1(words.at(1));
            uidOf.insert(words.at(0).toInt(), uid);
            // Counts how many messages carry each id, so that ids used twice can be kept out of
            // m_listed below.
            ++uses[uid];
        }
    }
    for (const QByteArray &line : sizes.split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        bool ok = false;
        const int number = words.at(0).toInt(&ok);
        // The listing ends with a line end, so splitting leaves an empty last piece; it fails the
        // conversion and is dropped here.
        if (!ok || number <= 0)
            continue;
        Pop3Item item;
        item.number = number;
        // The line "3 2048" gives message 3 with 2048 bytes; a line without a size counts as 0.
        item.size = words.size() > 1 ? words.at(1).toLongLong() : 0;
        item.uid = uidOf.value(number);
        items->append(item);
        m_sizes.insert(number, item.size);
        // A message without an id of its own cannot be told from another: nothing is
        // deleted by its number on this listing's word.
        if (!item.uid.isEmpty() && uses.value(item.uid) == 1)
            m_listed.insert(number, item.uid);
    }
    // Set only once both listings are in, this ties m_listed to the connection whose numbers it
    // holds.
    m_listedOn = m_connection->Connections();
    return result;
}

MailResult Pop3Session::Retrieve(int number, QByteArray *message)
{
    message->clear();
    return Request("RETR " + QByteArray::number(number), true, message);
}

// Only queues the command; its reply is read when a later call waits for it or for one sent after
// it. Without pipelining this does nothing, and Retrieve sends the command itself.
void Pop3Session::RetrieveAhead(int number)
{
    // A failure to send shows at the Retrieve.
    if (m_connection->Streaming() && Pipelining())
        Send({Command("RETR " + QByteArray::number(number), true)});
}

// Header(1) with 2 and 3 ahead sends three commands but waits only for the first reply. Header(2)
// then finds its command outstanding and goes straight to reading, which saves a round trip for
// each message.
MailResult Pop3Session::Header(int number, QByteArray *header, const QList<int> &ahead)
{
    header->clear();
    // The command is spelled exactly as for the messages ahead, since the text is the key by which
    // a reply sent for early is found.
    const QByteArray command = "TOP " + QByteArray::number(number) + " 0";
    if (!ahead.isEmpty() && m_connection->Streaming() && Pipelining()) {
        QList<Sent> commands{Command(command, true)};
        for (const int next : ahead) {
            // Counts what is outstanding and what is about to be sent: with an empty queue, the
            // first command and at most 23 more go out, 24 in all.
            if (m_pending.size() + size_t(commands.size()) >= kWindow)
                break;
            commands.append(Command("TOP " + QByteArray::number(next) + " 0", true));
        }
        const MailResult sent = Send(commands);
        if (!sent.Ok())
            return sent;
    }
    return Request(command, true, header);
}

bool Pop3Session::OffersTop() const
{
    return m_connection->Capabilities().contains("TOP");
}

MailResult Pop3Session::Delete(int number, const QString &uid)
{
    return Delete(QList<QPair<int, QString>>{{number, uid}});
}

// Returns the first failure, while each receives one result per message in the order given. A
// message whose id does not match is skipped with an error and does not keep the others from being
// deleted.
MailResult Pop3Session::Delete(const QList<QPair<int, QString>> &messages, QList<MailResult> *each)
{
    QList<MailResult> results(messages.size(), MailResult(0, QString()));
    MailResult first(0, QString());
    const auto note = [&](qsizetype i, const MailResult &result) {
        results[i] = result;
        if (first.Ok() && !result.Ok())
            first = result;
    };
    const auto mismatch = [](int number, const QString &uid) {
        return MailResult(MailResult::InUnspecified,
                          QStringLiteral("message %1 is no longer the message %2").arg(number).arg(uid));
    };
    MailResult result = Open();
    if (!result.Ok()) {
        for (qsizetype i = 0; i < messages.size(); ++i)
            note(i, result);
    } else if (m_listedOn == m_connection->Connections()) {
        // The numbers of a listing taken on this connection still name the same messages.
        QList<Sent> deletions;
        QList<qsizetype> asked; // which message each deletion is for
        for (qsizetype i = 0; i < messages.size(); ++i) {
            const auto &[number, uid] = messages.at(i);
            // The test for an empty id is needed because m_listed gives an empty string for an
            // unknown number, and the two would compare as equal.
            if (uid.isEmpty() || m_listed.value(number) != uid) {
                note(i, mismatch(number, uid));
                continue;
            }
            deletions.append(Command("DELE " + QByteArray::number(number), false));
            asked.append(i);
        }
        // Where pipelining is offered the deletions go out in one write, and the Request calls
        // below only collect the replies; otherwise this sends the first and each Request sends
        // its own.
        const MailResult sent = Send(deletions);
        for (qsizetype k = 0; k < deletions.size(); ++k) {
            // Each deletion has its reply; one refused leaves the others as the server did.
            if (!sent.Ok())
                note(asked.at(k), sent);
            else
                note(asked.at(k), Lost() ? LostBecause() : Request(deletions.at(k).command, false, nullptr));
        }
    } else {
        // The listing is from another connection or there is none, so its numbers prove nothing
        // here. The server is asked for each message's id before the deletion.
        for (qsizetype i = 0; i < messages.size(); ++i) {
            const auto &[number, uid] = messages.at(i);
            if (Lost()) {
                note(i, LostBecause());
                continue;
            }
            // The single-line answer is "+OK <number> <uid>".
            QByteArray status;
            result = Request("UIDL " + QByteArray::number(number), false, nullptr, &status);
            if (result.Ok()) {
                // The status "+OK 3 abc" splits into three words, and the third has to equal the
                // id given.
                const QList<QByteArray> words = status.trimmed().split(' ');
                if (uid.isEmpty() || words.size() < 3 || QString::fromLatin1(words.at(2)) != uid)
                    result = mismatch(number, uid);
                else
                    result = Request("DELE " + QByteArray::number(number), false, nullptr);
            }
            note(i, result);
        }
    }
    if (each)
        *each = results;
    return first;
}

MailResult Pop3Session::LogOff()
{
    // The log-off waits for its answer: the server removes the marked messages only when
    // it confirms it.
    MailResult result;
    // Replies still outstanding are read before the one to QUIT. Without an open stream there is
    // nothing to confirm, and the default result stands for success.
    if (m_connection->Streaming())
        result = Request("QUIT", false, nullptr);
    // Runs whether or not QUIT was confirmed, so a failed log-off leaves no listing behind that a
    // later Delete could rely on.
    m_connection->Close();
    Forget();
    m_listed.clear();
    m_sizes.clear();
    m_listedOn = -1;
    return result;
}

bool Pop3Session::Lost() const
{
    return m_connection->Lost();
}

MailResult Pop3Session::LostBecause() const
{
    return m_connection->LostBecause();
}

QString Pop3Session::Protection() const
{
    return m_connection->Protection();
}
