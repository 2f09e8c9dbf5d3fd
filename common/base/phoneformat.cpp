#include "phoneformat.h"

namespace {

const QChar kDigit = QLatin1Char('#');

// The format's own part and its optional part: the latter starts after the last digit
// place before the first word that follows a digit place ("(###) ###-####" + "  Ext. ###").
struct Layout
{
    QString own, optional;
    qsizetype ownDigits = 0, optionalDigits = 0;
};

Layout layoutOf(const QString &format)
{
    Layout l;
    if (format.trimmed().isEmpty())
        return l;
    qsizetype cut = format.size();
    bool digitSeen = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format.at(i) == kDigit) {
            digitSeen = true;
        } else if (digitSeen && format.at(i).isLetter()) {
            cut = format.lastIndexOf(kDigit, i) + 1;
            break;
        }
    }
    l.own = format.left(cut);
    l.optional = format.mid(cut);
    l.ownDigits = l.own.count(kDigit);
    l.optionalDigits = l.optional.count(kDigit);
    return l;
}

QString digitsOf(QStringView text)
{
    QString out;
    for (const QChar c : text) {
        if (c.isDigit())
            out += c;
    }
    return out;
}

// A stored number read against a format: the number's digits and its extension's.
struct Number
{
    QString digits, extension, extensionAsWritten;
};

Number numberOf(const QString &stored, const Layout &l)
{
    // The extension starts at the first word after a digit; a word before the number
    // ("Tel.") is none.
    qsizetype letter = 0;
    bool digitSeen = false;
    for (; letter < stored.size(); ++letter) {
        if (stored.at(letter).isDigit())
            digitSeen = true;
        else if (digitSeen && stored.at(letter).isLetter())
            break;
    }
    Number n;
    n.digits = digitsOf(QStringView(stored).left(letter));
    n.extensionAsWritten = stored.mid(letter).trimmed();
    n.extension = digitsOf(n.extensionAsWritten);
    if (n.digits.size() == l.ownDigits + 1 && n.digits.startsWith(QLatin1Char('1'))) {
        n.digits.remove(0, 1);
    } else if (letter == stored.size() && l.optionalDigits > 0 && n.digits.size() > l.ownDigits
               && n.digits.size() <= l.ownDigits + l.optionalDigits) {
        // Digits typed on past the number, with no word before them, are its extension.
        n.extension = n.digits.mid(l.ownDigits);
        n.digits.truncate(l.ownDigits);
    }
    return n;
}

// The pattern's places filled in order; a pattern longer than the digits ends before its
// first empty place.
QString filled(const QString &pattern, const QString &digits)
{
    QString out;
    qsizetype next = 0;
    for (const QChar c : pattern) {
        if (c != kDigit) {
            out += c;
        } else if (next < digits.size()) {
            out += digits.at(next++);
        } else {
            break;
        }
    }
    while (out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out;
}

bool fits(const Number &n, const Layout &l)
{
    return l.ownDigits > 0 && n.digits.size() == l.ownDigits && n.extension.size() <= l.optionalDigits;
}

} // namespace

namespace PhoneFormat {

bool Fits(const QString &number, const QString &format)
{
    const Layout l = layoutOf(format);
    return fits(numberOf(number.trimmed(), l), l);
}

QString Digits(const QString &number, const QString &format)
{
    const Layout l = layoutOf(format);
    const Number n = numberOf(number.trimmed(), l);
    return fits(n, l) ? n.digits + n.extension : QString();
}

QString Shown(const QString &number, const QString &format)
{
    const QString stored = number.trimmed();
    const Layout l = layoutOf(format);
    const Number n = numberOf(stored, l);
    if (l.ownDigits == 0 || n.digits.size() != l.ownDigits)
        return stored;
    const QString shown = filled(l.own, n.digits);
    if (n.extension.isEmpty())
        return shown;
    if (n.extension.size() <= l.optionalDigits)
        return filled(l.own + l.optional, n.digits + n.extension);
    return shown + QLatin1Char(' ') + n.extensionAsWritten;
}

} // namespace PhoneFormat
