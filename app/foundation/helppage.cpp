#include "helppage.h"

#include "twerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace HelpPage {

QString FileName()
{
    return QStringLiteral("Tarnwick.html");
}

QStringList Folders()
{
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.filePath(QStringLiteral("help")),
            QDir::cleanPath(program.filePath(QStringLiteral("../share/tarnwick/help")))};
}

QString Find(const QStringList &folders)
{
    for (const QString &folder : folders) {
        const QFileInfo page(QDir(folder).filePath(FileName()));
        if (page.isFile() && page.isReadable())
            return page.absoluteFilePath();
    }
    QStringList shown;
    for (const QString &folder : folders)
        shown << QDir::toNativeSeparators(folder);
    throw TwError(TwErr::Fail, QStringLiteral("mnuLocalHelp"),
                  QStringLiteral("The help page %1 was not found. It belongs in the folder %2.")
                      .arg(FileName(), shown.join(QStringLiteral(" or in the folder "))));
}

} // namespace HelpPage
