#pragma once
// One lead waiting to be mailed to the rep it was given. The mail engine reads the table by
// position and owns the message kind and the outcome text, so this record leaves them alone.

#include "columntable.h"
#include <QDateTime>
#include <QString>

class Outboundleadqueue
{
public:
    // Its table's columns, listed once for the loads of its list and for its save.
    static const ColumnTable &Columns();

    Outboundleadqueue();

    // Inserts (Outboundleadid 0) or rewrites the row; returns its id, 0 when the row is gone.
    qint64 Save();
    bool Delete();

    const QString &Transid() const { return m_transid; }
    void setTransid(const QString &v) { m_transid = v; }
    bool Sendtomanager() const { return m_sendtomanager; }
    void setSendtomanager(bool v) { m_sendtomanager = v; }
    bool Reqrecpt() const { return m_reqrecpt; }
    void setReqrecpt(bool v) { m_reqrecpt = v; }
    qint64 RepID() const { return m_repId; }
    void setRepID(qint64 v) { m_repId = v; }
    const QString &Recipientsemail() const { return m_recipientsemail; }
    void setRecipientsemail(const QString &v) { m_recipientsemail = v; }
    bool Recipienthastw() const { return m_recipienthastw; }
    void setRecipienthastw(bool v) { m_recipienthastw = v; }
    bool Receipt() const { return m_receipt; }
    void setReceipt(bool v) { m_receipt = v; }
    qint64 Outboundleadid() const { return m_outboundleadid; }
    void setOutboundleadid(qint64 v) { m_outboundleadid = v; }
    const QDateTime &Origdate() const { return m_origdate; }
    void setOrigdate(const QDateTime &v);
    qint64 LeadID() const { return m_leadId; }
    void setLeadID(qint64 v) { m_leadId = v; }
    const QDateTime &Lastsubmission() const { return m_lastsubmission; }
    void setLastsubmission(const QDateTime &v);
    qint64 Inprogress() const { return m_inprogress; }
    void setInprogress(qint64 v) { m_inprogress = v; }
    qint64 Attempts() const { return m_attempts; }
    void setAttempts(qint64 v) { m_attempts = v; }

private:
    QString m_transid;
    bool m_sendtomanager = false;
    bool m_reqrecpt = false;
    qint64 m_repId = 0;
    QString m_recipientsemail;
    bool m_recipienthastw = false;
    bool m_receipt = false;
    qint64 m_outboundleadid = 0;
    QDateTime m_origdate;
    qint64 m_leadId = 0;
    QDateTime m_lastsubmission;
    qint64 m_inprogress = 0;
    qint64 m_attempts = 0;
};
