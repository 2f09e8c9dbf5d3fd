#pragma once
// One kind of lead; its number is what leads and custom field definitions carry.

#include <QString>

class Leadtype
{
public:
    const QString &Leadtypename() const { return m_leadtypename; }
    void setLeadtypename(const QString &v) { m_leadtypename = v; }
    // 0 until the lead type has a row.
    qint64 leadtype() const { return m_leadtype; }
    void setLeadtype(qint64 v) { m_leadtype = v; }

    // Inserts (number 0) or updates the row; returns the number, or 0 when the update
    // found no row.
    qint64 Save();
    // Deletes the row; a number without a row is no error.
    bool Delete();

private:
    QString m_leadtypename;
    qint64 m_leadtype = 0;
};
