#pragma once
// Takes one classified message to the handler of its kind: the web-lead parser (body, text
// attachment or HTML attachment), the marketplace reformatter, or the receiver of an
// installation message. Both mail clients use it, so both read a message the same way.

#include <QString>

class MailMessage;

namespace Engine {

// True when the message was handled and may leave the mailbox; false when it stays for the
// next receive. Failures of a parser or receiver are raised; nothing of the message is
// stored then.
bool DispatchMessage(const MailMessage &message, long kind, long mapId, const QString &leadCode);

// The transport gives texts with "\n" line ends; the parsers read lines ended by CR LF.
QString CrLfLines(const QString &text);

// The plain text of an HTML attachment, decoded by its byte-order mark or <meta> charset,
// else as UTF-8 when valid, else windows-1252; lines ended by CR LF.
QString HtmlAttachmentText(const QByteArray &data);

} // namespace Engine
