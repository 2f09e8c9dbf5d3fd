/*
 * Runs work on a private thread by queuing it to an object living there, and carries exceptions
 * back to the caller.
 */
#include "workerthread.h"

#include <QEventLoop>
#include <QMetaObject>
#include <exception>

WorkerThread::WorkerThread()
{
    m_thread.setObjectName(QStringLiteral("WorkerThread"));
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    // The context belongs to the worker thread, so it is deleted there as the thread finishes.
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

WorkerThread::~WorkerThread()
{
    m_thread.quit();
    m_thread.wait();
}

void WorkerThread::Run(const std::function<void()> &work)
{
    QEventLoop loop;
    std::exception_ptr failure;
    bool done = false;
    // Capturing locals by reference holds only because Run stays in this frame until done is set.
    QMetaObject::invokeMethod(m_context, [&work, &failure, &done, &loop] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued to the waiting thread: the loop ends once it runs, never before it started.
        QMetaObject::invokeMethod(&loop, [&done, &loop] {
            done = true;
            loop.quit();
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
    // Should something else end the loop early, it is entered again until the work is done.
    while (!done)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
}

void WorkerThread::RunBlocking(const std::function<void()> &work)
{
    std::exception_ptr failure;
    // Calling this from the worker thread itself would deadlock.
    QMetaObject::invokeMethod(m_context, [&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }, Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}
