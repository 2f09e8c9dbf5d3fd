#pragma once
// One stage: the department responsible for a lead, carried by name on the leads.

#include "lookuplist.h"

#include <QString>

class CurrState : public NamedLookupEntry
{
public:
    static const LookupTable &Table();

    const QString &StateName() const { return m_name; }
    void setStateName(const QString &v) { m_name = v; }

    // addNew true inserts a row; false rewrites the row of the current name (the name
    // itself cannot change this way). Returns the stored name, or an empty text when the
    // update found no row.
    QString Save(bool addNew) { return store(Table(), m_name, addNew); }
    // Moves the row of the current name to newName; the database carries the leads that
    // hold the stage. Returns the stored name, or an empty text when no row had the current
    // name. A name another stage holds is refused with the record error.
    QString Rename(const QString &newName) { return store(Table(), newName, false); }
    // Deletes the row of the current name; a name without a row is no error.
    bool Delete() { return deleteRow(Table()); }
};
