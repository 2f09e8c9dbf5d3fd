#pragma once
// A list of lead sources, keyed by name.

#include "leadsource.h"
#include "lookuplist.h"

#include <QVariantList>
#include <memory>

class Leadsources : public LookupList<Leadsource>
{
public:
    // All: all sources; ByName: the source named values[0]; NotSystem: the sources that are
    // not system rows.
    enum LoadKind { All = 1, ByName = 2, NotSystem = 3 };

    std::shared_ptr<Leadsource> Create(bool isSystemtype, const QString &sourcename, bool save);
};
