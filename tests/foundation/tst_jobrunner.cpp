// The job runner: what each job disables, one job at a time, the commands given back,
// failures and cancels carried to the window's thread.

#include "jobrunner.h"
#include "twerror.h"

#include <QAction>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <stdexcept>

using Job = JobRunner::Job;
Q_DECLARE_METATYPE(JobRunner::Job)

class TestJobRunner : public QObject
{
    Q_OBJECT

private slots:
    void disabledWhileRunning_data();
    void disabledWhileRunning();
    void everyJobDisablesEveryJobStarter();
    void commandsDisabledAndGivenBack();
    void oneJobAtATime();
    void failureEndsTheJob_data();
    void failureEndsTheJob();
    void cancelAndProgress();
    void holdWaitsForTheAnswer_data();
    void holdWaitsForTheAnswer();
    void windowCommandHoldsEveryCommand();
    void waitCoversTheJobStartedAtTheEnd();
    void quitEndsTheWaits_data();
    void quitEndsTheWaits();
};

void TestJobRunner::disabledWhileRunning_data()
{
    QTest::addColumn<Job>("job");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("disabled");

    // A receive adds and changes leads: lead changes, deletion and the text import wait.
    QTest::newRow("receive: receive again") << Job::Receive << "tbrRCV" << true;
    QTest::newRow("receive: forward") << Job::Receive << "mnuSendOnly" << true;
    QTest::newRow("receive: assign") << Job::Receive << "mnuAssign" << true;
    QTest::newRow("receive: edit status") << Job::Receive << "tbrSS" << true;
    QTest::newRow("receive: delete") << Job::Receive << "mnuDeletePerm" << true;
    QTest::newRow("receive: text import") << Job::Receive << "mnuText" << true;
    QTest::newRow("receive: new lead") << Job::Receive << "mnuNew" << false;
    QTest::newRow("receive: active folder") << Job::Receive << "mnuActive" << false;
    // A send claims queue rows: deleting a lead (and its rows) or the account waits.
    QTest::newRow("forward: delete") << Job::ForwardToRep << "mnuDeletePerm" << true;
    QTest::newRow("forward: profile") << Job::ForwardToRep << "mnuSettings" << true;
    QTest::newRow("forward: users") << Job::ForwardToRep << "mnuReps" << true;
    QTest::newRow("forward: assign") << Job::ForwardToRep << "mnuAssign" << false;
    QTest::newRow("forward: text import") << Job::ForwardToRep << "mnuText" << false;
    QTest::newRow("note send: delete") << Job::NoteSend << "mnuDeletePerm" << true;
    QTest::newRow("e-mail send: receive") << Job::EmailSend << "tbrRCV" << true;
    // Sessions that touch no data keep only the other jobs out.
    QTest::newRow("test: receive") << Job::ConnectionTest << "tbrRCV" << true;
    QTest::newRow("test: delete") << Job::ConnectionTest << "mnuDeletePerm" << false;
    QTest::newRow("folders: assign") << Job::FolderList << "mnuAssign" << false;
    QTest::newRow("support: forward") << Job::SupportMessage << "mnuSendOnly" << true;
    // Assignment runs change reps of unassigned leads.
    QTest::newRow("re-assignment: assign") << Job::Reassignment << "mnuAssign" << true;
    QTest::newRow("re-assignment: users") << Job::Reassignment << "mnuReps" << true;
    QTest::newRow("re-assignment: new lead") << Job::Reassignment << "mnuNew" << false;
    QTest::newRow("update auto: archive") << Job::UpdateAutoAssignments << "mnuArchive" << true;
    QTest::newRow("report: print again") << Job::Report << "tbrPR" << true;
    QTest::newRow("report: assign") << Job::Report << "mnuAssign" << false;
    QTest::newRow("report: save as PDF again") << Job::Report << "actSavePdf" << true;
    QTest::newRow("receive: print a report") << Job::Receive << "actPrint" << true;
    // A command over the selected leads: the other lead changes and deletion wait.
    QTest::newRow("mass: mark") << Job::MassCommand << "mnuMarkforDel" << true;
    QTest::newRow("mass: status") << Job::MassCommand << "tbrSS" << true;
    QTest::newRow("mass: delete") << Job::MassCommand << "mnuDeletePerm" << true;
    QTest::newRow("mass: forward") << Job::MassCommand << "mnuSendOnly" << true;
    QTest::newRow("mass: compact") << Job::MassCommand << "mnuCompact" << true;
    QTest::newRow("mass: new lead") << Job::MassCommand << "mnuNew" << false;
    QTest::newRow("mass: open lead") << Job::MassCommand << "mnuOpen" << true;
    QTest::newRow("receive: open lead") << Job::Receive << "mnuOpen" << false;
    QTest::newRow("mass: text import") << Job::MassCommand << "mnuText" << false;
    // A text import adds leads, assigns them and writes its map.
    QTest::newRow("text import: again") << Job::TextImport << "mnuText" << true;
    QTest::newRow("text import: users") << Job::TextImport << "mnuReps" << true;
    QTest::newRow("text import: campaigns") << Job::TextImport << "mnuLeadCampaigns" << true;
    QTest::newRow("text import: receive") << Job::TextImport << "tbrRCV" << true;
    QTest::newRow("text import: status") << Job::TextImport << "tbrSS" << false;
}

