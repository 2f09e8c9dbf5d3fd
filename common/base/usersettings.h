#pragma once
// Per-user settings by application, section and key, each application name its own INI
// file. Every setting program and engine use is declared once, in the table of
// usersettings.cpp, and reached by its name.

#include <QString>

namespace UserSettings {

enum class Setting {
    Update101Applied,   // "TW"/"Updates"/"101": the one-time database update went through
    SupportTestRecipient,   // "TW"/"Support": where the connection test and support mail go
    SupportMailbox,
    SupportSmtpServer,
    MailLogDebug,       // agent/"Settings"/"Debug": the log switch, "1" on
    EngineQuit,         // agent/"Settings"/"Quit": "1" once the program closed
    GroupByRegion,      // grid/"Grid Settings": the grid's grouping column, "1" chosen
    GroupByRep,
    GroupByStatus,
    LoginServer,        // grid/"DB": what the sign-in dialog offers again
    LoginUserName,
    FieldDefinitionFolder,   // "TW"/"Reports": where the reports' field-definition files go
    MailConnectSeconds, // "TW"/"Mail": give-up limits of mail sessions, in seconds
    MailStallSeconds,
    MailCertificateFile,   // "TW"/"Mail": PEM certificates trusted for mail servers besides the system's
};

// The application name the setting lives under; the agent and grid applications carry an
// "S" for a sales installation.
QString Application(Setting setting);

QString Get(Setting setting);
// The value the table gives a setting while none is stored.
QString Default(Setting setting);
void Save(Setting setting, const QString &value);
void Delete(Setting setting);
bool IsOn(Setting setting);   // the stored text is "1"

// By application, section and key: for the table above and for tests that check where a
// value is stored.
QString GetSetting(const QString &app, const QString &section, const QString &key,
                   const QString &defaultValue = {});
void SaveSetting(const QString &app, const QString &section, const QString &key,
                 const QString &value);
void DeleteSetting(const QString &app, const QString &section, const QString &key);

} // namespace UserSettings
