#pragma once
// The definition of one custom lead field: its number (which the lead values refer to),
// its name as users see and map it, and the lead type it belongs to.

#include "columntable.h"
#include <QString>

class Leadcustomcolumns
{
public:
    // Its table's columns, listed once for the loads of its list and for its save.
    static const ColumnTable &Columns();

    qint64 Leadtype() const { return m_leadtype; }
    void setLeadtype(qint64 v) { m_leadtype = v; }
    // 0 until the field has a row.
    qint64 Leadcustomid() const { return m_leadcustomid; }
    void setLeadcustomid(qint64 v) { m_leadcustomid = v; }
    const QString &Columntype() const { return m_columntype; }
    void setColumntype(const QString &v) { m_columntype = v; }
    const QString &ColumnName() const { return m_columnName; }
    // A ":" would end the label where messages are parsed as "label: value", so none is kept.
    void setColumnName(const QString &v) { m_columnName = QString(v).remove(QLatin1Char(':')); }

    // Inserts (number 0) or updates the field's row; returns its number, or 0 when the
    // update found no row.
    qint64 Save();
    // True when no lead value refers to the field.
    bool CanDelete() const;
    // Deletes the field's row; a number without a row is no error.
    bool Delete();
    // True when the lead table itself has a column of that name, in any letter case.
    static bool ColumnExists(const QString &name);

private:
    qint64 m_leadtype = 0;
    qint64 m_leadcustomid = 0;
    QString m_columntype;
    QString m_columnName;
};
