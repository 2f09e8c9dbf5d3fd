#pragma once
// A scoped change of several statements: rolled back unless committed. Scopes nest
// (savepoints), so a record's own transaction can run inside a caller's. The outermost
// scope takes the write lock at its start, so a writer waits its turn (busy timeout)
// instead of failing when another connection wrote between its first read and its first
// write.

#include <QSqlDatabase>
#include <QString>

namespace RecordStore {
class StatementCache;
}

class Transaction
{
public:
    explicit Transaction(QSqlDatabase db);
    // On the cache's connection, with its statements kept there: a loop that opens a scope
    // for every row compiles them once. Nested scopes of the same cache share one savepoint
    // name, which is sound because scopes end in the reverse order they began.
    explicit Transaction(RecordStore::StatementCache &statements);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    void run(const QString &sql);

    QSqlDatabase m_db;
    RecordStore::StatementCache *m_statements = nullptr;
    QString m_name; // the savepoint of a nested scope; empty for the outermost
    bool m_done = false;
};
