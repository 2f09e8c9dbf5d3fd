#pragma once
// One plain message waiting for the mail engine: prospect e-mail or a rep-update notice to
// the installation that owns a lead.

#include "columntable.h"
#include <QDateTime>
#include <QString>

class Outboundemailqueue
{
public:
    // Its table's columns, listed once for the loads of its list and for its save.
    static const ColumnTable &Columns();

    Outboundemailqueue();

    // Inserts (Outboundemailid 0) or rewrites the row; returns its id, 0 when the row is gone.
    qint64 Save();
    bool Delete();

    const QString &Subject() const { return m_subject; }
    void setSubject(const QString &v) { m_subject = v; }
    const QString &Sendto() const { return m_sendto; }
    void setSendto(const QString &v) { m_sendto = v; }
    qint64 Outboundemailid() const { return m_outboundemailid; }
    void setOutboundemailid(qint64 v) { m_outboundemailid = v; }
    const QDateTime &Origdate() const { return m_origdate; }
    void setOrigdate(const QDateTime &v);
    qint64 Inprogress() const { return m_inprogress; }
    void setInprogress(qint64 v) { m_inprogress = v; }
    const QString &Body() const { return m_body; }
    void setBody(const QString &v) { m_body = v; }

private:
    QString m_subject;
    QString m_sendto;
    qint64 m_outboundemailid = 0;
    QDateTime m_origdate;
    qint64 m_inprogress = 0;
    QString m_body;
};
