#pragma once
// Builds the plain-text messages the programs send: sender, one recipient text, subject
// and body, with Date and Message-ID, ready for SMTP (CRLF line ends).

#include <QByteArray>
#include <QString>
#include <QStringList>

class MailComposer
{
public:
    // Subjects of plain ASCII go out exactly as given, since other installations recognise
    // their messages by the subject; other subjects and names are MIME-encoded. A body
    // without a final line end gets one, as every message body ends with one.
    static QByteArray Compose(const QString &from, const QString &to, const QString &subject,
                              const QString &body);

    // The bare addresses in an address text such as "Ann <ann@example.com>, bob@example.com"
    // (commas or semicolons between them).
    static QStringList AddressesOf(const QString &text);

    // The one bare address of an address text such as "Ann <ann@example.com>", or false
    // with the reason in `reason`: an envelope recipient taken from a lead or rep field
    // must never turn into two (a line break, comma or semicolon between addresses).
    static bool SingleAddress(const QString &text, QString *address, QString *reason);
};
