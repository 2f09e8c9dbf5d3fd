/*
 * Keeps an amount as text in the box and as whole ten-thousandths in code: Parse reads the text,
 * Format writes it, and both use the default locale. The validator runs Parse on typed edits,
 * Value runs it on each read, and leaving the field rewrites the text through SetValue.
 */
#include "currencybox.h"

#include <QLocale>
#include <QValidator>
#include <limits>

namespace {

// Lets through only what reads as an amount, so the value is never a guess.
class AmountValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        qint64 v = 0;
        // There is no Intermediate state: QLineEdit refuses an edit that gives Invalid, so
        // half-typed text such as a lone minus sign has to parse too; it reads as 0.
        return CurrencyBox::Parse(input, &v) ? Acceptable : Invalid;
    }
};

} // namespace

CurrencyBox::CurrencyBox(QWidget *parent)
    : QLineEdit(parent)
{
    setValidator(new AmountValidator(this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetValue(0);
}

qint64 CurrencyBox::Value() const
{
    qint64 v = 0;
    // Parse writes its result only on success, so v stays 0 for text it refuses.
    Parse(text(), &v);
    return v;
}

void CurrencyBox::SetValue(qint64 tenThousandths)
{
    setText(Format(tenThousandths));
}

QString CurrencyBox::Format(qint64 tenThousandths)
{
    const QLocale locale;
    const bool negative = tenThousandths < 0;
    // Work on the magnitude in unsigned arithmetic so the smallest value does not overflow.
    quint64 magnitude = negative ? quint64(0) - quint64(tenThousandths) : quint64(tenThousandths);
    quint64 cents = magnitude / 100;
    // 12350 gives 123 cents with 50 left over, which rounds up to 124 and shows as 1.24; -12350
    // shows as -1.24, since the sign is put back afterwards.
    if (magnitude % 100 >= 50)
        ++cents;
    const QString units = locale.toString(qulonglong(cents / 100));
    const QString fraction = QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    const QString amount = locale.currencySymbol() + units + locale.decimalPoint() + fraction;
    return negative ? locale.negativeSign() + amount : amount;
}

bool CurrencyBox::Parse(const QString &text, qint64 *tenThousandths)
{
    const QLocale locale;
    QString t = text.trimmed();
    const QString symbol = locale.currencySymbol();
    bool negative = false;
    if (t.startsWith(locale.negativeSign()) || t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t = t.mid(1).trimmed();
    }
    if (!symbol.isEmpty() && t.startsWith(symbol))
        t = t.mid(symbol.size()).trimmed();
    t.remove(locale.groupSeparator());
    const QString point = locale.decimalPoint();
    const qsizetype at = t.indexOf(point);
    const QString whole = at < 0 ? t : t.left(at);
    const QString fraction = at < 0 ? QString() : t.mid(at + point.size());
    if (fraction.size() > 4)
        return false;
    for (const QString &digits : {whole, fraction}) {
        for (const QChar c : digits) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
    }
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 10000 - 1;
    // With at most 14 digits toLongLong cannot overflow, and the units times 10000 stay within
    // qint64.
    if (whole.size() > 14)
        return false;
    const qint64 units = whole.isEmpty() ? 0 : whole.toLongLong();
    if (units > limit)
        return false;
    // Padding on the right makes the decimals count as ten-thousandths: 12.5 has the fraction 5,
    // padded to 5000, so the value is 120000 + 5000 = 125000.
    const qint64 parts = fraction.isEmpty() ? 0 : QString(fraction).leftJustified(4, QLatin1Char('0')).toLongLong();
    const qint64 value = units * 10000 + parts;
    *tenThousandths = negative ? -value : value;
    return true;
}

void CurrencyBox::focusOutEvent(QFocusEvent *event)
{
    // The box keeps only two decimals once left: 1.2345 reads as 12345 and is rewritten as 1.23,
    // so Value then gives 12300.
    SetValue(Value());
    QLineEdit::focusOutEvent(event);
}
