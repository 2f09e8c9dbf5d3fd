/*
 * Remembers, per account and folder, which messages a receive has dealt with, in HandledMessage
 * rows and in a map in memory. Prune loads the map from the table and StateOf answers from the map
 * alone, so Prune has to run before StateOf can know the messages of earlier receives. Claim,
 * Release and Record change the row first and then the map. HandledUnlisted reads the table and
 * must come before Prune, which deletes the very rows it looks for.
 */
#include "handledmessages.h"

#include "enginecall.h"
#include "engineconnection.h"
#include "recordstore.h"
#include "transaction.h"

#include <QSet>
#include <QSqlQuery>
#include <QUrl>

namespace {
const QString kHandledSource = QStringLiteral("HandledMessages");
}

HandledMessages::HandledMessages(QSqlDatabase db, QString account, QString folder)
    : m_db(std::move(db)), m_account(std::move(account)), m_folder(std::move(folder))
{
}

QString HandledMessages::Account(const QString &protocol, const QString &user, const QString &server)
{
    const QString text = server.trimmed();
    // QUrl finds a host only behind a scheme, so a bare name is given one: "Pop.Host:995" yields
    // "pop.host", the same as without the port. Text in which no host is found is used whole, in
    // lower case.
    const QUrl url(text.contains(QLatin1String("://")) ? text : QStringLiteral("mail://") + text);
    const QString host = url.host().isEmpty() ? text : url.host();
    return protocol + QLatin1Char(' ') + user + QLatin1Char('@') + host.toLower();
}

// An empty listing deletes every row of this account and folder.
void HandledMessages::Prune(const QStringList &listed)
{
    const QSet<QString> present(listed.cbegin(), listed.cend());
    m_known.clear();
    QList<qint64> gone;
    {
        QSqlQuery q = RecordStore::Select(
            m_db,
            QStringLiteral("SELECT handledmessageid, messageid, state FROM HandledMessage WHERE account = ? AND folder = ?"),
            {m_account, m_folder}, kHandledSource);
        while (q.next()) {
            const QString id = q.value(1).toString();
            if (present.contains(id))
                m_known.insert(id, q.value(2).toInt() == int(State::TooLarge) ? State::TooLarge : State::Handled);
            else
                gone << q.value(0).toLongLong();
        }
    }
    if (gone.isEmpty())
        return;
    Transaction tx(m_db);
    for (const qint64 key : std::as_const(gone))
        RecordStore::Execute(m_db, QStringLiteral("DELETE FROM HandledMessage WHERE handledmessageid = ?"), {key}, kHandledSource);
    tx.commit();
}

QStringList HandledMessages::HandledUnlisted(const QStringList &listed) const
{
    const QSet<QString> present(listed.cbegin(), listed.cend());
    QStringList unlisted;
    QSqlQuery q = RecordStore::Select(
        m_db, QStringLiteral("SELECT messageid FROM HandledMessage WHERE account = ? AND folder = ? AND state = ?"),
        {m_account, m_folder, int(State::Handled)}, kHandledSource);
    while (q.next())
        if (!present.contains(q.value(0).toString()))
            unlisted << q.value(0).toString();
    return unlisted;
}

HandledMessages::State HandledMessages::StateOf(const QString &messageId) const
{
    return m_known.value(messageId, State::Unknown);
}

int HandledMessages::execute(const QString &sql, const QVariantList &binds)
{
    // One record per message of a receive: on the engine's connection the statements are
    // kept for the call.
    const bool engine = m_db.connectionName() == EngineConnection::GetConnection().connectionName();
    // Another connection goes straight to RecordStore: CallCache::Execute runs on the engine's
    // connection only, so the write would miss the transaction open on m_db.
    return engine ? CallCache::Execute(sql, binds, kHandledSource) : RecordStore::Execute(m_db, sql, binds, kHandledSource);
}

bool HandledMessages::Claim(const QString &messageId)
{
    if (messageId.isEmpty())
        return true;
    // The unique record refuses the second claim; the writers' transactions take turns, so
    // of two receivers exactly one inserts the row.
    const int claimed = execute(QStringLiteral("INSERT INTO HandledMessage (account, folder, messageid, state) "
                                               "VALUES (?, ?, ?, ?) ON CONFLICT (account, folder, messageid) DO NOTHING"),
                                {m_account, m_folder, messageId, int(State::Handled)});
    // No row affected means the conflict clause skipped the insert; an existing row in state
    // TooLarge refuses the claim too.
    if (claimed == 0)
        return false;
    m_known.insert(messageId, State::Handled);
    return true;
}

// Deletes the row whatever its state, so StateOf gives Unknown again and a later Claim can
// succeed.
void HandledMessages::Release(const QString &messageId)
{
    if (messageId.isEmpty())
        return;
    execute(QStringLiteral("DELETE FROM HandledMessage WHERE account = ? AND folder = ? AND messageid = ?"),
            {m_account, m_folder, messageId});
    m_known.remove(messageId);
}

void HandledMessages::Record(const QString &messageId, State state)
{
    if (messageId.isEmpty() || state == State::Unknown)
        return;
    // Unlike Claim, this overwrites an existing row: a message held as TooLarge and recorded as
    // Handled becomes Handled.
    execute(QStringLiteral("INSERT INTO HandledMessage (account, folder, messageid, state) VALUES (?, ?, ?, ?) "
                           "ON CONFLICT (account, folder, messageid) DO UPDATE SET state = excluded.state"),
            {m_account, m_folder, messageId, int(state)});
    m_known.insert(messageId, state);
}
