#pragma once
// A list of custom lead field definitions in name order, keyed by the field name.

#include "leadcustomcolumns.h"
#include "recordcollection.h"

#include <QVariantList>
#include <memory>

class Leadcustomcolumnss : public RecordCollection<Leadcustomcolumns>
{
public:
    // ByNumber: the field numbered values[0]; ByLeadType: the fields of lead type
    // values[0]; both in name order.
    // There is no list of all fields.
    enum LoadKind { ByNumber = 2, ByLeadType = 3 };

    void Load(LoadKind kind, const QVariantList &values = {});
    // With save, a refused name fails before anything is added.
    std::shared_ptr<Leadcustomcolumns> Create(const QString &columnName, const QString &columntype,
                                              qint64 leadcustomid, qint64 leadtype, bool save);
    // Deletes the field with that number and takes it out; nothing when no element has it.
    // The field's lead values stay: callers ask CanDelete first.
    void Remove(qint64 leadcustomid);
    // True when no lead value refers to the field.
    bool CanDelete(qint64 leadcustomid) const;
};
