/*
 * Turns the numeric code of a mail operation into the sentence a user reads, with separate tables
 * for receiving and sending because the same number can differ between them: 7 is a cancelled
 * receive but a rejected from address in sending. IncomingMessage and SendMessage start from a
 * stored result, pass its code and server to the static IncomingText and SendText, and bring in
 * the stored detail where the table alone says too little. The helpers at the top build the longer
 * sentences that both tables share, so a change to one of them shows in both directions.
 */
#include "mailresult.h"

#include "usersettings.h"

namespace {
// Both tables return this text, for their host-not-found code 11 and for the bare code 12, which
// has no name in either enum.
const QString kResolve = QStringLiteral("Could not resolve host. Please enter the actual IP Address of your mail server");

// Forms the start of a sentence, so what callers append has to begin with a space. With the host
// "alpha" a refusal reads "The mail server alpha refused the request"; with no host it reads "The
// mail server refused the request".
QString ServerName(const QString &server)
{
    return server.isEmpty() ? QStringLiteral("The mail server") : QStringLiteral("The mail server ") + server;
}

QString NoAnswer(const QString &server)
{
    return ServerName(server)
           + QStringLiteral(" was reached but did not answer. Please check the server name and port in your "
                            "Tarnwick Email settings, or try again later");
}

QString OverLimit(const QString &server)
{
    return ServerName(server)
           + QStringLiteral(" sent a reply longer than Tarnwick reads, so Tarnwick ended the session. If this happens "
                            "again, please tell the server's administrator");
}

QString Certificate(const QString &server)
{
    // The space is added together with the name, so an unknown host leaves no double blank before
    // "could not be verified".
    return QStringLiteral("The certificate of the mail server")
           + (server.isEmpty() ? QString() : QLatin1Char(' ') + server) + QStringLiteral(" could not be verified, so Tarnwick did not log on. If you trust this server, "
                            "name its certificate file in the mail setting CertificateFile (see Help)");
}

// A file the user named, so the fix is in the setting, not with the server.
QString CertificateFile()
{
    // A result holds only code, detail and server, so the file name is looked up when the text is
    // made; a setting changed since the failure shows its new value. Trimming makes a setting of
    // blanks count as empty, and the parentheses are then left out too.
    const QString file = UserSettings::Get(UserSettings::Setting::MailCertificateFile).trimmed();
    return QStringLiteral("The certificate file named in the mail setting CertificateFile")
           + (file.isEmpty() ? QString() : QStringLiteral(" (") + file + QLatin1Char(')'))
           + QStringLiteral(" is missing or cannot be read, so Tarnwick did not connect. Please correct the setting or "
                            "restore the file (see Help)");
}

// Trusting a certificate file does not help here: the server name in the settings must be
// the one the certificate names.
QString CertificateName(const QString &server)
{
    return QStringLiteral("The certificate of the mail server")
           + (server.isEmpty() ? QString() : QLatin1Char(' ') + server)
           + QStringLiteral(" is made out for another host name, so Tarnwick did not log on. Please enter the server "
                            "name exactly as the mail provider gives it in your Tarnwick Email settings");
}

// Serves receiving and sending alike, so the text names the prefixes of all three protocols
// whichever operation failed.
QString NoEncryption(const QString &server)
{
    return ServerName(server)
           + QStringLiteral(" offers no encrypted connection, so Tarnwick did not send the log-on. Use the "
                            "server's encrypted port, or write pop3://, imap:// or smtp:// before the server "
                            "name to log on without encryption");
}
} // namespace

QString MailResult::IncomingMessage(Wording wording, const QString &account) const
{
    // For a refusal the detail is worded as the rest of this sentence: Pop3Session::Refused stores
    // "RETR 5: -ERR gone", which gives "The mail server alpha refused RETR 5: -ERR gone". Without
    // a detail the table's "refused the request" is used.
    if (m_code == InRefused && !m_detail.isEmpty())
        return ServerName(m_server) + QStringLiteral(" refused ") + m_detail;
    if (m_code == InTaken && !m_detail.isEmpty())
        return IncomingText(m_code, wording, account, m_server) + QStringLiteral(" (") + m_detail + QLatin1Char(')');
    // For the remaining codes the detail is left out of the text; it can still be had from
    // Detail().
    return IncomingText(m_code, wording, account, m_server);
}

