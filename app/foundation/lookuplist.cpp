/*
 * Builds the SELECT of each load kind for a two-column lookup table, and reads, writes and deletes
 * entries keyed by name. ReadRow goes by position and so depends on the column order Select fixes.
 * An update that finds no row comes back as an invalid QVariant, which store turns into an empty
 * text.
 */
#include "lookuplist.h"

#include "modconnection.h"
#include "recordstore.h"

QString LookupTable::Select(int kind) const
{
    // Only names are put into the text, since SQL cannot bind them; the key's value stays a "?",
    // as in "SELECT sourcename, is_systemtype FROM LeadSource WHERE sourcename=?".
    const QString select = QStringLiteral("SELECT %1, %2 FROM %3").arg(key, other, table);
    switch (kind) {
    case LookupAll:
        return allOrder.isEmpty() ? select : select + QStringLiteral(" ORDER BY ") + allOrder;
    case LookupByKey:
        return select + QStringLiteral(" WHERE %1=?").arg(key);
    case LookupNotSystem:
        if (hasSystemFlag)
            return select + QStringLiteral(" WHERE %1=0").arg(other);
        break;
    default:
        break;
    }
    return {};
}

void NamedLookupEntry::ReadRow(const QSqlQuery &q)
{
    m_name = RecordStore::Text(q.value(0));
    m_isSystemtype = RecordStore::YesNo(q.value(1));
}

QVariant NamedLookupEntry::writeRow(const LookupTable &t, const QString &rowName, const QString &name,
                                    bool insert) const
{
    QVariant stored;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        // The name is given, not generated, so autoKey is off and the key column is among the
        // values. rowName finds the row and name is what it becomes, which lets one update rename
        // it.
        RecordStore::SaveRequest r{.table = t.table, .keyColumn = t.key, .key = rowName, .insert = insert,
                                   .autoKey = false,
                                   .values = {RecordStore::ColumnValue(t.key, name),
                                              RecordStore::ColumnValue(t.other, m_isSystemtype)}};
        stored = RecordStore::SaveRow(GetConnection(), r);
    });
    return stored;
}

QString NamedLookupEntry::store(const LookupTable &t, const QString &name, bool insert)
{
    const QVariant stored = writeRow(t, m_name, name, insert);
    if (!stored.isValid())
        return {};
    // Changed only after a successful write, because m_name is how the next update or delete finds
    // the row.
    m_name = stored.toString();
    return m_name;
}

bool NamedLookupEntry::deleteRow(const LookupTable &t) const
{
    RecordStore::AsRecordOperation(QStringLiteral("Delete"), [&] {
        RecordStore::DeleteRow(GetConnection(), t.table, t.key, m_name);
    });
    return true;
}
