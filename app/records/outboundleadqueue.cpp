/*
 * Holds the column list of the lead queue and saves or deletes one entry. The dates are kept in
 * one form from the start: the constructor sets both to the zero date and the setters pass new
 * ones through WholeSeconds. Save inserts at id 0 and otherwise rewrites the row, leaving two of
 * the listed columns out.
 */
#include "outboundleadqueue.h"

#include "modconnection.h"
#include "recordstore.h"
#include "recordvalues.h"

using RecordStore::ColumnValue;

const ColumnTable &Outboundleadqueue::Columns()
{
    static const ColumnTable t(QStringLiteral("OutboundLeadQueue"),
                               {"outboundleadid", "leadid", "origdate", "sendtomanager", "repid", "subtype",
                                "transid", "attempts", "recipientsemail", "inprogress", "recipienthastw",
                                "lastsubmission", "reqrecpt", "status", "receipt"});
    return t;
}

// An entry that was never submitted has no last submission to report, so that date starts as the
// zero date too and can be saved without being set.
Outboundleadqueue::Outboundleadqueue()
    : m_origdate(RecordStore::ZeroDate()), m_lastsubmission(RecordStore::ZeroDate())
{
}

void Outboundleadqueue::setOrigdate(const QDateTime &v)
{
    m_origdate = RecordStore::WholeSeconds(v);
}

void Outboundleadqueue::setLastsubmission(const QDateTime &v)
{
    // Treated the same way as the original date, so the two can be compared with each other at the
    // same precision.
    m_lastsubmission = RecordStore::WholeSeconds(v);
}

qint64 Outboundleadqueue::Save()
{
    qint64 result = 0;
    // Of the fifteen listed columns, one is the key and twelve are written; subtype and status are
    // the two left out. A rewrite sends all twelve from memory, so load the entry before changing
    // it: one built with just an id and an attempts count would also write 0 as its leadid and
    // repid.
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        // By name: the engine's positions stay where the schema puts them, and a new row
        // takes the schema's subtype (a new lead) and an empty status.
        const RecordStore::SaveRequest r{.table = QStringLiteral("OutboundLeadQueue"),
                                         .keyColumn = QStringLiteral("outboundleadid"),
                                         .key = m_outboundleadid, .insert = m_outboundleadid == 0,
                                         .autoKey = true,
                                         .values = {ColumnValue(QStringLiteral("attempts"), m_attempts),
                                                    ColumnValue(QStringLiteral("inprogress"), m_inprogress),
                                                    ColumnValue(QStringLiteral("lastsubmission"), m_lastsubmission),
                                                    ColumnValue(QStringLiteral("leadid"), m_leadId),
                                                    ColumnValue(QStringLiteral("origdate"), m_origdate),
                                                    ColumnValue(QStringLiteral("receipt"), m_receipt),
                                                    ColumnValue(QStringLiteral("recipienthastw"), m_recipienthastw),
                                                    ColumnValue(QStringLiteral("recipientsemail"), m_recipientsemail),
                                                    ColumnValue(QStringLiteral("repid"), m_repId),
                                                    ColumnValue(QStringLiteral("reqrecpt"), m_reqrecpt),
                                                    ColumnValue(QStringLiteral("sendtomanager"), m_sendtomanager),
                                                    ColumnValue(QStringLiteral("transid"), m_transid)}};
        // The result is carried out of the lambda by reference and stays 0 unless this line is
        // reached.
        result = RecordStore::StoreNumberedKey(RecordStore::SaveRow(GetConnection(), r), m_outboundleadid);
    });
    return result;
}

bool Outboundleadqueue::Delete()
{
    // The row is found by its id alone; the other fields need not be filled in to delete an entry.
    RecordStore::AsRecordOperation(QStringLiteral("Delete"), [&] {
        RecordStore::DeleteRow(GetConnection(), QStringLiteral("OutboundLeadQueue"), QStringLiteral("outboundleadid"),
                               m_outboundleadid);
    });
    return true;
}
