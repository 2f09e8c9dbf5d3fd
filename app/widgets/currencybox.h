#pragma once
// A money field: holds an amount in ten-thousandths of the currency unit, shows it as
// currency text and reads what is typed exactly (no floating point on the way).

#include <QLineEdit>

class CurrencyBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit CurrencyBox(QWidget *parent = nullptr);

    // The amount typed, in ten-thousandths; an empty box is 0.
    qint64 Value() const;
    void SetValue(qint64 tenThousandths);

    // Currency text with two decimals, halves of a cent rounded away from zero.
    static QString Format(qint64 tenThousandths);
    // Reads an amount with an optional sign, currency symbol and group separators and up
    // to four decimals; false when the text is not such an amount. Empty text reads 0.
    static bool Parse(const QString &text, qint64 *tenThousandths);

protected:
    void focusOutEvent(QFocusEvent *event) override;
};
