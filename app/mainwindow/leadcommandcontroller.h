#pragma once
// The main window's commands on the leads selected in its grid and the jobs it starts
// (Receive, the sends of the lead queue, Update Auto Assignments, changes of many leads):
// what each asks, runs and tells, kept apart from the window that holds the grid, the
// panels and the mail engine they work on.

#include "jobrunner.h"
#include "leadbatch.h"

#include <QList>
#include <QVariant>
#include <functional>

class SDIMain;

class LeadCommandController
{
public:
    explicit LeadCommandController(SDIMain &window) : w(window) {}

    void ForwardToRep();
    // Queues these leads for their reps, reports the outcome and, when none failed, sends
    // the queue.
    void ForwardLeads(const QList<qint64> &leadIds);
    // Sends the outbound lead queue as a job of that kind; its failures are reported.
    void SendLeadQueue(JobRunner::Job job);
    // A new rep for the selected leads, then those leads forwarded to him.
    void AssignAndSend();
    void SetDeletionMark(bool unmark);
    void ArchiveLeads(bool unarchive);
    void DeleteLeads();
    void ClearGridSelection();
    // Prints the leads selected in the grid.
    void PrintLead();

    void ReceiveLeads();
    // How the Receive job went: the lead list refreshed, failures reported.
    void ReceiveDone(const JobOutcome &outcome);
    void UpdateAutoAssignments();

    // Commands on the leads selected in the grid, through the lead dialogs.
    void FindLead();
    void AssignLeads();
    // Shows the pick-a-value dialog for the kind and applies the accepted value.
    // False when the pick was cancelled and nothing changed.
    // `then` runs on this thread once the change went through.
    bool PickAndModify(int kind, const QString &caption, std::function<void()> then = {});
    void ModifyLeads(int kind, const QVariant &value, std::function<void()> then = {});

private:
    // Runs a change of the selected leads as a job; the grid is refreshed and `after` run
    // when it went through, its error shown when it failed.
    void RunOnSelected(const QString &source, std::function<void(const LeadBatch::Progress &)> change,
                       std::function<void()> after);

    SDIMain &w;
};
