#pragma once
// The phone fields of the lead window: the settings' phone formats ("#" a digit, every other
// character shown as it stands) turned into the fields' input masks, and the field's text
// as a lead stores it.

#include <QString>

class QLineEdit;

namespace PhoneField {

// The input mask for a phone format; an empty format gives no mask.
QString InputMask(const QString &format);

// Gives the field the format and shows a stored number in it. A number that does not fit
// the format (too many digits, another country's layout) is shown without the mask, so
// that saving never cuts it.
void SetUp(QLineEdit *field, const QString &format);
void Show(QLineEdit *field, const QString &number);

// The number as the field shows it; empty when nothing was typed into the mask.
QString Text(const QLineEdit *field);

} // namespace PhoneField
