#pragma once
// The program's one shared database connection and the single-value lookups on it.

#include <QSqlDatabase>
#include <QString>

// Opens the installation's database on first use (creating it when new) and returns the
// same connection until CloseConnection. A failed open is not kept: the next call tries again.
QSqlDatabase GetConnection();
void CloseConnection();
// A mark that moves whenever a row changes, on the shared connection or through any other
// (the mail engine, a job's own connection, another process): what was read under an
// equal mark is still what the database holds. Empty when there is no connection.
QByteArray ChangeMark();

// Stored for the sign-in; nothing reads it.
void SetServerName(const QString &name);
// Kept for callers that report a changed mail account; there is nothing to refresh.
void MailSettingsChanged(const QString &smtpServer, const QString &popServer,
                         const QString &account, const QString &password,
                         const QString &fromAddress, bool autoAssign);

QString GetLeadOwnerCode(qint64 leadId);
QString GetOwnerName();
QString GetLeadOwnerEmail(qint64 leadId);
QString GetOwnerCode();
QString GetMyOwnerEmail();
long GetMailType();
qint64 GetSystemRepId();
// True when an active Administrator with a user name and a password exists: the program
// then asks for sign-in at start instead of running as the owner. exceptRepId leaves that
// user out of the count.
bool SignInRequired(qint64 exceptRepId = 0);
