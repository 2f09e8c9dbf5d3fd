#include "followupmonth.h"

#include "currentuser.h"
#include "followupschedule.h"
#include "leadfollowups.h"
#include "rep.h"
#include "roles.h"
#include "twerror.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// "h:mm AM" as the scheduler writes it, read without Qt's general parser; null for any
// other form.
QTime schedulerTime(const QString &text)
{
    const qsizetype n = text.size();
    if (n < 7 || n > 8)
        return {};
    const qsizetype colon = n - 6;
    const auto digit = [&text](qsizetype i) {
        const char16_t c = text[i].unicode();
        return c >= u'0' && c <= u'9' ? int(c - u'0') : -1;
    };
    int hour = digit(0);
    if (colon == 2)
        hour = hour < 0 || digit(1) < 0 ? -1 : hour * 10 + digit(1);
    const int tens = digit(colon + 1);
    const int ones = digit(colon + 2);
    if (hour < 1 || hour > 12 || text[colon] != QLatin1Char(':') || tens < 0 || ones < 0
        || text[colon + 3] != QLatin1Char(' ') || text[n - 1].toUpper() != QLatin1Char('M'))
        return {};
    const QChar half = text[n - 2].toUpper();
    if (half != QLatin1Char('A') && half != QLatin1Char('P'))
        return {};
    const int minute = tens * 10 + ones;
    if (minute > 59)
        return {};
    return QTime(hour % 12 + (half == QLatin1Char('P') ? 12 : 0), minute);
}

} // namespace

QTime FollowupMonth::StartTime(const Leadfollowup &followup)
{
    const QString text = followup.FollowupTime().trimmed();
    if (text.isEmpty() || text == QLatin1String("-"))
        return {};
    if (const QTime quick = schedulerTime(text); quick.isValid())
        return quick;
    try {
        return FollowupSchedule::StartMoment(followup.Followupdate().date(), text).time();
    } catch (const TwError &) {
        return {};
    }
}

namespace {

// Makes a month's tasks. Its thousands of rows share a few days and start times, and making
// or comparing a local moment asks the time zone each time, so each day's and start's
// moment is worked out once.
class TaskMaker
{
public:
    explicit TaskMaker(const QDateTime &now) : m_now(now) {}

    FollowupMonth::Task operator()(const Leadfollowup &f, const QTime &time)
    {
        FollowupMonth::Task t;
        t.completed = f.Completed();
        // A time text that cannot be read leaves the start at the date alone.
        t.dateOnly = !time.isValid();
        const QDateTime &day = f.Followupdate();
        t.start = t.dateOnly ? day : known(m_starts, day.date(), time, [&] { return QDateTime(day.date(), time); });
        t.type = f.Followuptype().trimmed();
        t.prospect = f.LeadFullName().trimmed();
        t.memo = f.Followupmemo().trimmed();
        t.id = f.Leadfollowupid();
        t.leadId = f.LeadID();
        t.overdue = !t.completed && known(m_before, day.date(), day.time(), [&] { return day < m_now; });
        return t;
    }

private:
    template <class T, class Make>
    static T known(std::unordered_map<qint64, T> &held, const QDate &date, const QTime &time, Make make)
    {
        if (!date.isValid() || !time.isValid())
            return make();
        const qint64 key = date.toJulianDay() * 86400000 + time.msecsSinceStartOfDay();
        if (const auto found = held.find(key); found != held.end())
            return found->second;
        T value = make();
        if (held.size() < 4096)
            held.emplace(key, value);
        return value;
    }

    QDateTime m_now;
    std::unordered_map<qint64, QDateTime> m_starts;
    std::unordered_map<qint64, bool> m_before;
};

} // namespace

void FollowupMonth::Load(Leadfollowups &list, const QDate &day)
{
    LoadTasks(list, day, QDateTime::currentDateTime());
}

QList<FollowupMonth::Task> FollowupMonth::LoadTasks(Leadfollowups &list, const QDate &day, const QDateTime &now)
{
    const long role = CurrentUser().Role();
    if (role != RoleAdministrator && role != RoleManager && role != RoleSalesRep) {
        list.Clear();
        return {};
    }
    // The query sorts the time texts as text (1:00 PM before 9:00 AM); the day keeps its
    // follow-ups without a time first, then by the clock. Each time is read once, and each
    // task made, as its row comes: the rows still to come are read meanwhile.
    struct Key
    {
        QDate date;
        QTime time;
        int position;
    };
    std::vector<Key> keys;
    QList<Task> tasks;
    // Room for a busy month up front: room no row fills is only address space, while
    // growing would copy every task made so far into fresh memory, again and again.
    constexpr qsizetype kBusyMonth = 16384;
    keys.reserve(size_t(kBusyMonth));
    tasks.reserve(kBusyMonth);
    TaskMaker makeTask(now);
    list.Load(Leadfollowups::OfMonthWithLead, {day}, [&](const Leadfollowup &f) {
        const QTime time = StartTime(f);
        keys.push_back({f.Followupdate().date(), time, int(keys.size())});
        tasks.push_back(makeTask(f, time));
    });
    std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.date != b.date)
            return a.date < b.date;
        if (a.time.isValid() != b.time.isValid())
            return !a.time.isValid();
        return a.time.isValid() && a.time < b.time;
    });
    std::vector<int> order;
    order.reserve(keys.size());
    for (const Key &k : keys)
        order.push_back(k.position);
    list.Reorder(order);
    // The tasks take the same order in place, cycle by cycle: a month's tasks are not
    // copied a second time.
    std::vector<bool> placed(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        if (placed[i])
            continue;
        Task first = std::move(tasks[qsizetype(i)]);
        size_t at = i;
        for (;;) {
            placed[at] = true;
            const size_t from = size_t(order[at]);
            if (from == i) {
                tasks[qsizetype(at)] = std::move(first);
                break;
            }
            tasks[qsizetype(at)] = std::move(tasks[qsizetype(from)]);
            at = from;
        }
    }
    return tasks;
}

QList<FollowupMonth::Task> FollowupMonth::Tasks(const Leadfollowups &list, const QDateTime &now)
{
    QList<Task> tasks;
    tasks.reserve(list.Count());
    TaskMaker makeTask(now);
    for (const auto &f : list)
        tasks.push_back(makeTask(*f, StartTime(*f)));
    return tasks;
}

QMap<QDate, QStringList> FollowupMonth::DayNames(const Leadfollowups &list)
{
    QMap<QDate, QStringList> days;
    for (const auto &f : list)
        days[f->Followupdate().date()] << f->LeadFullName().trimmed();
    return days;
}
