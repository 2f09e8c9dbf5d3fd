#pragma once
// The columns a record reads and writes, listed once: its loads select exactly these (never
// "*"), its reads take them by their place in this list and its save writes them by name,
// so a column added to the table cannot shift a reader or a writer.

#include "recordstore.h"

#include <QString>
#include <QStringList>
#include <initializer_list>

class ColumnTable
{
public:
    ColumnTable(QString table, std::initializer_list<const char *> columns) : m_table(std::move(table))
    {
        for (const char *c : columns)
            m_columns << QString::fromLatin1(c);
        m_list = m_columns.join(QStringLiteral(", "));
    }

    const QString &Table() const { return m_table; }
    const QStringList &Columns() const { return m_columns; }
    const QString &Name(int index) const { return m_columns.at(index); }

    // The columns for a SELECT, each led by the table's alias when one is given ("a.x, a.y").
    QString List(const QString &alias = QString()) const
    {
        if (alias.isEmpty())
            return m_list;
        const QString lead = alias + QLatin1Char('.');
        return lead + m_columns.join(QStringLiteral(", ") + lead);
    }

    // "SELECT <the columns> FROM <the table>", then rest (a WHERE or ORDER BY) when given.
    QString Select(const QString &rest = QString()) const
    {
        const QString select = QStringLiteral("SELECT %1 FROM %2").arg(m_list, m_table);
        return rest.isEmpty() ? select : select + QLatin1Char(' ') + rest;
    }

    // A save's value of the column at that place.
    RecordStore::ColumnValue Value(int index, QVariant value) const
    {
        return RecordStore::ColumnValue(m_columns.at(index), std::move(value));
    }

private:
    QString m_table;
    QStringList m_columns;
    QString m_list;
};
