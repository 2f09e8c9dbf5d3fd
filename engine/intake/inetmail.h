#pragma once
// The mail client of a POP3 mailbox with an SMTP server for sending: one POP3 session per
// receive, walked by the receive loop; the handled messages are deleted at its log-off.

#include "imail.h"

class INetMail : public IMail
{
public:
    long GetMapCount() override;
    bool SendMail(const QString &subject, const QString &body, const QString &sendTo, QString &err) override;
    bool SendStalled() const override { return m_sendStalled; }
    bool GetLeads() override;

private:
    bool m_sendStalled = false;
};
