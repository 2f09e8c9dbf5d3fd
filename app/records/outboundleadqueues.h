#pragma once
// Queued leads, keyed by the queue row's id.

#include "outboundleadqueue.h"
#include "recordcollection.h"

#include <QVariantList>

class Outboundleadqueues : public RecordCollection<Outboundleadqueue>
{
public:
    enum LoadKind { All = 1, ById = 2 };
    // All: every queued lead; ById: the queue row of id values[0].
    void Load(LoadKind kind, const QVariantList &values = {});
    std::shared_ptr<Outboundleadqueue> Create(qint64 attempts, qint64 inprogress, const QDateTime &lastsubmission,
                                              qint64 leadId, const QDateTime &origdate, qint64 outboundleadid,
                                              bool receipt, bool recipienthastw, const QString &recipientsemail,
                                              qint64 repId, bool reqrecpt, bool sendtomanager,
                                              const QString &transid, bool save);
};
