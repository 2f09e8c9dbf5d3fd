#pragma once
// Small helpers both deliverables share.

#include <QString>

// An empty text becomes a single blank before it is stored; anything else is unchanged.
QString NonEmpty(const QString &text);

// The text without leading and trailing blanks; tabs and other white space stay, as
// users and mail senders give them.
QString TrimBlanks(const QString &text);

// The first letter of every word upper case and every other letter lower case, as names,
// places and list entries are stored. Words are separated by white space (blanks, tabs,
// line breaks) and NUL; punctuation starts no word, so "o'BRIEN-smith" gives "O'brien-smith".
QString ProperCase(const QString &text);

// A new GUID as 32 upper-case hexadecimal digits, the form of tracking ids and owner codes.
QString NewGuidString();

// True when the machine reports a network connection that can reach beyond itself.
bool IsInternetConnected(long *flags = nullptr, QString *connectionName = nullptr);

// Makes the C library read the local time zone once instead of checking /etc/localtime
// on every date conversion, which dominates reading long lead lists. Call first in main.
void PinLocalTimeZone();

// Lets each heap keep up to 32 MB of what the program frees (and grow by as much at a
// time) instead of giving every freed stretch back to the system at once: the lists of
// thousands of rows a window makes again and again (a month of follow-ups, the Outbox, a
// report's pages) then reuse memory already mapped, where each fresh page costs a fault.
// Blocks of 128 KB and more are still mapped on their own and given back when freed.
// For the program's main, beside PinLocalTimeZone; a library leaves its host's allocator
// alone.
void KeepFreedHeap();
