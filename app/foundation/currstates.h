#pragma once
// A list of stages, keyed by name.

#include "currstate.h"
#include "lookuplist.h"

#include <QVariantList>
#include <memory>

class CurrStates : public LookupList<CurrState>
{
public:
    // All: all stages; ByName: the stage named values[0]; NotSystem: the stages that are not
    // system rows.
    enum LoadKind { All = 1, ByName = 2, NotSystem = 3 };

    // With save, the stage is inserted before it is added.
    std::shared_ptr<CurrState> Create(bool isSystemtype, const QString &stateName, bool save);
};
