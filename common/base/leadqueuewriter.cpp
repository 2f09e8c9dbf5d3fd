/*
 * Looks for a waiting row of the same lead, message kind and rep, and inserts a new one only when
 * there is none. Queue holds one transaction over the look, the insert and the optional history
 * note, and reaches the commit only after adding the row. The statements come from the cache
 * handed in by the caller, whose connection also carries the transaction.
 */
#include "leadqueuewriter.h"

#include "transaction.h"

#include <QDateTime>
#include <QSqlQuery>

using namespace RecordStore;

namespace {

bool sameAddress(const QString &a, const QString &b)
{
    const QString x = a.trimmed();
    // A blank address matches nothing, so two rows without an address are not taken for one rep.
    return !x.isEmpty() && x.compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

QString LeadQueueWriter::QueuedNote(const QString &recipient)
{
    return QStringLiteral("Lead queued for ") + recipient.trimmed();
}

LeadQueueWriter::Result LeadQueueWriter::Queue(const Row &row, const QString &source, bool note) const
{
    // The look and the insert are one change, so two writers never both find the lead
    // not waiting.
    Transaction tx(m_statements.database());
    {
        QSqlQuery &q = m_statements.Select(QStringLiteral("SELECT repid, recipientsemail FROM OutboundLeadQueue "
                                                         "WHERE leadid = ? AND subtype = ?"),
                                           {row.leadId, row.subtype}, source);
        bool waiting = false;
        // Read to the end even after a match: the cached statement outlives this call and would
        // otherwise stay in mid-read.
        while (q.next()) {
            const qint64 repId = Long(q.value(0));
            if ((row.repId > 0 && repId == row.repId) || sameAddress(Text(q.value(1)), row.recipient))
                waiting = true;
        }
        if (waiting)
            return Result::AlreadyWaiting;
    }
    // One moment serves both queue dates and the note, so they agree.
    const QVariant now = StoredValue(QDateTime::currentDateTime());
    m_statements.Execute(QStringLiteral("INSERT INTO OutboundLeadQueue (leadid, repid, recipientsemail, recipienthastw, "
                                        "subtype, transid, reqrecpt, origdate, lastsubmission, sendtomanager) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                         {row.leadId, row.repId, row.recipient, row.recipientHasTW ? 1 : 0, row.subtype, row.transId,
                          row.receiptRequested ? 1 : 0, now, now},
                         source);
    if (note)
        m_statements.Execute(QStringLiteral("INSERT INTO LeadNotes (notes, leadid, notedate, notetype) VALUES (?, ?, ?, 0)"),
                             {QueuedNote(row.recipient), row.leadId, now}, source);
    tx.commit();
    return Result::Queued;
}
