#pragma once
// A list of lead sources, keyed by name.

#include "leadsource.h"
#include "recordcollection.h"

#include <QVariantList>
#include <memory>

class Leadsources : public RecordCollection<Leadsource>
{
public:
    // All: all sources; ByName: the source named values[0]; NotSystem: the sources that are
    // not system rows.
    enum LoadKind { All = 1, ByName = 2, NotSystem = 3 };

    void Load(LoadKind kind, const QVariantList &values = {});
    std::shared_ptr<Leadsource> Create(bool isSystemtype, const QString &sourcename, bool save);
};
