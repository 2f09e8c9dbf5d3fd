/*
 * Splits a message body into key and value lines at each CR LF and looks values up by key. The
 * constructor does the parsing once; the lookups then scan the lines in order and the first match
 * wins. Text after the last CR LF belongs to no line.
 */
#include "messagelines.h"

#include <algorithm>

MessageLines::MessageLines(const QString &body) : m_body(body)
{
    const QString crlf = QStringLiteral("\r\n");
    qsizetype start = 0;
    for (;;) {
        const qsizetype stop = body.indexOf(crlf, start);
        if (stop < 0)
            break;
        const QString text = body.mid(start, stop - start);
        // Set before the blank-line check, so it marks the last CR LF even when that ends an empty
        // line.
        m_bodyEnd = stop;
        start = stop + 2;
        if (text.isEmpty())
            continue;
        Line l;
        l.begin = stop - text.size();
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            l.key = text;
        } else {
            l.key = text.left(colon);
            l.value = text.mid(colon + 1).trimmed();
            // Null is kept for lines without a colon; "fax:" must give an empty value that is not
            // null.
            if (l.value.isNull())
                l.value = QStringLiteral("");
            l.keyed = !l.key.trimmed().isEmpty()
                && (colon + 1 == text.size() || text.at(colon + 1) == QLatin1Char(' '));
        }
        m_lines << l;
    }
}

QString MessageLines::first(const QString &key) const
{
    for (const Line &l : m_lines) {
        // The match is exact, including case and any blanks before the colon.
        if (l.key == key)
            return l.value;
    }
    return {};
}

bool MessageLines::has(const QString &key) const
{
    for (const Line &l : m_lines) {
        if (l.key == key)
            return true;
    }
    return false;
}

QString MessageLines::rest(const QString &key) const
{
    for (const Line &l : m_lines) {
        if (l.key == key) {
            if (l.value.isNull())
                return {};
            // In "a: 1\r\nnote: x\r\ny\r\n" the note line begins at 6, so reading runs from 11 to
            // 16 and gives "x\r\ny".
            const qsizetype from = l.begin + key.size() + 1; // past the key and its colon
            const QString text = m_body.mid(from, m_bodyEnd - from).trimmed();
            return text.isNull() ? QStringLiteral("") : text;
        }
    }
    return {};
}

QString MessageLines::SingleLine(const QString &value)
{
    const auto isBreak = [](QChar c) {
        switch (c.unicode()) {
        case u'\r': case u'\n': case u'\v': case u'\f': case 0x85: case 0x2028: case 0x2029: return true;
        default: return false;
        }
    };
    if (std::none_of(value.cbegin(), value.cend(), isBreak))
        return value;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (!isBreak(c)) {
            out.append(c);
            continue;
        }
        out.append(QLatin1Char(' '));
        // CR LF becomes one blank, not two: "12 Oak\r\nApt 3" gives "12 Oak Apt 3".
        if (c == QLatin1Char('\r') && i + 1 < value.size() && value.at(i + 1) == QLatin1Char('\n'))
            ++i;
    }
    return out;
}
