/*
 * Fills the list of follow-ups from the database and builds single follow-ups, saving them when
 * asked. Load turns the requested kind into one SELECT with its bind values and hands both to
 * LoadRows, whose callback passes the row's columns to Create. Create is the shared path for
 * loaded and new records: it sets the fields, saves if told to and adds the record to the list.
 * The month kinds get their date range from monthBounds, and two of them join Lead to narrow the
 * rows by the signed-in user.
 */
#include "leadfollowups.h"

#include "currentuser.h"
#include "leads.h"
#include "recordvalues.h"
#include "rep.h"

namespace {
// The first moment of the month of the date in values[0] and of the month after it: the
// month loads select on that range, so the statement stays free of date functions.
QVariantList monthBounds(const QVariantList &values)
{
    const QVariant v = RecordValues::First(values);
    QDate day;
    if (v.typeId() == QMetaType::QDate)
        day = v.toDate();
    else if (v.typeId() == QMetaType::QDateTime)
        day = v.toDateTime().date();
    else
        day = RecordStore::Date(v).date();
    // A value that yields no valid date ends the load here, before any statement is run. Load has
    // already emptied the list by then, so the caller is left with no rows rather than the
    // previous ones.
    if (!day.isValid())
        throw TwError(TwErr::InvalidCall, QStringLiteral("Load"),
                      QStringLiteral("The value '%1' is not a date.").arg(v.toString()));
    // 17 February 2024 gives 1 February and 1 March 2024; 5 December 2024 gives 1 December 2024
    // and 1 January 2025, because addMonths carries into the next year.
    const QDate first(day.year(), day.month(), 1);
    return {first.startOfDay(), first.addMonths(1).startOfDay()};
}
} // namespace

void Leadfollowups::Load(LoadKind kind, const QVariantList &values)
{
    Clear();
    QString sql;
    QVariantList binds;
    switch (kind) {
    case All:
        sql = Leadfollowup::Columns().Select();
        break;
    case ById:
        sql = Leadfollowup::Columns().Select(QStringLiteral("WHERE leadfollowupid=?"));
        binds << RecordValues::FirstNumber(values);
        break;
    // The upper bound is excluded, so an entry with a time on the last day of the month is still
    // found, while one at the very start of the next month is left to that month.
    case OfMonth:
        sql = Leadfollowup::Columns().Select(QStringLiteral("WHERE followupdate>=? AND followupdate<? "
                                                            "ORDER BY followupdate, followuptime"));
        binds = monthBounds(values);
        break;
    case OfMonthForRep:
        // The signed-in user's own leads.
        sql = QStringLiteral("SELECT %1 FROM LeadFollowups a, Lead l "
                             "WHERE a.followupdate>=? AND a.followupdate<? AND a.leadid=l.leadid AND l.repid=? "
                             "ORDER BY a.followupdate, a.followuptime")
                  .arg(Leadfollowup::Columns().List(QStringLiteral("a")));
        binds = monthBounds(values);
        // Appended after the two month bounds because l.repid=? is the third placeholder in the
        // statement; binds are matched by position.
        binds << CurrentUser().RepID();
        break;
    case OfMonthWithLead: {
        // Only the leads the signed-in user's lists show.
        binds = monthBounds(values);
        // The month bounds have to be in binds before this call. The scope text stands behind the
        // two date placeholders, so any values that belong to it must follow the two dates.
        const QString scope = Leads::VisibleScope(binds);
        // arg() works on the literal alone and the scope text is joined on afterwards, so a
        // percent sign inside the scope could not be taken for a placeholder.
        sql = QStringLiteral("SELECT %1 FROM LeadFollowups a, Lead l "
                             "WHERE a.followupdate>=? AND a.followupdate<? AND a.leadid=l.leadid AND ")
                  .arg(Leadfollowup::Columns().List(QStringLiteral("a")))
              + scope + QStringLiteral(" ORDER BY a.followupdate, a.followuptime");
        break;
    }
    // A kind without a case leaves both the statement and the binds empty, and they still go to
    // LoadRows.
    default:
        break;
    }
    using RecordStore::Date;
    using RecordStore::Text;
    using RecordStore::YesNo;
    // Columns are read by name, so their order in the column list does not matter here. The
    // closing false keeps Create from writing the row just read back to the table.
    LoadRows(sql, binds, [this](const QSqlQuery &q) {
        // reminderdatetime is written only: a loaded follow-up holds the zero date there.
        Create(YesNo(q.value(QStringLiteral("istask"))), Text(q.value(QStringLiteral("reminderinterval"))),
               Text(q.value(QStringLiteral("followuptimeend"))), Date(q.value(QStringLiteral("followupdateend"))),
               YesNo(q.value(QStringLiteral("reminderset"))), Date(q.value(QStringLiteral("followupdate"))),
               Text(q.value(QStringLiteral("followupmemo"))), Text(q.value(QStringLiteral("followuptype"))),
               RecordStore::Long(q.value(QStringLiteral("leadfollowupid"))), YesNo(q.value(QStringLiteral("completed"))),
               Text(q.value(QStringLiteral("followuptime"))), Text(q.value(QStringLiteral("contactname"))),
               RecordStore::Long(q.value(QStringLiteral("leadid"))), false);
    });
}

std::shared_ptr<Leadfollowup> Leadfollowups::Create(bool isTask, const QString &reminderInterval,
                                                    const QString &followupTimeEnd,
                                                    const QDateTime &followupDateEnd, bool reminderSet,
                                                    const QDateTime &followupdate, const QString &followupmemo,
                                                    const QString &followuptype, qint64 leadfollowupid,
                                                    bool completed, const QString &followupTime,
                                                    const QString &fullName, qint64 leadId, bool save)
{
    auto f = std::make_shared<Leadfollowup>();
    f->setIsTask(isTask);
    f->setReminderValue(reminderInterval);
    f->setFollowupTimeEnd(followupTimeEnd);
    f->setFollowupDateEnd(followupDateEnd);
    f->setReminderSet(reminderSet);
    f->setFollowupdate(followupdate);
    f->setFollowupmemo(followupmemo);
    f->setFollowuptype(followuptype);
    f->setLeadfollowupid(leadfollowupid);
    f->setCompleted(completed);
    f->setFollowupTime(followupTime);
    f->setLeadFullName(fullName);
    f->setLeadID(leadId);
    // Saving comes before adding, so if Save throws, the list does not gain the record.
    if (save)
        f->Save();
    Add(f);
    return f;
}
