#pragma once
// One source a lead can come from, keyed by its name.

#include "lookuplist.h"

#include <QString>

class Leadsource : public NamedLookupEntry
{
public:
    static const LookupTable &Table();

    const QString &Sourcename() const { return m_name; }
    void setSourcename(const QString &v) { m_name = v; }

    // Rewrites the row of this name, or adds it when there is none.
    void Save();
    // Deletes the row of this name; a name without a row is no error.
    bool Delete() { return deleteRow(Table()); }
};
