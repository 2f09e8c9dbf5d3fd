/*
 * Reads and writes one row of LeadCustomColumns through RecordStore. One static table lists the
 * columns for both the save and the list's loads, so the indexes passed to Name and Value must
 * follow its order. The number held in the object picks insert or update, and Save takes over the
 * stored number so that a second Save updates the same row.
 */
#include "leadcustomcolumns.h"

#include "databaseconnection.h"
#include "modconnection.h"
#include "recordstore.h"

const ColumnTable &Leadcustomcolumns::Columns()
{
    static const ColumnTable t(QStringLiteral("LeadCustomColumns"),
                               {"leadcustomid", "columnname", "columntype", "leadtypeid"});
    return t;
}

qint64 Leadcustomcolumns::Save()
{
    qint64 stored = 0;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        const ColumnTable &t = Columns();
        // Number 0 asks for an insert, any other number for an update of that row. The key travels
        // apart from the values, which is why they start at index 1.
        RecordStore::SaveRequest r{.table = t.Table(),
                                   .keyColumn = t.Name(0), .key = m_leadcustomid,
                                   .insert = m_leadcustomid == 0,
                                   .values = {t.Value(1, m_columnName),
                                              t.Value(2, m_columntype),
                                              t.Value(3, m_leadtype)}};
        const QVariant key = RecordStore::SaveRow(GetConnection(), r);
        // An invalid key means no row was written: the object keeps its number and 0 is returned.
        if (key.isValid()) {
            stored = key.toLongLong();
            m_leadcustomid = stored;
        }
    });
    return stored;
}

bool Leadcustomcolumns::CanDelete() const
{
    // Turns true only after the count has run and found 0 rows in customdata.
    bool unused = false;
    RecordStore::AsRecordOperation(QStringLiteral("Delete"), [&] {
        unused = RecordStore::CountWhere(GetConnection(), QStringLiteral("customdata"),
                                         QStringLiteral("leadcustomid"), m_leadcustomid) == 0;
    });
    return unused;
}

bool Leadcustomcolumns::Delete()
{
    RecordStore::AsRecordOperation(QStringLiteral("Delete"), [this] {
        RecordStore::DeleteRow(GetConnection(), QStringLiteral("LeadCustomColumns"),
                               QStringLiteral("leadcustomid"), m_leadcustomid);
    });
    return true;
}

bool Leadcustomcolumns::ColumnExists(const QString &name)
{
    const QStringList columns = DatabaseConnection::TableColumns(GetConnection(), QStringLiteral("Lead"));
    for (const QString &column : columns) {
        if (column.toUpper() == name.toUpper())
            return true;
    }
    return false;
}
