#include "followupmonth.h"

#include "currentuser.h"
#include "followupschedule.h"
#include "leadfollowups.h"
#include "rep.h"
#include "roles.h"
#include "twerror.h"

#include <algorithm>
#include <vector>

void FollowupMonth::Load(Leadfollowups &list, const QDate &day)
{
    const long role = CurrentUser().Role();
    if (role != RoleAdministrator && role != RoleManager && role != RoleSalesRep) {
        list.Clear();
        return;
    }
    list.Load(Leadfollowups::OfMonthWithLead, {day});
    // The query sorts the time texts as text (1:00 PM before 9:00 AM); the day keeps its
    // follow-ups without a time first, then by the clock.
    std::vector<std::shared_ptr<Leadfollowup>> items;
    for (const auto &f : list)
        items.push_back(f);
    std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) {
        if (a->Followupdate().date() != b->Followupdate().date())
            return a->Followupdate() < b->Followupdate();
        const QTime ta = StartTime(*a);
        const QTime tb = StartTime(*b);
        if (ta.isValid() != tb.isValid())
            return !ta.isValid();
        return ta.isValid() && ta < tb;
    });
    list.Clear();
    for (const auto &f : items)
        list.Add(f);
}

QTime FollowupMonth::StartTime(const Leadfollowup &followup)
{
    const QString text = followup.FollowupTime().trimmed();
    if (text.isEmpty() || text == QLatin1String("-"))
        return {};
    try {
        return FollowupSchedule::StartMoment(followup.Followupdate().date(), text).time();
    } catch (const TwError &) {
        return {};
    }
}

QList<FollowupMonth::Task> FollowupMonth::Tasks(const Leadfollowups &list, const QDateTime &now)
{
    QList<Task> tasks;
    for (const auto &f : list) {
        Task t;
        t.completed = f->Completed();
        // A time text that cannot be read leaves the start at the date alone.
        const QTime time = StartTime(*f);
        t.dateOnly = !time.isValid();
        t.start = t.dateOnly ? f->Followupdate() : QDateTime(f->Followupdate().date(), time);
        t.type = f->Followuptype().trimmed();
        t.prospect = f->LeadFullName().trimmed();
        t.memo = f->Followupmemo().trimmed();
        t.id = f->Leadfollowupid();
        t.leadId = f->LeadID();
        t.overdue = !t.completed && f->Followupdate() < now;
        tasks << t;
    }
    return tasks;
}

QMap<QDate, QStringList> FollowupMonth::DayNames(const Leadfollowups &list)
{
    QMap<QDate, QStringList> days;
    for (const auto &f : list)
        days[f->Followupdate().date()] << f->LeadFullName().trimmed();
    return days;
}
