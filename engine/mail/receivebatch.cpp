#include "receivebatch.h"

ReceiveBatch::ReceiveBatch(QSqlDatabase db, std::function<void(const QStringList &ids)> remove)
    : m_db(std::move(db)), m_remove(std::move(remove))
{
}

ReceiveBatch::~ReceiveBatch() = default;

void ReceiveBatch::Begin()
{
    if (m_tx)
        return;
    m_tx.emplace(m_db);
    m_age.start();
    m_messages = 0;
}

void ReceiveBatch::Handled(const QString &id)
{
    m_handled.append(id);
}

void ReceiveBatch::Next()
{
    if (!m_tx)
        return;
    ++m_messages;
    if (m_messages >= MaxMessages || m_age.elapsed() >= MaxMilliseconds)
        Commit();
}

void ReceiveBatch::Commit()
{
    if (m_tx) {
        try {
            m_tx->commit();
        } catch (...) {
            m_tx.reset();
            m_handled.clear();
            throw;
        }
        m_tx.reset();
    }
    if (m_handled.isEmpty())
        return;
    const QStringList handled = std::exchange(m_handled, {});
    m_remove(handled);
}
