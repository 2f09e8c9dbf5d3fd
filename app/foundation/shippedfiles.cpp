#include "shippedfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ShippedFile(const QString &relativePath)
{
    return ShippedFile(relativePath, QCoreApplication::applicationDirPath());
}

QStringList ShippedFileCandidates(const QString &relativePath, const QString &programFolder)
{
    // The prefix is found from where the program lies (prefix/bin), so an installation
    // that was moved, or unpacked under another root, still finds its own files.
    const QDir program(programFolder);
    return {program.filePath(relativePath),
            program.filePath(QStringLiteral("../share/tarnwick/") + relativePath)};
}

QString ShippedFile(const QString &relativePath, const QString &programFolder)
{
    for (const QString &c : ShippedFileCandidates(relativePath, programFolder)) {
        if (QFileInfo::exists(c))
            return QFileInfo(c).absoluteFilePath();
    }
    return {};
}
