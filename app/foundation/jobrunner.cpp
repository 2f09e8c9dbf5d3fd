#include "jobrunner.h"

#include "modconnection.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QVariant>
#include <memory>

namespace {

JobRunner *g_instance = nullptr;

void endInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

// Commands that start a job: with one job at a time, every job disables them all.
const QStringList &jobStarters()
{
    static const QStringList names = {
        QStringLiteral("tbrRCV"),          // Receive
        QStringLiteral("mnuSendOnly"),     // Forward to Sales Rep
        QStringLiteral("mnuAssignSend"),   // Assign and Send
        QStringLiteral("mnuUpdateAuto"),   // Update Auto Assignments
        QStringLiteral("mnuAssignments"),  // the rules window, which runs the re-assignment
        QStringLiteral("mnuSettings"),     // the profile: folder list and connection tests
        QStringLiteral("mnuImport"),       // the map editor lists the account's folders
        QStringLiteral("mnuSendLogFile"),  // the support message
        QStringLiteral("tbrPR"),           // printing
        QStringLiteral("mnuPrintLead"),
        QStringLiteral("actPrint"),        // the reports pane's print and save as PDF
        QStringLiteral("actSavePdf"),
    };
    return names;
}

// Commands that change leads one by one (rep, status, region, deletion mark, archive).
const QStringList &leadChanges()
{
    static const QStringList names = {
        QStringLiteral("tbrAssign"),  QStringLiteral("mnuAssign"),     QStringLiteral("tbrSS"),
        QStringLiteral("mnuStatus"),  QStringLiteral("tbrRC"),         QStringLiteral("mnuRegion"),
        QStringLiteral("tbrRM"),      QStringLiteral("mnuRemove"),     QStringLiteral("mnuMarkforDel"),
        QStringLiteral("mnuRestoreDeletion"), QStringLiteral("mnuArchive"), QStringLiteral("mnuUnarchive"),
    };
    return names;
}

} // namespace

bool JobContext::Cancelled() const
{
    return m_runner->m_cancel.load();
}

void JobContext::Progress(int done, int total)
{
    const auto job = JobRunner::Job(m_job);
    QMetaObject::invokeMethod(m_runner, [runner = m_runner, job, done, total] {
        if (runner->Running() == job)
            emit runner->Progressed(job, done, total);
    }, Qt::BlockingQueuedConnection);
}

void JobContext::PostProgress(int done, int total)
{
    const auto job = JobRunner::Job(m_job);
    QMetaObject::invokeMethod(m_runner, [runner = m_runner, job, done, total] {
        if (runner->Running() == job)
            emit runner->Progressed(job, done, total);
    }, Qt::QueuedConnection);
}

bool JobContext::HoldAsked() const
{
    return m_runner->m_hold.load();
}

bool JobContext::Held()
{
    std::unique_lock lock(m_runner->m_holdMutex);
    if (m_runner->m_hold && !m_runner->m_cancel) {
        m_runner->m_waitingInHold = true;
        m_runner->m_holdChanged.wait(lock, [runner = m_runner] { return !runner->m_hold || runner->m_cancel; });
        m_runner->m_waitingInHold = false;
    }
    return m_runner->m_cancel.load();
}

JobRunner &JobRunner::Instance()
{
    if (!g_instance) {
        g_instance = new JobRunner;
        // The worker thread is joined while the application object still exists.
        qAddPostRoutine(endInstance);
    }
    return *g_instance;
}

JobRunner::JobRunner()
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("JobRunner"));
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread->start();
}

