#pragma once
// One ad campaign: its description is its code, carried by leads, import maps and import
// rules; its costs are recorded per period.

#include "columntable.h"
#include "leadcampcosts.h"
#include "recordstore.h"

#include <QDateTime>
#include <QString>

class Leadcampaign
{
public:
    // Its table's columns, listed once for the loads of its list and for its save.
    static const ColumnTable &Columns();

    // Fills CostObject with the campaign's cost periods.
    void LoadCosts();
    LeadCampCosts &CostObject() { return m_CostObject; }
    // Gives the stored campaign a new code; the database carries the new code to its cost
    // periods, leads, maps and rules. The object then stands for the renamed row.
    void Edit(const QString &newCode);
    // Inserts the campaign (addNew) or rewrites the row of its code.
    void Save(bool addNew);
    // The campaign's cost periods go with it.
    bool Delete();

    QString Leadsource() const { return m_Leadsource; }
    void setLeadsource(const QString &v) { m_Leadsource = v; }
    QString LeadCode() const { return m_LeadCode; }
    void setLeadCode(const QString &v) { m_LeadCode = NormalisedCode(v); }
    QString Regioncode() const { return m_Regioncode; }
    void setRegioncode(const QString &v) { m_Regioncode = v; }
    QDateTime Dateofcampaignstart() const { return m_Dateofcampaignstart; }
    void setDateofcampaignstart(const QDateTime &v) { m_Dateofcampaignstart = NormalisedDate(v); }
    QDateTime Dateofcampaignend() const { return m_Dateofcampaignend; }
    void setDateofcampaignend(const QDateTime &v) { m_Dateofcampaignend = NormalisedDate(v); }
    // Ten-thousandths of the currency unit, held rounded to whole cents.
    qint64 Costofcampaign() const { return m_Costofcampaign; }
    void setCostofcampaign(qint64 v) { m_Costofcampaign = RoundedCost(v); }

    // The one form of a campaign code wherever it is stored or compared: trimmed and at
    // most 100 characters.
    static QString NormalisedCode(const QString &code);
    // Whole seconds, as the database keeps them.
    static QDateTime NormalisedDate(const QDateTime &d);
    // Rounded to whole cents, halves away from zero.
    static qint64 RoundedCost(qint64 tenThousandths);

    static constexpr int MaxCodeLength = 100;

private:
    // The row under the stored code, its code column set to code.
    RecordStore::SaveRequest saveRequest(const QString &code, bool insert) const;

    LeadCampCosts m_CostObject;
    QString m_Leadsource;
    QString m_LeadCode;
    QString m_Regioncode;
    QDateTime m_Dateofcampaignstart;
    QDateTime m_Dateofcampaignend;
    qint64 m_Costofcampaign = 0;
};
