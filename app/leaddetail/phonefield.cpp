#include "phonefield.h"

#include "phoneformat.h"

#include <QLineEdit>
#include <QVariant>

namespace {

const char *const kFormatProperty = "phoneFormat";

// Characters that mean something in an input mask and must be escaped to stand as text.
bool isMaskCharacter(QChar c)
{
    return QStringLiteral("AaNnXx90DdHhBb#><![]{}\\;").contains(c);
}

// What a masked field holds when nothing was typed: the literal characters alone.
QString literalsOf(const QString &format)
{
    QString out;
    for (QChar c : format) {
        if (c != QLatin1Char('#'))
            out += c;
    }
    return out;
}

QString digitsOf(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c.isDigit())
            out += c;
    }
    return out;
}

} // namespace

namespace PhoneField {

QString InputMask(const QString &format)
{
    if (format.trimmed().isEmpty())
        return QString();
    QString mask;
    for (QChar c : format) {
        if (c == QLatin1Char('#'))
            mask += QLatin1Char('0');   // a digit, not required
        else if (isMaskCharacter(c))
            mask += QLatin1Char('\\') + c;
        else
            mask += c;
    }
    return mask + QStringLiteral(";_");
}

void SetUp(QLineEdit *field, const QString &format)
{
    field->setProperty(kFormatProperty, format.trimmed().isEmpty() ? QString() : format);
    field->setInputMask(InputMask(format));
}

void Show(QLineEdit *field, const QString &number)
{
    // The mask only for a number it shows whole: anything else (an extension, another
    // country's number) is shown, and saved again, as it stands.
    const QString format = field->property(kFormatProperty).toString();
    const bool masked = number.isEmpty() || PhoneFormat::Fits(number, format);
    field->setInputMask(masked ? InputMask(format) : QString());
    field->setText(masked ? digitsOf(number) : number);
}

QString Text(const QLineEdit *field)
{
    const QString text = field->text();
    if (field->inputMask().isEmpty())
        return text;
    return text == literalsOf(field->property(kFormatProperty).toString()) ? QString() : text;
}

} // namespace PhoneField
