/*
 * Stores one action item as a row of LeadAssignments and deletes it again. Save and Delete both
 * find the row by the held id, and an id of 0 makes Save insert.
 */
#include "leadassignment.h"

#include "modconnection.h"
#include "recordstore.h"
#include "recordvalues.h"

// Built on the first call and shared from then on. Save picks columns by their position here, with
// the key at 0, so a changed order must be matched there.
const ColumnTable &LeadAssignment::Columns()
{
    static const ColumnTable t(QStringLiteral("LeadAssignments"),
                               {"leadassignmntid", "repid", "leadevent", "action", "leadeventid"});
    return t;
}

qint64 LeadAssignment::Save()
{
    qint64 result = 0;
    // The lambda fills result by reference; it stays 0 until the row has been written.
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        const ColumnTable &t = Columns();
        const RecordStore::SaveRequest r{.table = t.Table(),
                                         .keyColumn = t.Name(0), .key = m_id,
                                         .insert = m_id == 0, .autoKey = true,
                                         .values = {t.Value(1, m_repId), t.Value(2, m_leadEvent),
                                                    t.Value(3, m_action), t.Value(4, m_leadEventId)}};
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
    // True means only that the delete came back without an exception; it does not tell whether a
    // row was there.
    return true;
}
