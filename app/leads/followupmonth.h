#pragma once
// What the follow-ups pane shows of one month, worked out without a window: the month's
// follow-ups of the leads the signed-in user's lists show, in day and clock order, the
// contact names each day carries, and the task list's rows.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class Leadfollowups;
class Leadfollowup;

class FollowupMonth
{
public:
    struct Task
    {
        bool completed = false;
        QDateTime start;   // the start day alone (time 00:00) when dateOnly
        bool dateOnly = true;
        QString type;
        QString prospect;
        QString memo;
        qint64 id = 0;
        qint64 leadId = 0;
        bool overdue = false;
    };

    // Refills the collection with the follow-ups of the month of day; nothing for a user
    // without a role. Within a day they stand by their start time.
    static void Load(Leadfollowups &list, const QDate &day);
    // Load, returning Tasks(list, now) worked out while the rows were still being read.
    static QList<Task> LoadTasks(Leadfollowups &list, const QDate &day, const QDateTime &now);
    // The collection's rows; open follow-ups dated before now are overdue.
    static QList<Task> Tasks(const Leadfollowups &list, const QDateTime &now);
    // Each start day with its follow-ups' contact names, in the collection's order.
    static QMap<QDate, QStringList> DayNames(const Leadfollowups &list);
    // The start time of a follow-up; invalid when it has none or its text is no time.
    static QTime StartTime(const Leadfollowup &followup);
};

// A month's tasks grow in place as its rows are read, each moved as its bytes are.
Q_DECLARE_TYPEINFO(FollowupMonth::Task, Q_RELOCATABLE_TYPE);

