#pragma once
// Sends composed messages through an SMTP server: TLS when the server offers it or the
// address asks for it (smtps://, port 465), user name and password only when given.

#include "mailresult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class MailConnection;

class SmtpSender
{
public:
    // `server` is a host name, "host:port" or an smtp:// or smtps:// address.
    explicit SmtpSender(const QString &server);
    // Authenticates with these; without this call the sender does not authenticate.
    SmtpSender(const QString &server, const QString &user, const QString &password);
    ~SmtpSender();

    void SetLogFile(const QString &path);
    // Asked while a send waits for the server: true ends it (MailResult::SendCancelled).
    void SetStopCheck(std::function<bool()> stopped);
    // The protection the last send's connection got ("TLS (...)", "none").
    QString Protection() const;

    // Envelope from `from` to `to`, each one address (MailComposer::SingleAddress); a text
    // holding none or several is refused before the server is contacted.
    // Result codes: MailResult::SendCode.
    MailResult Send(const QString &from, const QString &to, const QByteArray &message);

private:
    std::unique_ptr<MailConnection> m_connection;
    bool m_authenticate = false;
    bool m_hasUser = false;
};
