/*
 * Saves and deletes a lead type, telling a new one from a stored one by its number. Save inserts
 * at 0 and otherwise updates, and keeps the number it gets back.
 */
#include "leadtype.h"

#include "modconnection.h"
#include "recordstore.h"

qint64 Leadtype::Save()
{
    qint64 stored = 0;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        RecordStore::SaveRequest r{.table = QStringLiteral("LeadType"),
                                   .keyColumn = QStringLiteral("leadtype"), .key = m_leadtype,
                                   .insert = m_leadtype == 0,
                                   .values = {RecordStore::ColumnValue(1, m_leadtypename)}};
        const QVariant key = RecordStore::SaveRow(GetConnection(), r);
        // After an insert that yields 7, Save returns 7 and the next Save updates row 7. When an
        // update finds no row, the result is 0 but the record keeps its old number.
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
        RecordStore::DeleteRow(GetConnection(), QStringLiteral("LeadType"), QStringLiteral("leadtype"),
                               m_leadtype);
    });
    return true;
}
