#pragma once
// Takes one classified message to the handler of its kind: the web-lead parser (body, text
// attachment or HTML attachment), the marketplace reformatter, or the receiver of an
// installation message. Both mail clients use it, so both read a message the same way.

#include <QString>

class HandledMessages;
class MailMessage;

namespace Engine {

// True when the message was handled and may leave the mailbox; false when it stays for the
// next receive. Failures of a parser or receiver are raised; nothing of the message is
// stored then.
// `body`, when given, is ParserBody(message) made beforehand.
bool DispatchMessage(const MailMessage &message, long kind, long mapId, const QString &leadCode,
                     const QString *body = nullptr);

// DispatchMessage and, when the message was handled, its record in `known`, as one
// transaction: a receive cut off at any moment has either stored the message and knows
// it, or neither. The record is claimed first, so of two receivers on one mailbox only
// one stores the message; the other gets false and leaves it. What a refused message
// logged is kept; a failure undoes everything.
bool DispatchAndRecord(const MailMessage &message, long kind, long mapId, const QString &leadCode,
                       HandledMessages &known, const QString &messageId, const QString *body = nullptr);

// The body as the web-lead parsers read it: an HTML body (the only body, or one that says
// it is HTML, in any case) becomes its plain text first; lines ended by CR LF. It needs no
// database, so a receive makes it on its parsing thread rather than inside its transaction.
QString ParserBody(const MailMessage &message);

// A message a receive cannot read stays in the mailbox: one mail-log row, `text`, and a
// record that keeps later receives from trying it again, in one transaction.
void LeaveUnread(HandledMessages &known, const QString &messageId, const QString &text);

// A message over the size limit stays in the mailbox unread: one mail-log row (`where`
// names its mailbox), and it is remembered so later receives do not download it.
void LeaveTooLarge(HandledMessages &known, const QString &messageId, qint64 size, const QString &where);

// A message of no bytes (a server can list one; there is nothing to read) stays in the
// mailbox the same way: one mail-log row naming it (`name`, in `where`), and later receives
// pass it by.
void LeaveEmpty(HandledMessages &known, const QString &messageId, const QString &name, const QString &where);

// The transport gives texts with "\n" line ends; the parsers read lines ended by CR LF.
QString CrLfLines(const QString &text);

// The plain text of an HTML attachment, decoded by its byte-order mark or <meta> charset,
// else as UTF-8 when valid, else windows-1252; lines ended by CR LF.
QString HtmlAttachmentText(const QByteArray &data);

} // namespace Engine
