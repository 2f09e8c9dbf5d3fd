/*
 * Finds the shipped help page by its relative path, or throws an error that lists the folders
 * searched.
 */
#include "helppage.h"

#include "shippedfiles.h"
#include "twerror.h"

#include <QDir>
#include <QFileInfo>

namespace HelpPage {

QString RelativePath()
{
    return QStringLiteral("help/Tarnwick.html");
}

QString Find(const QString &programFolder)
{
    const QString page = ShippedFile(RelativePath(), programFolder);
    // A folder of that name does not count as the page.
    if (!page.isEmpty() && QFileInfo(page).isFile())
        return page;
    // Reached only on failure; cleanPath folds any ".." parts so the message shows plain folder
    // paths.
    QStringList looked;
    for (const QString &candidate : ShippedFileCandidates(RelativePath(), programFolder))
        looked << QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(candidate).absolutePath()));
    throw TwError(TwErr::Fail, QStringLiteral("mnuLocalHelp"),
                  QStringLiteral("The help page %1 was not found. It belongs in the folder %2.")
                      .arg(QFileInfo(RelativePath()).fileName(), looked.join(QStringLiteral(" or in the folder "))));
}

} // namespace HelpPage