void TestJobRunner::disabledWhileRunning()
{
    QFETCH(Job, job);
    QFETCH(QString, command);
    QFETCH(bool, disabled);
    QCOMPARE(JobRunner::DisabledCommands(job).contains(command), disabled);
}

void TestJobRunner::everyJobDisablesEveryJobStarter()
{
    const QStringList starters = {QStringLiteral("tbrRCV"),        QStringLiteral("mnuSendOnly"),
                                  QStringLiteral("mnuAssignSend"), QStringLiteral("mnuUpdateAuto"),
                                  QStringLiteral("mnuAssignments"), QStringLiteral("mnuSettings"),
                                  QStringLiteral("mnuImport"),     QStringLiteral("mnuSendLogFile")};
    for (Job job : JobRunner::Jobs()) {
        QVERIFY2(!JobRunner::Caption(job).isEmpty(), qPrintable(QString::number(int(job))));
        for (const QString &starter : starters)
            QVERIFY2(JobRunner::DisabledCommands(job).contains(starter),
                     qPrintable(JobRunner::Caption(job) + QLatin1Char(' ') + starter));
    }
}

void TestJobRunner::commandsDisabledAndGivenBack()
{
    JobRunner &runner = JobRunner::Instance();
    QAction receive(QStringLiteral("Receive"));
    receive.setObjectName(QStringLiteral("tbrRCV"));
    QAction newLead(QStringLiteral("New"));
    newLead.setObjectName(QStringLiteral("mnuNew"));
    QAction hidden(QStringLiteral("Delete"));
    hidden.setObjectName(QStringLiteral("mnuDeletePerm"));
    hidden.setEnabled(false); // disabled by the role: stays so after the job
    for (QAction *a : {&receive, &newLead, &hidden})
        runner.AddCommand(a);

    QSemaphore go;
    QSemaphore running;
    bool ended = false;
    QVERIFY(runner.Start(Job::Receive, [&](JobContext &) {
        running.release();
        go.acquire();
    }, [&](const JobOutcome &) { ended = true; }));
    running.acquire();
    QVERIFY(!receive.isEnabled());
    QVERIFY(newLead.isEnabled());
    QVERIFY(!runner.IsAllowed(QStringLiteral("tbrRCV")));
    QVERIFY(runner.IsAllowed(QStringLiteral("mnuNew")));
    // A command that appears while the job runs is put under the table at once.
    QAction forward(QStringLiteral("Forward"));
    forward.setObjectName(QStringLiteral("mnuSendOnly"));
    runner.AddCommand(&forward);
    QVERIFY(!forward.isEnabled());

    go.release();
    QTRY_VERIFY(ended);
    QVERIFY(receive.isEnabled());
    QVERIFY(forward.isEnabled());
    QVERIFY(!hidden.isEnabled());
    QVERIFY(!runner.IsRunning());
}

