#pragma once
// Folders and files in the installation's data folder hold prospects' addresses and mail
// traffic, so they are made readable by their user only: folders 0700, files 0600.

#include <QFile>
#include <QString>

class PrivateFiles
{
public:
    static constexpr QFileDevice::Permissions FolderPermissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    static constexpr QFileDevice::Permissions FilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

    // Makes the folder and its missing parents, each owner-only; folders that were there
    // already keep their permissions (the path may lie anywhere). False when it cannot be made.
    static bool MakeFolder(const QString &path);

    // The installation's data folder, or a folder inside it, made as above; the data folder
    // and that subfolder are ours, so existing ones are narrowed to owner-only as well.
    static bool MakeDataFolder(const QString &subfolder = QString());

    // Opens a file for writing (mode as QFile takes it) after making its missing folders; a
    // file made now is owner-only from its first byte, one that was there already is narrowed.
    static bool Open(QFile &file, QIODevice::OpenMode mode);

    // Narrows a file written by other means (a rename, a library) to owner-only.
    static void Restrict(const QString &path);

    // Before a settings file is written: its folder (ours, under the user's configuration
    // folder) is made or narrowed to owner-only, and the file is made owner-only when
    // missing or narrowed when there. The settings store replaces the file keeping its
    // permissions, so the file is never readable by others, not even for a moment.
    static void PrepareSettingsFile(const QString &path);
};
