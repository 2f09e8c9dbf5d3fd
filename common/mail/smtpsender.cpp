/*
 * Checks a message's envelope and hands it to the one connection object, created with the sender
 * and kept for its whole life. The log file, stop check and protection text pass straight through
 * to that connection. Send returns at the first check that fails, so nothing is uploaded then.
 */
#include "smtpsender.h"

#include "mailcomposer.h"
#include "mailconnection.h"

SmtpSender::SmtpSender(const QString &server)
    : m_connection(std::make_unique<MailConnection>(MailConnection::Protocol::Smtp, server, QString(), QString()))
{
}

SmtpSender::SmtpSender(const QString &server, const QString &user, const QString &password)
    : m_connection(std::make_unique<MailConnection>(MailConnection::Protocol::Smtp, server, user, password)),
      m_authenticate(true), m_hasUser(!user.isEmpty())
{
}

SmtpSender::~SmtpSender() = default;

QString SmtpSender::Protection() const
{
    return m_connection->Protection();
}

void SmtpSender::SetStopCheck(std::function<bool()> stopped)
{
    m_connection->SetStopCheck(std::move(stopped));
}

void SmtpSender::SetLogFile(const QString &path)
{
    m_connection->SetLogFile(path);
}

MailResult SmtpSender::Send(const QString &from, const QString &to, const QByteArray &message)
{
    // Without this test a blank user name would reach the connection as if it were an account; the
    // one-argument constructor leaves m_authenticate false and passes.
    if (m_authenticate && !m_hasUser)
        return MailResult(MailResult::SendBadAccount, QStringLiteral("authentication asked without a user name"));
    QString sender, recipient, reason;
    if (!MailComposer::SingleAddress(from, &sender, &reason))
        return MailResult(MailResult::SendBadFrom, QStringLiteral("sender refused: ") + reason);
    if (!MailComposer::SingleAddress(to, &recipient, &reason))
        return MailResult(MailResult::SendBadRecipient, QStringLiteral("recipient refused: ") + reason);
    return m_connection->Upload(sender, {recipient}, message);
}
