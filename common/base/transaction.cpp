#include "transaction.h"

#include "databaseconnection.h"
#include "twerror.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QSqlQuery>

namespace {
QAtomicInteger<quint64> g_counter;

// Straight on SQLite: a receive opens scopes for every message it stores, and a Qt
// statement object for each of them cost more than the statement.
void run(const QSqlDatabase &db, const QString &sql)
{
    DatabaseConnection::ExecuteControl(db, sql.toUtf8().constData(), QStringLiteral("Transaction"));
}
} // namespace

Transaction::Transaction(QSqlDatabase db) : m_db(std::move(db))
{
    DatabaseConnection::CheckThread(m_db, QStringLiteral("Transaction"));
    if (DatabaseConnection::InTransaction(m_db)) {
        m_name = QStringLiteral("tw_%1").arg(++g_counter);
        run(m_db, QStringLiteral("SAVEPOINT ") + m_name);
    } else {
        run(m_db, QStringLiteral("BEGIN IMMEDIATE"));
    }
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    QSqlQuery q(m_db);
    if (m_name.isEmpty()) {
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        q.exec(QStringLiteral("ROLLBACK TO ") + m_name);
        q.exec(QStringLiteral("RELEASE ") + m_name);
    }
}

void Transaction::commit()
{
    run(m_db, m_name.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + m_name);
    m_done = true;
}
