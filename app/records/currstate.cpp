/*
 * Stores, renames and deletes one row of the state table, whose key is the state's name rather
 * than a number. With no id to tell a new state from a stored one, the caller of Save says which
 * it is. The name held here is both the key that finds the row and a value written to it, so it
 * must match the table before Rename or Delete.
 */
#include "currstate.h"

#include "modconnection.h"
#include "recordstore.h"

QString CurrState::Save(bool addNew)
{
    QString stored;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        RecordStore::SaveRequest r{.table = QStringLiteral("state"), .keyColumn = QStringLiteral("statename"),
                                   .key = m_stateName, .insert = addNew, .autoKey = false,
                                   .values = {RecordStore::ColumnValue(0, m_stateName),
                                              RecordStore::ColumnValue(1, m_isSystemtype)}};
        const QVariant key = RecordStore::SaveRow(GetConnection(), r);
        if (key.isValid()) {
            stored = key.toString();
            m_stateName = stored;
        }
    });
    return stored;
}

// The row is found by the old name while the new one is written as a value: from "A" to "B", the
// key is "A" and column 0 gets "B". The held name changes after the row is written; otherwise it
// stays and the result is empty.
QString CurrState::Rename(const QString &newName)
{
    QString stored;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        RecordStore::SaveRequest r{.table = QStringLiteral("state"), .keyColumn = QStringLiteral("statename"),
                                   .key = m_stateName, .insert = false, .autoKey = false,
                                   .values = {RecordStore::ColumnValue(0, newName),
                                              RecordStore::ColumnValue(1, m_isSystemtype)}};
        if (RecordStore::SaveRow(GetConnection(), r).isValid()) {
            stored = newName;
            m_stateName = stored;
        }
    });
    return stored;
}

bool CurrState::Delete()
{
    RecordStore::AsRecordOperation(QStringLiteral("Delete"), [this] {
        RecordStore::DeleteRow(GetConnection(), QStringLiteral("state"), QStringLiteral("statename"),
                               m_stateName);
    });
    // Reached whenever no exception leaves the block; what DeleteRow returns is not looked at.
    return true;
}
