/*
 * Turns a byte stream into records of text fields, pulling it in 64 KiB chunks. Fill strips the
 * byte-order mark from the first chunk, decodes each chunk and appends the text to a buffer; AtEnd
 * calls Fill whenever the buffer is used up, and ReadRecord consumes it one character at a time
 * through a small state machine. The two detection functions read ahead on the same device and
 * then seek back, so they need one that can seek.
 */
#include "delimitedreader.h"

#include "mailcharset.h"
#include "twerror.h"

namespace {
constexpr qint64 kChunk = 64 * 1024;

// How many bytes of a byte-order mark the encoding's stream starts with, 0 for none.
qsizetype MarkLength(const QByteArray &head, DelimitedReader::Encoding encoding)
{
    switch (encoding) {
    case DelimitedReader::Encoding::Utf8:
        return head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    case DelimitedReader::Encoding::Utf16LE:
        return head.startsWith("\xFF\xFE") ? 2 : 0;
    case DelimitedReader::Encoding::Utf16BE:
        return head.startsWith("\xFE\xFF") ? 2 : 0;
    case DelimitedReader::Encoding::Windows1252:
        break;
    }
    return 0;
}

// The end of the last whole UTF-8 sequence in data, so a chunk is never checked with a
// character cut in two.
qsizetype CompleteUtf8End(const QByteArray &data)
{
    // Steps back over the continuation bytes (10xxxxxx) at the end to the byte that leads them,
    // whose value tells how long the sequence should be. With E2 82 at the end, the lead asks for
    // 3 bytes and 2 are there, so the end falls before E2; with E2 82 AC the full size is
    // returned.
    qsizetype k = data.size();
    int continuation = 0;
    while (k > 0 && continuation < 4 && (uchar(data[k - 1]) & 0xC0) == 0x80) {
        --k;
        ++continuation;
    }
    if (k == 0)
        return data.size();
    const uchar lead = uchar(data[k - 1]);
    const int needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return needed > 1 && continuation + 1 < needed ? k - 1 : data.size();
}
} // namespace

DelimitedReader::Encoding DelimitedReader::DetectEncoding(QIODevice &device)
{
    const QByteArray head = device.peek(3);
    if (head.startsWith("\xEF\xBB\xBF"))
        return Encoding::Utf8;
    if (head.startsWith("\xFF\xFE"))
        return Encoding::Utf16LE;
    if (head.startsWith("\xFE\xFF"))
        return Encoding::Utf16BE;

    // Without a mark the stream has to be read through, since a single invalid byte late in the
    // file rules out UTF-8. An empty or plain ASCII stream passes as UTF-8.
    const qint64 start = device.pos();
    QByteArray carry;
    bool valid = true;
    while (valid) {
        const QByteArray chunk = device.read(kChunk);
        if (chunk.isEmpty())
            break;
        const QByteArray data = carry + chunk;
        const qsizetype end = CompleteUtf8End(data);
        valid = MailCharset::IsValidUtf8(data.left(end));
        // The bytes of a character cut by the chunk's end, three at most, are checked together
        // with the next chunk.
        carry = data.mid(end);
    }
    // A sequence cut off by the end of the file is no UTF-8.
    if (valid && !carry.isEmpty())
        valid = false;
    device.seek(start);
    return valid ? Encoding::Utf8 : Encoding::Windows1252;
}

QChar DelimitedReader::DetectDelimiter(QIODevice &device)
{
    const qint64 start = device.pos();
    const Encoding encoding = DetectEncoding(device);
    // Reads the first record that isn't blank with a trial reader, which takes at least a chunk
    // where the file has one, hence the seek back before the next trial. A heading that raises an
    // error counts as no fields.
    const auto headingFields = [&](QChar delimiter) {
        QStringList fields;
        try {
            DelimitedReader reader(device, delimiter, encoding);
            reader.ReadRecord(fields);
        } catch (const TwError &) {
            fields.clear();
        }
        device.seek(start);
        return fields;
    };
    const QStringList byTab = headingFields(QLatin1Char('\t'));
    const QStringList byComma = headingFields(QLatin1Char(','));
    return byTab.size() > byComma.size() ? QLatin1Char('\t') : QLatin1Char(',');
}

DelimitedReader::DelimitedReader(QIODevice &device, QChar delimiter, Encoding encoding)
    : m_device(device), m_delimiter(delimiter), m_encoding(encoding)
{
    // The mark is taken off by hand, so the decoder keeps any later one as a character.
    const auto flags = QStringConverter::Flag::ConvertInitialBom;
    switch (encoding) {
    case Encoding::Utf8:
        m_decoder = QStringDecoder(QStringConverter::Utf8, flags);
        break;
    case Encoding::Utf16LE:
        m_decoder = QStringDecoder(QStringConverter::Utf16LE, flags);
        break;
    case Encoding::Utf16BE:
        m_decoder = QStringDecoder(QStringConverter::Utf16BE, flags);
        break;
    case Encoding::Windows1252:
        break;
    }
}

