#pragma once
// The one form a phone number is shown in, wherever it is shown: the settings' phone format
// ("#" a digit, every other character as it stands) filled with the number's digits, when
// the number fits it; otherwise the number as it was stored.

#include <QString>

namespace PhoneFormat {

// True when the number is the format's digits and nothing else but blanks and punctuation:
// a number with letters (an extension), or with more or fewer digits, does not fit.
bool Fits(const QString &number, const QString &format);

// The number in the format when it fits; else as stored, without surrounding blanks.
QString Shown(const QString &number, const QString &format);

} // namespace PhoneFormat
