#pragma once
// One follow-up about a lead: an appointment or a task with its start, end, done mark and
// reminder. The three date properties hold whole seconds, as their stored text does.

#include "columntable.h"
#include <QDateTime>
#include <QString>

class Leadfollowup
{
public:
    // Its table's columns, listed once for the loads of its list and for its save.
    static const ColumnTable &Columns();

    Leadfollowup();

    // Inserts (Leadfollowupid 0) or rewrites the row; returns its id, 0 when the row is gone.
    qint64 Save();
    bool Delete();

    bool ReminderSet() const { return m_reminderSet; }
    void setReminderSet(bool v) { m_reminderSet = v; }
    bool IsTask() const { return m_isTask; }
    void setIsTask(bool v) { m_isTask = v; }
    bool Completed() const { return m_completed; }
    void setCompleted(bool v) { m_completed = v; }
    qint64 LeadID() const { return m_leadId; }
    void setLeadID(qint64 v) { m_leadId = v; }
    qint64 Leadfollowupid() const { return m_leadfollowupid; }
    void setLeadfollowupid(qint64 v) { m_leadfollowupid = v; }
    const QString &Followuptype() const { return m_followuptype; }
    void setFollowuptype(const QString &v) { m_followuptype = v; }
    const QString &Followupmemo() const { return m_followupmemo; }
    void setFollowupmemo(const QString &v) { m_followupmemo = v; }
    const QString &LeadFullName() const { return m_leadFullName; }
    void setLeadFullName(const QString &v) { m_leadFullName = v; }
    const QString &FollowupTime() const { return m_followupTime; }
    void setFollowupTime(const QString &v) { m_followupTime = v; }
    const QDateTime &ReminderDate() const { return m_reminderDate; }
    void setReminderDate(const QDateTime &v);
    const QDateTime &Followupdate() const { return m_followupdate; }
    void setFollowupdate(const QDateTime &v);
    const QString &FollowupTimeEnd() const { return m_followupTimeEnd; }
    void setFollowupTimeEnd(const QString &v) { m_followupTimeEnd = v; }
    const QDateTime &FollowupDateEnd() const { return m_followupDateEnd; }
    void setFollowupDateEnd(const QDateTime &v);
    const QString &ReminderValue() const { return m_reminderValue; }
    void setReminderValue(const QString &v) { m_reminderValue = v; }

private:
    bool m_reminderSet = false;
    bool m_isTask = false;
    bool m_completed = false;
    qint64 m_leadId = 0;
    qint64 m_leadfollowupid = 0;
    QString m_followuptype;
    QString m_followupmemo;
    QString m_leadFullName;
    QString m_followupTime;
    QDateTime m_reminderDate;
    QDateTime m_followupdate;
    QString m_followupTimeEnd;
    QDateTime m_followupDateEnd;
    QString m_reminderValue;
};