// An empty text from SendText means either success or a code without a sentence, so code 0 is told
// apart before the fallbacks. SendAuthFailed outside the connection test gets its sentence here,
// and other codes without a text, such as SendUnspecified, show the raw detail.
QString MailResult::SendMessage(Wording wording, const QString &account) const
{
    const QString text = SendText(m_code, wording, account, m_server);
    if (!text.isEmpty() || m_code == 0)
        return text;
    if (m_code == SendAuthFailed)
        return ServerName(m_server) + QStringLiteral(" refused the log-on. Please check the SMTP user name and password");
    return m_detail;
}

QString MailResult::IncomingText(int code, Wording wording, const QString &account, const QString &server)
{
    switch (code) {
    // Success needs a case of its own, since the default below would report an error for it.
    case 0: return QString();
    case InConnectError: return QStringLiteral("Error connecting to host");
    case InBadAccount:
        return wording == Wording::Engine ? QStringLiteral("Bad user Account: ") + account
                                          : QStringLiteral("Bad user Account");
    case InPending: return QStringLiteral("A pending operation is in progress");
    case InBadLogin: return QStringLiteral("Bad user name or password");
    case InAlreadyConnected: return QStringLiteral("Already connected to a mail server");
    case InCancelled: return QStringLiteral("The operation was cancelled");
    case InHostNotFound:
    case 12: return kResolve;
    case InNoConnection:
        return QStringLiteral("Could not connect to mail server. Please check your Internet connection and or Tarnwick Email settings");
    case InNoThread: return QStringLiteral("Could not create thread");
    case InNoAuthMode: return QStringLiteral("No authorization mode");
    case InNoAnswer: return NoAnswer(server);
    case InCertificate: return Certificate(server);
    case InNoEncryption: return NoEncryption(server);
    case InRefused: return ServerName(server) + QStringLiteral(" refused the request");
    case InOverLimit: return OverLimit(server);
    case InCertificateFile: return CertificateFile();
    case InCertificateName: return CertificateName(server);
    case InTaken:
        return QStringLiteral("The message was taken out of the mailbox by another receive (another Tarnwick or mail "
                              "program reading the same account) while this one read it");
    // InUnspecified and numbers the enum does not know end here, so a nonzero incoming code never
    // gives an empty text.
    default: return QStringLiteral("Unspecified error occurred retrieving leads from server");
    }
}

// Unlike in the incoming table, an empty text is a possible answer for a failure here, and a
// direct caller has to allow for it. The account is added in the support mail's wording, where the
// incoming table adds it in the engine's.
QString MailResult::SendText(int code, Wording wording, const QString &account, const QString &server)
{
    switch (code) {
    case SendConnectError: return QStringLiteral("Error connecting to host");
    case SendBadAccount:
        return wording == Wording::SupportMail ? QStringLiteral("Bad user Account: ") + account
                                               : QStringLiteral("Bad user Account");
    case SendOutOfMemory: return QStringLiteral("The process has run out of memory");
    case SendBadMessage:
        return QStringLiteral("An error has occurred due to a problem with the message body or attachments");
    case SendAlreadyConnected: return QStringLiteral("Already connected to a mail server");
    case SendBadFrom:
        return QStringLiteral("The from address was not formatted correctly or was rejected by the SMTP mail server. "
                              "Some SMTP mail servers will only accept mail from particular addresses or domains. "
                              "SMTP mail servers may also reject a from address if the server can not successfully "
                              "do a reverse lookup on the from address.");
    case SendBadRecipient:
        return wording == Wording::ConnectionTest
                   ? QStringLiteral("The server refused to send this test message. Please verify this setting as it may require authentication.")
                   : QStringLiteral("An error was reported in response to a recipient address. The SMTP server may refuse to handle mail for unknown recipients");
    case SendHostNotFound:
    case 12: return kResolve;
    case SendSocketError: return QStringLiteral("There was a problem with the connection and a socket error occurred");
    case SendNoConnection:
        return QStringLiteral("Could not connect to the SMTP (Outgoing) Mail Server. Please check your Internet Connection.");
    // Outside the connection test the empty text makes SendMessage use its own sentence, which
    // names the server and asks for the SMTP user name and password to be checked.
    case SendAuthFailed:
        return wording == Wording::ConnectionTest ? QStringLiteral("Authentication Failed") : QString();
    case SendNoAuthMode: return QStringLiteral("No authorization mode");
    case SendNoAnswer: return NoAnswer(server);
    case SendCertificate: return Certificate(server);
    case SendNoEncryption: return NoEncryption(server);
    case SendOverLimit: return OverLimit(server);
    case SendCertificateFile: return CertificateFile();
    case SendCertificateName: return CertificateName(server);
    case SendCancelled: return QStringLiteral("The send was stopped while the mail server answered");
    default: return QString();
    }
}
