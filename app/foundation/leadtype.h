#pragma once
// One kind of lead; its number is what leads and custom field definitions carry.

#include "lookuplist.h"

#include <QString>

class Leadtype
{
public:
    static const LookupTable &Table();

    const QString &Leadtypename() const { return m_leadtypename; }
    void setLeadtypename(const QString &v) { m_leadtypename = v; }
    // 0 until the lead type has a row.
    qint64 leadtype() const { return m_leadtype; }
    void setLeadtype(qint64 v) { m_leadtype = v; }

    // The list keys a lead type by its number in decimal digits.
    QString Key() const { return QString::number(m_leadtype); }
    void ReadRow(const QSqlQuery &q);

    // Inserts (number 0) or updates the row; returns the number, or 0 when the update
    // found no row.
    qint64 Save();
    // Deletes the row; a number without a row is no error.
    bool Delete();

private:
    QString m_leadtypename;
    qint64 m_leadtype = 0;
};
