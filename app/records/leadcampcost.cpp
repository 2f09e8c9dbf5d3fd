/*
 * Stores one cost period of an ad campaign as a row with a numbered key. Code, dates and cost pass
 * through the normalising functions of Leadcampaign, so a period and its campaign hold equal
 * values in equal form.
 */
#include "leadcampcost.h"

#include "leadcampaign.h"
#include "modconnection.h"
#include "recordstore.h"

using namespace RecordStore;

const ColumnTable &LeadCampCost::Columns()
{
    static const ColumnTable t(QStringLiteral("leadcampaigncost"),
                               {"leadcostid", "leadcode", "dateofcampaignstart", "dateofcampaignend",
                                "costofcampaign"});
    return t;
}

// Defined here and not in the header because leadcampaign.h itself includes this class's header by
// way of leadcampcosts.h; including it there would make a circle.
void LeadCampCost::setLeadCode(const QString &v)
{
    m_LeadCode = Leadcampaign::NormalisedCode(v);
}

void LeadCampCost::setDateofcampaignstart(const QDateTime &v)
{
    m_Dateofcampaignstart = Leadcampaign::NormalisedDate(v);
}

void LeadCampCost::setDateofcampaignend(const QDateTime &v)
{
    m_Dateofcampaignend = Leadcampaign::NormalisedDate(v);
}

// Rounding happens on entry, so the getter may differ from the value set: 49 is held as 0 and 50
// as 100.
void LeadCampCost::setCostofcampaign(qint64 v)
{
    m_Costofcampaign = Leadcampaign::RoundedCost(v);
}

qint64 LeadCampCost::Save()
{
    qint64 result = 0;
    AsRecordOperation(QStringLiteral("Save"), [&] {
        // An id of 0 asks for an insert with a key numbered by the database; any other id names
        // the row to rewrite.
        SaveRequest r{.table = QStringLiteral("leadcampaigncost"), .keyColumn = QStringLiteral("leadcostid"),
                      .key = m_ID, .insert = m_ID == 0, .autoKey = true,
                      .values = {ColumnValue(QStringLiteral("costofcampaign"), m_Costofcampaign),
                                 ColumnValue(QStringLiteral("dateofcampaignend"), m_Dateofcampaignend),
                                 ColumnValue(QStringLiteral("dateofcampaignstart"), m_Dateofcampaignstart),
                                 ColumnValue(QStringLiteral("leadcode"), m_LeadCode)}};
        result = StoreNumberedKey(SaveRow(GetConnection(), r), m_ID);
    });
    return result;
}

bool LeadCampCost::Delete()
{
    return DeleteRecord(GetConnection(), QStringLiteral("leadcampaigncost"), QStringLiteral("leadcostid"), m_ID);
}
