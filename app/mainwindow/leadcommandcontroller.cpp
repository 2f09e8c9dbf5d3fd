/*
 * Carries out the main window's lead commands: it takes the selected ids from the grid, asks for
 * confirmation or a value where needed, and hands the work to the job runner. Changes to leads go
 * through RunOnSelected(), which reloads the view on success and then runs the follow-up step;
 * sending and receiving mail start jobs of their own. Ids and settings are copied into a job
 * before it starts, so its work does not touch the grid. Each outcome handler looks for a pending
 * close first, and in that case goes on with the close and shows nothing.
 */
#include "leadcommandcontroller.h"
#include "ui_sdimain.h"

#include "autoassignmentupdate.h"
#include "frmmodify.h"
#include "frmsearch.h"
#include "leadcommands.h"
#include "leaddetailpanel.h"
#include "leadgrid.h"
#include "leadgridmodel.h"
#include "leadmodify.h"
#include "leadprint.h"
#include "leads.h"
#include "mailutil.h"
#include "messageservice.h"
#include "sdimain.h"
#include "twerror.h"
#include "waitcursor.h"

#include <QScopeGuard>
#include <QTreeView>

void LeadCommandController::ForwardToRep()
{
    ForwardLeads(w.ui->leadGrid->SelectedLeadIds());
}

// Queues the leads, tells the user the counts and only then starts the send. AssignAndSend()
// passes in ids it took earlier, so the grid's selection is not read here.
void LeadCommandController::ForwardLeads(const QList<qint64> &selected)
{
    const LeadCommands::ForwardResult result = LeadCommands::ForwardToRep(*w.m_leads, selected);
    const LeadCommands::Box box =
        LeadCommands::ForwardBox(int(selected.size()), result.failed, result.unassigned, result.waiting);
    MessageService::Show(&w, {QMessageBox::Information, box.title, box.text, QMessageBox::Ok});
    // What was queued waits in the Outbox until a forward ends without a failure.
    if (result.failed)
        return;
    SendLeadQueue(JobRunner::Job::ForwardToRep);
}

void LeadCommandController::SendLeadQueue(JobRunner::Job job)
{
    // Checked before the job starts, so the error is raised to the caller of the command.
    if (!w.m_mail)
        throw TwError(91, QStringLiteral("ForwardToRep"), QStringLiteral("Object variable or With block variable not set"));
    // The job keeps this plain pointer, so the mail object must outlive it.
    MailUtil *mail = w.m_mail.get();
    const bool started = JobRunner::Instance().Start(
        job,
        [mail](JobContext &context) {
            if (mail->SendOutboundLeads())
                return;
            // The engine's own texts come first. The queue is asked for reasons only when there
            // are none and the job was not cancelled, since a stop needs no explanation.
            QStringList reasons = mail->Failures();
            // A message refused on its own leaves its reason on its queue row, not in the log.
            if (reasons.isEmpty() && !context.Cancelled())
                reasons = LeadCommands::QueueFailures(Leads());
            context.AddFailures(reasons);
        },
        [this, job](const JobOutcome &outcome) {
            if (w.m_closePending) {
                w.ClosePending();
                return;
            }
            if (outcome.failures.isEmpty())
                return;
            // One send serves two commands, so the box takes its title from the job.
            const QString title = job == JobRunner::Job::AssignAndSend ? QStringLiteral("Assign and Send")
                                                                        : QStringLiteral("Forward to Sales Rep");
            if (MessageService::Show(&w, {QMessageBox::Warning, title,
                                            LeadCommands::SendFailureText(outcome.failures),
                                            QMessageBox::Yes | QMessageBox::No})
                == QMessageBox::Yes)
                w.ShowMailLog();
        });
    // The leads were queued before this point, so a refused start leaves them waiting rather than
    // undoing the forward.
    if (!started)
        throw TwError(TwErr::Fail, QStringLiteral("ForwardToRep"),
                      QStringLiteral("Please wait until the mail work that runs now is done; the leads wait in the "
                                     "Outbox and go with the next send."));
}

void LeadCommandController::SetDeletionMark(bool unmark)
{
    if (w.ui->leadGrid->Model()->rowCount() == 0)
        return;
    // The ids are read while the arguments are built, on the window's side; the job works on that
    // copy with a Leads object of its own.
    RunOnSelected(QStringLiteral("MarkLeadforDeletion"),
                  [ids = w.ui->leadGrid->SelectedLeadIds(), unmark](const LeadBatch::Progress &progress) {
                      Leads leads;
                      LeadCommands::SetDeletionMark(leads, ids, unmark, progress);
                  },
                  [this] { ClearGridSelection(); });
}

