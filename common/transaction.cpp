#include "transaction.h"

#include "databaseconnection.h"
#include "twerror.h"

#include <QAtomicInteger>
#include <cstdio>

namespace {
QAtomicInteger<quint64> g_counter;
const QString kSource = QStringLiteral("Transaction");
} // namespace

Transaction::Transaction(QSqlDatabase db) : m_db(std::move(db))
{
    if (DatabaseConnection::InTransaction(m_db)) {
        char name[32];
        std::snprintf(name, sizeof name, "tw_%llu", static_cast<unsigned long long>(++g_counter));
        m_name = name;
        DatabaseConnection::ExecuteControl(m_db, ("SAVEPOINT " + m_name).constData(), kSource);
    } else {
        DatabaseConnection::ExecuteControl(m_db, "BEGIN IMMEDIATE", kSource);
    }
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        if (m_name.isEmpty()) {
            DatabaseConnection::ExecuteControl(m_db, "ROLLBACK", kSource);
        } else {
            DatabaseConnection::ExecuteControl(m_db, ("ROLLBACK TO " + m_name).constData(), kSource);
            DatabaseConnection::ExecuteControl(m_db, ("RELEASE " + m_name).constData(), kSource);
        }
    } catch (const TwError &) {
        // Undoing what failed cannot fail louder than the failure itself.
    }
}

void Transaction::commit()
{
    DatabaseConnection::ExecuteControl(m_db, m_name.isEmpty() ? QByteArray("COMMIT") : QByteArray("RELEASE " + m_name), kSource);
    m_done = true;
}
