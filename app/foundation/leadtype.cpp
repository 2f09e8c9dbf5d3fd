#include "leadtype.h"

#include "modconnection.h"
#include "recordstore.h"
#include "recordtext.h"

qint64 Leadtype::Save()
{
    qint64 stored = 0;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        RecordStore::SaveRequest r;
        r.table = QStringLiteral("LeadType");
        r.keyColumn = QStringLiteral("leadtype");
        r.key = m_leadtype;
        r.insert = m_leadtype == 0;
        r.values = {RecordStore::ColumnValue(1, StoredText(m_leadtypename))};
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
        RecordStore::DeleteRow(GetConnection(), QStringLiteral("LeadType"), QStringLiteral("leadtype"),
                               m_leadtype);
    });
    return true;
}
