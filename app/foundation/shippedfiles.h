#pragma once
// Files that ship with the program (report layouts, the help page): beside the executable
// in a build, under the install prefix's share/tarnwick/ once installed.

#include <QString>
#include <QStringList>

// The shipped file or folder at the relative path ("reports/leads.html",
// "help/Tarnwick.html"): looked for next to the program first, then in share/tarnwick/ of
// the prefix the program is installed under. Empty when neither holds it.
QString ShippedFile(const QString &relativePath);

// The same lookup for a program in the given folder.
QString ShippedFile(const QString &relativePath, const QString &programFolder);

// Where the lookup looks, in its order, for a program in the given folder.
QStringList ShippedFileCandidates(const QString &relativePath, const QString &programFolder);
