#pragma once
// Talks to the outside mail world for the windows: the IMAP account's folder list, the
// connected-state check, the log-on and send tests of the profile window, and the support
// message. Each call opens its own session and closes it before returning.

#include "usersettings.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// "--~" followed by every folder name and "~": the account's top-level folders (a name
// repeated without regard to case is listed once) each followed by its direct subfolders.
// A failed log-on or folder list is raised as TwError with the server's text.
QString ListFolders(const QString &server, const QString &account, const QString &password);
// The same text, read on the calling thread, for work that already runs as a job: while the
// server is waited for, `cancelled` is asked about once a second, and true ends the session
// at once ("The operation was cancelled").
QString ReadFolderList(const QString &server, const QString &account, const QString &password,
                       const std::function<bool()> &cancelled);
// The same for the account of the settings record.
QString ListFolders();

bool HasInternetConnection();

// Log-on tests; a failure shows its box (title "Tarnwick") and gives false.
// The lines a passed connection test adds: which protection each server's connection got.
QString ProtectionSummary(const QString &incoming, const QString &outgoing);

// `protection`, when given, receives the protection the server's connection got.
bool TestPopSettings(QWidget *parent, const QString &account, const QString &password,
                     const QString &popServer, QString *protection = nullptr);
bool TestImapSettings(QWidget *parent, const QString &account, const QString &password,
                      const QString &imapServer, QString *protection = nullptr);

// Sends the test message to the TestRecipient mailbox (the from-address itself when none is
// set). The account name and incoming password are not used.
bool TestSmtpSettings(QWidget *parent, const QString &account, const QString &fromAddress,
                      const QString &smtpServer, const QString &popPassword, bool auth,
                      const QString &smtpUserName, const QString &smtpPassword,
                      QString *protection = nullptr);

// The keys of the support message's settings that are not set ("SupportSmtpServer",
// "SupportMailbox"); empty when the message can go.
QStringList MissingSupportSettings();

// Sends the description and the debug log to technical support.
bool SendSupportMail(QWidget *parent, const QString &debugLog, const QString &description,
                     const QString &fromAddress);

// Where the test and support messages go (the "Support" per-user settings), trimmed.
QString MailDiagnosticsSetting(UserSettings::Setting setting);