void LeadCommandController::ArchiveLeads(bool unarchive)
{
    if (w.ui->leadGrid->Model()->rowCount() == 0)
        return;
    const QString question = unarchive ? QStringLiteral("Are you sure you wish to Un-Archive the selected lead(s)?")
                                       : QStringLiteral("Are you sure you wish to Archive the selected lead(s)?");
    if (MessageService::Show(&w, {QMessageBox::Information, QStringLiteral("Confirmation"), question,
                                    QMessageBox::Yes | QMessageBox::No})
        != QMessageBox::Yes)
        return;
    // The selection is read after the answer to the box, not before it.
    RunOnSelected(QStringLiteral("Archive"),
                  [ids = w.ui->leadGrid->SelectedLeadIds(), unarchive](const LeadBatch::Progress &progress) {
                      Leads leads;
                      LeadCommands::Archive(leads, ids, unarchive, progress);
                  },
                  [this] { ClearGridSelection(); });
}

void LeadCommandController::DeleteLeads()
{
    if (MessageService::Show(&w, {QMessageBox::Information, QStringLiteral("Confirmation"),
                                    QStringLiteral("Are you sure you wish to permanently delete the selected lead(s) ?"),
                                    QMessageBox::Yes | QMessageBox::No})
        != QMessageBox::Yes)
        return;
    RunOnSelected(QStringLiteral("DeleteLead"),
                  [ids = w.ui->leadGrid->SelectedLeadIds()](const LeadBatch::Progress &progress) {
                      Leads leads;
                      LeadCommands::Delete(leads, ids, progress);
                  },
                  [this] { ClearGridSelection(); });
}

// Shared path for changes to the selected leads. change runs in the job and gets a progress
// callback; after runs back in the window, only when change brought no error and the view was
// reloaded. source names the command in the error raised when the runner takes no new job.
void LeadCommandController::RunOnSelected(const QString &source, std::function<void(const LeadBatch::Progress &)> change,
                            std::function<void()> after)
{
    const bool started = JobRunner::Instance().Start(
        JobRunner::Job::MassCommand,
        [change = std::move(change)](JobContext &context) {
            // The batch reports from inside its transaction, so the progress is posted, not waited for.
            change([&context](qint64 done, qint64 total) { context.PostProgress(int(done), int(total)); });
        },
        [this, after = std::move(after)](const JobOutcome &outcome) {
            // With the window about to close, neither a reload nor a message is wanted.
            if (w.m_closePending) {
                w.ClosePending();
                return;
            }
            MessageService::Guard(&w, [&] {
                if (outcome.error) {
                    // All the leads changed or none did; the grid shows which.
                    w.ui->leadGrid->TryUpdateView();
                    std::rethrow_exception(outcome.error);
                }
                // Reached only without an error, as the rethrow leaves the block. The reload comes
                // before after(), so that step works on the new view.
                w.UpdateView();
                if (after)
                    after();
            });
        });
    if (!started)
        throw TwError(TwErr::Fail, source,
                      QStringLiteral("Please wait until the work that runs now is done, then try again."));
}

void LeadCommandController::ClearGridSelection()
{
    w.ui->leadGrid->View()->clearSelection();
}

void LeadCommandController::PrintLead()
{
    LeadPrint::Print(&w, w.ui->leadGrid->SelectedLeadIds());
}

void LeadCommandController::UpdateAutoAssignments()
{
    if (JobRunner::Instance().InWindowCommand())
        return;
    // The leads are assigned on the runner's thread, each as a change of its own, so a stop
    // between two leads leaves the ones before it assigned and the rest with the system rep.
    JobRunner::Instance().Start(
        JobRunner::Job::UpdateAutoAssignments,
        [](JobContext &job) {
            // The callback both reports the position and answers whether to go on: false, after a
            // cancel, ends the run.
            AutoAssignmentUpdate::Run([&job](int position, int total) {
                job.Progress(position, total);
                return !job.Cancelled();
            });
        },
        [this](const JobOutcome &outcome) {
            if (w.m_closePending) {
                w.ClosePending();
                return;
            }
            // A failing lead stops the run: the list is left as it was and the error told.
            if (!outcome.failure.isEmpty()) {
                MessageService::Critical(&w, QStringLiteral("Tarnwick"), outcome.failure);
                return;
            }
            // This runs as a callback of the runner, so a failed refresh is shown here instead of
            // being thrown on.
            try {
                WaitCursor cursor;
                w.RefreshLeads();
            } catch (const TwError &e) {
                MessageService::Critical(&w, QStringLiteral("Tarnwick"), e.description());
            }
        });
}

