/*
 * Plays a mail server's session from a list of messages. Listing, reading, removing and logging
 * off each pass through request(), which counts them and can drop the connection. Remove() only
 * notes ids, and LogOff() then deletes those messages from the list. The state is shared between
 * threads under one mutex that is not recursive, so the public methods take the lock while
 * request() and find() rely on the caller holding it.
 */
#include "fakemailbox.h"

#include "mailmessage.h"

namespace {
MailResult lostResult()
{
    return MailResult(MailResult::InConnectError, QStringLiteral("the connection to the server was lost"));
}
} // namespace

FakeMailbox::FakeMailbox(QString account, QString folderName)
    : m_account(std::move(account)), m_folderName(std::move(folderName))
{
}

QString FakeMailbox::Add(const QByteArray &raw, qint64 listedSize, QString id)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Only generated ids advance the counter: adding without an id, then with "x", then without
    // gives m1, x, m2.
    if (id.isEmpty())
        id = QStringLiteral("m%1").arg(++m_added);
    m_messages.append({id, raw, listedSize});
    return id;
}

// Messages noted for removal still appear here until LogOff() succeeds.
QStringList FakeMailbox::Subjects() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    QStringList subjects;
    for (const Message &m : m_messages)
        subjects << MailMessage::Parse(m.raw).Subject();
    return subjects;
}

int FakeMailbox::Count() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_messages.size());
}

void FakeMailbox::FailDownloadOf(const QString &id)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_failDownload << id;
}

void FakeMailbox::FailRemovalOf(const QString &id)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_failRemoval << id;
}

// The number is a position in the session, not a distance from now. If three requests have passed,
// a value of 2 drops the next one. Zero switches the drop off.
void FakeMailbox::DropAtRequest(int request)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_dropAt = request;
}

// The messages, the id counter, the settings and the download hook survive. Removals not yet
// confirmed by a log-off are forgotten.
void FakeMailbox::Reconnect()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_requests = 0;
    m_dropAt = 0;
    m_lost = false;
    m_loggedOff = false;
    m_failDownload.clear();
    m_failRemoval.clear();
    m_removed.clear();
    m_downloaded.clear();
    m_headers.clear();
}

QStringList FakeMailbox::Downloaded() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_downloaded;
}

QStringList FakeMailbox::HeadersRead() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_headers;
}

bool FakeMailbox::LoggedOff() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_loggedOff;
}

// With a drop at 3, requests 1 and 2 pass and the third fails. Later ones fail too, without being
// counted, until Reconnect().
bool FakeMailbox::request()
{
    if (m_lost)
        return false;
    ++m_requests;
    if (m_dropAt > 0 && m_requests >= m_dropAt) {
        m_lost = true;
        m_removed.clear(); // a session that did not log off removes nothing
    }
    return !m_lost;
}

// A message noted for removal counts as gone already. The pointer leads into m_messages, so it is
// valid only while the lock is held.
const FakeMailbox::Message *FakeMailbox::find(const QString &id) const
{
    for (const Message &m : m_messages)
        if (m.id == id && !m_removed.contains(id))
            return &m;
    return nullptr;
}

MailResult FakeMailbox::List(QList<Item> *items)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Emptied before the request, so a failed listing leaves no old items with the caller.
    items->clear();
    if (!request())
        return lostResult();
    for (const Message &m : std::as_const(m_messages))
        items->append({m.id, m.size >= 0 ? m.size : qint64(m.raw.size()), QStringLiteral("id ") + m.id});
    return {};
}

MailResult FakeMailbox::Header(const Item &item, QByteArray *header)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    header->clear();
    if (!request())
        return lostResult();
    const Message *m = find(item.id);
    if (!m)
        return MailResult(MailResult::InUnspecified, QStringLiteral("no such message"));
    m_headers << item.id;
    // Adding 4 keeps the blank line: in "A: b\r\n\r\nHi" the break is at 4, so 8 bytes are
    // returned. Without a blank line the whole message counts as header.
    const qsizetype end = m->raw.indexOf("\r\n\r\n");
    *header = end < 0 ? m->raw : m->raw.left(end + 4);
    return {};
}

MailResult FakeMailbox::Fetch(const Item &item, QByteArray *message)
{
    std::function<void(const QString &)> hook;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        message->clear();
        if (!request())
            return lostResult();
        const Message *m = find(item.id);
        if (!m)
            return MailResult(MailResult::InUnspecified, QStringLiteral("no such message"));
        if (m_failDownload.contains(item.id))
            return MailResult(MailResult::InUnspecified, QStringLiteral("the server refused message ") + item.id);
        m_downloaded << item.id;
        *message = m->raw;
        // Copied under the lock but called after its release, so the hook can call back into the
        // mailbox without a deadlock.
        hook = m_onDownload;
    }
    if (hook)
        hook(item.id);
    return {};
}

// Each item costs one request, and the first failure ends the run. If the second of three is
// refused, the first stays noted and the third is never tried.
MailResult FakeMailbox::Remove(const QList<Item> &items)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (const Item &item : items) {
        if (!request())
            return lostResult();
        if (m_failRemoval.contains(item.id))
            return MailResult(MailResult::InUnspecified, QStringLiteral("the server kept message ") + item.id);
        m_removed << item.id;
    }
    return {};
}

MailResult FakeMailbox::LogOff()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // The log-off is a request as well, so a drop here loses the noted removals and keeps the
    // messages.
    if (!request())
        return lostResult();
    m_messages.removeIf([&](const Message &m) { return m_removed.contains(m.id); });
    m_removed.clear();
    m_loggedOff = true;
    return {};
}

bool FakeMailbox::Lost() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_lost;
}
