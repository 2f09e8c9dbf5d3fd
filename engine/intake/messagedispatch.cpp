/*
 * Routes a classified message by its kind to the web-lead parser, the marketplace rewriter or the
 * installation receiver, after bringing its text to CR LF lines. DispatchMessage does the routing;
 * DispatchAndRecord puts it in a transaction, claiming the message id beforehand and releasing it
 * when nothing was handled. The Leave functions serve messages that are not dispatched at all:
 * they write a log row and a record instead. Both paths keep their records in the HandledMessages
 * object the caller passes in.
 */
#include "messagedispatch.h"

#include "engineconnection.h"
#include "enginelog.h"
#include "enginesettings.h"
#include "handledmessages.h"
#include "htmltotext.h"
#include "installationreceivers.h"
#include "mailcharset.h"
#include "mailmessage.h"
#include "marketplacerequest.h"
#include "messageclassification.h"
#include "transaction.h"
#include "webleadparser.h"

#include <QLocale>
#include <QRegularExpression>

namespace Engine {

namespace {
const QString kDispatchSource = QStringLiteral("DispatchMessage");

bool isMarketplace(const QString &leadCode)
{
    return leadCode == QLatin1String("IC Source") || leadCode == QLatin1String("Broker Forum");
}

// The only body is HTML, or the body says it is.
bool htmlBody(const MailMessage &message, const QString &body)
{
    return (message.TextBody().isEmpty() && !message.HtmlBody().isEmpty())
           || body.contains(QLatin1String("<html"), Qt::CaseInsensitive);
}

QString bodyText(const MailMessage &message, const QString *prepared)
{
    // Tests the original message even when a prepared text is given, since that text no longer
    // shows that it came from HTML. The result affects nothing but the debug log.
    if (htmlBody(message, message.Body()))
        DebugLog(kDispatchSource, QStringLiteral("HTML body found in mail from ") + message.SenderName());
    return prepared ? *prepared : ParserBody(message);
}

// A web-lead message of which no field could be read stays in the mailbox; the mail log
// names it once, not at every receive that finds it there again.
void logUnreadWebLead(const MailMessage &message)
{
    constexpr qsizetype kShown = 200;
    // Sender and subject come from the message, so each is cut to keep the row short. Both go into
    // one arg() call, which fills the places in a single pass: a subject containing "%1" stays as
    // it is.
    const QString text = QStringLiteral("No lead field could be read from the message from %1, subject \"%2\"; "
                                        "it stays in the mailbox")
                             .arg(message.SenderAddress().left(kShown), message.Subject().left(kShown));
    LogMailOnce(text, true);
}

QString textAttachment(const QByteArray &data)
{
    QByteArray bytes = data;
    // Cut off before decoding, so that the mark cannot end up in front of the first line's label.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return CrLfLines(MailCharset::Decode(bytes, QByteArray()));
}
} // namespace

QString CrLfLines(const QString &text)
{
    // One pass: a "\n" without its "\r" gets one, a lone "\r" stays as it is.
    qsizetype bare = 0;
    const QChar *in = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i)
        if (in[i] == QLatin1Char('\n') && (i == 0 || in[i - 1] != QLatin1Char('\r')))
            ++bare;
    // Text without a bare "\n" is returned as it is, with no second buffer.
    if (bare == 0)
        return text;
    // The buffer is uninitialised and sized exactly: "a\nb\r\n" has 5 characters and one bare
    // "\n", so 6 are written. The test in the loop below must stay the same as the counting one,
    // or the writing would overrun the buffer or leave part of it unset.
    QString t(size + bare, Qt::Uninitialized);
    QChar *out = t.data();
    for (qsizetype i = 0; i < size; ++i) {
        if (in[i] == QLatin1Char('\n') && (i == 0 || in[i - 1] != QLatin1Char('\r')))
            *out++ = QLatin1Char('\r');
        *out++ = in[i];
    }
    return t;
}

QString ParserBody(const MailMessage &message)
{
    const QString body = message.Body();
    // Line ends are put right after the conversion, so those in the converter's output are covered
    // too.
    return CrLfLines(htmlBody(message, body) ? HtmlToText::HtmlStringToText(body) : body);
}

QString HtmlAttachmentText(const QByteArray &data)
{
    QByteArray bytes = data;
    QByteArray charset;
    // A byte-order mark outranks a charset named in the text, which is looked for only when there
    // is no mark. The UTF-8 mark is removed here; the UTF-16 marks go to the decoder with the
    // data.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
        charset = "utf-8";
    } else if (bytes.startsWith("\xFF\xFE")) {
        charset = "utf-16le";
    } else if (bytes.startsWith("\xFE\xFF")) {
        charset = "utf-16be";
    } else {
        static const QRegularExpression meta(
            QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_.:-]+)"),
            QRegularExpression::CaseInsensitiveOption);
        // Latin-1 turns each byte into one character, so the search works before the charset is
        // known. A declaration beyond the first 4096 bytes is not seen, and charset then stays
        // empty.
        const QRegularExpressionMatch m = meta.match(QString::fromLatin1(bytes.left(4096)));
        if (m.hasMatch())
            charset = m.captured(1).toLatin1();
    }
    return CrLfLines(HtmlToText::HtmlStringToText(MailCharset::Decode(bytes, charset)));
}