void LeadCommandController::ReceiveLeads()
{
    const auto answer = MessageService::Show(
        &w, {QMessageBox::Information, QStringLiteral("Search for Incoming Leads"),
               QStringLiteral("Are you sure you want to check your Email Inbox for New/Updated Leads?"),
               QMessageBox::Yes | QMessageBox::No});
    if (answer != QMessageBox::Yes)
        return;
    if (!w.m_mail)
        throw TwError(TwErr::ObjectNotSet, QStringLiteral("ReceiveLeads"),
                      QStringLiteral("Object variable or With block variable not set"));

    // The engine runs on the job runner's thread: the window repaints and takes input, the
    // runner disables what the receive would disturb, and a close asks to stop it.
    MailUtil *mail = w.m_mail.get();
    const bool started = JobRunner::Instance().Start(
        JobRunner::Job::Receive,
        [mail](JobContext &context) {
            // The status bar counts the messages of the mailbox as the walk goes.
            mail->SetProgress([&context](int done, int total) { context.PostProgress(done, total); });
            // The callback refers to context, which belongs to this job. The guard takes it off
            // the engine on every way out, the early return and an exception included.
            const auto unhook = qScopeGuard([mail] { mail->SetProgress({}); });
            // False from FindLeads also means that nothing was recognised: the failure texts
            // the calls carry tell a failure, whether or not the mail log could take them.
            mail->FindLeads();
            // Collected before CleanandMove() runs, so the texts of the two steps stay under their
            // own headings.
            const QStringList mailErrors = mail->Failures();
            if (!mailErrors.isEmpty())
                context.AddFailures({QStringLiteral("Checking the Email Inbox for leads did not succeed:\n")
                                     + mailErrors.join(QLatin1Char('\n'))});
            // A stop between the steps skips the move into the lead list.
            if (context.Cancelled())
                return;
            mail->CleanandMove();
            const QStringList mergeErrors = mail->Failures();
            if (!mergeErrors.isEmpty())
                context.AddFailures({QStringLiteral("Moving the received leads into the lead list did not succeed:\n")
                                     + mergeErrors.join(QLatin1Char('\n'))});
        },
        [this](const JobOutcome &outcome) { ReceiveDone(outcome); });
    if (!started)
        throw TwError(TwErr::Fail, QStringLiteral("ReceiveLeads"),
                      QStringLiteral("Please wait until the mail work that runs now is done."));
}

void LeadCommandController::ReceiveDone(const JobOutcome &outcome)
{
    if (w.m_closePending) {
        w.ClosePending();
        return;
    }
    // The list is reloaded even after failures, since part of the leads may have come in.
    MessageService::Guard(&w, [this] { w.RefreshLeads(); });
    if (outcome.failures.isEmpty())
        return;
    // There can be a text for each of the two steps; blank lines set them apart, with the question
    // last.
    QStringList parts = outcome.failures;
    parts << QStringLiteral("Do you wish to see the mail log now?");
    if (MessageService::Show(&w, {QMessageBox::Warning, QStringLiteral("Search for Incoming Leads"),
                                    parts.join(QStringLiteral("\n\n")), QMessageBox::Yes | QMessageBox::No})
        == QMessageBox::Yes)
        w.ShowMailLog();
}

void LeadCommandController::FindLead()
{
    try {
        frmSearch dlg(&w);
        dlg.exec();
        if (dlg.IsCancelled())
            return;
        w.OpenLead(dlg.SelectedLeadID());
    } catch (const TwError &e) {
        // Keeps the error's number and passes it on under the name "Open Lead".
        throw e.rethrownAs(e.number(), QStringLiteral("Open Lead"));
    }
}

void LeadCommandController::AssignLeads()
{
    if (w.ui->leadGrid->Model()->rowCount() == 0 || w.ui->sui1->ItemCount() == 0)
        return;
    PickAndModify(LeadModify::SalesRep, QStringLiteral("Select a new Sales Rep"));
}

// Returns false only when the dialog was cancelled, and then nothing changes. True means that the
// change was handed to the runner, not that it is done; then runs later, after a success.
bool LeadCommandController::PickAndModify(int kind, const QString &caption, std::function<void()> then)
{
    // Declared outside the block so that the value outlives the dialog, which is destroyed before
    // the change starts.
    QVariant value;
    {
        frmModify dlg(&w);
        dlg.ModifyType(kind);
        dlg.setWindowTitle(caption);
        dlg.exec();
        if (dlg.IsCancelled())
            return false;
        value = dlg.SelectedValue();
    }
    if (kind == LeadModify::RegionCode)
        w.ReloadRegionCodes();
    ModifyLeads(kind, value, std::move(then));
    return true;
}

void LeadCommandController::AssignAndSend()
{
    // The reload after the change clears the selection, so the leads are taken first.
    const QList<qint64> selected = w.ui->leadGrid->SelectedLeadIds();
    // Forwarding has to wait for the change to finish, so it goes in as the follow-up step: pick,
    // change, reload, then forward. A cancel or a failed change forwards nothing.
    PickAndModify(LeadModify::SalesRep, QStringLiteral("Select a new Sales Rep"),
                  [this, selected] { ForwardLeads(selected); });
}

void LeadCommandController::ModifyLeads(int kind, const QVariant &value, std::function<void()> then)
{
    RunOnSelected(QStringLiteral("ModifyLeads"),
                  [kind, value, ids = w.ui->leadGrid->SelectedLeadIds()](const LeadBatch::Progress &progress) {
                      LeadModify::Apply(kind, value, ids, progress);
                  },
                  [this, then = std::move(then)] {
                      // The figures are renewed before then(), which may open boxes and start a
                      // job of its own.
                      w.RefreshRepStats();
                      if (then)
                          then();
                  });
}
