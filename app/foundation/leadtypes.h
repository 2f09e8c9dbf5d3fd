#pragma once
// A list of lead types, keyed by their number in decimal digits.

#include "leadtype.h"
#include "lookuplist.h"

#include <QVariantList>
#include <memory>

class Leadtypes : public LookupList<Leadtype>
{
public:
    // All: all lead types; ByNumber: the lead type numbered values[0].
    enum LoadKind { All = 1, ByNumber = 2 };

    std::shared_ptr<Leadtype> Create(qint64 leadtype, const QString &leadtypename, bool save);
};
