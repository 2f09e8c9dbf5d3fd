/*
 * Opens a transaction, or a savepoint when the connection is already inside one, and closes it in
 * commit or in the destructor. An empty m_name selects COMMIT and ROLLBACK; a filled one selects
 * the commands on that savepoint.
 */
#include "transaction.h"

#include "databaseconnection.h"
#include "recordstore.h"
#include "twerror.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QSqlQuery>

namespace {
QAtomicInteger<quint64> g_counter;
const QString kSource = QStringLiteral("Transaction");
} // namespace

Transaction::Transaction(QSqlDatabase db) : m_db(std::move(db))
{
    if (DatabaseConnection::InTransaction(m_db)) {
        // The atomic counter gives each nested scope its own name, tw_1, tw_2 and so on, even
        // across threads.
        m_name = QStringLiteral("tw_%1").arg(++g_counter);
        run(QStringLiteral("SAVEPOINT ") + m_name);
    } else {
        run(QStringLiteral("BEGIN IMMEDIATE"));
    }
}

Transaction::Transaction(RecordStore::StatementCache &statements) : m_db(statements.database()), m_statements(&statements)
{
    if (DatabaseConnection::InTransaction(m_db)) {
        m_name = QStringLiteral("tw_kept");
        run(QStringLiteral("SAVEPOINT ") + m_name);
    } else {
        run(QStringLiteral("BEGIN IMMEDIATE"));
    }
}

void Transaction::run(const QString &sql)
{
    if (m_statements) {
        m_statements->Execute(sql, {}, kSource);
        return;
    }
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        throw TwError::fromSql(q.lastError(), kSource);
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    // Each step is tried on its own: when the database already rolled the transaction
    // back, nothing is left to undo and the failures say only that.
    const auto attempt = [this](const QString &sql) {
        try {
            run(sql);
        } catch (const TwError &) {
        }
    };
    if (m_name.isEmpty()) {
        attempt(QStringLiteral("ROLLBACK"));
    } else {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so the RELEASE has to
        // follow.
        attempt(QStringLiteral("ROLLBACK TO ") + m_name);
        attempt(QStringLiteral("RELEASE ") + m_name);
    }
}

void Transaction::commit()
{
    run(m_name.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + m_name);
    // Reached only when run did not throw, so a failed COMMIT is still rolled back by the
    // destructor.
    m_done = true;
}
