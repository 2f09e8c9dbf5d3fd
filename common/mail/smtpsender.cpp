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

void SmtpSender::SetLogFile(const QString &path)
{
    m_connection->SetLogFile(path);
}

MailResult SmtpSender::Send(const QString &from, const QString &to, const QByteArray &message)
{
    if (m_authenticate && !m_hasUser)
        return MailResult(MailResult::SendBadAccount, QStringLiteral("authentication asked without a user name"));
    const QStringList senders = MailComposer::AddressesOf(from);
    if (senders.isEmpty())
        return MailResult(MailResult::SendBadFrom, QStringLiteral("no sender address"));
    const QStringList recipients = MailComposer::AddressesOf(to);
    if (recipients.isEmpty())
        return MailResult(MailResult::SendBadRecipient, QStringLiteral("no recipient address"));
    return m_connection->Upload(senders.first(), recipients, message);
}
