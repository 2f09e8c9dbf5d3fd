/*
 * Holds the column list of the import rules and writes or deletes a single rule. Columns is shared
 * between the loads of the list and Save, which picks its names by position. Save inserts while
 * the ID is 0 and otherwise rewrites the row of that ID.
 */
#include "leadimportrule.h"

#include "leadcampaign.h"
#include "modconnection.h"
#include "recordstore.h"
#include "systemhelpers.h"

using namespace RecordStore;

const ColumnTable &LeadImportRule::Columns()
{
    // Save addresses these names by index, counted from id as 0, so a name put in the middle
    // shifts the later ones: Value(5, m_Field2) writes col2 only while col2 stays sixth. The list
    // of rules also reads the id from the first result column.
    static const ColumnTable t(QStringLiteral("leadimportrules"),
                               {"id", "leadcode", "mapid", "col1", "val1", "col2", "val2", "col3", "val3",
                                "op1", "op2"});
    return t;
}

void LeadImportRule::setLeadCode(const QString &v)
{
    m_LeadCode = Leadcampaign::NormalisedCode(v);
}

qint64 LeadImportRule::Save()
{
    qint64 result = 0;
    AsRecordOperation(QStringLiteral("Save"), [&] {
        // The engine's evaluation expects a blank, not an empty text, where no operator joins.
        const ColumnTable &t = Columns();
        SaveRequest r{.table = t.Table(), .keyColumn = t.Name(0),
                      .key = m_ID, .insert = m_ID == 0, .autoKey = true,
                      .values = {t.Value(1, m_LeadCode), t.Value(2, m_MapID),
                                 t.Value(3, m_Field1), t.Value(4, m_Val1),
                                 t.Value(5, m_Field2), t.Value(6, m_Val2),
                                 t.Value(7, m_Field3), t.Value(8, m_Val3),
                                 t.Value(9, NonEmpty(m_Operator1)), t.Value(10, NonEmpty(m_Operator2))}};
        // The ID member goes in together with the key SaveRow returned. The insert flag above was
        // already taken from the ID as it stood before the save.
        result = StoreNumberedKey(SaveRow(GetConnection(), r), m_ID);
    });
    return result;
}

bool LeadImportRule::Delete()
{
    // Table and key column are spelled out here instead of being taken from Columns(), so a
    // renaming has to be made in both places.
    return DeleteRecord(GetConnection(), QStringLiteral("leadimportrules"), QStringLiteral("id"), m_ID);
}
