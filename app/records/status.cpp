/*
 * Stores and deletes one row of the Status table, whose key is the description itself.
 */
#include "status.h"

#include "modconnection.h"
#include "recordstore.h"

QString status::Save(const QString &previousDescription, bool isNew)
{
    QString stored;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        // The row is looked up by previousDescription while the object's present description goes
        // in as the new value, so a rename needs the old text from the caller.
        RecordStore::SaveRequest r{.table = QStringLiteral("Status"),
                                   .keyColumn = QStringLiteral("statusdescription"),
                                   .key = previousDescription, .insert = isNew, .autoKey = false,
                                   .values = {RecordStore::ColumnValue(0, m_statusdescription),
                                              RecordStore::ColumnValue(1, m_isSystemtype)}};
        // An empty result tells the caller that SaveRow gave no valid key.
        if (RecordStore::SaveRow(GetConnection(), r).isValid())
            stored = m_statusdescription;
    });
    return stored;
}

bool status::Delete()
{
    RecordStore::AsRecordOperation(QStringLiteral("Delete"), [this] {
        RecordStore::DeleteRow(GetConnection(), QStringLiteral("Status"),
                               QStringLiteral("statusdescription"), m_statusdescription);
    });
    return true;
}
