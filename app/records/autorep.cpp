#include "autorep.h"

#include "modconnection.h"
#include "recordstore.h"

using RecordStore::ColumnValue;

qint64 AutoRep::Save()
{
    qint64 result = 0;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        // Positions 1 and 2; noassigns keeps its default 0 on a new row.
        const RecordStore::SaveRequest r{.table = QStringLiteral("Autoreps"),
                                         .keyColumn = QStringLiteral("repassignid"), .key = m_id,
                                         .insert = m_id == 0, .autoKey = true,
                                         .values = {ColumnValue(1, m_autoAssignId), ColumnValue(2, m_repId)}};
        result = RecordStore::StoreNumberedKey(RecordStore::SaveRow(GetConnection(), r), m_id);
    });
    return result;
}

bool AutoRep::Delete()
{
    return RecordStore::DeleteRecord(GetConnection(), QStringLiteral("Autoreps"), QStringLiteral("repassignid"), m_id);
}
