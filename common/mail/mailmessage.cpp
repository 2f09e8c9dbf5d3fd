#include "mailmessage.h"

#include "gmimelibrary.h"
#include "mailcharset.h"

// Qt's "signals" keyword clashes with a GLib member name.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

namespace {
QString Utf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// "\r\n" and a lone "\r" become "\n", in one pass over the text.
QString Lines(QString text)
{
    const qsizetype at = text.indexOf(QLatin1Char('\r'));
    if (at < 0)
        return text;
    QChar *data = text.data();
    const qsizetype size = text.size();
    qsizetype out = at;
    for (qsizetype in = at; in < size; ++in) {
        if (data[in] == QLatin1Char('\r')) {
            data[out++] = QLatin1Char('\n');
            if (in + 1 < size && data[in + 1] == QLatin1Char('\n'))
                ++in;
        } else {
            data[out++] = data[in];
        }
    }
    text.truncate(out);
    return text;
}

// Whether MailCharset reads these bytes by a rule of its own, where more bytes than a
// byte-order mark never give an empty text; other charsets go through a converter.
bool ReadDirectly(const QByteArray &charset)
{
    const QByteArray name = charset.trimmed().toLower();
    return name.isEmpty() || name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii"
           || name == "ansi_x3.4-1968" || name == "iso-8859-1" || name == "windows-1252" || name == "latin1";
}

QByteArray StreamBytes(GMimeStream *stream)
{
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    return QByteArray(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
}

// The part's content with its transfer encoding undone.
QByteArray DecodedContent(GMimePart *part)
{
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    if (!content)
        return {};
    GMimeStream *mem = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(content, mem);
    const QByteArray data = StreamBytes(mem);
    g_object_unref(mem);
    return data;
}

QString MimeType(GMimeObject *object)
{
    GMimeContentType *type = g_mime_object_get_content_type(object);
    if (!type)
        return QStringLiteral("application/octet-stream");
    char *mime = g_mime_content_type_get_mime_type(type);
    const QString result = QString::fromUtf8(mime).toLower();
    g_free(mime);
    return result;
}

bool FirstMailbox(InternetAddressList *list, QString *name, QString *address)
{
    if (!list)
        return false;
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress *ia = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(ia)) {
            *name = MailCharset::RepairC1(Utf8(internet_address_get_name(ia)));
            *address = Utf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(ia)));
            return true;
        }
        if (INTERNET_ADDRESS_IS_GROUP(ia)
            && FirstMailbox(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(ia)), name, address))
            return true;
    }
    return false;
}
} // namespace

// Walks the MIME tree of one message into a MailMessage.
class MailMessageReader
{
public:
    explicit MailMessageReader(MailMessage &target) : m(target) {}