JobRunner::~JobRunner()
{
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

QList<JobRunner::Job> JobRunner::Jobs()
{
    return {Job::Receive,       Job::SendLeads,      Job::SendNotes,      Job::SendMail,
            Job::SendReceipts,  Job::ForwardToRep,   Job::AssignAndSend,  Job::NoteSend,
            Job::EmailSend,     Job::FolderList,     Job::ConnectionTest, Job::SupportMessage,
            Job::UpdateAutoAssignments, Job::Reassignment, Job::Report,
            Job::MassCommand,   Job::TextImport};
}

QString JobRunner::Caption(Job job)
{
    switch (job) {
    case Job::Receive: return QStringLiteral("Searching for leads..");
    case Job::SendLeads: return QStringLiteral("Sending leads..");
    case Job::SendNotes: return QStringLiteral("Sending notes..");
    case Job::SendMail: return QStringLiteral("Sending e-mail..");
    case Job::SendReceipts: return QStringLiteral("Sending receipts..");
    case Job::ForwardToRep: return QStringLiteral("Forwarding leads to their sales reps..");
    case Job::AssignAndSend: return QStringLiteral("Sending the assigned leads..");
    case Job::NoteSend: return QStringLiteral("Sending the note..");
    case Job::EmailSend: return QStringLiteral("Sending the e-mail..");
    case Job::FolderList: return QStringLiteral("Listing the mail folders..");
    case Job::ConnectionTest: return QStringLiteral("Testing the mail connection..");
    case Job::SupportMessage: return QStringLiteral("Sending the message to support..");
    case Job::UpdateAutoAssignments: return QStringLiteral("Updating auto assignments..");
    case Job::Reassignment: return QStringLiteral("Assigning unassigned leads..");
    case Job::Report: return QStringLiteral("Preparing the report..");
    case Job::MassCommand: return QStringLiteral("Changing the selected leads..");
    case Job::TextImport: return QStringLiteral("Importing the text file..");
    }
    return {};
}

QStringList JobRunner::DisabledCommands(Job job)
{
    // Deleting a lead takes its queue rows; changing users or rules changes whom a lead goes
    // to; the text import and the merge both add leads; compacting needs the file alone.
    const QStringList deletion = {QStringLiteral("mnuDeletePerm")};
    const QStringList people = {QStringLiteral("mnuReps")};
    const QStringList intake = {QStringLiteral("mnuText"), QStringLiteral("mnuCompact")};
    switch (job) {
    case Job::Receive:
        // New leads, lead updates, notes and rep changes arrive; the maps are read.
        return jobStarters() + leadChanges() + deletion + people + intake
               + QStringList{QStringLiteral("mnuLeadCampaigns"), QStringLiteral("mnuCustomData")};
    case Job::SendLeads:
    case Job::SendNotes:
    case Job::SendMail:
    case Job::SendReceipts:
    case Job::ForwardToRep:
    case Job::AssignAndSend:
    case Job::NoteSend:
    case Job::EmailSend:
        // Queue rows are claimed and removed, history notes written to the leads sent.
        return jobStarters() + deletion + people + QStringList{QStringLiteral("mnuCompact")};
    case Job::FolderList:
    case Job::ConnectionTest:
    case Job::SupportMessage:
    case Job::Report:
        return jobStarters();
    case Job::UpdateAutoAssignments:
    case Job::Reassignment:
        // Reps, counters and notes of the unassigned leads change.
        return jobStarters() + leadChanges() + deletion + people + intake;
    case Job::MassCommand:
        // The selected leads change, or go with their queue rows; the other lead commands
        // would touch the same leads, and a lead window opened on one of them would save
        // back what the command changes.
        return jobStarters() + leadChanges() + deletion
               + QStringList{QStringLiteral("mnuCompact"), QStringLiteral("mnuOpen")};
    case Job::TextImport:
        // New leads are added and assigned, with the custom values and the campaign the map
        // names; the map itself is written.
        return jobStarters() + people + intake
               + QStringList{QStringLiteral("mnuLeadCampaigns"), QStringLiteral("mnuCustomData")};
    }
    return jobStarters();
}

bool JobRunner::IsAllowed(const QString &command) const
{
    if (InWindowCommand())
        return false;
    return !m_running || !DisabledCommands(*m_running).contains(command);
}

JobRunner::WindowCommand::WindowCommand()
{
    ++Instance().m_windowCommands;
}

JobRunner::WindowCommand::~WindowCommand()
{
    --Instance().m_windowCommands;
}

void JobRunner::AddCommand(QObject *command)
{
    if (!command || m_commands.contains(command))
        return;
    m_commands.append(command);
    if (m_running && !IsAllowed(command->objectName()) && command->property("enabled").toBool()) {
        command->setProperty("enabled", false);
        m_disabled.append(command);
    }
}

void JobRunner::disableFor(Job job)
{
    const QStringList names = DisabledCommands(job);
    m_commands.removeAll(QPointer<QObject>());
    for (const QPointer<QObject> &command : std::as_const(m_commands)) {
        if (names.contains(command->objectName()) && command->property("enabled").toBool()) {
            command->setProperty("enabled", false);
            m_disabled.append(command);
        }
    }
}

void JobRunner::restoreCommands()
{
    for (const QPointer<QObject> &command : std::as_const(m_disabled))
        if (command)
            command->setProperty("enabled", true);
    m_disabled.clear();
}

bool JobRunner::Start(Job job, Work work, Done done)
{
    if (m_running)
        return false;
    m_running = job;
    m_cancel = false;
    setHold(false);
    if (m_stopHook)
        m_stopHook(false);
    disableFor(job);
    emit Started(job, Caption(job));

    QMetaObject::invokeMethod(m_context, [this, job, work = std::move(work), done = std::move(done)] {
        JobOutcome outcome;
        JobContext context(this, int(job));
        // Whatever the work throws ends the job as failed; the worker thread goes on.
        try {
            work(context);
        } catch (const TwError &e) {
            outcome.failure = e.description();
            outcome.error = std::current_exception();
        } catch (const std::exception &e) {
            outcome.failure = QString::fromLocal8Bit(e.what());
            outcome.error = std::current_exception();
        } catch (...) {
            outcome.failure = QStringLiteral("An unexpected error ended the work.");
            outcome.error = std::current_exception();
        }
        // The job's own program connection goes with it: the next job may work on another
        // database, and no read or lock outlives the job.
        try {
            CloseConnection();
        } catch (...) {
        }
        outcome.cancelled = m_cancel.load();
        outcome.failures = context.m_failures;
        if (!outcome.failure.isEmpty())
            outcome.failures.append(outcome.failure);
        QMetaObject::invokeMethod(this, [this, job, outcome, done] { finish(job, outcome, done); },
                                  Qt::QueuedConnection);
    }, Qt::QueuedConnection);
    return true;
}

TwError JobRunner::stillRunning(const QString &source) const
{
    return TwError(TwErr::Fail, source,
                   QStringLiteral("Please wait: %1 is still running.").arg(Caption(*m_running).chopped(2).toLower()));
}

void JobRunner::finish(Job job, const JobOutcome &outcome, const Done &done)
{
    m_running.reset();
    m_cancel = false;
    setHold(false);
    restoreCommands();
    emit Finished(job, outcome.cancelled, outcome.failures);
    if (done)
        done(outcome);
}

bool JobRunner::Run(Job job, Work work)
{
    if (m_running)
        throw stillRunning(QStringLiteral("Run"));
    // Shared with `done`, which runs after this frame is gone when the wait ends early.
    auto result = std::make_shared<std::optional<JobOutcome>>();
    Start(job, std::move(work), [result](const JobOutcome &outcome) { *result = outcome; });
    waitUntil([result] { return result->has_value(); });
    if ((*result)->error)
        std::rethrow_exception((*result)->error);
    return !(*result)->cancelled;
}

void JobRunner::waitUntil(const std::function<bool()> &ended)
{
    while (!ended()) {
        QEventLoop loop;
        bool finished = false;
        // `done` runs in the same event as Finished, so the loop ends after it. A job that
        // `done` starts in turn (a send after a change) is waited for as well.
        const QMetaObject::Connection c = connect(this, &JobRunner::Finished, &loop, [&finished, &loop] {
            finished = true;
            loop.quit();
        });
        loop.exec();
        disconnect(c);
        if (finished)
            continue;
        // Only the application's quit ends the loop otherwise, and from then on every event
        // loop returns at once. The work may still use the caller's frame (and the window's
        // thread for its progress), so each job is stopped and awaited here, events processed.
        while (!ended()) {
            Cancel();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
}

void JobRunner::RunBlocking(const std::function<void()> &step)
{
    if (m_running)
        throw stillRunning(QStringLiteral("RunBlocking"));
    std::exception_ptr failure;
    QMetaObject::invokeMethod(m_context, [&step, &failure] {
        try {
            step();
        } catch (...) {
            failure = std::current_exception();
        }
    }, Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

void JobRunner::Cancel()
{
    if (!m_running || m_cancel)
        return;
    {
        // Under the hold's lock, so a job just going to wait in Held sees the stop.
        std::lock_guard lock(m_holdMutex);
        m_cancel = true;
    }
    m_holdChanged.notify_all();
    if (m_stopHook)
        m_stopHook(true);
}

void JobRunner::setHold(bool hold)
{
    {
        std::lock_guard lock(m_holdMutex);
        m_hold = hold;
    }
    m_holdChanged.notify_all();
}

void JobRunner::Hold()
{
    if (m_running)
        setHold(true);
}

void JobRunner::Release(bool stop)
{
    if (stop)
        Cancel();
    setHold(false);
}

void JobRunner::WaitForStop()
{
    waitUntil([this] { return !m_running; });
}
