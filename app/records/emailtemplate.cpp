#include "emailtemplate.h"

#include "modconnection.h"
#include "recordstore.h"
#include "recordvalues.h"

using RecordStore::ColumnValue;

qint64 Emailtemplate::Save()
{
    qint64 result = 0;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        const RecordStore::SaveRequest r{.table = QStringLiteral("EmailTemplate"),
                                         .keyColumn = QStringLiteral("emailtemplateid"),
                                         .key = m_emailtemplateid, .insert = m_emailtemplateid == 0,
                                         .autoKey = true,
                                         .values = {ColumnValue(1, m_emailtemplate), ColumnValue(2, m_templatedesc)}};
        result = RecordStore::StoreNumberedKey(RecordStore::SaveRow(GetConnection(), r), m_emailtemplateid);
    });
    return result;
}

bool Emailtemplate::Delete()
{
    RecordStore::AsRecordOperation(QStringLiteral("Delete"), [&] {
        RecordStore::DeleteRow(GetConnection(), QStringLiteral("EmailTemplate"), QStringLiteral("emailtemplateid"),
                               m_emailtemplateid);
    });
    return true;
}
