/*
 * Receives leads by opening a POP3 mailbox and handing it to the receive loop, and sends single
 * messages over SMTP. Failures end as mail-log rows and a false result; a TwError raised while
 * receiving stops in GetLeads.
 */
#include "inetmail.h"

#include "enginelog.h"
#include "enginesettings.h"
#include "pop3mailbox.h"
#include "receiveloop.h"
#include "smtpdelivery.h"
#include "twerror.h"

namespace {
const QString kInetSource = QStringLiteral("GetLeads from Internet");
}

long INetMail::GetMapCount()
{
    return Engine::CountActiveMaps();
}

bool INetMail::SendMail(const QString &subject, const QString &body, const QString &sendTo, QString &err)
{
    // SendBySmtp gets the address of m_sendStalled, which SendStalled() hands out afterwards.
    if (Engine::SendBySmtp(subject, body, sendTo, err, &m_sendStalled))
        return true;
    Engine::LogMail(QStringLiteral("Error sending your message to ") + sendTo.simplified(), true);
    Engine::LogMail(err, true);
    return false;
}

bool INetMail::GetLeads()
{
    try {
        QString failure;
        const std::unique_ptr<Pop3Mailbox> mailbox = Pop3Mailbox::Open(&failure);
        if (!mailbox) {
            Engine::LogMail(QStringLiteral("Error: ") + failure, true);
            Engine::DebugLog(kInetSource, QStringLiteral("Error attempting to Log On: & ") + failure);
            return false;
        }
        Engine::DebugLog(kInetSource, QStringLiteral("Logged On"));
        const ReceiveLoop::Outcome outcome = ReceiveLoop::Walk(*mailbox);
        // A session that brought no leads gives false as well, and a failed walk does so even when
        // it counted some.
        return !outcome.failed && outcome.leads > 0;
    } catch (const TwError &e) {
        Engine::LogMail(QStringLiteral("Error obtaining leads: ") + e.description(), true);
        return false;
    }
}
