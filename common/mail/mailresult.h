#pragma once
// The outcome of a mail operation as a numeric result code (0 success) with the texts
// users see for it, plus a technical detail for logs (never a password).

#include <QString>

class MailResult
{
public:
    // Codes of log-on and of the incoming-mail operations (POP3 and IMAP).
    enum IncomingCode {
        InConnectError = 1, InBadAccount = 2, InPending = 3, InBadLogin = 4, InUnspecified = 5,
        InAlreadyConnected = 6, InCancelled = 7, InHostNotFound = 11, InNoConnection = 32,
        InNoThread = 128, InNoAuthMode = 1024,
        // Our own: the server took the connection and then stayed silent; its certificate
        // failed verification; it offered no encryption for a log-on that asks for it.
        InNoAnswer = 33, InCertificate = 34, InNoEncryption = 35,
        // It refused one request (the detail holds the request and the server's words); it
        // sent a reply over the bounds of maillimits.h, which ended the session.
        InRefused = 36, InOverLimit = 37,
        // The certificate file the settings name is missing or unreadable; the server's
        // certificate is made out for another host name; the message was taken out of the
        // mailbox by another receive while this one read it.
        InCertificateFile = 38, InCertificateName = 39, InTaken = 40
    };
    // Codes of sending (SMTP).
    enum SendCode {
        SendConnectError = 1, SendBadAccount = 2, SendOutOfMemory = 3, SendBadMessage = 4,
        SendUnspecified = 5, SendAlreadyConnected = 6, SendBadFrom = 7, SendBadRecipient = 8,
        SendHostNotFound = 11, SendSocketError = 16, SendNoConnection = 17, SendAuthFailed = 24,
        SendNoAuthMode = 1024,
        SendNoAnswer = 18, SendCertificate = 19, SendNoEncryption = 20, SendOverLimit = 21,
        SendCertificateFile = 22, SendCertificateName = 23,
        // Our own: the send was stopped while the server answered.
        SendCancelled = 25
    };
    // Which caller's wording: the mail engine, the account's connection test, the support mail.
    enum class Wording { Engine, ConnectionTest, SupportMail };

    MailResult() = default;
    MailResult(int code, QString detail) : m_code(code), m_detail(std::move(detail)) {}
    MailResult(int code, QString detail, QString server)
        : m_code(code), m_detail(std::move(detail)), m_server(std::move(server)) {}

    bool Ok() const { return m_code == 0; }
    int Code() const { return m_code; }
    // What the library and the server said, for logs.
    const QString &Detail() const { return m_detail; }
    // The server host the failure came from, when known.
    const QString &Server() const { return m_server; }

    // The texts below for this result, with the server named where the text has a place
    // for it; a refused request adds what was refused and the server's words. A send code without a text of its own gets ours, so no failure goes
    // without a reason.
    QString IncomingMessage(Wording wording, const QString &account = QString()) const;
    QString SendMessage(Wording wording, const QString &account = QString()) const;

    // The text for an incoming-mail code; `account` follows "Bad user Account: " in the
    // engine's wording.
    static QString IncomingText(int code, Wording wording, const QString &account = QString(),
                                const QString &server = QString());
    // The text for a send code; `account` follows "Bad user Account: " in the support
    // mail's wording. Codes without a text give the empty text.
    static QString SendText(int code, Wording wording, const QString &account = QString(),
                            const QString &server = QString());

private:
    int m_code = 0;
    QString m_detail;
    QString m_server;
};
