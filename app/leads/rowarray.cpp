/*
 * Copies a query's whole result into memory and looks values up by column name.
 */
#include "rowarray.h"

#include "recordstore.h"

#include <QSqlRecord>

RowArray RowArray::Read(QSqlQuery &query, const QStringList &dateColumns)
{
    RowArray rows;
    // The names come from the record before the first next(), so a result without rows still has
    // its columns.
    const QSqlRecord record = query.record();
    QList<bool> isDate;
    for (int i = 0; i < record.count(); ++i) {
        rows.m_columns << record.fieldName(i);
        isDate << dateColumns.contains(record.fieldName(i), Qt::CaseInsensitive);
    }
    while (query.next()) {
        QVariantList row;
        row.reserve(rows.m_columns.size());
        for (int i = 0; i < rows.m_columns.size(); ++i) {
            const QVariant v = query.value(i);
            // A Null date stays Null and isn't put through the conversion.
            row << (isDate.at(i) && !v.isNull() ? QVariant(RecordStore::Date(v)) : v);
        }
        rows.m_rows << row;
    }
    return rows;
}

QVariant RowArray::Value(const QString &column, int row) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return m_rows.at(row).at(i);
    }
    return {};
}
