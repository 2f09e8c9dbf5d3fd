#pragma once
// What the follow-up scheduler needs below its window: the fixed lists it offers, the
// reminder time, and storing a follow-up together with the note on its lead.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class Leadfollowup;

class FollowupSchedule
{
public:
    // The text a time list shows for "no time".
    static QString NoTime() { return QStringLiteral(" -"); }
    // " -", then every quarter hour from 6:00 AM to 11:45 PM.
    static QStringList TimeEntries();
    static QStringList Subjects();
    static QStringList ReminderIntervals();

    // A date joined with a time entry's text ("3:00 PM"); fails when the text is no time.
    static QDateTime StartMoment(const QDate &date, const QString &timeText);
    // The start moment less an interval such as "15 minutes" or "2 hours"; the zero date
    // for an interval of any other unit.
    static QDateTime GetReminderTime(const QDateTime &start, const QString &interval);

    // Saves the follow-up and, when it belongs to a lead, the note "Task Created" or
    // "Appointment Created", a blank and the memo: both or neither.
    static void Store(Leadfollowup &followup);
};
