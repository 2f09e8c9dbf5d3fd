/*
 * Loads cost periods by campaign, by id or all together, and builds the objects for them.
 * Leadcampaign::LoadCosts uses the by-campaign load to fill the list each campaign carries. Both
 * loaded and new periods are made by Create.
 */
#include "leadcampcosts.h"

#include "firstloadvalue.h"
#include "leadcampaign.h"
#include "recordstore.h"

using namespace RecordStore;

// Replaces the present content. The first of values is a campaign code for CostsOfCampaign and a
// period id for OneCost; AllCosts does not read it.
void LeadCampCosts::Load(LoadKind kind, const QVariantList &values)
{
    Clear();
    QString sql;
    QVariantList binds;
    switch (kind) {
    case AllCosts:
        sql = LeadCampCost::Columns().Select();
        break;
    case CostsOfCampaign:
        sql = LeadCampCost::Columns().Select(QStringLiteral("WHERE leadcode=?"));
        // Periods hold their code normalised, so the code asked for must be put in the same form
        // to match.
        binds << Leadcampaign::NormalisedCode(Text(FirstLoadValue(values)));
        break;
    case OneCost:
        sql = LeadCampCost::Columns().Select(QStringLiteral("WHERE leadcostid=?"));
        binds << Long(FirstLoadValue(values));
        break;
    default:
        break;
    }
    LoadRows(sql, binds, [this](const QSqlQuery &q) {
        Create(Currency(q.value(QStringLiteral("costofcampaign"))),
               Date(q.value(QStringLiteral("dateofcampaignend"))),
               Date(q.value(QStringLiteral("dateofcampaignstart"))),
               Text(q.value(QStringLiteral("leadcode"))), Long(q.value(QStringLiteral("leadcostid"))), false);
    });
}

LeadCampCosts::Ptr LeadCampCosts::Create(qint64 cost, const QDateTime &end, const QDateTime &start,
                                         const QString &code, qint64 id, bool save)
{
    auto period = std::make_shared<LeadCampCost>();
    period->setCostofcampaign(cost);
    period->setDateofcampaignend(end);
    period->setDateofcampaignstart(start);
    period->setLeadCode(code);
    period->setID(id);
    if (save)
        period->Save();
    // The id is read back from the period, not taken from the argument, which is still 0 for a new
    // one. A new period that is not saved is listed under "0".
    Add(period, QString::number(period->ID()));
    return period;
}
