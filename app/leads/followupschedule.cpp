/*
 * Supplies the scheduler's choices, turns the chosen texts into moments, and stores the follow-up.
 * A time entry goes through StartMoment, and the moment it gives goes with an interval to
 * GetReminderTime. Store then writes the follow-up and the note on its lead in one transaction.
 */
#include "followupschedule.h"

#include "leadfollowup.h"
#include "leadnotes.h"
#include "modconnection.h"
#include "recordstore.h"
#include "recordvalues.h"
#include "transaction.h"
#include "twerror.h"

QStringList FollowupSchedule::TimeEntries()
{
    QStringList times{NoTime()};
    for (int hour = 6; hour < 24; ++hour) {
        // Hour 12 stays 12 and 13 becomes 1, giving "12:00 PM" and "1:00 PM". The loop starts at
        // 6, so midnight's 0 needs no case. It adds 18 × 4 = 72 times after the "no time" entry.
        const int shown = hour > 12 ? hour - 12 : hour;
        const QString half = hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
        for (int minute = 0; minute < 60; minute += 15)
            times << QStringLiteral("%1:%2 %3").arg(shown).arg(minute, 2, 10, QLatin1Char('0')).arg(half);
    }
    return times;
}

QStringList FollowupSchedule::Subjects()
{
    return {QStringLiteral("Phone Call"), QStringLiteral("Email"), QStringLiteral("Personal Meeting"),
            QStringLiteral("Correspondence"), QStringLiteral("Other")};
}

QStringList FollowupSchedule::ReminderIntervals()
{
    return {QStringLiteral("5 minutes"), QStringLiteral("10 minutes"), QStringLiteral("15 minutes"),
            QStringLiteral("30 minutes"), QStringLiteral("1 hour"),     QStringLiteral("2 hours"),
            QStringLiteral("4 hours"),   QStringLiteral("5 hours")};
}

QDateTime FollowupSchedule::StartMoment(const QDate &date, const QString &timeText)
{
    // "3:00 PM" gives 15:00. The "no time" entry does not parse and raises the error, so a caller
    // must sort it out first.
    const QTime time = QTime::fromString(timeText.trimmed(), QStringLiteral("h:mm AP"));
    if (!time.isValid())
        throw TwError(TwErr::TypeMismatch, QStringLiteral("GetReminderTime"), QStringLiteral("Type mismatch"));
    return QDateTime(date, time);
}

QDateTime FollowupSchedule::GetReminderTime(const QDateTime &start, const QString &interval)
{
    // "15 minutes" goes back 900 seconds and "2 hours" 7200, into the day before if need be. An
    // empty interval has no unit and ends at the zero date; an amount that is no number counts as
    // 0 and gives the start itself.
    const QStringList words = interval.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int amount = words.value(0).toInt();
    const QString unit = words.value(1);
    if (unit == QLatin1String("minutes"))
        return start.addSecs(-60LL * amount);
    if (unit == QLatin1String("hour") || unit == QLatin1String("hours"))
        return start.addSecs(-3600LL * amount);
    return RecordStore::ZeroDate();
}

void FollowupSchedule::Store(Leadfollowup &followup)
{
    Transaction tx(GetConnection());
    followup.Save();
    // A follow-up without a lead is still saved and committed, only without a note.
    if (followup.LeadID() > 0) {
        const QString text = (followup.IsTask() ? QStringLiteral("Task Created") : QStringLiteral("Appointment Created"))
            + QLatin1Char(' ') + followup.Followupmemo();
        Leadnotes notes;
        notes.Create(0, text, QDateTime::currentDateTime(), followup.LeadID(), Leadnote::AutoAssigned, true);
    }
    tx.commit();
}
