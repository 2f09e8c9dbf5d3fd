#include "singleinstance.h"

#include "installsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

SingleInstance::SingleInstance()
    : SingleInstance(QDir(InstallSettings::DataFolder()).filePath(QStringLiteral("Tarnwick.lock")))
{
}

SingleInstance::SingleInstance(const QString &lockPath)
    : m_lock(std::make_unique<QLockFile>(lockPath))
{
    // A running program holds its lock for days: never judge a lock by its age. A lock
    // left by a dead process is still taken over (QLockFile checks its process id).
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::TryLock()
{
    QDir().mkpath(QFileInfo(m_lock->fileName()).absolutePath());
    return m_lock->tryLock(0);
}
