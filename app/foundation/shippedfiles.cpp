#include "shippedfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ShippedFile(const QString &relativePath)
{
    return ShippedFile(relativePath, QCoreApplication::applicationDirPath());
}

QString ShippedFile(const QString &relativePath, const QString &programFolder)
{
    // The prefix is found from where the program lies (prefix/bin), so an installation
    // that was moved, or unpacked under another root, still finds its own files.
    const QDir program(programFolder);
    const QStringList candidates = {
        program.filePath(relativePath),
        program.filePath(QStringLiteral("../share/tarnwick/") + relativePath),
    };
    for (const QString &c : candidates) {
        if (QFileInfo::exists(c))
            return QFileInfo(c).absoluteFilePath();
    }
    return {};
}
