/*
 * Turns a setting into an application name, section and key through one table, then reads or
 * writes that entry in the application's INI file. The calls taking a Setting end in the
 * string-based ones at the bottom, which open the settings anew on each call, so no state is kept
 * here between calls. The application name also depends on the installation type, so the same
 * setting can live in a different file on a sales installation.
 */
#include "usersettings.h"

#include "installsettings.h"
#include "privatefiles.h"

#include <QSettings>

namespace UserSettings {

namespace {

enum class App { Tw, Agent, Grid };

struct Entry
{
    Setting setting;
    App app;
    const char *section;
    const char *key;
    const char *defaultValue;
};

// One row per Setting. A new enumerator needs its row here, because entry() treats a missing one
// as unreachable and the behaviour is then undefined.
constexpr Entry kTable[] = {
    {Setting::Update101Applied, App::Tw, "Updates", "101", "0"},
    {Setting::SupportTestRecipient, App::Tw, "Support", "TestRecipient", ""},
    {Setting::SupportMailbox, App::Tw, "Support", "SupportMailbox", ""},
    {Setting::SupportSmtpServer, App::Tw, "Support", "SupportSmtpServer", ""},
    {Setting::MailLogDebug, App::Agent, "Settings", "Debug", "0"},
    {Setting::EngineQuit, App::Agent, "Settings", "Quit", ""},
    {Setting::GroupByRegion, App::Grid, "Grid Settings", "Region", "0"},
    {Setting::GroupByRep, App::Grid, "Grid Settings", "Rep", "0"},
    {Setting::GroupByStatus, App::Grid, "Grid Settings", "Status", "0"},
    {Setting::LoginServer, App::Grid, "DB", "Servername", ""},
    {Setting::LoginUserName, App::Grid, "DB", "UserName", ""},
    {Setting::FieldDefinitionFolder, App::Tw, "Reports", "FieldDefinitionFolder", ""},
    {Setting::MailConnectSeconds, App::Tw, "Mail", "ConnectSeconds", "15"},
    {Setting::MailStallSeconds, App::Tw, "Mail", "StallSeconds", "15"},
    {Setting::MailCertificateFile, App::Tw, "Mail", "CertificateFile", ""},
};

const Entry &entry(Setting setting)
{
    for (const Entry &e : kTable) {
        if (e.setting == setting)
            return e;
    }
    Q_UNREACHABLE();
}

QString path(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}

QSettings open(const QString &app)
{
    // QSettings cannot be copied; returning the temporary directly constructs it in the caller.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmora"), app);
}

} // namespace

QString Application(Setting setting)
{
    // With a sales installation GroupByRegion is found in TWNAGENTS under "Grid Settings/Region",
    // otherwise in TWNAGENT; App::Tw settings are the same for both.
    const bool sales = InstallSettings::appType() == InstallSettings::AppKind::Sales;
    switch (entry(setting).app) {
    case App::Tw: return QStringLiteral("TW");
    case App::Agent: return sales ? QStringLiteral("TWAGENTS") : QStringLiteral("TWAGENT");
    case App::Grid: return sales ? QStringLiteral("TWNAGENTS") : QStringLiteral("TWNAGENT");
    }
    return {};
}

QString Get(Setting setting)
{
    const Entry &e = entry(setting);
    // The default applies only while the key is absent: MailConnectSeconds reads "15" until
    // something is saved, but a stored empty text comes back empty.
    return GetSetting(Application(setting), QLatin1String(e.section), QLatin1String(e.key), Default(setting));
}

QString Default(Setting setting)
{
    return QLatin1String(entry(setting).defaultValue);
}

void Save(Setting setting, const QString &value)
{
    const Entry &e = entry(setting);
    SaveSetting(Application(setting), QLatin1String(e.section), QLatin1String(e.key), value);
}

void Delete(Setting setting)
{
    const Entry &e = entry(setting);
    DeleteSetting(Application(setting), QLatin1String(e.section), QLatin1String(e.key));
}

bool IsOn(Setting setting)
{
    // An exact text comparison, so "true" or "01" counts as off.
    return Get(setting) == QLatin1String("1");
}

QString GetSetting(const QString &app, const QString &section, const QString &key,
                   const QString &defaultValue)
{
    return open(app).value(path(section, key), defaultValue).toString();
}

void SaveSetting(const QString &app, const QString &section, const QString &key,
                 const QString &value)
{
    QSettings s = open(app);
    // Written settings are the user's alone, like the database.
    PrivateFiles::PrepareSettingsFile(s.fileName());
    s.setValue(path(section, key), value);
    // Writes the change out now and takes in what other processes have changed in the file
    // meanwhile.
    s.sync();
}

void DeleteSetting(const QString &app, const QString &section, const QString &key)
{
    // Once the key is gone, Get returns the table's default again.
    QSettings s = open(app);
    PrivateFiles::PrepareSettingsFile(s.fileName());
    s.remove(path(section, key));
    s.sync();
}

} // namespace UserSettings
