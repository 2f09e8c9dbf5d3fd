/*
 * Stores and deletes one rule rep as a row of Autoreps, with id 0 standing for a rep not stored
 * yet. Save and the list's loads share the column positions that Columns() sets.
 */
#include "autorep.h"

#include "modconnection.h"
#include "recordstore.h"

const ColumnTable &AutoRep::Columns()
{
    // AutoReps::Load reads positions 0 to 2 and Save writes 1 and 2, so a name inserted before
    // those would shift both.
    static const ColumnTable t(QStringLiteral("Autoreps"),
                               {"repassignid", "autoassignid", "repid", "noassigns"});
    return t;
}

qint64 AutoRep::Save()
{
    qint64 result = 0;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        // noassigns keeps its default 0 on a new row.
        const ColumnTable &t = Columns();
        const RecordStore::SaveRequest r{.table = t.Table(), .keyColumn = t.Name(0), .key = m_id,
                                         .insert = m_id == 0, .autoKey = true,
                                         .values = {t.Value(1, m_autoAssignId), t.Value(2, m_repId)}};
        result = RecordStore::StoreNumberedKey(RecordStore::SaveRow(GetConnection(), r), m_id);
    });
    return result;
}

bool AutoRep::Delete()
{
    return RecordStore::DeleteRecord(GetConnection(), QStringLiteral("Autoreps"), QStringLiteral("repassignid"), m_id);
}
