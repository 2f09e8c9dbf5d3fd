#include "outboundemailqueue.h"

#include "modconnection.h"
#include "recordstore.h"
#include "recordvalues.h"

using RecordStore::ColumnValue;
using RecordValues::Stored;

Outboundemailqueue::Outboundemailqueue() : m_origdate(RecordValues::ZeroDate())
{
}

void Outboundemailqueue::setOrigdate(const QDateTime &v)
{
    m_origdate = RecordValues::WholeSeconds(v);
}

qint64 Outboundemailqueue::Save()
{
    qint64 result = 0;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        const RecordStore::SaveRequest r{QStringLiteral("OutboundEmailQueue"), QStringLiteral("outboundemailid"),
            m_outboundemailid, m_outboundemailid == 0, true,
            {ColumnValue(QStringLiteral("body"), Stored(m_body)), ColumnValue(QStringLiteral("inprogress"), m_inprogress),
             ColumnValue(QStringLiteral("origdate"), m_origdate), ColumnValue(QStringLiteral("sendto"), Stored(m_sendto)),
             ColumnValue(QStringLiteral("subject"), Stored(m_subject))}};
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
