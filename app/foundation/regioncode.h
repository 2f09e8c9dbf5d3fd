#pragma once
// One region code (or customer type). Leads and campaigns carry the code itself, so the
// code is the key; renaming it carries them along (the database does that on the update
// of the key).

#include "lookuplist.h"

#include <QString>

class Regioncode : public NamedLookupEntry
{
public:
    static const LookupTable &Table();

    const QString &regioncode() const { return m_name; }
    void setRegioncode(const QString &v) { m_name = v; }

    // addNew true inserts a row; false rewrites the row of the current code. The code
    // written is newValue, or the current code when newValue is empty, so an update with
    // a new value renames. Returns the stored code (and keeps it), or an empty text when
    // the update found no row.
    QString Save(bool addNew, const QString &newValue);
    // Rewrites the row of the current code with newCode; returns as Save does.
    QString Edit(const QString &newCode);
    // Deletes the row of the current code. The database refuses while leads or campaigns
    // carry the code; that refusal comes back as the message users know.
    bool Delete();
};
