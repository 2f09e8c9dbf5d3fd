#pragma once
// The automatic-assignment rules, keyed by their id, as the rule editor lists and edits them.

#include "autoassignment.h"
#include "recordcollection.h"

#include <QVariantList>

class Autoassignments : public RecordCollection<Autoassignment>
{
public:
    enum LoadKind { All = 1, ById = 2, OfRegion = 3, OfRegionToo = 4 };
    // All: every rule; ById: the rule of id values[0]; OfRegion and OfRegionToo: the rules
    // of region code values[0].
    void Load(LoadKind kind, const QVariantList &values = {});
    std::shared_ptr<Autoassignment> Create(const QString &autoname, qint64 autoAssignId, const QString &columnName,
                                           const QString &columnValue, const QString &tableName,
                                           const QString &op, const QString &exColName,
                                           const QString &exColValue, const QString &exOperator,
                                           const QString &exTable, bool save);
    // Deletes the rule's row (its reps go with it) without touching the collection.
    void Delete(qint64 autoAssignId);
    // Deletes every rule that tests field against exactly value.
    void RemoveAll(const QString &field, const QString &value);
};
