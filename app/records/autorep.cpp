#include "autorep.h"

#include "modconnection.h"
#include "recordstore.h"

using RecordStore::ColumnValue;

qint64 AutoRep::Save()
{
    qint64 result = 0;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        // Positions 1 and 2; noassigns keeps its default 0 on a new row.
        const RecordStore::SaveRequest r{QStringLiteral("Autoreps"), QStringLiteral("repassignid"), m_id,
                                         m_id == 0, true,
                                         {ColumnValue(1, m_autoAssignId), ColumnValue(2, m_repId)}};
        const QVariant key = RecordStore::SaveRow(GetConnection(), r);
        if (!key.isValid())
            return;
        m_id = key.toLongLong();
        result = m_id;
    });
    return result;
}

bool AutoRep::Delete()
{
    RecordStore::AsRecordOperation(QStringLiteral("Delete"), [&] {
        RecordStore::DeleteRow(GetConnection(), QStringLiteral("Autoreps"), QStringLiteral("repassignid"), m_id);
    });
    return true;
}