    void Read(GMimeMessage *message)
    {
        if (!FirstMailbox(g_mime_message_get_from(message), &m.m_senderName, &m.m_senderAddress))
            FirstMailbox(g_mime_message_get_sender(message), &m.m_senderName, &m.m_senderAddress);
        m.m_subject = MailCharset::RepairC1(Utf8(g_mime_message_get_subject(message)));
        if (GMimeObject *body = g_mime_message_get_mime_part(message))
            Walk(body);
        // The HTML is the body where there is no plain text: its text is made now, on the
        // parsing thread.
        if (m.m_textBody.isEmpty())
            m.HtmlBody();
    }

private:
    void Walk(GMimeObject *object)
    {
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart *multi = GMIME_MULTIPART(object);
            for (int i = 0; i < g_mime_multipart_get_count(multi); ++i)
                Walk(g_mime_multipart_get_part(multi, i));
            return;
        }
        if (GMIME_IS_MESSAGE_PART(object)) {
            // A forwarded message travels as an attachment of its own.
            GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
            QByteArray bytes;
            if (inner) {
                GMimeStream *mem = g_mime_stream_mem_new();
                g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, mem);
                bytes = StreamBytes(mem);
                g_object_unref(mem);
            }
            QString name = Utf8(g_mime_object_get_content_disposition_parameter(object, "filename"));
            m.m_attachments.append(MailAttachment(name, MimeType(object), bytes));
            return;
        }
        if (!GMIME_IS_PART(object))
            return;
        GMimePart *part = GMIME_PART(object);
        const QString type = MimeType(object);
        const QString fileName = Utf8(g_mime_part_get_filename(part));
        const char *disposition = g_mime_object_get_disposition(object);
        const bool attached = (disposition && g_ascii_strcasecmp(disposition, "attachment") == 0)
                              || !fileName.isEmpty();
        const QByteArray bytes = DecodedContent(part);
        if (!attached && (type == QLatin1String("text/plain") || type == QLatin1String("text/html"))) {
            const QByteArray charset(g_mime_object_get_content_type_parameter(object, "charset"));
            if (type == QLatin1String("text/html")) {
                // The first HTML part whose text is not empty is the HTML body; the text
                // waits until asked for where bytes alone tell whether it is empty.
                if (m.m_htmlBytes.isEmpty() && m.m_htmlBody.isEmpty()) {
                    if (ReadDirectly(charset) && bytes.size() > 3) {
                        m.m_htmlBytes = bytes;
                        m.m_htmlCharset = charset;
                    } else {
                        m.m_htmlBody = Lines(MailCharset::Decode(bytes, charset));
                    }
                    return;
                }
            } else {
                const QString text = Lines(MailCharset::Decode(bytes, charset));
                if (!m.m_textBody.isEmpty() && !m.m_textBody.endsWith(QLatin1Char('\n')))
                    m.m_textBody.append(QLatin1Char('\n'));
                m.m_textBody.append(text);
                return;
            }
        }
        m.m_attachments.append(MailAttachment(fileName, type, bytes));
    }

    MailMessage &m;
};

const QString &MailMessage::HtmlBody() const
{
    if (!m_htmlBytes.isEmpty()) {
        m_htmlBody = Lines(MailCharset::Decode(m_htmlBytes, m_htmlCharset));
        m_htmlBytes.clear();
        m_htmlCharset.clear();
    }
    return m_htmlBody;
}

MailMessage MailMessage::ParseHeader(const QByteArray &header)
{
    // The From, Sender and Subject fields with their folded lines, in their order; given
    // those alone the parser reads them as it does among the others. A line that is neither
    // a field nor a fold (a mailbox separator, a name with blanks before its colon) is read
    // as the parser reads it, within the whole header.
    if (header.contains('\0'))
        return Parse(header);
    QByteArray fields;
    bool keep = false;
    const char *data = header.constData();
    const qsizetype size = header.size();
    for (qsizetype at = 0; at < size;) {
        qsizetype end = header.indexOf('\n', at);
        end = end < 0 ? size : end + 1;
        const qsizetype length = end - at;
        const char *line = data + at;
        if (line[0] == '\n' || (line[0] == '\r' && length >= 2 && line[1] == '\n'))
            break; // the end of the header
        if (line[0] == ' ' || line[0] == '\t') {
            if (at == 0)
                return Parse(header);
        } else {
            qsizetype colon = 0;
            while (colon < length && line[colon] != ':' && line[colon] > ' ' && line[colon] < 127)
                ++colon;
            if (colon == 0 || colon == length || line[colon] != ':')
                return Parse(header);
            const QByteArrayView name(line, colon);
            keep = name.compare("From", Qt::CaseInsensitive) == 0 || name.compare("Sender", Qt::CaseInsensitive) == 0
                   || name.compare("Subject", Qt::CaseInsensitive) == 0;
        }
        if (keep) {
            fields.append(line, length);
            if (line[length - 1] != '\n')
                fields.append("\r\n");
        }
        at = end;
    }
    fields.append("\r\n");
    return Parse(fields);
}

MailMessage MailMessage::Parse(const QByteArray &raw)
{
    GMimeLibrary::EnsureInitialized();
    MailMessage result;
    GMimeParserOptions *options = g_mime_parser_options_new();
    const char *fallback[] = {"utf-8", "windows-1252", nullptr};
    g_mime_parser_options_set_fallback_charsets(options, fallback);
    g_mime_parser_options_set_rfc2047_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, options);
    if (message) {
        MailMessageReader(result).Read(message);
        g_object_unref(message);
    }
    g_object_unref(parser);
    g_object_unref(stream);
    g_mime_parser_options_free(options);
    return result;
}
