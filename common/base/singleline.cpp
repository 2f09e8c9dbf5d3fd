/*
 * Flattens text to one line in two passes: a scan that returns the text unchanged when it holds no
 * break, then a copy that puts blanks in place of breaks.
 */
#include "singleline.h"

#include <algorithm>

namespace {
bool IsLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}
} // namespace

QString OneLine(const QString &text)
{
    if (std::none_of(text.cbegin(), text.cend(), IsLineBreak))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!IsLineBreak(c)) {
            out += c;
            continue;
        }
        out += QLatin1Char(' ');
        // CR LF counts as one break, so "a\r\nb" gives "a b", while "a\n\rb" gives two blanks.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
    }
    return out;
}
