#pragma once
// Places leads into the outbound lead queue for their reps. Every writer of the queue (the
// program's forwards and assignments, the engine's merge) goes through it, so a lead waits
// there at most once for one rep and one kind of message: queueing it again while it waits
// adds nothing, and the rep gets the lead once when the queue is sent.

#include "recordstore.h"

#include <QString>

class LeadQueueWriter
{
public:
    struct Row
    {
        qint64 leadId = 0;
        qint64 repId = 0;
        QString recipient;           // the rep's address
        bool recipientHasTW = false;
        int subtype = 1;             // 1 New Lead, 2 Lead Update
        QString transId{};           // only on rows of an automatic assignment
        bool receiptRequested = false;
    };

    enum class Result {
        Queued,
        AlreadyWaiting,   // the lead waits for that rep with that kind of message: no row added
    };

    // Runs its statements through the caller's cache, on the caller's connection.
    explicit LeadQueueWriter(RecordStore::StatementCache &statements) : m_statements(statements) {}

    // Adds the row unless the lead already waits for the same rep (the same rep id, or the
    // same address) with the same kind of message, failed rows and rows being sent included.
    // A row added gives the lead the history note QueuedNote when `note` is set; the note
    // stays at this installation. Raises TwError with that source.
    Result Queue(const Row &row, const QString &source, bool note = true) const;

    // The history note of a queued lead; the engine writes "Lead sent to " when it went.
    static QString QueuedNote(const QString &recipient);

private:
    RecordStore::StatementCache &m_statements;
};
