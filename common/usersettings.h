#pragma once
// Per-user settings by application, section and key ("TW"/"Updates"/"101" and the like),
// each application name its own INI file.

#include <QString>

namespace UserSettings {
QString GetSetting(const QString &app, const QString &section, const QString &key,
                   const QString &defaultValue = {});
void SaveSetting(const QString &app, const QString &section, const QString &key,
                 const QString &value);
void DeleteSetting(const QString &app, const QString &section, const QString &key);
}
