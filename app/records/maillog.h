#pragma once
// The mail log as the program reads it: the rows the mail engine writes for each step of
// reading and sending mail, listed newest first, and emptied on request and at exit.

#include <QDateTime>
#include <QString>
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
};
