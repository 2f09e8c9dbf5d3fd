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
    if (!day.isValid())
        throw TwError(TwErr::InvalidCall, QStringLiteral("Load"),
                      QStringLiteral("The value '%1' is not a date.").arg(v.toString()));
    const QDate first(day.year(), day.month(), 1);
    return {first.startOfDay(), first.addMonths(1).startOfDay()};
}
} // namespace

void Leadfollowups::Load(LoadKind kind, const QVariantList &values,
                         const std::function<void(const Leadfollowup &)> &added)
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
        binds << CurrentUser().RepID();
        break;
    case OfMonthWithLead: {
        // Only the leads the signed-in user's lists show.
        binds = monthBounds(values);
        const QString scope = Leads::VisibleScope(binds);
        sql = QStringLiteral("SELECT %1 FROM LeadFollowups a, Lead l "
                             "WHERE a.followupdate>=? AND a.followupdate<? AND a.leadid=l.leadid AND ")
                  .arg(Leadfollowup::Columns().List(QStringLiteral("a")))
              + scope + QStringLiteral(" ORDER BY a.followupdate, a.followuptime");
        break;
    }
    default:
        break;
    }
    if (sql.isEmpty())
        throw TwError(TwErr::Fail, QStringLiteral("Load"), QStringLiteral("The load kind is not known to this list."));
    // The columns stand in the order of the column table. A month can hold thousands of
    // rows, each with its lead looked up: they are read straight from SQLite, a week at a
    // time by two connections of their own at once, while the rows already read become
    // follow-ups here; the few types, times and dates they share are read and held once.
    enum { Id, LeadId, Type, Memo, Name, Day, Time, DayEnd, TimeEnd, IsTask, Completed, Reminder, Interval };
    RecordStore::SharedValues<QString> texts;
    RecordStore::SharedValues<QDateTime> dates;
    const auto date = [&dates](const RecordStore::RawRow &row, int column) {
        return dates.Get(row, column, [&] { return row.Date(column); });
    };
    QList<QVariantList> weeks;
    if (kind != All && kind != ById) {
        // binds starts with the month's bounds; the last week takes the days after the 28th.
        const QDateTime first = binds.at(0).toDateTime();
        for (int week = 0; week < 4; ++week) {
            QVariantList part = binds;
            part[0] = first.addDays(7 * week);
            if (week < 3)
                part[1] = first.addDays(7 * (week + 1));
            weeks << part;
        }
    }
    const auto read = [&](const auto &take) {
        if (weeks.isEmpty())
            RecordStore::ReadRows(GetConnection(), sql, binds, QStringLiteral("Load"), take);
        else
            RecordStore::ReadPartsAside(GetConnection(), sql, weeks, QStringLiteral("Load"), take);
    };
    read([&](const RecordStore::RawRow &r) {
        // reminderdatetime is written only: a loaded follow-up holds the zero date there.
        const auto f = Create(r.YesNo(IsTask), texts.Text(r, Interval), texts.Text(r, TimeEnd), date(r, DayEnd), r.YesNo(Reminder),
               date(r, Day), r.Text(Memo), texts.Text(r, Type), r.Long(Id), r.YesNo(Completed), texts.Text(r, Time),
               r.Text(Name), r.Long(LeadId), false);
        if (added)
            added(*f);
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
    if (save)
        f->Save();
    Add(f);
    return f;
}
