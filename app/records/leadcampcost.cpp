#include "leadcampcost.h"

#include "leadcampaign.h"
#include "modconnection.h"
#include "recordstore.h"

using namespace RecordStore;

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

void LeadCampCost::setCostofcampaign(qint64 v)
{
    m_Costofcampaign = Leadcampaign::RoundedCost(v);
}

qint64 LeadCampCost::Save()
{
    qint64 result = 0;
    AsRecordOperation(QStringLiteral("Save"), [&] {
        SaveRequest r{QStringLiteral("leadcampaigncost"), QStringLiteral("leadcostid"), m_ID, m_ID == 0, true,
                      {ColumnValue(QStringLiteral("costofcampaign"), m_Costofcampaign),
                       ColumnValue(QStringLiteral("dateofcampaignend"), DateValue(m_Dateofcampaignend)),
                       ColumnValue(QStringLiteral("dateofcampaignstart"), DateValue(m_Dateofcampaignstart)),
                       ColumnValue(QStringLiteral("leadcode"), m_LeadCode)}};
        result = StoreNumberedKey(SaveRow(GetConnection(), r), m_ID);
    });
    return result;
}

bool LeadCampCost::Delete()
{
    return DeleteRecord(GetConnection(), QStringLiteral("leadcampaigncost"), QStringLiteral("leadcostid"), m_ID);
}
