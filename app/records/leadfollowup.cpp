#include "leadfollowup.h"

#include "modconnection.h"
#include "recordstore.h"
#include "recordvalues.h"
#include "systemhelpers.h"

using RecordStore::ColumnValue;
using RecordValues::Stored;

Leadfollowup::Leadfollowup()
    : m_reminderDate(RecordValues::ZeroDate()),
      m_followupdate(RecordValues::ZeroDate()),
      m_followupDateEnd(RecordValues::ZeroDate())
{
}

void Leadfollowup::setReminderDate(const QDateTime &v)
{
    m_reminderDate = RecordValues::WholeSeconds(v);
}

void Leadfollowup::setFollowupdate(const QDateTime &v)
{
    m_followupdate = RecordValues::WholeSeconds(v);
}

void Leadfollowup::setFollowupDateEnd(const QDateTime &v)
{
    m_followupDateEnd = RecordValues::WholeSeconds(v);
}

qint64 Leadfollowup::Save()
{
    qint64 result = 0;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        // Subject, memo and interval are never stored empty; the time texts and the
        // contact name go in as held.
        const RecordStore::SaveRequest r{QStringLiteral("LeadFollowups"), QStringLiteral("leadfollowupid"),
            m_leadfollowupid, m_leadfollowupid == 0, true,
            {ColumnValue(QStringLiteral("followupdate"), m_followupdate),
             ColumnValue(QStringLiteral("followupmemo"), NonEmpty(m_followupmemo)),
             ColumnValue(QStringLiteral("followuptype"), NonEmpty(m_followuptype)),
             ColumnValue(QStringLiteral("completed"), m_completed),
             ColumnValue(QStringLiteral("followuptime"), Stored(m_followupTime)),
             ColumnValue(QStringLiteral("reminderset"), m_reminderSet),
             ColumnValue(QStringLiteral("followupdateend"), m_followupDateEnd),
             ColumnValue(QStringLiteral("followuptimeend"), Stored(m_followupTimeEnd)),
             ColumnValue(QStringLiteral("reminderinterval"), NonEmpty(m_reminderValue)),
             ColumnValue(QStringLiteral("istask"), m_isTask),
             ColumnValue(QStringLiteral("contactname"), Stored(m_leadFullName)),
             ColumnValue(QStringLiteral("reminderdatetime"), m_reminderDate),
             ColumnValue(QStringLiteral("leadid"), m_leadId)}};
        result = RecordStore::StoreNumberedKey(RecordStore::SaveRow(GetConnection(), r), m_leadfollowupid);
    });
    return result;
}

bool Leadfollowup::Delete()
{
    RecordStore::AsRecordOperation(QStringLiteral("Delete"), [&] {
        RecordStore::DeleteRow(GetConnection(), QStringLiteral("LeadFollowups"), QStringLiteral("leadfollowupid"),
                               m_leadfollowupid);
    });
    return true;
}
