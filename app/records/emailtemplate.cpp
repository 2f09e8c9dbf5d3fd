/*
 * Stores and deletes one e-mail template as a row of EmailTemplate. An id of 0 makes Save insert,
 * another id makes it rewrite that row. Columns() sets the positions that Save writes by and that
 * Emailtemplates::Load reads by.
 */
#include "emailtemplate.h"

#include "modconnection.h"
#include "recordstore.h"
#include "recordvalues.h"

const ColumnTable &Emailtemplate::Columns()
{
    static const ColumnTable t(QStringLiteral("EmailTemplate"),
                               {"emailtemplateid", "emailtemplate", "templatedesc"});
    return t;
}

qint64 Emailtemplate::Save()
{
    qint64 result = 0;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        const ColumnTable &t = Columns();
        // The key column, position 0, is passed as the key and left out of the values, because
        // autoKey marks a number the database gives.
        const RecordStore::SaveRequest r{.table = t.Table(), .keyColumn = t.Name(0), .key = m_emailtemplateid,
                                         .insert = m_emailtemplateid == 0, .autoKey = true,
                                         .values = {t.Value(1, m_emailtemplate), t.Value(2, m_templatedesc)}};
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
    // True means that no exception was thrown; the result of DeleteRow is not examined.
    return true;
}
