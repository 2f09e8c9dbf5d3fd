#pragma once
// Where the program's own help page is: beside the program in a build, in the shared data
// folder of an installed program.

#include <QString>
#include <QStringList>

namespace HelpPage {

// The page's file name.
QString FileName();

// The folders searched, in order: "help" beside the program, then "share/tarnwick/help"
// of the prefix the program is installed under.
QStringList Folders();

// The page's path in the first folder that holds it. Throws TwError naming the folders
// searched when none does.
QString Find(const QStringList &folders = Folders());

} // namespace HelpPage