namespace {
bool dispatchWebLead(const MailMessage &message, long kind, long mapId, const QString &leadCode, const QString *body)
{
    switch (kind) {
    case WebLeadInBody:
    case WebLeadInNonBlankBody: {
        const QString text = bodyText(message, body);
        if (isMarketplace(leadCode))
            return ParseBrokerForumRFQ(text, mapId, GetUserFromAddress());
        if (kind == WebLeadInNonBlankBody) {
            // A blank body is refused here, so DispatchMessage logs the message and it stays in
            // the mailbox. For WebLeadInBody even a blank text goes to the parser.
            if (text.trimmed().isEmpty())
                return false;
            DebugLog(kDispatchSource, QStringLiteral("Processing Web Lead :") + message.SenderName());
        }
        return ProcessWebLead(text, mapId, leadCode, GetUserFromAddress());
    }
    case WebLeadInTextAttachment:
    case WebLeadInHtmlAttachment: {
        // Every suitable attachment is read; the message is handled when any of them was.
        bool handled = false;
        for (const MailAttachment &a : message.Attachments()) {
            const QString name = a.FileName();
            QString text;
            if (kind == WebLeadInTextAttachment && name.endsWith(QLatin1String("txt")))
                text = textAttachment(a.Data());
            else if (kind == WebLeadInHtmlAttachment
                     && (name.endsWith(QLatin1String("htm")) || name.endsWith(QLatin1String("html"))))
                text = HtmlAttachmentText(a.Data());
            else
                continue;
            // The loop goes on after a success: if the first of two files is read and the second
            // is not, the result is still true. If the second raises, what the first stored is
            // undone only by the caller's transaction.
            if (ProcessWebLead(text, mapId, leadCode, GetUserFromAddress()))
                handled = true;
        }
        return handled;
    }
    default:
        return false;
    }
}
} // namespace

bool DispatchMessage(const MailMessage &message, long kind, long mapId, const QString &leadCode, const QString *body)
{
    switch (kind) {
    case WebLeadInBody:
    case WebLeadInNonBlankBody:
    case WebLeadInTextAttachment:
    case WebLeadInHtmlAttachment:
        if (dispatchWebLead(message, kind, mapId, leadCode, body))
            return true;
        logUnreadWebLead(message);
        return false;
    case NewLead:
    case LeadUpdate:
        DebugLog(kDispatchSource, QStringLiteral("Attempting to Parse Lead"));
        [[fallthrough]];
    case LeadNote:
    case RepUpdate:
        // These kinds get the body with nothing but its line ends changed: no HTML conversion is
        // applied, and a prepared `body` is ignored.
        return ReceiveInstallationMessage(kind, message.SenderAddress(), message.Subject(), CrLfLines(message.Body()));
    default:
        return false;
    }
}

bool DispatchAndRecord(const MailMessage &message, long kind, long mapId, const QString &leadCode,
                       HandledMessages &known, const QString &messageId, const QString *body)
{
    // An exception from the dispatch leaves before either commit, so the claim is undone together
    // with whatever the parser had stored.
    Transaction tx(EngineConnection::GetConnection());
    if (!known.Claim(messageId)) {
        tx.commit();
        DebugLog(kDispatchSource, QStringLiteral("Message %1 was taken by another receive").arg(messageId));
        return false;
    }
    const bool handled = DispatchMessage(message, kind, mapId, leadCode, body);
    // The claim must be gone before the commit, or later receives would take the message for
    // handled and pass it by. Committing instead of rolling back keeps the row logUnreadWebLead
    // wrote.
    if (!handled)
        known.Release(messageId);
    tx.commit();
    return handled;
}

void LeaveUnread(HandledMessages &known, const QString &messageId, const QString &text)
{
    // Row and record belong together: a row alone would be written again at the next receive, and
    // a record alone would hide the message with no word in the mail log.
    Transaction tx(EngineConnection::GetConnection());
    // A message without an id cannot be remembered: its row at least is written only once.
    if (messageId.isEmpty())
        LogMailOnce(text, true);
    else
        LogMail(text, true);
    // LeaveEmpty comes through here as well, so this state also marks messages of 0 bytes, not
    // just those over the limit.
    known.Record(messageId, HandledMessages::State::TooLarge);
    tx.commit();
}

void LeaveTooLarge(HandledMessages &known, const QString &messageId, qint64 size, const QString &where)
{
    // The C locale writes the sizes the same way whatever the machine's regional settings.
    LeaveUnread(known, messageId,
                QStringLiteral("Error obtaining leads: a message of %1 bytes in %2 is larger than the %3 bytes "
                               "a receive reads; it stays in the mailbox")
                    .arg(QLocale::c().toString(size), where, QLocale::c().toString(HandledMessages::MaxMessageBytes)));
}

void LeaveEmpty(HandledMessages &known, const QString &messageId, const QString &name, const QString &where)
{
    LeaveUnread(known, messageId,
                QStringLiteral("Error obtaining leads: message %1 in %2 is empty (0 bytes) and cannot be read; "
                               "it stays in the mailbox")
                    .arg(name, where));
}

} // namespace Engine
