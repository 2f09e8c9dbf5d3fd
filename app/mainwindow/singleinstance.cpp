#include "singleinstance.h"

#include "installsettings.h"
#include "privatefiles.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QWidget>

namespace {
const QByteArray kRequest = QByteArrayLiteral("show\n");
const QByteArray kAnswer = QByteArrayLiteral("shown\n");
} // namespace

SingleInstance::SingleInstance()
    : SingleInstance(QDir(InstallSettings::DataFolder()).filePath(QStringLiteral("Tarnwick.lock")))
{
}

SingleInstance::SingleInstance(const QString &lockPath)
    : m_lockPath(QFileInfo(lockPath).absoluteFilePath()), m_lock(std::make_unique<QLockFile>(lockPath))
{
    // A running program holds its lock for days: never judge a lock by its age. A lock
    // left by a dead process is still taken over (QLockFile checks its process id).
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::TryLock()
{
    PrivateFiles::MakeFolder(QFileInfo(m_lock->fileName()).absolutePath());
    if (!m_lock->tryLock(0))
        return false;
    PrivateFiles::Restrict(m_lock->fileName());
    return true;
}

QString SingleInstance::ChannelName() const
{
    // The runtime folder belongs to the user alone; the lock's path keeps installations
    // (and test runs) apart while the name stays short enough for a socket.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QByteArray hash = QCryptographicHash::hash(m_lockPath.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QDir(folder).filePath(QStringLiteral("tarnwick-") + QString::fromLatin1(hash));
}

bool SingleInstance::Listen(std::function<void()> onShow)
{
    if (!m_lock->isLocked())
        return false;
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a copy that crashed: the lock is ours, so nobody else uses it.
    QLocalServer::removeServer(ChannelName());
    if (!m_server->listen(ChannelName())) {
        m_server.reset();
        return false;
    }
    QLocalServer *server = m_server.get();
    QObject::connect(server, &QLocalServer::newConnection, server, [server, onShow] {
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, onShow] {
                if (socket->bytesAvailable() < kRequest.size())
                    return;
                // Anything but the one request is dropped unanswered.
                if (socket->read(kRequest.size()) == kRequest) {
                    if (onShow)
                        onShow();
                    socket->write(kAnswer);
                    socket->flush();
                }
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleInstance::AskRunningCopyToShow(int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(ChannelName());
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    QByteArray answer;
    while (answer.size() < kAnswer.size()) {
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        answer += socket.read(kAnswer.size() - answer.size());
    }
    return answer == kAnswer;
}

void SingleInstance::BringToFront(QWidget *window)
{
    if (!window)
        return;
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}
