#pragma once
// Keeps the program to one running copy per user: the first process holds a lock file in
// the data folder for its whole run, and a later one that cannot take it asks the running
// copy, over a local socket of the user's own, to bring its window to the front, then ends.

#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;
class QWidget;

class SingleInstance
{
public:
    // The lock of the installation's data folder.
    SingleInstance();
    explicit SingleInstance(const QString &lockPath);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this process now holds the lock (a lock left by a crashed run is taken over).
    bool TryLock();

    // While this process holds the lock: runs onShow for each later start that asks, and
    // answers it. False when the socket cannot be opened; the program runs on without it.
    bool Listen(std::function<void()> onShow);

    // From a start that did not get the lock: asks the running copy to show its window.
    // True when it answered within timeoutMs.
    bool AskRunningCopyToShow(int timeoutMs = 1000) const;

    // The socket both sides use: in the user's own runtime folder, named after the lock, so
    // each user and each installation has its own.
    QString ChannelName() const;

    // Brings a window to the front, out of the minimised state.
    static void BringToFront(QWidget *window);

private:
    QString m_lockPath;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
