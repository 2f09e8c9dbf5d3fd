#pragma once
// Runs the automatic assignment over every lead the system rep still holds, one lead at a
// time, showing how far it has got; the user may stop it after the lead in hand.

#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

namespace Ui {
class frmAssignProgress;
}

class frmAssignProgress : public QDialog
{
    Q_OBJECT
public:
    explicit frmAssignProgress(QWidget *parent = nullptr);
    ~frmAssignProgress() override;

    // What shows the leads again (the main window's lead list); run after every run,
    // finished, cancelled or failed.
    void SetRefresh(std::function<void()> refresh) { m_refresh = std::move(refresh); }
    // Assign and Send: each lead a rule gives to a rep is queued for him, the outcome is
    // told as a forward's, and `send` sends the queue once the run is over.
    void SetSend(std::function<void()> send) { m_send = std::move(send); }

    // The run the window starts by itself once it is on screen; then it closes.
    void Run();
    // Leads that left the system rep during the run.
    qint64 Assigned() const { return m_assigned; }
    bool WasCancelled() const { return m_cancelled; }

signals:
    // Before each lead is handed to the assignment, while the window repaints.
    void Progressed(int position, int total);

protected:
    void showEvent(QShowEvent *event) override;
    // Esc stops the run like Cancel instead of leaving it behind.
    void reject() override;

private:
    void onCancel();
    qint64 UnassignedCount(qint64 systemRepId) const;

    std::unique_ptr<Ui::frmAssignProgress> ui;
    QTimer m_timer;
    std::function<void()> m_refresh;
    std::function<void()> m_send;
    bool m_running = false;
    bool m_ran = false;
    bool m_cancelRequested = false;
    bool m_cancelled = false;
    qint64 m_assigned = 0;
};
