/*
 * Carries out one automatic assignment run from a progress window. Showing the window arms a
 * timer, the timer calls Run, and Run hands the work to the JobRunner while its progress signal
 * moves the bar. Once the job has ended, Run counts the assigned leads, refreshes the caller's
 * list, tells the outcome, sends what was queued and closes the window. The m_ran and m_running
 * flags keep this to one run per window and decide where a cancel goes.
 */
#include "frmassignprogress.h"

#include "autoassignmentupdate.h"
#include "jobrunner.h"
#include "leadcommands.h"
#include "leads.h"
#include "messageservice.h"
#include "modconnection.h"
#include "twerror.h"
#include "ui_frmassignprogress.h"

#include <QShowEvent>

frmAssignProgress::frmAssignProgress(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::frmAssignProgress>())
{
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_timer.setInterval(300);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &frmAssignProgress::Run);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmAssignProgress::onCancel);
}

frmAssignProgress::~frmAssignProgress() = default;

void frmAssignProgress::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_ran && !m_running)
        m_timer.start();
}

void frmAssignProgress::reject()
{
    // While the job runs, Esc only asks for a stop; Run closes the window itself through accept()
    // once the job has ended.
    if (m_running) {
        onCancel();
        return;
    }
    QDialog::reject();
}

void frmAssignProgress::onCancel()
{
    m_cancelRequested = true;
    if (m_running)
        JobRunner::Instance().Cancel();
    ui->cmdCancel->setEnabled(false);
}

qint64 frmAssignProgress::UnassignedCount(qint64 systemRepId) const
{
    return Leads::CountOfRep(systemRepId);
}

void frmAssignProgress::Run()
{
    // Run is public and may be called before the timer fires, so the timer is stopped first and
    // the flags turn a second call into nothing.
    m_timer.stop();
    if (m_ran || m_running)
        return;
    m_ran = true;
    m_running = true;

    QString failure;
    int total = 0;
    LeadCommands::ForwardResult sending;
    const bool send = bool(m_send);
    qint64 systemRepId = 0;
    JobRunner &runner = JobRunner::Instance();
    // The window shows each step the job reports; the job itself runs on the runner's thread.
    const QMetaObject::Connection shown =
        connect(&runner, &JobRunner::Progressed, this, [this](JobRunner::Job job, int i, int n) {
            // The runner's signal serves other kinds of job too, and their steps must not move
            // this bar.
            if (job != JobRunner::Job::Reassignment)
                return;
            // The maximum goes first, because QProgressBar ignores a value outside its range.
            ui->prgbr->setMaximum(n);
            ui->prgbr->setValue(i);
            ui->lblProgress->setText(QString::number(i) + QStringLiteral(" of ") + QString::number(n));
            emit Progressed(i, n);
        });
    try {
        systemRepId = GetSystemRepId();
        bool stopped = false;
        runner.Run(JobRunner::Job::Reassignment, [&](JobContext &job) {
            // A stop asked for while a lead's step shows takes effect after that lead.
            const auto result = AutoAssignmentUpdate::Run(
                [&job, &total](int position, int count) {
                    total = count; // also for the count shown when a lead's assignment fails
                    if (job.Cancelled())
                        return false;
                    job.Progress(position, count);
                    return true;
                },
                send ? &sending : nullptr);
            total = result.total;
            stopped = result.stopped;
        });
        m_cancelled = stopped;
    } catch (const TwError &e) {
        failure = e.description();
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    // From here on the runner's later jobs no longer reach this window, and with m_running cleared
    // Esc closes it again.
    disconnect(shown);
    m_running = false;

    if (total > 0) {
        try {
            // Counted from what is left: with 40 leads in the run and 12 still with the system
            // rep, 28 were assigned. Leads arriving meanwhile could push the difference below
            // zero, hence the floor.
            m_assigned = qMax<qint64>(0, total - UnassignedCount(systemRepId));
        } catch (const TwError &) {
            m_assigned = 0;
        }
    }
    // The list shows what the run did, also when it stopped early.
    if (m_refresh)
        MessageService::Guard(this, m_refresh);

    const QString count = QString::number(m_assigned) + QStringLiteral(" of ") + QString::number(total)
                          + QStringLiteral(" unassigned leads were assigned.");
    if (!failure.isEmpty())
        MessageService::Critical(this, QStringLiteral("Tarnwick"), failure + QStringLiteral("\n\n") + count);
    else if (m_cancelled)
        MessageService::Information(this, QStringLiteral("Tarnwick"),
                                    QStringLiteral("The assignment was cancelled. ") + count);
    // What the run queued stays queued however it ended, and goes now.
    if (send && total > 0) {
        const LeadCommands::Box box = LeadCommands::AssignAndSendBox(sending);
        MessageService::Show(this, {QMessageBox::Information, box.title, box.text, QMessageBox::Ok});
        if (sending.ToSend())
            m_send();
    }
    accept();
}
