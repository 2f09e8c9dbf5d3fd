#pragma once
// Recorded statuses, keyed by the decimal text of their id.

#include "leadhistory.h"
#include "recordcollection.h"

#include <QVariantList>

class Leadhistorys : public RecordCollection<Leadhistory>
{
public:
    enum LoadKind { All = 1, ById = 2 };
    // All: every row; ById: one row by id.
    void Load(LoadKind kind, const QVariantList &values = {});
    Ptr Create(qint64 leadhistoryId, qint64 leadId, qint64 statusId, bool save);
};
