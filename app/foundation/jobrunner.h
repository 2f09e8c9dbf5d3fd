#pragma once
// The one way the program runs long work (mail, sends, commands over many leads): a window
// hands the runner a named job, which runs on the runner's worker thread (where the mail
// engine lives too), one job at a time across the whole program. Meanwhile the windows
// repaint and take input, the status bar says what runs, and the commands that would touch
// the same data are disabled, as the runner's one table says.
//
//   JobRunner::Instance().Start(JobRunner::Job::Receive,
//       [](JobContext &job) { ... job.Cancelled() between messages ... },
//       [](const JobOutcome &outcome) { ... back on the window's thread ... });

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>

class QThread;
class TwError;

class JobRunner;

// What a running job sees of the runner, on the worker thread.
class JobContext
{
public:
    // True once the user asked the job to stop: the job ends at its next step, leaving
    // every table consistent.
    bool Cancelled() const;
    // "done of total" for the status bar. Waits until the window's thread has shown it, so
    // the window is live between steps and a stop asked for meanwhile is seen by the next
    // Cancelled. Call it between steps, never inside a transaction.
    void Progress(int done, int total);
    // As Progress, without waiting: for work that reports from inside its transaction, whose
    // lock must not be held while the window's thread catches up.
    void PostProgress(int done, int total);
    // True while the window holds the job (it asks the user about it). Work inside a
    // transaction that sees it gives the transaction up before it waits in Held, so no
    // lock is kept for as long as the user thinks.
    bool HoldAsked() const;
    // Waits here while the window holds the job; true when the job is to stop (the user
    // chose so, or Stop was asked meanwhile). Returns at once when nothing holds it. Call
    // it between steps, never inside a transaction.
    bool Held();
    // Failure texts the work met and carries to the window itself, whatever became of the
    // mail log (a send's reasons, a receive's errors).
    void AddFailures(const QStringList &texts) { m_failures.append(texts); }

private:
    friend class JobRunner;
    JobContext(JobRunner *runner, int job) : m_runner(runner), m_job(job) {}
    JobRunner *m_runner;
    int m_job;
    QStringList m_failures;
};

// How a job went, handed to the window that started it.
struct JobOutcome
{
    bool cancelled = false;    // the user stopped it (it may have done part of its work)
    QString failure;           // the text of an error the work raised; empty when none
    QStringList failures;      // what the work reported (AddFailures), then `failure`
    std::exception_ptr error;  // that error, for callers that raise it again
};

class JobRunner : public QObject
{
    Q_OBJECT
public:
    enum class Job {
        Receive,
        SendLeads,
        SendNotes,
        SendMail,
        SendReceipts,
        ForwardToRep,
        AssignAndSend,
        NoteSend,
        EmailSend,
        FolderList,
        ConnectionTest,
        SupportMessage,
        UpdateAutoAssignments,
        Reassignment,
        Report,
        MassCommand,
        TextImport,
    };
    Q_ENUM(Job)

    using Work = std::function<void(JobContext &)>;
    using Done = std::function<void(const JobOutcome &)>;

    // The program's runner, made at first use and ended with the application.
    static JobRunner &Instance();
    ~JobRunner() override;

    static QList<Job> Jobs();
    // What the status bar says while the job runs.
    static QString Caption(Job job);
    // The table: the commands (by their object names) that are disabled while the job runs.
    // Every command that starts a job is among them, since jobs run one at a time.
    static QStringList DisabledCommands(Job job);

    // Starts the job and returns at once; `done` runs on this thread when it ended. False
    // (and nothing runs) when another job is running.
    bool Start(Job job, Work work, Done done = {});
    // Runs the job and returns when it ended, this thread's events processed meanwhile: for
    // dialogs whose next step needs the result. Raises TwError when another job runs; an
    // error of the work is raised again here. True when it ran to its end, false when
    // cancelled. When the program quits meanwhile, the job is cancelled and Run returns once
    // it stopped at its next step.
    bool Run(Job job, Work work);
    // Runs a short step on the worker thread and blocks until it is done (set-up and
    // clean-up of what lives there, such as the mail engine). Raises TwError while a job
    // runs: the step would wait behind it with this thread's events stopped.
    void RunBlocking(const std::function<void()> &step);

    bool IsRunning() const { return m_running.has_value(); }
    std::optional<Job> Running() const { return m_running; }

    // A command of a window under way on the window's thread that may show a box (a reload
    // of the lead grid): while one is, no other command of the windows starts. Nested ones
    // count; jobs may run meanwhile.
    class WindowCommand
    {
    public:
        WindowCommand();
        ~WindowCommand();
        WindowCommand(const WindowCommand &) = delete;
        WindowCommand &operator=(const WindowCommand &) = delete;
    };
    bool InWindowCommand() const { return m_windowCommands > 0; }
    // A job runs or a window command is under way: the window may not close yet.
    bool IsBusy() const { return IsRunning() || InWindowCommand(); }

    // Asks the running job to stop at its next step.
    void Cancel();
    // Holds the running job at its next step while its window asks the user about it (work
    // that looks at HoldAsked waits there); Release ends the hold, with `stop` as a Cancel.
    // A job that ended meanwhile is not held; the next job starts unheld.
    void Hold();
    void Release(bool stop);
    // The job waits in Held now.
    bool IsWaitingInHold() const { return m_waitingInHold.load(); }
    // Processes this thread's events until no job runs. When the program quits meanwhile,
    // the job is cancelled and the wait ends once it stopped.
    void WaitForStop();

    // Whether a command (by object name) may start now.
    bool IsAllowed(const QString &command) const;
    // Puts a command (a QAction or QWidget named by its objectName) under the table: it is
    // disabled while a job runs that touches what it touches, and given back its state after.
    void AddCommand(QObject *command);

    // Called with true on Cancel and with false when a job starts: lets work that checks its
    // own stop flag (the mail engine) see the request.
    void SetStopHook(std::function<void(bool stop)> hook) { m_stopHook = std::move(hook); }

signals:
    void Started(JobRunner::Job job, const QString &caption);
    void Progressed(JobRunner::Job job, int done, int total);
    // Failures as in JobOutcome::failures.
    void Finished(JobRunner::Job job, bool cancelled, const QStringList &failures);

private:
    friend class JobContext;
    JobRunner();

    void disableFor(Job job);
    void restoreCommands();
    void setHold(bool hold);
    void finish(Job job, const JobOutcome &outcome, const Done &done);
    void waitUntil(const std::function<bool()> &ended);
    TwError stillRunning(const QString &source) const;

    QThread *m_thread = nullptr;
    QObject *m_context = nullptr; // lives on the worker; jobs are queued to it
    std::optional<Job> m_running;
    std::atomic<bool> m_cancel = false;
    std::atomic<bool> m_hold = false;
    std::atomic<bool> m_waitingInHold = false;
    std::mutex m_holdMutex;
    std::condition_variable m_holdChanged;
    int m_windowCommands = 0;
    std::function<void(bool)> m_stopHook;
    QList<QPointer<QObject>> m_commands;
    QList<QPointer<QObject>> m_disabled; // disabled by the runner, enabled again after the job
};
