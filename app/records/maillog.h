#pragma once
// The mail log as the program reads it around a call of the mail engine: where the log
// stood before the call, and the error rows the call wrote.

#include <QStringList>

namespace Maillog {

// The key of the newest row; 0 when the log is empty.
qint64 LastId();

// The texts of the error rows written after row `after` (up to and including row
// `upTo` when it is positive), oldest first.
QStringList ErrorsAfter(qint64 after, qint64 upTo = 0);

// Empties the log (at shutdown).
void Clear();

} // namespace Maillog
