#pragma once
// The engine's own record of one lead row: its main fields in memory, written into the
// lead table by column position, deleted, and named for display.

#include <QDateTime>
#include <QString>

namespace Engine {

class TempLead
{
public:
    // First name, the middle initial followed by a blank when there is one, last name.
    QString FullName() const;
    // Inserts (LeadID 0) or rewrites the row; returns its id, 0 when LeadID names no row.
    // A failure is the record error of source "Save".
    qint64 Save();
    // Deletes the row of LeadID; a failure is the record error of source "Delete".
    bool Delete();

    QString Zip, Wphone;
    qint32 Statusid = 0;
    QString state, Social, RegionCode, Mi, Lname;
    qint32 Leadtype = 0;
    qint32 Repid = 0;
    qint64 LeadID = 0;
    QString Leadcode, Hphone, Fname, Fax, Email;
    QDateTime Dob = ZeroDate();
    QDateTime Datein = ZeroDate();
    QString County, Country, Companyname, City, Cell, Address2, Address1;

    static QDateTime ZeroDate();
};

} // namespace Engine
