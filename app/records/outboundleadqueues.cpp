/*
 * Fills a keyed collection with queue rows read from the database and builds single rows for
 * callers. Load picks a statement and its bound values, then hands LoadRows a function that turns
 * a result row into a call of Create. Create is the one place where a row object is filled and
 * filed, with or without a save before it.
 */
#include "outboundleadqueues.h"

#include "recordvalues.h"

void Outboundleadqueues::Load(LoadKind kind, const QVariantList &values)
{
    // The collection is emptied before the values are checked, so a ById load that FirstNumber
    // refuses leaves it empty rather than with its old rows.
    Clear();
    QString sql;
    QVariantList binds;
    if (kind == All) {
        sql = Outboundleadqueue::Columns().Select();
    } else if (kind == ById) {
        sql = Outboundleadqueue::Columns().Select(QStringLiteral("WHERE outboundleadid=?"));
        // Only element 0 counts: the values 7 and 9 load queue row 7. An empty list or a text such
        // as 'abc' throws here, before any query runs.
        binds << RecordValues::FirstNumber(values);
    }
    using RecordStore::Date;
    using RecordStore::Long;
    using RecordStore::YesNo;
    LoadRows(sql, binds, [this](const QSqlQuery &q) {
        // The arguments are matched by position, and neighbours such as attempts and inprogress
        // share a type, so a swapped pair would compile unnoticed. The final false keeps a row
        // just read from being written back.
        Create(Long(q.value(QStringLiteral("attempts"))), Long(q.value(QStringLiteral("inprogress"))),
               Date(q.value(QStringLiteral("lastsubmission"))), Long(q.value(QStringLiteral("leadid"))),
               Date(q.value(QStringLiteral("origdate"))), Long(q.value(QStringLiteral("outboundleadid"))),
               YesNo(q.value(QStringLiteral("receipt"))), YesNo(q.value(QStringLiteral("recipienthastw"))),
               RecordStore::Text(q.value(QStringLiteral("recipientsemail"))), Long(q.value(QStringLiteral("repid"))),
               YesNo(q.value(QStringLiteral("reqrecpt"))), YesNo(q.value(QStringLiteral("sendtomanager"))),
               RecordStore::Text(q.value(QStringLiteral("transid"))), false);
    });
}

std::shared_ptr<Outboundleadqueue> Outboundleadqueues::Create(qint64 attempts, qint64 inprogress,
                                                              const QDateTime &lastsubmission, qint64 leadId,
                                                              const QDateTime &origdate, qint64 outboundleadid,
                                                              bool receipt, bool recipienthastw,
                                                              const QString &recipientsemail, qint64 repId,
                                                              bool reqrecpt, bool sendtomanager,
                                                              const QString &transid, bool save)
{
    auto row = std::make_shared<Outboundleadqueue>();
    row->setAttempts(attempts);
    row->setInprogress(inprogress);
    row->setLastsubmission(lastsubmission);
    row->setLeadID(leadId);
    row->setOrigdate(origdate);
    row->setOutboundleadid(outboundleadid);
    row->setReceipt(receipt);
    row->setRecipienthastw(recipienthastw);
    row->setRecipientsemail(recipientsemail);
    row->setRepID(repId);
    row->setReqrecpt(reqrecpt);
    row->setSendtomanager(sendtomanager);
    row->setTransid(transid);
    // The save comes before Add because the key is read from the row afterwards; an id that
    // changes during the save is then the one the row is filed under.
    if (save)
        row->Save();
    Add(row, QString::number(row->Outboundleadid()));
    return row;
}
