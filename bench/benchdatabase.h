#pragma once
// The installation a benchmark runs in: settings and data folders under root, and the
// program's connection opened on a fresh database there. Returns the database's path.

#include "installsettings.h"
#include "modconnection.h"

#include <QSettings>
#include <QString>

inline QString OpenBenchDatabase(const QString &root)
{
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", (root + QStringLiteral("/sysconfig")).toUtf8());
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmora"), QStringLiteral("Tarnwick"));
    s.setValue(InstallSettings::settingsGroup(InstallSettings::appType()) + QStringLiteral("/DBProd"),
               QStringLiteral("bench"));
    s.sync();
    GetConnection();
    return InstallSettings::DatabasePath();
}
