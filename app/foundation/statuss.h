#pragma once
// A list of lead statuses, keyed by their text.

#include "lookuplist.h"
#include "status.h"

#include <QVariantList>
#include <memory>

class Statuss : public LookupList<status>
{
public:
    // All: all statuses, Z before A; ByDescription: the status whose text is values[0];
    // NotSystem: the statuses that are not system rows.
    enum LoadKind { All = 1, ByDescription = 2, NotSystem = 3 };

    // Writes nothing: the caller saves a new status through the record.
    std::shared_ptr<status> Create(bool isSystemtype, const QString &statusdescription);
    // True when no lead carries the status.
    bool CanDelete(const QString &description) const;
};
