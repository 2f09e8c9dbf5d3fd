/*
 * Turns address texts into bare addresses and builds complete mail messages as bytes, using GMime
 * for parsing and encoding. Address text passes through one parser, which yields a GMime list that
 * is either flattened to strings or appended to a message's sender or recipient header. The check
 * for a single address scans the text itself first and then has the parser confirm the count. The
 * public methods share no state of their own, but GMime must be initialised before a list or
 * message is made.
 */
#include "mailcomposer.h"

#include "gmimelibrary.h"

// Qt's "signals" keyword clashes with a GLib member name.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

namespace {
// The caller owns the returned list and must unref it; null means that nothing could be parsed.
InternetAddressList *ParseList(const QString &text)
{
    QString normal = text;
    normal.replace(QLatin1Char(';'), QLatin1Char(','));
    const QByteArray utf8 = normal.toUtf8();
    return internet_address_list_parse(nullptr, utf8.constData());
}

// Descends into address groups, so their members land in the same flat list, in order. A null list
// adds nothing, and the list stays the caller's.
void Collect(InternetAddressList *list, QStringList *out)
{
    for (int i = 0; list && i < internet_address_list_length(list); ++i) {
        InternetAddress *ia = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(ia)) {
            const char *addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(ia));
            if (addr && *addr)
                out->append(QString::fromUtf8(addr));
        } else if (INTERNET_ADDRESS_IS_GROUP(ia)) {
            Collect(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(ia)), out);
        }
    }
}

void AddAddresses(GMimeMessage *message, GMimeAddressType type, const QString &text)
{
    InternetAddressList *parsed = ParseList(text);
    if (!parsed)
        return;
    // Appending takes references to the addresses themselves, so releasing the parsed list
    // afterwards leaves them in the message.
    internet_address_list_append(g_mime_message_get_addresses(message, type), parsed);
    g_object_unref(parsed);
}

// Tab passes, but line breaks and other control characters do not, so a subject holding one never
// takes the raw header path in Compose.
bool IsAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x7E || (c.unicode() < 0x20 && c != QLatin1Char('\t')))
            return false;
    return true;
}
} // namespace

QStringList MailComposer::AddressesOf(const QString &text)
{
    GMimeLibrary::EnsureInitialized();
    QStringList out;
    InternetAddressList *list = ParseList(text);
    Collect(list, &out);
    if (list)
        g_object_unref(list);
    return out;
}

bool MailComposer::SingleAddress(const QString &text, QString *address, QString *reason)
{
    // Trimming comes before the control character check: a line end at the edge of a field is
    // dropped, one inside the text is refused.
    const QString trimmed = text.trimmed();
    // Control characters become blanks in the quoted text, which keeps the reason on one line.
    // Returns false so that callers can return its result directly.
    const auto refuse = [&](const QString &why) {
        QString shown = trimmed;
        for (QChar &c : shown)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                c = QLatin1Char(' ');
        *reason = why.arg(shown);
        return false;
    };
    if (trimmed.isEmpty())
        return refuse(QStringLiteral("no address given"));
    for (const QChar c : trimmed) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return refuse(QStringLiteral("the address \"%1\" holds a line break or control character"));
    }
    // Outside quoted names and comments an address has exactly one "@"; two mean two
    // addresses, whatever stands between them. A backslash escapes only inside those: before
    // a comma elsewhere it hides nothing, and the parser would send to the part after it.
    int ats = 0;
    bool quoted = false;
    // A depth rather than a flag, because comments nest: in "(a (b) c, d)" the comma is still at
    // depth 1 and separates nothing.
    int comment = 0;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (c == QLatin1Char('\\') && (quoted || comment > 0)) {
            // Skips the escaped character, so the \" in "Ann \"A\" Lee" does not end the quoted
            // name.
            ++i;
        } else if (quoted) {
            quoted = c != QLatin1Char('"');
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('(')) {
            ++comment;
        } else if (c == QLatin1Char(')') && comment > 0) {
            --comment;
        } else if (comment == 0 && (c == QLatin1Char(',') || c == QLatin1Char(';'))) {
            return refuse(QStringLiteral("\"%1\" holds more than one address"));
        } else if (comment == 0 && c == QLatin1Char('@')) {
            ++ats;
        }
    }
    if (ats > 1)
        return refuse(QStringLiteral("\"%1\" holds more than one address"));
    const QStringList found = AddressesOf(trimmed);
    if (found.size() > 1)
        return refuse(QStringLiteral("\"%1\" holds more than one address"));
    // Scan and parser must both find exactly one; a plain word such as "ann" has no "@" and fails
    // here whatever the parser makes of it.
    if (ats != 1 || found.size() != 1)
        return refuse(QStringLiteral("\"%1\" is not an e-mail address"));
    const QString bare = found.first();
    const qsizetype at = bare.indexOf(QLatin1Char('@'));
    // Text is needed on both sides of the "@": "@example.com" gives at 0, and "ann@" gives at 3
    // with size 4.
    if (at <= 0 || at == bare.size() - 1 || bare.contains(QLatin1Char(' ')) || bare.contains(QLatin1Char('<'))
        || bare.contains(QLatin1Char('>')))
        return refuse(QStringLiteral("\"%1\" is not an e-mail address"));
    *address = bare;
    return true;
}

