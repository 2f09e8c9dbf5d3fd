/*
 * Stores one follow-up of a lead as a row of LeadFollowups and deletes it again. The object starts
 * with a defined zero date in its three date fields, and the date setters drop fractions of a
 * second, so the dates held agree with what the table keeps. Save inserts or rewrites depending on
 * the held id, and Delete uses the same id.
 */
#include "leadfollowup.h"

#include "modconnection.h"
#include "recordstore.h"
#include "recordvalues.h"
#include "systemhelpers.h"

using RecordStore::ColumnValue;

// Made once, on the first call, and then shared by all users. Save names its columns itself, so a
// column added here must also be added there if it is to be written.
const ColumnTable &Leadfollowup::Columns()
{
    static const ColumnTable t(QStringLiteral("LeadFollowups"),
                               {"leadfollowupid", "leadid", "followuptype", "followupmemo", "contactname",
                                "followupdate", "followuptime", "followupdateend", "followuptimeend", "istask",
                                "completed", "reminderset", "reminderinterval", "reminderdatetime"});
    return t;
}

// A default QDateTime is invalid, so the dates are set here; a follow-up saved without a date or a
// reminder then still passes a date from ZeroDate. The flags and ids get their start values in the
// class.
Leadfollowup::Leadfollowup()
    : m_reminderDate(RecordStore::ZeroDate()),
      m_followupdate(RecordStore::ZeroDate()),
      m_followupDateEnd(RecordStore::ZeroDate())
{
}

// The date setters go through WholeSeconds so that a value just set equals the same value after a
// save and a load.
void Leadfollowup::setReminderDate(const QDateTime &v)
{
    m_reminderDate = RecordStore::WholeSeconds(v);
}

void Leadfollowup::setFollowupdate(const QDateTime &v)
{
    m_followupdate = RecordStore::WholeSeconds(v);
}

void Leadfollowup::setFollowupDateEnd(const QDateTime &v)
{
    m_followupDateEnd = RecordStore::WholeSeconds(v);
}

// Some columns are named differently from the members that feed them: contactname takes the lead's
// full name, reminderinterval the reminder value and followuptype the subject.
qint64 Leadfollowup::Save()
{
    qint64 result = 0;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        // Subject, memo and interval are never stored empty; the time texts and the
        // contact name go in as held.
        const RecordStore::SaveRequest r{.table = QStringLiteral("LeadFollowups"),
                                         .keyColumn = QStringLiteral("leadfollowupid"),
                                         .key = m_leadfollowupid, .insert = m_leadfollowupid == 0,
                                         .autoKey = true,
                                         .values = {ColumnValue(QStringLiteral("followupdate"), m_followupdate),
                                                    ColumnValue(QStringLiteral("followupmemo"), NonEmpty(m_followupmemo)),
                                                    ColumnValue(QStringLiteral("followuptype"), NonEmpty(m_followuptype)),
                                                    ColumnValue(QStringLiteral("completed"), m_completed),
                                                    ColumnValue(QStringLiteral("followuptime"), m_followupTime),
                                                    ColumnValue(QStringLiteral("reminderset"), m_reminderSet),
                                                    ColumnValue(QStringLiteral("followupdateend"), m_followupDateEnd),
                                                    ColumnValue(QStringLiteral("followuptimeend"), m_followupTimeEnd),
                                                    ColumnValue(QStringLiteral("reminderinterval"), NonEmpty(m_reminderValue)),
                                                    ColumnValue(QStringLiteral("istask"), m_isTask),
                                                    ColumnValue(QStringLiteral("contactname"), m_leadFullName),
                                                    ColumnValue(QStringLiteral("reminderdatetime"), m_reminderDate),
                                                    ColumnValue(QStringLiteral("leadid"), m_leadId)}};
        // The held id goes in along with the outcome of the write, and what comes back is the id
        // returned to the caller.
        result = RecordStore::StoreNumberedKey(RecordStore::SaveRow(GetConnection(), r), m_leadfollowupid);
    });
    return result;
}

// Addresses the row by the held id and leaves the object's fields as they are.
bool Leadfollowup::Delete()
{
    RecordStore::AsRecordOperation(QStringLiteral("Delete"), [&] {
        RecordStore::DeleteRow(GetConnection(), QStringLiteral("LeadFollowups"), QStringLiteral("leadfollowupid"),
                               m_leadfollowupid);
    });
    // Reached whenever the delete raised no exception, so it does not prove that a row existed.
    return true;
}
