/*
 * Writes one custom field value to table customdata, or deletes it, by its own key. Save wraps the
 * row's values in a request whose key decides between insert and update, and gives back the key
 * that results.
 */
#include "customdata.h"

#include "modconnection.h"
#include "recordstore.h"
#include "systemhelpers.h"

using namespace RecordStore;

qint64 Customdata::Save()
{
    qint64 result = 0;
    AsRecordOperation(QStringLiteral("Save"), [&] {
        // The column name is left out of the values: it belongs to LeadCustomColumns, and a change
        // to it here never reaches the database.
        SaveRequest r{.table = QStringLiteral("customdata"), .keyColumn = QStringLiteral("customdataid"),
                      .key = m_customdataid, .insert = m_customdataid == 0, .autoKey = true,
                      .values = {ColumnValue(QStringLiteral("customdata"), NonEmpty(m_customdata)),
                                 ColumnValue(QStringLiteral("leadcustomid"), m_leadcustomid),
                                 ColumnValue(QStringLiteral("leadid"), m_leadId)}};
        result = StoreNumberedKey(SaveRow(GetConnection(), r), m_customdataid);
    });
    return result;
}

bool Customdata::Delete()
{
    return DeleteRecord(GetConnection(), QStringLiteral("customdata"), QStringLiteral("customdataid"), m_customdataid);
}
