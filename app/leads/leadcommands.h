#pragma once
// What the main window's commands do to the leads selected in its grid, apart from the
// window: forward them to their reps, mark and unmark them for deletion, move them into
// and out of the archive, delete them. Marking, archiving and deleting change all the
// leads in one transaction or, on a failure, none; a forward queues each lead it can.

#include "assignmentwriter.h"
#include "leadbatch.h"

#include <QList>
#include <QString>
#include <QStringList>

class Leads;

class LeadCommands
{
public:
    struct ForwardResult
    {
        int queued = 0;       // rows placed into the outbound lead queue
        bool failed = false;  // some lead could not be queued
        int unassigned = 0;   // of those, leads without a Sales Rep
        int waiting = 0;      // leads that already waited for their rep: nothing added
        int notQueued = 0;    // leads that could not be queued (of an assignment's sending)

        // Counts what an assignment with sending did about one lead.
        void Add(AssignmentWriter::Sending sending);
        // Whether the queue has anything of these leads to send.
        bool ToSend() const { return queued > 0 || waiting > 0; }
    };
    // Queues each lead for its rep. A lead of the system rep, of a rep without an e-mail
    // address, or whose lead or rep row is gone is not queued and counts as failed; the
    // others are queued all the same, each once: a lead that already waits for its rep is
    // counted as waiting.
    static ForwardResult ForwardToRep(Leads &leads, const QList<qint64> &leadIds);

    // The one box that reports a forward: its text and its title.
    struct Box
    {
        QString text;
        QString title;
    };
    // With `unassigned` leads among the failed ones, the text says to assign them first;
    // with `waiting` leads, that they already wait in the Outbox.
    static Box ForwardBox(int selectedCount, bool failed, int unassigned = 0, int waiting = 0);
    // The box that reports what an assignment with sending queued (Assign and Send after a
    // text import or a rule): the leads placed into the Outbox, those that already waited,
    // those whose rep has no address; or that the rules gave none to a rep.
    static Box AssignAndSendBox(const ForwardResult &result);

    // unmark false: the deleted flag with the history note "Marked: [Deleted]"; true: the
    // flag cleared, no note.
    // The leads collection is not needed by these three; callers on another thread may
    // pass any.
    static void SetDeletionMark(Leads &leads, const QList<qint64> &leadIds, bool unmark,
                                const LeadBatch::Progress &progress = {});
    static void Archive(Leads &leads, const QList<qint64> &leadIds, bool unarchive,
                        const LeadBatch::Progress &progress = {});
    static void Delete(Leads &leads, const QList<qint64> &leadIds, const LeadBatch::Progress &progress = {});

    // The reasons the outbound lead queue's rows carry from their last failed send, each
    // once, with the recipient: for a send whose failures went nowhere else.
    static QStringList QueueFailures(Leads &&leads);
    // The box that reports a failed send: the reasons, that the messages wait in their queue
    // and go with the next send, and the offer to open the mail log.
    static QString SendFailureText(const QStringList &reasons);
};
