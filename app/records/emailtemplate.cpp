#include "emailtemplate.h"

#include "modconnection.h"
#include "recordstore.h"
#include "recordvalues.h"

using RecordStore::ColumnValue;
using RecordValues::Stored;

qint64 Emailtemplate::Save()
{
    qint64 result = 0;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        const RecordStore::SaveRequest r{QStringLiteral("EmailTemplate"), QStringLiteral("emailtemplateid"),
                                         m_emailtemplateid, m_emailtemplateid == 0, true,
                                         {ColumnValue(1, Stored(m_emailtemplate)), ColumnValue(2, Stored(m_templatedesc))}};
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
