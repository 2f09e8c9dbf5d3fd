#include "pop3session.h"

#include "mailconnection.h"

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
    Forget();
    return m_connection->OpenStream();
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

MailResult Pop3Session::Refused(const QByteArray &command, const QByteArray &status)
{
    return MailResult(MailResult::InUnspecified, QStringLiteral("the server refused %1: %2")
                                                     .arg(QString::fromLatin1(command), QString::fromUtf8(status)));
}

MailResult Pop3Session::Send(const QList<Sent> &commands)
{
    QByteArray out;
    for (const Sent &c : commands) {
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

MailResult Pop3Session::NextLineEnd(qsizetype *end)
{
    // Bytes searched once are not searched again: a long line costs its length once.
    qsizetype from = m_inAt;
    for (;;) {
        *end = m_in.indexOf('\n', from);
        if (*end >= 0)
            return MailResult(0, QString());
        // What was read is dropped before more is taken in.
        from = m_in.size() - m_inAt;
        m_in.remove(0, m_inAt);
        m_inAt = 0;
        const MailResult got = m_connection->StreamReceive(&m_in);
        if (!got.Ok())
            return got;
    }
}

MailResult Pop3Session::ReadLine(QByteArray *line)
{
    qsizetype end = 0;
    const MailResult result = NextLineEnd(&end);
    if (!result.Ok())
        return result;
    const qsizetype stop = end > m_inAt && m_in.at(end - 1) == '\r' ? end - 1 : end;
    *line = m_in.mid(m_inAt, stop - m_inAt);
    m_inAt = end + 1;
    return result;
}

MailResult Pop3Session::ReadReply(const Sent &sent, Reply *reply)
{
    QByteArray line;
    MailResult result = ReadLine(&line);
    if (!result.Ok())
        return result;
    m_connection->LogServerLine(line);
    reply->status = line;
    reply->ok = line.startsWith("+OK");
    reply->body.clear();
    if (!reply->ok || !sent.multiline)
        return result;
    // The lines up to the one holding a dot alone, each kept with its line end; a line the
    // server began with an extra dot gets it back off.
    for (;;) {
        qsizetype end = 0;
        result = NextLineEnd(&end);
        if (!result.Ok())
            return result;
        const qsizetype length = end + 1 - m_inAt;
        const char *at = m_in.constData() + m_inAt;
        m_inAt = end + 1;
        if (at[0] == '.') {
            if (length == 2 || (length == 3 && at[1] == '\r'))
                return result;
            reply->body.append(at + 1, length - 1);
        } else {
            reply->body.append(at, length);
        }
    }
}

MailResult Pop3Session::Await(const QByteArray &command, Reply *reply)
{
    for (;;) {
        if (auto it = m_early.find(command); it != m_early.end()) {
            *reply = std::move(*it);
            m_early.erase(it);
            return MailResult(0, QString());
        }
        if (m_pending.empty())
            return MailResult(MailResult::InUnspecified, QStringLiteral("%1 was never sent").arg(QString::fromLatin1(command)));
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

MailResult Pop3Session::Request(const QByteArray &command, bool multiline, QByteArray *body, QByteArray *status)
{
    MailResult result = Open();
    if (!result.Ok())
        return result;
    // Without pipelining the replies outstanding come first.
    const bool pending = Pending(command);
    while (!Pipelining() && !pending && !m_pending.empty()) {
        const Sent front = m_pending.front();
        Reply got;
        result = ReadReply(front, &got);
        if (!result.Ok())
            return result;
        m_pending.pop_front();
        m_early.insert(front.command, std::move(got));
    }
    result = Send({{command, multiline}});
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
    items->clear();
    m_listed.clear();
    m_listedOn = -1;
    MailResult result = Open();
    if (!result.Ok())
        return result;
    m_early.clear();
    // Both listings go out together where the server allows.
    result = Send({{"LIST", true}, {"UIDL", true}});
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
    for (const QByteArray &line : uids.split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() >= 2)
            uidOf.insert(words.at(0).toInt(), QString::fromLatin1(words.at(1)));
    }
    for (const QByteArray &line : sizes.split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        bool ok = false;
        const int number = words.at(0).toInt(&ok);
        if (!ok || number <= 0)
            continue;
        Pop3Item item;
        item.number = number;
        item.size = words.size() > 1 ? words.at(1).toLongLong() : 0;
        item.uid = uidOf.value(number);
        items->append(item);
        m_listed.insert(number, item.uid);
    }
    m_listedOn = m_connection->Connections();
    return result;
}

MailResult Pop3Session::Retrieve(int number, QByteArray *message)
{
    message->clear();
    return Request("RETR " + QByteArray::number(number), true, message);
}

void Pop3Session::RetrieveAhead(int number)
{
    // A failure to send shows at the Retrieve.
    if (m_connection->Streaming() && Pipelining())
        Send({{"RETR " + QByteArray::number(number), true}});
}

MailResult Pop3Session::Header(int number, QByteArray *header, const QList<int> &ahead)
{
    header->clear();
    const QByteArray command = "TOP " + QByteArray::number(number) + " 0";
    if (!ahead.isEmpty() && m_connection->Streaming() && Pipelining()) {
        QList<Sent> commands{{command, true}};
        for (const int next : ahead) {
            if (m_pending.size() + size_t(commands.size()) >= kWindow)
                break;
            commands.append({"TOP " + QByteArray::number(next) + " 0", true});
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

MailResult Pop3Session::Delete(const QList<QPair<int, QString>> &messages)
{
    const auto mismatch = [](int number, const QString &uid) {
        return MailResult(MailResult::InUnspecified,
                          QStringLiteral("message %1 is no longer the message %2").arg(number).arg(uid));
    };
    MailResult result = Open();
    if (!result.Ok())
        return result;
    // The numbers of a listing taken on this connection still name the same messages.
    if (m_listedOn == m_connection->Connections()) {
        QList<Sent> deletions;
        qsizetype checked = 0;
        for (; checked < messages.size(); ++checked) {
            if (m_listed.value(messages.at(checked).first) != messages.at(checked).second)
                break;
            deletions.append({"DELE " + QByteArray::number(messages.at(checked).first), false});
        }
        result = Send(deletions);
        if (!result.Ok())
            return result;
        for (const Sent &deletion : std::as_const(deletions)) {
            result = Request(deletion.command, false, nullptr);
            if (!result.Ok())
                return result;
        }
        if (checked < messages.size())
            return mismatch(messages.at(checked).first, messages.at(checked).second);
        return result;
    }
    for (const auto &[number, uid] : messages) {
        // The single-line answer is "+OK <number> <uid>".
        QByteArray status;
        result = Request("UIDL " + QByteArray::number(number), false, nullptr, &status);
        if (!result.Ok())
            return result;
        const QList<QByteArray> words = status.trimmed().split(' ');
        if (words.size() < 3 || QString::fromLatin1(words.at(2)) != uid)
            return mismatch(number, uid);
        result = Request("DELE " + QByteArray::number(number), false, nullptr);
        if (!result.Ok())
            return result;
    }
    return result;
}

MailResult Pop3Session::LogOff()
{
    // The log-off waits for its answer: the server removes the marked messages only when
    // it confirms it.
    MailResult result;
    if (m_connection->Streaming())
        result = Request("QUIT", false, nullptr);
    m_connection->Close();
    Forget();
    m_listed.clear();
    m_listedOn = -1;
    return result;
}

bool Pop3Session::Lost() const
{
    return m_connection->Lost();
}

QString Pop3Session::Protection() const
{
    return m_connection->Protection();
}
