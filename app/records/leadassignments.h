#pragma once
// The workflow action items, keyed by their id, with the check the workflow editor runs
// before it adds one.

#include "leadassignment.h"
#include "recordcollection.h"

#include <QVariantList>

class LeadAssignments : public RecordCollection<LeadAssignment>
{
public:
    // 1 when an identical item is stored, 2 when a "Re-Assign" item would be the event's
    // second one, 0 otherwise. Texts compare without regard to case.
    qint64 CheckforConflicts(const QString &leadEventId, const QString &action, const QString &leadEvent,
                             qint64 repId);
    enum LoadKind { All = 1 };
    // Only All (every item) exists.
    void Load(LoadKind kind, const QVariantList &values = {});
    std::shared_ptr<LeadAssignment> Create(qint64 repId, const QString &leadEvent, const QString &action,
                                           const QString &leadEventId, qint64 id, bool save);
    // Removes the item of that id (not the item at that position).
    void Remove(qint64 id);
};
