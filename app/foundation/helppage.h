#pragma once
// The program's own help page, one of the files that ship with it (help/Tarnwick.html).

#include <QCoreApplication>
#include <QString>

namespace HelpPage {

// The page as the program keeps it: "help/Tarnwick.html".
QString RelativePath();

// The page's path for a program in programFolder: beside it in a build, under its
// installation's share/tarnwick/ once installed. Throws TwError naming where it looked
// when neither holds it.
QString Find(const QString &programFolder = QCoreApplication::applicationDirPath());

} // namespace HelpPage
