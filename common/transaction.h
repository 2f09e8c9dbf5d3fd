#pragma once
// A scoped change of several statements: rolled back unless committed. Scopes nest
// (savepoints), so a record's own transaction can run inside a caller's.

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
    QString m_name;
    bool m_done = false;
};
