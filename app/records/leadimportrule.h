#pragma once
// One campaign import rule of an e-mail import map: the campaign a web lead gets when up
// to three field conditions hold. The mail engine reads the same rows by name.

#include "columntable.h"
#include <QString>

class LeadImportRule
{
public:
    // Its table's columns, listed once for the loads of its list and for its save.
    static const ColumnTable &Columns();

    QString Operator1() const { return m_Operator1; }
    void setOperator1(const QString &v) { m_Operator1 = v; }
    QString Operator2() const { return m_Operator2; }
    void setOperator2(const QString &v) { m_Operator2 = v; }
    QString LeadCode() const { return m_LeadCode; }
    // Held in the campaign's normalised form, so it matches the campaign row it names.
    void setLeadCode(const QString &v);
    qint64 ID() const { return m_ID; }
    void setID(qint64 v) { m_ID = v; }
    qint64 MapID() const { return m_MapID; }
    void setMapID(qint64 v) { m_MapID = v; }
    QString Field1() const { return m_Field1; }
    void setField1(const QString &v) { m_Field1 = v; }
    QString Field2() const { return m_Field2; }
    void setField2(const QString &v) { m_Field2 = v; }
    QString Field3() const { return m_Field3; }
    void setField3(const QString &v) { m_Field3 = v; }
    QString Val1() const { return m_Val1; }
    void setVal1(const QString &v) { m_Val1 = v; }
    QString Val2() const { return m_Val2; }
    void setVal2(const QString &v) { m_Val2 = v; }
    QString Val3() const { return m_Val3; }
    void setVal3(const QString &v) { m_Val3 = v; }

    // Inserts (ID 0) or rewrites the rule; returns its id, 0 when the row of ID is gone.
    qint64 Save();
    bool Delete();

private:
    QString m_Operator1, m_Operator2, m_LeadCode;
    qint64 m_ID = 0;
    qint64 m_MapID = 0;
    QString m_Field1, m_Field2, m_Field3, m_Val1, m_Val2, m_Val3;
};
