#pragma once
// A scoped change of several statements: rolled back unless committed. Scopes nest
// (savepoints), so a record's own transaction can run inside a caller's. The outermost
// scope takes the write lock at its start, so a writer waits its turn (busy timeout)
// instead of failing when another connection wrote between its first read and its first
// write.

#include <QSqlDatabase>
#include <QString>

class Transaction
{
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    QSqlDatabase m_db;
    QString m_name; // the savepoint of a nested scope; empty for the outermost
    bool m_done = false;
};
