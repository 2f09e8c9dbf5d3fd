#pragma once
// One custom field value of one lead, with the name of its custom column.

#include <QString>

class Customdata
{
public:
    // Inserts when Customdataid is 0, else updates; 0 when the row to update is gone.
    qint64 Save();
    bool Delete();

    qint64 LeadID() const { return m_leadId; }
    void setLeadID(qint64 v) { m_leadId = v; }
    qint64 Leadcustomid() const { return m_leadcustomid; }
    void setLeadcustomid(qint64 v) { m_leadcustomid = v; }
    qint64 Customdataid() const { return m_customdataid; }
    void setCustomdataid(qint64 v) { m_customdataid = v; }
    QString customdata() const { return m_customdata; }
    void setCustomdata(const QString &v) { m_customdata = v.left(254); }   // the column's length
    QString ColumnName() const { return m_columnName; }
    void setColumnName(const QString &v) { m_columnName = v; }

private:
    qint64 m_leadId = 0;
    qint64 m_leadcustomid = 0;
    qint64 m_customdataid = 0;
    QString m_customdata;
    QString m_columnName;
};