DelimitedReader::DelimitedReader(QIODevice &device, QChar delimiter)
    : DelimitedReader(device, delimiter, DetectEncoding(device))
{
}

// AtEnd calls this once the buffer is consumed. True means that bytes were read, not that
// characters were added: a chunk holding just a mark or part of a character adds none, which is
// why AtEnd loops. The decoder keeps such a part for the next chunk.
bool DelimitedReader::Fill()
{
    if (m_eof)
        return false;
    QByteArray bytes = m_device.read(kChunk);
    if (bytes.isEmpty()) {
        m_eof = true;
        return false;
    }
    m_bytesRead += bytes.size();
    if (!m_started) {
        m_started = true;
        bytes.remove(0, MarkLength(bytes, m_encoding));
    }
    m_buffer.remove(0, m_pos);
    m_pos = 0;
    if (m_encoding == Encoding::Windows1252)
        m_buffer += MailCharset::FromWindows1252(bytes);
    else
        m_buffer += m_decoder.decode(bytes);
    return true;
}

bool DelimitedReader::AtEnd()
{
    while (m_pos >= m_buffer.size()) {
        if (!Fill())
            return true;
    }
    return false;
}

void DelimitedReader::Refuse(qint64 line, const QString &text)
{
    m_recordLine = line;
    throw TwError(DelimitedReader::MalformedFile, QStringLiteral("DelimitedReader"), text);
}

bool DelimitedReader::ReadRecord(QStringList &fields)
{
    // QuoteInQuoted means a quote was met inside a quoted value and the next character decides: a
    // second quote is a literal one, a delimiter or line end closes the field, and other text is
    // appended as unquoted. So "a""b",c gives a"b and c, while "a"x gives ax.
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };
    const QChar quote = QLatin1Char('"');
    const QChar cr = QLatin1Char('\r');
    const QChar lf = QLatin1Char('\n');

    for (;;) {
        fields.clear();
        if (AtEnd())
            return false;
        m_recordLine = m_line;
        QString field;
        bool blank = true;
        State state = State::FieldStart;
        qint64 quoteLine = 0;
        qsizetype recordLength = 0;
        const auto take = [&](QChar c) {
            field += c;
            if (field.size() > MaxFieldLength)
                Refuse(m_line, QStringLiteral("Line %1 of the file holds a value longer than %2 characters.")
                                   .arg(m_line)
                                   .arg(MaxFieldLength));
        };
        for (;;) {
            if (AtEnd()) {
                // Taking the rest of the file as one value would hide the fault and every
                // line after it.
                if (state == State::Quoted)
                    Refuse(quoteLine, QStringLiteral("The quoted value that starts on line %1 of the file is "
                                                     "never closed.")
                                          .arg(quoteLine));
                fields << field;
                break;
            }
            const QChar c = m_buffer.at(m_pos++);
            // Counts quotes, delimiters and line breaks too, also those inside quoted values, so
            // many short fields cannot add up without limit.
            if (++recordLength > MaxRecordLength)
                Refuse(m_recordLine, QStringLiteral("Line %1 of the file is longer than %2 characters.")
                                         .arg(m_recordLine)
                                         .arg(MaxRecordLength));
            if (c == cr || c == lf) {
                // AtEnd may refill the buffer here, so a CR LF pair split between two chunks still
                // counts as one line end; c is a copy and survives that.
                const bool pair = c == cr && !AtEnd() && m_buffer.at(m_pos) == lf;
                if (pair) {
                    ++m_pos;
                    ++recordLength;
                }
                ++m_line;
                if (state == State::Quoted) {
                    take(c);
                    if (pair)
                        take(lf);
                    continue;
                }
                fields << field;
                break;
            }
            if (state == State::Quoted) {
                if (c == quote)
                    state = State::QuoteInQuoted;
                else
                    take(c);
                continue;
            }
            if (state == State::QuoteInQuoted && c == quote) {
                take(quote);
                state = State::Quoted;
                continue;
            }
            // An opening quote gets here as well, so a line of just "" is a record with one empty
            // field, not a blank line.
            blank = false;
            if (c == m_delimiter) {
                fields << field;
                field.clear();
                state = State::FieldStart;
            } else if (c == quote && state == State::FieldStart) {
                state = State::Quoted;
                quoteLine = m_line;
            } else {
                // A quote inside an unquoted field, or text after a closing quote, is kept
                // as it stands.
                take(c);
                state = State::Unquoted;
            }
        }
        if (blank && fields.size() == 1 && fields.first().isEmpty()) {
            ++m_blankLines;
            continue;
        }
        return true;
    }
}
