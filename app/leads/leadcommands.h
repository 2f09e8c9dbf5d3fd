#pragma once
// What the main window's commands do to the leads selected in its grid, apart from the
// window: forward them to their reps, mark and unmark them for deletion, move them into
// and out of the archive, delete them. Marking, archiving and deleting change all the
// leads in one transaction or, on a failure, none; a forward queues each lead it can.

#include "leadbatch.h"

#include <QList>
#include <QString>

class Leads;

class LeadCommands
{
public:
    struct ForwardResult
    {
        int queued = 0;       // rows placed into the outbound lead queue
        bool failed = false;  // some lead could not be queued
    };
    // Queues each lead for its rep. A lead of the system rep, of a rep without an e-mail
    // address, or whose lead or rep row is gone is not queued and counts as failed; the
    // others are queued all the same.
    static ForwardResult ForwardToRep(Leads &leads, const QList<qint64> &leadIds);

    // The one box that reports a forward: its text and its title.
    struct Box
    {
        QString text;
        QString title;
    };
    static Box ForwardBox(int selectedCount, bool failed);

    // unmark false: the deleted flag with the history note "Marked: [Deleted]"; true: the
    // flag cleared, no note.
    // The leads collection is not needed by these three; callers on another thread may
    // pass any.
    static void SetDeletionMark(Leads &leads, const QList<qint64> &leadIds, bool unmark,
                                const LeadBatch::Progress &progress = {});
    static void Archive(Leads &leads, const QList<qint64> &leadIds, bool unarchive,
                        const LeadBatch::Progress &progress = {});
    static void Delete(Leads &leads, const QList<qint64> &leadIds, const LeadBatch::Progress &progress = {});
};
