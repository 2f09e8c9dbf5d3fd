#pragma once
// The one walk of a mailbox that every receive makes, whatever the mailbox: each message
// classified and handed on once, the handled ones taken out of the mailbox only after
// what they carried is committed. Downloads run ahead on a thread of their own; messages
// are stored in batches; a message over the size limit or without content stays unread
// with one mail-log row; one that fails stays for the next receive while the walk goes on;
// a stop request is seen between messages. Cut off at any moment, a receive has either
// stored a message and recorded it as handled, or left it in the mailbox.

#include <QString>

class Mailbox;

class ReceiveLoop
{
public:
    struct Outcome
    {
        long leads = 0;      // messages of a lead kind met (handled now or before)
        bool lost = false;   // the connection dropped: the walk ended early
        bool failed = false; // lost, or the log-off that makes the removals take effect failed
    };

    // Walks the mailbox once and logs off. Failures of single messages go to the mail log;
    // one that ends the walk (the database refusing a commit) is raised.
    static Outcome Walk(Mailbox &mailbox);

    // Whether a classified message is one the engine handles.
    static bool IsLeadKind(long kind);
};
