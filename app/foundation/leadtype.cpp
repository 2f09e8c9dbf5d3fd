/*
 * Reads, saves and deletes one row of LeadType, whose key is a number. The LookupTable here serves
 * the list's loads as well as the writes, and Save takes over the stored number so that a new lead
 * type is updated from then on.
 */
#include "leadtype.h"

#include "modconnection.h"
#include "recordstore.h"

const LookupTable &Leadtype::Table()
{
    // With keyIsNumber the list binds values[0] as a number; without a system flag the
    // LookupNotSystem kind gets an empty statement.
    static const LookupTable t{.table = QStringLiteral("LeadType"), .key = QStringLiteral("leadtype"),
                               .other = QStringLiteral("leadtypename"), .keyIsNumber = true,
                               .hasSystemFlag = false};
    return t;
}

void Leadtype::ReadRow(const QSqlQuery &q)
{
    // Read by position: LookupTable::Select puts the key first and the other column second.
    m_leadtype = RecordStore::Long(q.value(0));
    m_leadtypename = RecordStore::Text(q.value(1));
}

qint64 Leadtype::Save()
{
    qint64 stored = 0;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        const LookupTable &t = Table();
        RecordStore::SaveRequest r{.table = t.table, .keyColumn = t.key, .key = m_leadtype,
                                   .insert = m_leadtype == 0,
                                   .values = {RecordStore::ColumnValue(t.other, m_leadtypename)}};
        const QVariant key = RecordStore::SaveRow(GetConnection(), r);
        if (key.isValid()) {
            stored = key.toLongLong();
            m_leadtype = stored;
        }
    });
    return stored;
}

bool Leadtype::Delete()
{
    RecordStore::AsRecordOperation(QStringLiteral("Delete"), [this] {
        RecordStore::DeleteRow(GetConnection(), Table().table, Table().key, m_leadtype);
    });
    return true;
}
