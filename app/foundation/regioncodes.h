#pragma once
// A list of region codes, keyed by the code.

#include "lookuplist.h"
#include "regioncode.h"

#include <QVariantList>
#include <memory>

class Regioncodes : public LookupList<Regioncode>
{
public:
    // All: all codes; ByCode: the code values[0]; NotSystem: the codes that are not system
    // rows.
    enum LoadKind { All = 1, ByCode = 2, NotSystem = 3 };

    // With save, the code is inserted as given before it is added.
    std::shared_ptr<Regioncode> Create(bool isSystemtype, const QString &code, bool save);
    // True when no lead carries the code.
    bool CanDelete(const QString &code) const;
};
