/*
 * Stores one user in the Rep table and removes it by its id. The password takes a path of its own:
 * it waits in memory as typed and joins the saved columns only when one was given, so saving other
 * changes leaves the stored hash alone.
 */
#include "rep.h"

#include "modconnection.h"
#include "passwordhash.h"
#include "recordstore.h"
#include "systemhelpers.h"

using namespace RecordStore;

void Rep::setPassword(const QString &v)
{
    m_password = v;
    // An empty text means "no new password": the stored one stays.
    m_passwordSet = !v.isEmpty();
}

qint64 Rep::Save()
{
    qint64 result = 0;
    AsRecordOperation(QStringLiteral("Save"), [&] {
        // The id alone chooses the statement: 0 asks for an insert, while 7 asks for an update of
        // the row whose repid is 7.
        SaveRequest r{.table = QStringLiteral("Rep"), .keyColumn = QStringLiteral("repid"), .key = m_repId,
                      .insert = m_repId == 0, .autoKey = true};
        r.values = {ColumnValue(5, NonEmpty(m_email)),
                    ColumnValue(6, NonEmpty(m_fax)),
                    ColumnValue(2, m_firstname),
                    ColumnValue(7, NonEmpty(m_hphone)),
                    ColumnValue(4, m_inactive),
                    ColumnValue(1, m_lastname),
                    ColumnValue(3, NonEmpty(m_middle)),
                    ColumnValue(8, NonEmpty(m_wphone)),
                    ColumnValue(9, m_hasTW),
                    ColumnValue(QStringLiteral("username"), m_username),
                    ColumnValue(QStringLiteral("srvrole"), qint64(m_role)),
                    ColumnValue(QStringLiteral("manager"), m_manager)};
        if (m_passwordSet)
            r.values << ColumnValue(QStringLiteral("pwd"), PasswordHash::Hash(m_password));
        result = StoreNumberedKey(SaveRow(GetConnection(), r), m_repId);
    });
    return result;
}

bool Rep::Delete()
{
    return DeleteRecord(GetConnection(), QStringLiteral("Rep"), QStringLiteral("repid"), m_repId);
}
