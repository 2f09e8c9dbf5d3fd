/*
 * Compares a number's digit count with the format's "#" count and, when they agree, writes the
 * digits into those places.
 */
#include "phoneformat.h"

namespace PhoneFormat {

bool Fits(const QString &number, const QString &format)
{
    if (format.trimmed().isEmpty())
        return false;
    qsizetype digits = 0;
    for (const QChar c : number) {
        if (c.isDigit())
            ++digits;
        else if (c.isLetter() || c == QLatin1Char('+'))
            return false;
    }
    // Without the first test, a number with no digits would fit a format with no "#", as 0 equals
    // 0.
    return digits > 0 && digits == format.count(QLatin1Char('#'));
}

QString Shown(const QString &number, const QString &format)
{
    const QString stored = number.trimmed();
    if (!Fits(stored, format))
        return stored;
    QString digits;
    for (const QChar c : stored) {
        if (c.isDigit())
            digits += c;
    }
    QString out;
    qsizetype next = 0;
    // Fits has ensured one digit for each "#", so next stays in range: "555 1234" in "###-####"
    // gives "555-1234".
    for (const QChar c : format)
        out += c == QLatin1Char('#') ? digits.at(next++) : c;
    return out;
}

} // namespace PhoneFormat
