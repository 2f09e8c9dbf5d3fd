#pragma once
// One value (a rep, a status or a region code) given to several leads at once, as the
// main window's pick-a-value commands apply it: to every lead or, on a failure, to none.

#include "leadbatch.h"

#include <QList>
#include <QVariant>

class LeadModify
{
public:
    // What the pick-a-value dialog offers and what the change sets.
    enum Kind { SalesRep = 1, StatusCode = 2, RegionCode = 3 };

    // SalesRep takes a rep id, the others a text. Any other kind changes nothing. Errors are
    // raised with the source "ModifyLeads" after every change was rolled back.
    // The change is a few statements over all the leads in one transaction.
    static void Apply(int kind, const QVariant &value, const QList<qint64> &leadIds,
                      const LeadBatch::Progress &progress = {});
};
