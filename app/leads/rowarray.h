#pragma once
// The rows of a list query read all at once: indexed column first and row second, both
// from 0, and by column name where the callers read them so. No read stays open.

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

class RowArray
{
public:
    // Reads every row of an executed query. The named columns hold ISO date text and are
    // turned into date-times.
    static RowArray Read(QSqlQuery &query, const QStringList &dateColumns = {});

    int RowCount() const { return int(m_rows.size()); }
    int ColumnCount() const { return int(m_columns.size()); }
    bool IsEmpty() const { return m_rows.isEmpty(); }
    const QStringList &Columns() const { return m_columns; }

    QVariant Value(int column, int row) const { return m_rows.at(row).at(column); }
    // Column names compare without regard to case; an unknown name gives an invalid value.
    QVariant Value(const QString &column, int row) const;
    void SetValue(int column, int row, const QVariant &value) { m_rows[row][column] = value; }

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
};
