#pragma once
// Keeps the program to one running copy per user: the first process holds a lock file in
// the data folder for its whole run, and a later one that cannot take it ends at once.

#include <QString>
#include <memory>

class QLockFile;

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

private:
    std::unique_ptr<QLockFile> m_lock;
};
