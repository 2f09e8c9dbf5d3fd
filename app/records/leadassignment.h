#pragma once
// One workflow action item: on a status change ("SC") or stage change ("DC") to a given
// value, a rep is to be told of the lead ("Notify") or given it ("Re-Assign").

#include "columntable.h"
#include <QString>

class LeadAssignment
{
public:
    // Its table's columns, listed once for the loads of its list and for its save.
    static const ColumnTable &Columns();

    // Inserts (ID 0) or rewrites the item; returns its id, 0 when the row is gone.
    qint64 Save();
    bool Delete();

    const QString &LeadEventID() const { return m_leadEventId; }
    void setLeadEventID(const QString &v) { m_leadEventId = v; }
    qint64 ID() const { return m_id; }
    void setID(qint64 v) { m_id = v; }
    qint64 RepID() const { return m_repId; }
    void setRepID(qint64 v) { m_repId = v; }
    const QString &LeadEvent() const { return m_leadEvent; }
    void setLeadEvent(const QString &v) { m_leadEvent = v; }
    const QString &Action() const { return m_action; }
    void setAction(const QString &v) { m_action = v; }

private:
    QString m_leadEventId;
    qint64 m_id = 0;
    qint64 m_repId = 0;
    QString m_leadEvent;
    QString m_action;
};
