/*
 * Reads, writes and removes single values in per-user INI files, opening the settings anew for
 * each call.
 */
#include "usersettings.h"

#include <QSettings>

namespace UserSettings {

namespace {
QString path(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}
QSettings open(const QString &app)
{
    // QSettings can be neither copied nor moved, so the temporary must be returned directly; a
    // named local would not compile.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmora"), app);
}
} // namespace

QString GetSetting(const QString &app, const QString &section, const QString &key,
                   const QString &defaultValue)
{
    return open(app).value(path(section, key), defaultValue).toString();
}

void SaveSetting(const QString &app, const QString &section, const QString &key,
                 const QString &value)
{
    QSettings s = open(app);
    s.setValue(path(section, key), value);
    // Writes the change out before returning, so another process can read it.
    s.sync();
}

void DeleteSetting(const QString &app, const QString &section, const QString &key)
{
    QSettings s = open(app);
    s.remove(path(section, key));
    s.sync();
}

} // namespace UserSettings
