/*
 * Serves one folder of an account by translating between the folder's own message ids and the
 * session's, which also carry the folder path. List strips the path from what the session returns;
 * Fetch and the removals put it back before asking. Connection state belongs to the shared
 * session, so only the id of the download in progress is kept here, under a lock.
 */
#include "imapmailbox.h"

#include "imapsession.h"

#include <QScopeGuard>

ImapMailbox::ImapMailbox(ImapSession &session, ImapFolder folder, QString account)
    : m_session(session), m_folder(std::move(folder)), m_account(std::move(account))
{
}

QString ImapMailbox::Where() const
{
    return QStringLiteral("folder ") + m_folder.path;
}

MailResult ImapMailbox::List(QList<Item> *items)
{
    items->clear();
    QStringList ids;
    QHash<QString, qint64> sizes;
    MailResult result = m_session.MessageIds(m_folder.path, &ids);
    if (result.Ok() && !ids.isEmpty())
        result = m_session.MessageSizes(ids, &sizes);
    if (!result.Ok())
        return result;
    items->reserve(ids.size());
    for (const QString &id : std::as_const(ids)) {
        const QString message = ImapSession::MessageOfId(id);
        // A message the session gave no size for gets -1. The log name is the part after the first
        // colon: "77:1203" becomes "UID 1203".
        items->append({message, sizes.value(id, -1), QStringLiteral("UID ") + message.section(QLatin1Char(':'), 1)});
    }
    return result;
}

MailResult ImapMailbox::Fetch(const Item &item, QByteArray *message)
{
    {
        const std::lock_guard<std::mutex> lock(m_readingLock);
        m_reading = item.id;
    }
    // What WhenAsked handed over belongs to this download alone, sent or not.
    const auto forget = qScopeGuard([this] { m_session.WhenSent({}); });
    const MailResult result = m_session.Retrieve(ImapSession::IdOf(m_folder.path, item.id), message, item.size);
    // On a lost session the id stays set, so that LostAt can still name the message that was being
    // read.
    if (!m_session.Lost()) {
        const std::lock_guard<std::mutex> lock(m_readingLock);
        m_reading.clear();
    }
    return result;
}

MailResult ImapMailbox::Remove(const QList<Item> &items)
{
    QStringList ids;
    for (const Item &item : items)
        ids << ImapSession::IdOf(m_folder.path, item.id);
    return m_session.Remove(ids);
}

// The result of the removal is dropped, so a failure here is not reported to the caller.
void ImapMailbox::RemoveUnlisted(const QStringList &ids)
{
    // Only messages of the folder as it is now: a changed UIDVALIDITY means its old ids name
    // other messages, or none.
    const QString validity = m_session.UidValidity(m_folder.path);
    QStringList unfinished;
    for (const QString &id : ids)
        if (id.section(QLatin1Char(':'), 0, 0) == validity)
            unfinished << ImapSession::IdOf(m_folder.path, id);
    if (!unfinished.isEmpty())
        m_session.Remove(unfinished);
}

bool ImapMailbox::Lost() const
{
    return m_session.Lost();
}

MailResult ImapMailbox::LostBecause() const
{
    return m_session.LostBecause();
}

QString ImapMailbox::LostAt() const
{
    // During a healthy download m_reading is set too, so the session is asked first.
    if (!m_session.Lost())
        return {};
    const std::lock_guard<std::mutex> lock(m_readingLock);
    return m_reading;
}

void ImapMailbox::WhenAsked(std::function<void()> job)
{
    m_session.WhenSent(std::move(job));
}

void ImapMailbox::SetStopCheck(std::function<bool()> stopped)
{
    m_session.SetStopCheck(std::move(stopped));
}
