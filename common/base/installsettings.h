#pragma once
// The installation's own settings: which database file it uses and whether a compact was
// requested, kept per installation kind ("Manager" or "Sales") in the "Velmora" settings,
// plus the folder where the installation keeps its files.

#include <QString>
#include <QVariant>

namespace InstallSettings {

enum class AppKind { Manager = 0, Sales = 1 };

// The installation kind the start-up chose; it selects the settings group.
AppKind appType();
void setAppType(AppKind kind);

// "Manager/Settings" or "Sales/Settings".
QString settingsGroup(AppKind kind);

// The DBProd value of the current kind. Throws TwError InstallKeyMissing when the
// installation has no settings group at all, InvalidCall when DBProd is missing, not a
// plain value, or names anything but a bare file name.
QString GetDatabaseName();

// Records a compact request under the manager group: "1" when called with false,
// "0" with true. Never fails.
bool SetCompactFlag(bool value);

// Writes a first DBProd for a new installation when none can be read yet, so a fresh
// machine starts on its own empty database. Returns the name now in force.
QString EnsureInstalled(const QString &defaultName = QStringLiteral("Tarnwick"));

// The installation's folder for DB/, logs and attachments.
QString DataFolder();

// The debug log the mail engine writes when its debug switch is on, in the data folder.
QString DebugLogPath();

// The full path of the database file: <DataFolder>/DB/<DBProd>.db
QString DatabasePath();

// What the program hands the mail engine so it opens the same file.
QString BuildConnectionString();
QString DatabasePathFromConnectionString(const QString &connectionString);

} // namespace InstallSettings
