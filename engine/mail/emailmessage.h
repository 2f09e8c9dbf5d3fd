#pragma once
// One outgoing message on its way from a queue reader to a sender; OriginalID settles the
// queue row once the message went (a lead id, or a queue row id for queued e-mails).

#include <QString>

class EmailMessage
{
public:
    long OriginalID() const { return m_originalId; }
    void setOriginalID(long v) { m_originalId = v; }
    const QString &SendTo() const { return m_sendTo; }
    void setSendTo(const QString &v) { m_sendTo = v; }
    const QString &Subject() const { return m_subject; }
    void setSubject(const QString &v) { m_subject = v; }
    const QString &Body() const { return m_body; }
    void setBody(const QString &v) { m_body = v; }

private:
    long m_originalId = 0;
    QString m_sendTo;
    QString m_subject;
    QString m_body;
};
