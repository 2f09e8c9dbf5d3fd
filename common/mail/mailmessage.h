#pragma once
// A received message taken apart: sender, decoded subject, plain and HTML bodies and the
// attachments in memory. Texts are decoded by MailCharset's rules; line ends are "\n".

#include "mailattachment.h"

#include <QByteArray>
#include <QList>
#include <QString>

class MailMessage
{
public:
    // Parses a whole message as a server delivers it; what cannot be read stays empty.
    static MailMessage Parse(const QByteArray &raw);
    // The sender and subject of a message's header (or of the whole message), as Parse gives
    // them; the rest stays empty. Only the fields they come from are parsed where the header
    // is laid out plainly, which is most of the cost of a header that carries long trace and
    // signature fields; any other header is parsed whole.
    static MailMessage ParseHeader(const QByteArray &header);

    // The first sender of the From header (Sender when From has none).
    const QString &SenderName() const { return m_senderName; }
    const QString &SenderAddress() const { return m_senderAddress; }
    const QString &Subject() const { return m_subject; }

    // The inline plain-text parts, in order, and the first inline HTML part.
    const QString &TextBody() const { return m_textBody; }
    const QString &HtmlBody() const;
    // What a mail client shows as the message's body: the plain text, or the HTML source
    // when the message has no plain text.
    QString Body() const { return m_textBody.isEmpty() ? HtmlBody() : m_textBody; }

    const QList<MailAttachment> &Attachments() const { return m_attachments; }

private:
    friend class MailMessageReader;
    QString m_senderName;
    QString m_senderAddress;
    QString m_subject;
    QString m_textBody;
    // Where the message has plain text beside its HTML (most form and newsletter mail),
    // the HTML is seldom read: its text is made from its bytes when first asked for.
    mutable QString m_htmlBody;
    mutable QByteArray m_htmlBytes;
    mutable QByteArray m_htmlCharset;
    QList<MailAttachment> m_attachments;
};
