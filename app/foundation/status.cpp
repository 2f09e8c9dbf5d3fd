#include "status.h"

#include "modconnection.h"
#include "recordstore.h"
#include "recordtext.h"

QString status::Save(const QString &previousDescription, bool isNew)
{
    QString stored;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        RecordStore::SaveRequest r;
        r.table = QStringLiteral("Status");
        r.keyColumn = QStringLiteral("statusdescription");
        r.key = StoredText(previousDescription);
        r.insert = isNew;
        r.autoKey = false;
        r.values = {RecordStore::ColumnValue(0, StoredText(m_statusdescription)),
                    RecordStore::ColumnValue(1, m_isSystemtype)};
        if (RecordStore::SaveRow(GetConnection(), r).isValid())
            stored = m_statusdescription;
    });
    return stored;
}

bool status::Delete()
{
    RecordStore::AsRecordOperation(QStringLiteral("Delete"), [this] {
        RecordStore::DeleteRow(GetConnection(), QStringLiteral("Status"),
                               QStringLiteral("statusdescription"), StoredText(m_statusdescription));
    });
    return true;
}
