#pragma once
// A thread of its own for long work (mail sessions, the mail engine) so the window that
// asked keeps repainting and its timers keep running. Calls run one at a time, all on the
// same thread, so per-thread state (the engine's connection) stays with the work.

#include <QThread>
#include <functional>

class WorkerThread
{
public:
    WorkerThread();
    // Waits for a call still running, then ends the thread.
    ~WorkerThread();
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    // Runs the work on the thread and returns when it is done, processing the calling
    // thread's events meanwhile: callers keep their own commands from starting while they
    // wait. An exception the work throws is thrown again here.
    void Run(const std::function<void()> &work);

    // Runs the work on the thread and blocks until it is done, without processing events:
    // for short steps such as clean-up at shutdown.
    void RunBlocking(const std::function<void()> &work);

private:
    QThread m_thread;
    QObject *m_context = nullptr; // lives on the thread; calls are queued to it
};
