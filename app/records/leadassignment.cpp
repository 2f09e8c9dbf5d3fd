#include "leadassignment.h"

#include "modconnection.h"
#include "recordstore.h"
#include "recordvalues.h"

using RecordStore::ColumnValue;
using RecordValues::Stored;

qint64 LeadAssignment::Save()
{
    qint64 result = 0;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        const RecordStore::SaveRequest r{QStringLiteral("LeadAssignments"), QStringLiteral("leadassignmntid"), m_id,
                                         m_id == 0, true,
                                         {ColumnValue(1, m_repId), ColumnValue(2, Stored(m_leadEvent)),
                                          ColumnValue(3, Stored(m_action)), ColumnValue(4, Stored(m_leadEventId))}};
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
