/*
 * Gathers messages in memory and stores them as a group. Next goes before each retrieval and Add
 * after it; Next commits only when a limit is met, so the caller must end with Commit to store the
 * remainder.
 */
#include "receivebatch.h"

#include "enginelog.h"
#include "transaction.h"
#include "twerror.h"

ReceiveBatch::ReceiveBatch(QSqlDatabase db, std::function<void(const QStringList &ids)> remove)
    : m_db(std::move(db)), m_remove(std::move(remove))
{
}

ReceiveBatch::~ReceiveBatch() = default;

void ReceiveBatch::Next(qint64 bytes)
{
    // The coming message counts towards the bytes: with 15 MB held, one of 2 MB commits the batch
    // first, as 17 exceeds 16.
    if (!m_read.empty()
        && (int(m_read.size()) >= MaxMessages || m_age.elapsed() >= MaxMilliseconds || m_bytes + bytes > MaxBytes))
        Commit();
    // A batch's age counts from before its first message is retrieved.
    if (m_read.empty())
        m_age.start();
}

void ReceiveBatch::Add(const QString &id, qint64 bytes, Store store)
{
    m_read.push_back({id, std::move(store)});
    m_bytes += bytes;
}

void ReceiveBatch::Commit()
{
    if (m_read.empty())
        return;
    // Taken first: a failed commit leaves nothing of the batch behind.
    const std::vector<Read> read = std::exchange(m_read, {});
    m_bytes = 0;
    QStringList handled;
    {
        Transaction tx(m_db);
        for (const Read &message : read) {
            try {
                if (!message.store || message.store())
                    handled.append(message.id);
            } catch (const TwError &e) {
                Engine::LogMail(QStringLiteral("Error obtaining leads: ") + e.description(), true);
            }
        }
        tx.commit();
    }
    // Reached only when the commit did not raise, and after the transaction's scope has closed.
    if (!handled.isEmpty())
        m_remove(handled);
}
