#pragma once
// The cost periods of a campaign, keyed by the decimal text of their id.

#include "leadcampcost.h"
#include "recordcollection.h"

#include <QVariantList>

class LeadCampCosts : public RecordCollection<LeadCampCost>
{
public:
    enum LoadKind { AllCosts = 1, CostsOfCampaign = 2, OneCost = 3 };

    void Load(LoadKind kind, const QVariantList &values);

    // Saves before it adds, so a new period is listed under its new id.
    Ptr Create(qint64 cost, const QDateTime &end, const QDateTime &start, const QString &code,
               qint64 id, bool save);
};
