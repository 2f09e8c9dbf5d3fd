#pragma once
// The reps of assignment rules, as the rule editor ticks them; keyed by the row's id.

#include "autorep.h"
#include "recordcollection.h"

#include <QVariantList>

class AutoReps : public RecordCollection<AutoRep>
{
public:
    enum LoadKind { All = 1, OfRule = 2, ById = 3 };
    // All: every rule rep; OfRule: the reps of the rule values[0]; ById: the rule rep of id
    // values[0].
    void Load(LoadKind kind, const QVariantList &values = {});
    std::shared_ptr<AutoRep> Create(qint64 id, qint64 autoAssignId, qint64 repId, bool save);
    // Delete rows without touching the collection.
    void RemoveOne(qint64 autoAssignId, qint64 repId);
    void RemoveAll(qint64 autoAssignId);
};
