#pragma once
// One message of a POP3 mailbox listing: its number in this session, its size, and the
// unique id that names it across sessions.

#include <QString>

class Pop3Item
{
public:
    int number = 0;
    qint64 size = 0;
    QString uid;
};
