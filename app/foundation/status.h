#pragma once
// One lead status. Leads carry the status text itself, so the text is the key; renaming it
// carries the leads along (the database does that on the update of the key).

#include "lookuplist.h"

#include <QString>

class status : public NamedLookupEntry
{
public:
    static constexpr int MaxLength = 50;
    static const LookupTable &Table();

    const QString &Statusdescription() const { return m_name; }
    // Keeps the first 50 characters.
    void setStatusdescription(const QString &v) { m_name = v.left(MaxLength); }
    void setName(const QString &v) { setStatusdescription(v); }

    // isNew true inserts a row. Otherwise the row of previousDescription is rewritten with
    // the current text and flag: that is how a status is renamed. Returns the current text,
    // or an empty text when the update found no row.
    QString Save(const QString &previousDescription, bool isNew);
    // Deletes the row of the current text; a text without a row is no error.
    bool Delete() { return deleteRow(Table()); }
};
