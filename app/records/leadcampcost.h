#pragma once
// What an ad campaign cost over one period.

#include "columntable.h"
#include <QDateTime>
#include <QString>

class LeadCampCost
{
public:
    // Its table's columns, listed once for the loads of its list and for its save.
    static const ColumnTable &Columns();

    // Inserts (ID 0) or rewrites the period; returns its id, 0 when the row of ID is gone.
    qint64 Save();
    bool Delete();

    qint64 ID() const { return m_ID; }
    void setID(qint64 v) { m_ID = v; }
    QString LeadCode() const { return m_LeadCode; }
    // Held in the campaign's normalised form, so it names the campaign row.
    void setLeadCode(const QString &v);
    QDateTime Dateofcampaignstart() const { return m_Dateofcampaignstart; }
    void setDateofcampaignstart(const QDateTime &v);
    QDateTime Dateofcampaignend() const { return m_Dateofcampaignend; }
    void setDateofcampaignend(const QDateTime &v);
    // Ten-thousandths of the currency unit, held rounded to whole cents.
    qint64 Costofcampaign() const { return m_Costofcampaign; }
    void setCostofcampaign(qint64 v);

private:
    qint64 m_ID = 0;
    QString m_LeadCode;
    QDateTime m_Dateofcampaignstart;
    QDateTime m_Dateofcampaignend;
    qint64 m_Costofcampaign = 0;
};