QByteArray MailComposer::Compose(const QString &from, const QString &to, const QString &subject,
                                 const QString &body)
{
    GMimeLibrary::EnsureInitialized();
    GMimeMessage *message = g_mime_message_new(TRUE);
    AddAddresses(message, GMIME_ADDRESS_TYPE_FROM, from);
    AddAddresses(message, GMIME_ADDRESS_TYPE_TO, to);

    const QByteArray subjectUtf8 = subject.toUtf8();
    if (IsAscii(subject)) {
        // Set raw so that the text is neither encoded nor re-spaced.
        g_mime_object_set_header(GMIME_OBJECT(message), "Subject", subjectUtf8.constData(), nullptr);
    } else {
        g_mime_message_set_subject(message, subjectUtf8.constData(), "utf-8");
    }

    GDateTime *now = g_date_time_new_now_local();
    g_mime_message_set_date(message, now);
    g_date_time_unref(now);

    const QStringList senders = AddressesOf(from);
    QByteArray domain = "localhost";
    if (!senders.isEmpty() && senders.first().contains(QLatin1Char('@')))
        domain = senders.first().section(QLatin1Char('@'), -1).toUtf8();
    char *id = g_mime_utils_generate_message_id(domain.constData());
    g_mime_message_set_message_id(message, id);
    g_free(id);

    QString text = body;
    // Line ends are reduced to LF here and become CRLF only when the message is written.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QByteArray bodyUtf8 = text.toUtf8();
    GMimeTextPart *part = g_mime_text_part_new_with_subtype("plain");
    g_mime_text_part_set_text(part, bodyUtf8.constData());
    // Must follow setting the text, since the transfer encoding is picked from the content, to
    // keep the body within 7 bits.
    g_mime_object_encode(GMIME_OBJECT(part), GMIME_ENCODING_CONSTRAINT_7BIT);
    g_mime_message_set_mime_part(message, GMIME_OBJECT(part));
    g_object_unref(part);

    GMimeFormatOptions *format = g_mime_format_options_clone(nullptr);
    g_mime_format_options_set_newline_format(format, GMIME_NEWLINE_FORMAT_DOS);
    GMimeStream *mem = g_mime_stream_mem_new();
    g_mime_object_write_to_stream(GMIME_OBJECT(message), format, mem);
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem));
    // Copies the bytes while the stream still lives, because the array belongs to it.
    QByteArray result(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
    g_object_unref(mem);
    g_mime_format_options_free(format);
    g_object_unref(message);
    return result;
}