void TestJobRunner::oneJobAtATime()
{
    JobRunner &runner = JobRunner::Instance();
    QSemaphore go;
    QSemaphore running;
    bool ended = false;
    QVERIFY(runner.Start(Job::SendLeads, [&](JobContext &) {
        running.release();
        go.acquire();
    }, [&](const JobOutcome &) { ended = true; }));
    running.acquire();
    bool secondRan = false;
    QVERIFY(!runner.Start(Job::Receive, [&](JobContext &) { secondRan = true; }));
    QVERIFY_THROWS_EXCEPTION(TwError, runner.Run(Job::ConnectionTest, [&](JobContext &) { secondRan = true; }));
    // A step on the runner's thread would wait behind the job with this thread stopped.
    QVERIFY_THROWS_EXCEPTION(TwError, runner.RunBlocking([&] { secondRan = true; }));
    go.release();
    QTRY_VERIFY(ended);
    QVERIFY(!secondRan);
    runner.RunBlocking([&] { secondRan = true; });
    QVERIFY(secondRan);
    secondRan = false;
    // Once it ended the next one runs.
    QVERIFY(runner.Run(Job::ConnectionTest, [&](JobContext &) { secondRan = true; }));
    QVERIFY(secondRan);
}

void TestJobRunner::failureEndsTheJob_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("program error") << 0 << "the table is locked";
    QTest::newRow("standard exception") << 1 << "out of range";
    QTest::newRow("anything else") << 2 << "An unexpected error ended the work.";
}

void TestJobRunner::failureEndsTheJob()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    JobRunner &runner = JobRunner::Instance();
    QSignalSpy finished(&runner, &JobRunner::Finished);
    JobOutcome outcome;
    bool ended = false;
    QVERIFY(runner.Start(Job::SendMail, [kind, text](JobContext &context) {
        context.AddFailures({QStringLiteral("first")});
        if (kind == 0)
            throw TwError(TwErr::Fail, QStringLiteral("Job"), text);
        if (kind == 1)
            throw std::out_of_range(text.toStdString());
        throw 42;
    }, [&](const JobOutcome &o) {
        outcome = o;
        ended = true;
    }));
    QTRY_VERIFY(ended);
    QCOMPARE(outcome.failure, text);
    QCOMPARE(outcome.failures, (QStringList{QStringLiteral("first"), text}));
    QVERIFY(outcome.error);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(2).toStringList(), outcome.failures);
    // The worker survives: the next job runs, and Run raises a program error again.
    QVERIFY(runner.Run(Job::SendMail, [](JobContext &) {}));
    if (kind == 0)
        QVERIFY_THROWS_EXCEPTION(TwError, runner.Run(Job::SendMail, [&](JobContext &) {
            throw TwError(TwErr::Fail, QStringLiteral("Job"), text);
        }));
}

void TestJobRunner::cancelAndProgress()
{
    JobRunner &runner = JobRunner::Instance();
    QList<bool> hook;
    runner.SetStopHook([&](bool stop) { hook << stop; });
    // The window stops the job while it shows step 3: the job ends after that step.
    QList<int> shown;
    const auto c = connect(&runner, &JobRunner::Progressed, this, [&](Job job, int done, int total) {
        QCOMPARE(job, Job::Reassignment);
        QCOMPARE(total, 1000);
        shown << done;
        if (done == 3)
            runner.Cancel();
    });
    int steps = 0;
    QVERIFY(!runner.Run(Job::Reassignment, [&](JobContext &context) {
        for (int i = 1; i <= 1000 && !context.Cancelled(); ++i) {
            context.Progress(i, 1000);
            ++steps;
        }
    }));
    disconnect(c);
    QCOMPARE(steps, 3);
    QCOMPARE(shown, (QList<int>{1, 2, 3}));
    QCOMPARE(hook, (QList<bool>{false, true}));
    runner.SetStopHook({});
}

void TestJobRunner::holdWaitsForTheAnswer_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("go on") << 0;
    QTest::newRow("stop") << 1;
    QTest::newRow("stopped from elsewhere") << 2;
}

