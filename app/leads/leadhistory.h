#pragma once
// One recorded status of a lead (the status as a number, unlike Lead.statusid).

#include <QtGlobal>

class Leadhistory
{
public:
    qint64 Save();
    bool Delete();

    qint64 Statusid() const { return m_statusid; }
    void setStatusid(qint64 v) { m_statusid = v; }
    qint64 LeadID() const { return m_leadId; }
    void setLeadID(qint64 v) { m_leadId = v; }
    qint64 Leadhistoryid() const { return m_leadhistoryid; }
    void setLeadhistoryid(qint64 v) { m_leadhistoryid = v; }

private:
    qint64 m_statusid = 0;
    qint64 m_leadId = 0;
    qint64 m_leadhistoryid = 0;
};
