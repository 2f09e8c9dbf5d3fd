#pragma once
// One source a lead can come from, keyed by its name.

#include <QString>

class Leadsource
{
public:
    const QString &Sourcename() const { return m_sourcename; }
    void setSourcename(const QString &v) { m_sourcename = v; }
    bool Is_systemtype() const { return m_isSystemtype; }
    void setIs_systemtype(bool v) { m_isSystemtype = v; }

    // Rewrites the row of this name, or adds it when there is none.
    void Save();
    // Deletes the row of this name; a name without a row is no error.
    bool Delete();

private:
    QString m_sourcename;
    bool m_isSystemtype = false;
};
