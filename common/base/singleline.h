#pragma once
// One-line fields (names, addresses, phone numbers, e-mail addresses) as they are stored.

#include <QString>

// Every line break (CR LF, CR, LF, vertical tab, form feed, next line, line and paragraph
// separator) becomes one blank, so a value can neither add a recipient nor start a line of
// its own where it is written out.
QString OneLine(const QString &text);
