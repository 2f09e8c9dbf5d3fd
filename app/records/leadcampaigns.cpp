/*
 * Loads lists of ad campaigns, adds new ones and tells whether a campaign may be deleted. Codes
 * are normalised before they are used as a key or in a query, so a code typed with spaces around
 * it finds the same campaign. Load and the entry of a new campaign share Create, which writes to
 * the database only when save is set.
 */
#include "leadcampaigns.h"

#include "firstloadvalue.h"
#include "recordstore.h"

using namespace RecordStore;

void Leadcampaigns::Load(LoadKind kind, const QVariantList &values)
{
    Clear();
    QString sql;
    QVariantList binds;
    switch (kind) {
    case AllCampaigns:
        sql = Leadcampaign::Columns().Select();
        break;
    case OneCampaign:
        sql = Leadcampaign::Columns().Select(QStringLiteral("WHERE leadcode=?"));
        // The stored codes are in normalised form, so " Radio " has to be looked up as "Radio".
        binds << Leadcampaign::NormalisedCode(Text(FirstLoadValue(values)));
        break;
    case EditableCampaigns:
        sql = Leadcampaign::Columns().Select(QStringLiteral("WHERE is_systemtype=0"));
        break;
    default:
        break;
    }
    LoadRows(sql, binds, [this](const QSqlQuery &q) {
        const QVariant region = q.value(QStringLiteral("regioncode"));
        // A region that is null in the database is shown as " -Unknown-"; an empty text stays
        // empty. The false at the end matters, as saving here would try to insert the row again.
        Create(Currency(q.value(QStringLiteral("costofcampaign"))),
               Date(q.value(QStringLiteral("dateofcampaignend"))),
               Date(q.value(QStringLiteral("dateofcampaignstart"))),
               Text(q.value(QStringLiteral("leadcode"))), Text(q.value(QStringLiteral("leadsource"))),
               region.isNull() ? QStringLiteral(" -Unknown-") : region.toString(), false);
    });
}

Leadcampaigns::Ptr Leadcampaigns::Create(qint64 cost, const QDateTime &end, const QDateTime &start,
                                         const QString &code, const QString &source,
                                         const QString &regionCode, bool save)
{
    auto campaign = std::make_shared<Leadcampaign>();
    campaign->setCostofcampaign(cost);
    campaign->setDateofcampaignend(end);
    campaign->setDateofcampaignstart(start);
    campaign->setLeadCode(code);
    campaign->setLeadsource(source);
    campaign->setRegioncode(regionCode);
    if (save)
        campaign->Save(true);
    // Keyed by the code the campaign holds, which can be shorter than the code passed in.
    Add(campaign, campaign->LeadCode());
    return campaign;
}

// Both tables must be free of the code; the second is not asked once the first has a match. Cost
// periods do not count, as they are deleted along with their campaign.
bool Leadcampaigns::CanDelete(const QString &code) const
{
    const QString key = Leadcampaign::NormalisedCode(code);
    return NoRowRefersTo(QStringLiteral("ImportMap"), QStringLiteral("leadcode"), key)
        && NoRowRefersTo(QStringLiteral("leadimportrules"), QStringLiteral("leadcode"), key);
}
