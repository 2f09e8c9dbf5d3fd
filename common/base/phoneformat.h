#pragma once
// The one form a phone number is shown in, wherever it is shown (lead window, detail panel,
// reports, the lead mail to a rep): the settings' phone format ("#" a digit, every other
// character as it stands) filled with the number's digits, whatever punctuation it was
// stored with; a number the format cannot hold is shown as it was stored.
//
// A format may end in an optional part that begins with a word, such as "  Ext. ###": a
// number without an extension leaves it out. A stored number's extension starts at the
// first word after its digits ("x12", "Ext. 12"). A leading 1 in front of a number one
// digit longer than the format (a country code: "+1 603 555 0147", "1-603-555-0147") is
// dropped.

#include <QString>

namespace PhoneFormat {

// True when the format holds the number whole: as many digits as the format's own part,
// and an extension no longer than its optional part. A masked box can show it.
bool Fits(const QString &number, const QString &format);

// The digits a box masked with the format takes for the number, extension included, when
// the number fits; else empty.
QString Digits(const QString &number, const QString &format);

// The number in the format. An extension the format has no place for follows the number
// as written. A number of another length (another country's) stays as stored, without
// surrounding blanks.
QString Shown(const QString &number, const QString &format);

} // namespace PhoneFormat