// The window holds the job while it asks about it: the job waits at its next step, takes
// no further step until the answer, then goes on or stops. The next job starts unheld.
void TestJobRunner::holdWaitsForTheAnswer()
{
    QFETCH(int, answer);
    JobRunner &runner = JobRunner::Instance();
    QSemaphore stepped;
    QSemaphore next;
    std::atomic<int> steps = 0;
    bool ended = false;
    JobOutcome outcome;
    QVERIFY(runner.Start(Job::TextImport, [&](JobContext &context) {
        for (int i = 0; i < 100; ++i) {
            stepped.release();
            next.acquire();
            if (context.HoldAsked() && context.Held())
                return;
            if (context.Cancelled())
                return;
            ++steps;
        }
    }, [&](const JobOutcome &o) {
        outcome = o;
        ended = true;
    }));
    stepped.acquire();
    runner.Hold();
    next.release();
    QTRY_VERIFY(runner.IsWaitingInHold());
    QCOMPARE(steps.load(), 0);
    if (answer == 2)
        runner.Cancel();
    else
        runner.Release(answer == 1);
    // Going on, the job takes its steps to the end.
    for (int i = 0; i < 99 && answer == 0; ++i) {
        stepped.acquire();
        next.release();
    }
    QTRY_VERIFY(ended);
    QVERIFY(!runner.IsWaitingInHold());
    QCOMPARE(outcome.cancelled, answer != 0);
    QCOMPARE(steps.load(), answer == 0 ? 100 : 0);

    // A hold does not outlive its job.
    bool held = true;
    QVERIFY(runner.Run(Job::TextImport, [&](JobContext &context) { held = context.HoldAsked(); }));
    QVERIFY(!held);
}

void TestJobRunner::windowCommandHoldsEveryCommand()
{
    JobRunner &runner = JobRunner::Instance();
    QVERIFY(runner.IsAllowed(QStringLiteral("mnuNew")));
    {
        JobRunner::WindowCommand reload;
        QVERIFY(runner.IsBusy());
        QVERIFY(!runner.IsRunning());
        QVERIFY(!runner.IsAllowed(QStringLiteral("mnuNew")));
        {
            JobRunner::WindowCommand nested;
        }
        QVERIFY(runner.InWindowCommand());
        QVERIFY(!runner.IsAllowed(QStringLiteral("mnuOpen")));
    }
    QVERIFY(!runner.IsBusy());
    QVERIFY(runner.IsAllowed(QStringLiteral("mnuNew")));
}

// A change followed by its send: the send starts when the change ends, and the wait ends
// with the send, which runs to its end.
void TestJobRunner::waitCoversTheJobStartedAtTheEnd()
{
    JobRunner &runner = JobRunner::Instance();
    bool sent = false;
    QVERIFY(runner.Start(Job::MassCommand, [](JobContext &) {}, [&](const JobOutcome &) {
        runner.Start(Job::ForwardToRep, [&sent](JobContext &context) { sent = !context.Cancelled(); });
    }));
    runner.WaitForStop();
    QVERIFY(!runner.IsRunning());
    QVERIFY(sent);
}

void TestJobRunner::quitEndsTheWaits_data()
{
    QTest::addColumn<bool>("byRun");
    QTest::newRow("Run") << true;
    QTest::newRow("WaitForStop") << false;
}

// The program quits (its event loops are told to end) while a job runs that would go on
// for good: the wait cancels the job and ends once it stopped at its next step.
void TestJobRunner::quitEndsTheWaits()
{
    QFETCH(bool, byRun);
    JobRunner &runner = JobRunner::Instance();
    int steps = 0;
    const JobRunner::Work work = [&steps](JobContext &context) {
        while (!context.Cancelled()) {
            if (++steps == 3)
                QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
            context.Progress(steps, 0);
        }
    };
    if (byRun) {
        QVERIFY(!runner.Run(Job::Reassignment, work));
    } else {
        bool cancelled = false;
        QVERIFY(runner.Start(Job::Reassignment, work, [&](const JobOutcome &o) { cancelled = o.cancelled; }));
        runner.WaitForStop();
        QVERIFY(cancelled);
    }
    QVERIFY(!runner.IsRunning());
    QVERIFY(steps >= 3);

    // The application's own loop clears the quit again for the rows and tests that follow.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    QVERIFY(runner.Run(Job::Reassignment, [](JobContext &) {}));
}

QTEST_MAIN(TestJobRunner)
#include "tst_jobrunner.moc"
