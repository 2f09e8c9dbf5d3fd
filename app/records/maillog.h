#pragma once
// The mail log as the program reads it: the rows the mail engine writes for each step of
// reading and sending mail, listed newest first, and emptied on request and at exit; and,
// around a call of the engine, the error rows that call wrote.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class MailLog
{
public:
    struct Entry
    {
        QDateTime actiondate;
        QString action;
        bool iserr = false;
    };

    // Hands every row to addRow, newest first; rows of one moment come in the order they
    // were written, the later first. A failure reaches the caller after the rows read so far.
    static void Load(const std::function<void(const Entry &)> &addRow);

    // Deletes every row.
    static void Clear();

    // The key of the newest row; 0 when the log is empty.
    static qint64 LastId();

    // The texts of the error rows written after row `after` (up to and including row
    // `upTo` when it is positive), oldest first.
    static QStringList ErrorsAfter(qint64 after, qint64 upTo = 0);
};
