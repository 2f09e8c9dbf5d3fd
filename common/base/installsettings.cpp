/*
 * Keeps the installation's settings in an INI file and builds the paths of the database and the
 * debug log. setAppType chooses the group that GetDatabaseName and EnsureInstalled use, so it has
 * to run before them; until then the Manager kind applies. EnsureInstalled writes a first database
 * name where there is none, DatabasePath builds the full path from that name, and the connection
 * string carries the path to a reader that takes it out again.
 */
#include "installsettings.h"

#include "privatefiles.h"
#include "twerror.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace InstallSettings {

namespace {
AppKind g_appType = AppKind::Manager;

QSettings installSettings()
{
    // User file first; QSettings falls back to the system-wide file for reads.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmora"),
                     QStringLiteral("Tarnwick"));
}

// The settings name the database: the user's alone, like the database itself.
void makePrivate(const QSettings &s)
{
    PrivateFiles::PrepareSettingsFile(s.fileName());
}

// DatabasePath joins the name into a path, so separators, two dots in a row and a null character
// are refused: Tarnwick passes, ../other does not.
bool isBareFileName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}
} // namespace

AppKind appType() { return g_appType; }
void setAppType(AppKind kind) { g_appType = kind; }

QString settingsGroup(AppKind kind)
{
    return kind == AppKind::Manager ? QStringLiteral("Manager/Settings")
                                    : QStringLiteral("Sales/Settings");
}

QString GetDatabaseName()
{
    QSettings s = installSettings();
    const QString group = settingsGroup(g_appType);
    s.beginGroup(group);
    if (s.childKeys().isEmpty())
        throw TwError(TwErr::InstallKeyMissing, QStringLiteral("Tarnwick"),
                      QStringLiteral("The installation settings (%1) could not be read.").arg(group));
    const QVariant v = s.value(QStringLiteral("DBProd"));
    // An unquoted comma in an INI value makes QSettings return a list, as in DBProd=a,b, and
    // toString would turn that into an empty text.
    if (!v.isValid() || v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QVariantList)
        throw TwError(TwErr::InvalidCall, QStringLiteral("GetDatabaseName"),
                      QStringLiteral("The installation setting DBProd is missing."));
    const QString name = v.toString();
    if (!isBareFileName(name))
        throw TwError(TwErr::InvalidCall, QStringLiteral("GetDatabaseName"),
                      QStringLiteral("The installation setting DBProd must be a plain file name."));
    return name;
}

bool SetCompactFlag(bool value)
{
    QSettings s = installSettings();
    makePrivate(s);
    s.beginGroup(settingsGroup(AppKind::Manager));
    s.setValue(QStringLiteral("C1"), value ? QStringLiteral("0") : QStringLiteral("1"));
    s.sync();
    return true;
}

QString EnsureInstalled(const QString &defaultName)
{
    // Also narrows the settings an older program left readable by others.
    QSettings s = installSettings();
    makePrivate(s);
    try {
        return GetDatabaseName();
    } catch (const TwError &) {
    }
    s.beginGroup(settingsGroup(g_appType));
    // Written just when absent, so a name that is present but refused stays untouched and the last
    // call below raises its error again.
    if (!s.contains(QStringLiteral("DBProd")))
        s.setValue(QStringLiteral("DBProd"), defaultName);
    s.sync();
    return GetDatabaseName();
}

QString DataFolder()
{
    // Not AppDataLocation: the engine library must find the same folder whatever
    // application name the hosting process set.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Velmora/Tarnwick");
}

QString DebugLogPath()
{
    return DataFolder() + QStringLiteral("/DebugLog.txt");
}

QString DatabasePath()
{
    return DataFolder() + QStringLiteral("/DB/") + GetDatabaseName() + QStringLiteral(".db");
}

QString BuildConnectionString()
{
    return QStringLiteral("Driver=QSQLITE;Data Source=") + DatabasePath();
}

QString DatabasePathFromConnectionString(const QString &connectionString)
{
    const QStringList parts = connectionString.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        // Splits at the first = alone, so a path that contains one stays whole; a part with
        // nothing before the = is skipped. Driver=QSQLITE;Data Source=/d/DB/x.db gives /d/DB/x.db,
        // and a string without a Data Source gives an empty text.
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && part.left(eq).trimmed().compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1).trimmed();
    }
    return {};
}

} // namespace InstallSettings
