/*
 * Writes and deletes one LeadHistory row through the RecordStore helpers, each call wrapped in
 * AsRecordOperation under its own operation name.
 */
#include "leadhistory.h"

#include "modconnection.h"
#include "recordstore.h"

using namespace RecordStore;

qint64 Leadhistory::Save()
{
    qint64 result = 0;
    AsRecordOperation(QStringLiteral("Save"), [&] {
        // The id decides the kind of write: 0 inserts a row, while a record holding 12 updates row
        // 12.
        SaveRequest r{.table = QStringLiteral("LeadHistory"), .keyColumn = QStringLiteral("leadhistoryid"),
                      .key = m_leadhistoryid, .insert = m_leadhistoryid == 0, .autoKey = true,
                      .values = {ColumnValue(1, m_leadId), ColumnValue(2, m_statusid)}};
        result = StoreNumberedKey(SaveRow(GetConnection(), r), m_leadhistoryid);
    });
    return result;
}

bool Leadhistory::Delete()
{
    AsRecordOperation(QStringLiteral("Delete"), [&] {
        DeleteRow(GetConnection(), QStringLiteral("LeadHistory"), QStringLiteral("leadhistoryid"),
                  m_leadhistoryid);
    });
    return true;
}
