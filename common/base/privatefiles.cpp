/*
 * Creates folders and files with owner-only permissions and narrows ones that exist. MakeFolder is
 * the base the other creating methods build on; it leaves existing folders as they are, so callers
 * narrow the folders they own themselves.
 */
#include "privatefiles.h"

#include "installsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

bool PrivateFiles::MakeFolder(const QString &path)
{
    const QString target = QDir::cleanPath(QDir(path).absolutePath());
    // Made from the outermost missing folder inwards, each created owner-only, so no
    // moment leaves a folder open to others.
    QStringList missing;
    // Collects missing folders outermost first: with only /a present, /a/b/c gives /a/b, then
    // /a/b/c.
    for (QString p = target; !p.isEmpty() && !QFileInfo::exists(p); p = QFileInfo(p).path()) {
        missing.prepend(p);
        // A root is its own parent, so without this stop the walk would not end.
        if (QFileInfo(p).path() == p)
            break;
    }
    // A mkdir that fails because another process just made the folder still counts as success.
    for (const QString &p : std::as_const(missing))
        if (!QDir().mkdir(p, FolderPermissions) && !QFileInfo(p).isDir())
            return false;
    return QFileInfo(target).isDir();
}

bool PrivateFiles::MakeDataFolder(const QString &subfolder)
{
    const QString data = InstallSettings::DataFolder();
    const QString target = subfolder.isEmpty() ? data : QDir(data).filePath(subfolder);
    if (!MakeFolder(target))
        return false;
    QFile::setPermissions(data, FolderPermissions);
    QFile::setPermissions(target, FolderPermissions);
    return true;
}

bool PrivateFiles::Open(QFile &file, QIODevice::OpenMode mode)
{
    MakeFolder(QFileInfo(file.fileName()).absolutePath());
    if (!file.open(mode, FilePermissions))
        return false;
    // The permissions given to open apply only to a file it creates, so an existing one is
    // narrowed here.
    file.setPermissions(FilePermissions);
    return true;
}

void PrivateFiles::Restrict(const QString &path)
{
    QFile::setPermissions(path, FilePermissions);
}

void PrivateFiles::PrepareSettingsFile(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!MakeFolder(folder))
        return;   // the settings store reports the failure to write
    QFile::setPermissions(folder, FolderPermissions);
    QFile file(path);
    if (file.exists()) {
        Restrict(path);
        return;
    }
    // NewOnly keeps a file that appeared since the check from being truncated.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, FilePermissions))
        file.close();
}
