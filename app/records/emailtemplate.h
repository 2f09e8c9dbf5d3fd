#pragma once
// A stored piece of message text that the prospect e-mail window appends to a message.

#include "columntable.h"
#include <QString>

class Emailtemplate
{
public:
    // Its table's columns, listed once for the loads of its list and for its save.
    static const ColumnTable &Columns();

    // Inserts (Emailtemplateid 0) or rewrites the row; returns its id, 0 when the row is gone.
    qint64 Save();
    bool Delete();

    const QString &Templatedesc() const { return m_templatedesc; }
    void setTemplatedesc(const QString &v) { m_templatedesc = v; }
    qint64 Emailtemplateid() const { return m_emailtemplateid; }
    void setEmailtemplateid(qint64 v) { m_emailtemplateid = v; }
    // A property named like its class is named after its column.
    const QString &emailtemplate() const { return m_emailtemplate; }
    void setEmailtemplate(const QString &v) { m_emailtemplate = v; }

private:
    QString m_templatedesc;
    qint64 m_emailtemplateid = 0;
    QString m_emailtemplate;
};
