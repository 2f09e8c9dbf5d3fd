#pragma once
// The engine's view of a mailbox: read it (classifying and handing on every message),
// send one message, count the active e-mail maps. The IMAP-account client and the
// POP3/SMTP client implement it; the engine picks one from the settings row.

#include <QString>

class IMail
{
public:
    virtual ~IMail() = default;

    virtual long GetMapCount() { return 0; }
    // True when the message was handed over for delivery; otherwise err says why.
    virtual bool SendMail(const QString &subject, const QString &body, const QString &sendTo, QString &err)
    {
        Q_UNUSED(subject) Q_UNUSED(body) Q_UNUSED(sendTo) Q_UNUSED(err)
        return false;
    }
    // After a SendMail that failed: the server was reached but stopped answering (or the
    // send was stopped), so the messages after it would only wait for it in turn.
    virtual bool SendStalled() const { return false; }
    // True when at least one message of a recognised kind was met.
    virtual bool GetLeads() { return false; }
    virtual bool IsTWLead(const QString &, const QString &, const QString &, long, const QString &)
    {
        return false;
    }
};
