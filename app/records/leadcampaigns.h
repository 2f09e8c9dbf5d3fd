#pragma once
// A list of ad campaigns keyed by their code.

#include "leadcampaign.h"
#include "recordcollection.h"

#include <QVariantList>

class Leadcampaigns : public RecordCollection<Leadcampaign>
{
public:
    enum LoadKind { AllCampaigns = 1, OneCampaign = 2, EditableCampaigns = 3 };

    void Load(LoadKind kind, const QVariantList &values);

    // Saves (as a new row) before it adds, so a refused campaign is not listed.
    Ptr Create(qint64 cost, const QDateTime &end, const QDateTime &start, const QString &code,
               const QString &source, const QString &regionCode, bool save);

    // False while an import map or an import rule gives leads this campaign.
    bool CanDelete(const QString &code) const;
};
