#pragma once
// Queued plain messages, keyed by their id.

#include "outboundemailqueue.h"
#include "recordcollection.h"

#include <QVariantList>

class Outboundemailqueues : public RecordCollection<Outboundemailqueue>
{
public:
    enum LoadKind { All = 1, ById = 2 };
    // All: every queued message; ById: the message of id values[0].
    void Load(LoadKind kind, const QVariantList &values = {});
    std::shared_ptr<Outboundemailqueue> Create(const QString &body, qint64 inprogress, const QDateTime &origdate,
                                               qint64 outboundemailid, const QString &sendto,
                                               const QString &subject, bool save);
};
