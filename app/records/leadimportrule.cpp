#include "leadimportrule.h"

#include "leadcampaign.h"
#include "modconnection.h"
#include "recordstore.h"
#include "systemhelpers.h"

using namespace RecordStore;

void LeadImportRule::setLeadCode(const QString &v)
{
    m_LeadCode = Leadcampaign::NormalisedCode(v);
}

qint64 LeadImportRule::Save()
{
    qint64 result = 0;
    AsRecordOperation(QStringLiteral("Save"), [&] {
        // The engine's evaluation expects a blank, not an empty text, where no operator joins.
        SaveRequest r{.table = QStringLiteral("leadimportrules"), .keyColumn = QStringLiteral("id"),
                      .key = m_ID, .insert = m_ID == 0, .autoKey = true,
                      .values = {ColumnValue(1, m_LeadCode), ColumnValue(2, m_MapID),
                                 ColumnValue(3, m_Field1), ColumnValue(4, m_Val1),
                                 ColumnValue(5, m_Field2), ColumnValue(6, m_Val2),
                                 ColumnValue(7, m_Field3), ColumnValue(8, m_Val3),
                                 ColumnValue(9, NonEmpty(m_Operator1)), ColumnValue(10, NonEmpty(m_Operator2))}};
        result = StoreNumberedKey(SaveRow(GetConnection(), r), m_ID);
    });
    return result;
}

bool LeadImportRule::Delete()
{
    return DeleteRecord(GetConnection(), QStringLiteral("leadimportrules"), QStringLiteral("id"), m_ID);
}
