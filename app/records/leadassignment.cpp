#include "leadassignment.h"

#include "modconnection.h"
#include "recordstore.h"
#include "recordvalues.h"

using RecordStore::ColumnValue;

qint64 LeadAssignment::Save()
{
    qint64 result = 0;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        const RecordStore::SaveRequest r{.table = QStringLiteral("LeadAssignments"),
                                         .keyColumn = QStringLiteral("leadassignmntid"), .key = m_id,
                                         .insert = m_id == 0, .autoKey = true,
                                         .values = {ColumnValue(1, m_repId), ColumnValue(2, m_leadEvent),
                                                    ColumnValue(3, m_action), ColumnValue(4, m_leadEventId)}};
        result = RecordStore::StoreNumberedKey(RecordStore::SaveRow(GetConnection(), r), m_id);
    });
    return result;
}

bool LeadAssignment::Delete()
{
    RecordStore::AsRecordOperation(QStringLiteral("Delete"), [&] {
        RecordStore::DeleteRow(GetConnection(), QStringLiteral("LeadAssignments"), QStringLiteral("leadassignmntid"),
                               m_id);
    });
    return true;
}
