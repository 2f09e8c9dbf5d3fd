#include "pop3session.h"

#include "mailconnection.h"

#include <QMap>

Pop3Session::Pop3Session(const QString &server, const QString &user, const QString &password)
    : m_connection(std::make_unique<MailConnection>(MailConnection::Protocol::Pop3, server, user, password))
{
}

Pop3Session::~Pop3Session() = default;

void Pop3Session::SetLogFile(const QString &path)
{
    m_connection->SetLogFile(path);
}

MailResult Pop3Session::LogOn()
{
    return m_connection->Perform(QByteArray(), "NOOP", false, nullptr);
}

MailResult Pop3Session::List(QList<Pop3Item> *items)
{
    items->clear();
    m_listed.clear();
    m_listedOn = -1;
    QByteArray sizes, uids;
    MailResult result = m_connection->Perform(QByteArray(), QByteArray(), true, &sizes);
    if (!result.Ok())
        return result;
    result = m_connection->Perform(QByteArray(), "UIDL", true, &uids);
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
    return m_connection->Perform(QByteArray::number(number), QByteArray(), true, message);
}

MailResult Pop3Session::Header(int number, QByteArray *header)
{
    header->clear();
    return m_connection->Perform(QByteArray(), "TOP " + QByteArray::number(number) + " 0", true, header);
}

bool Pop3Session::OffersTop() const
{
    return m_connection->Capabilities().contains("TOP");
}

MailResult Pop3Session::Delete(int number, const QString &uid)
{
    if (m_listedOn == m_connection->Connections() && m_connection->IsOpen()) {
        if (m_listed.value(number) != uid)
            return MailResult(MailResult::InUnspecified,
                              QStringLiteral("message %1 is no longer the message %2").arg(number).arg(uid));
        return m_connection->Perform(QByteArray::number(number), "DELE", false, nullptr);
    }
    MailResult result = m_connection->Perform(QByteArray::number(number), "UIDL", false, nullptr);
    if (!result.Ok())
        return result;
    // The single-line answer is "+OK <number> <uid>".
    const QList<QByteArray> &replies = m_connection->ReplyLines();
    const QList<QByteArray> words = replies.isEmpty() ? QList<QByteArray>() : replies.last().trimmed().split(' ');
    if (words.size() < 3 || words.at(0) != "+OK" || QString::fromLatin1(words.at(2)) != uid)
        return MailResult(MailResult::InUnspecified,
                          QStringLiteral("message %1 is no longer the message %2").arg(number).arg(uid));
    return m_connection->Perform(QByteArray::number(number), "DELE", false, nullptr);
}

MailResult Pop3Session::LogOff()
{
    // The log-off is sent as a request of its own so that its answer is seen: the server
    // removes the marked messages only when it confirms it.
    MailResult result;
    if (m_connection->IsOpen())
        result = m_connection->Perform(QByteArray(), "QUIT", false, nullptr);
    m_connection->Close();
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
