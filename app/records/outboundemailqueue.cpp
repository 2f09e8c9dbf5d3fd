/*
 * Holds the column list of the message queue and saves or deletes one message. An id of 0 makes
 * Save insert; any other id rewrites that row. Both dates and ids are settled before the row is
 * written: the constructor and the setter see to the date, the caller to the id.
 */
#include "outboundemailqueue.h"

#include "modconnection.h"
#include "recordstore.h"
#include "recordvalues.h"

using RecordStore::ColumnValue;

const ColumnTable &Outboundemailqueue::Columns()
{
    static const ColumnTable t(QStringLiteral("OutboundEmailQueue"),
                               {"outboundemailid", "body", "subject", "sendto", "origdate", "inprogress",
                                "status"});
    return t;
}

// Starts from the zero date so that a message saved without a date carries that agreed value and
// not an invalid QDateTime.
Outboundemailqueue::Outboundemailqueue() : m_origdate(RecordStore::ZeroDate())
{
}

void Outboundemailqueue::setOrigdate(const QDateTime &v)
{
    // What Origdate() returns can differ from what was passed in, so compare against the getter
    // and not against the caller's own copy.
    m_origdate = RecordStore::WholeSeconds(v);
}

qint64 Outboundemailqueue::Save()
{
    qint64 result = 0;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        // The status column is in Columns() but not among these values, so a save does not carry a
        // status.
        const RecordStore::SaveRequest r{.table = QStringLiteral("OutboundEmailQueue"),
                                         .keyColumn = QStringLiteral("outboundemailid"),
                                         .key = m_outboundemailid, .insert = m_outboundemailid == 0,
                                         .autoKey = true,
                                         .values = {ColumnValue(QStringLiteral("body"), m_body), ColumnValue(QStringLiteral("inprogress"), m_inprogress),
                                                    ColumnValue(QStringLiteral("origdate"), m_origdate), ColumnValue(QStringLiteral("sendto"), m_sendto),
                                                    ColumnValue(QStringLiteral("subject"), m_subject)}};
        result = RecordStore::StoreNumberedKey(RecordStore::SaveRow(GetConnection(), r), m_outboundemailid);
    });
    return result;
}

bool Outboundemailqueue::Delete()
{
    RecordStore::AsRecordOperation(QStringLiteral("Delete"), [&] {
        RecordStore::DeleteRow(GetConnection(), QStringLiteral("OutboundEmailQueue"), QStringLiteral("outboundemailid"),
                               m_outboundemailid);
    });
    return true;
}
