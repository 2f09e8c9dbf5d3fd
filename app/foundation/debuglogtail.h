#pragma once
// The part of the debug log a support message carries: the whole log while it is small,
// otherwise its most recent part, from the start of a line, under a note that says what
// was left out. A log that ran for weeks would otherwise make a message no server takes.

#include <QString>

struct DebugLogTail
{
    static constexpr qint64 Limit = 512 * 1024;

    QString text;     // what the message carries, with the note when cut
    bool cut = false; // older entries were left out

    // Reads the log file at path. Throws TwError when it cannot be read.
    static DebugLogTail Read(const QString &path, qint64 limit = Limit);
};
