#pragma once
// The one rule a lead's own columns are tidied by, wherever a lead comes in: the lead
// window, the text import, web leads and the lead files the engine reads.

#include <QString>

// The value trimmed of blanks: names, addresses, city and county in proper case; a state of
// exactly two characters in upper case (a code), any other in proper case; every other
// column (e-mail, phones, zip, country, region, campaign) as given, since case carries
// meaning there or is the sender's own.
QString TidyLeadValue(const QString &column, const QString &value);
