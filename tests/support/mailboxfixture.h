#pragma once
// The Maildir of a mail fixture user: emptied before each test, filled with messages and
// folders the way a delivery agent would.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace MailboxFixture {
inline constexpr char User[] = "transport";
inline constexpr char Password[] = "transportpw";

// The fixture user whose Maildir the functions below work on; User until changed.
void UseUser(const QString &user);
// "127.0.0.1:<port>" of a fixture server ("servers/pop3", ...).
QString Server(const char *portKey);
// The folder's Maildir directory ("" or "INBOX" for the inbox, "Leads/Sub" below it).
QString FolderDir(const QString &folder);
// Lets the server, which may run as another user than the test, use a file or directory.
void OpenUp(const QString &path);
// Removes every message and folder of the user, and the server's index of the inbox.
void Clear();
// Creates a folder ("Leads/Sub") in the Maildir++ layout the server uses.
void MakeFolder(const QString &path);
// Delivers a message into a folder ("" for the inbox); a deleted one comes as the user's
// mail client leaves a message it flagged deleted. Messages are named in delivery order,
// so the server lists them in that order.
void Deliver(const QByteArray &message, const QString &folder = QString(), bool deleted = false);
// Delivers a message the user's own mail client has already flagged (Maildir flags: S seen,
// T deleted).
void DeliverFlagged(const QByteArray &message, const QString &folder, const QString &flags);
// The subjects of the messages a folder ("" for the inbox) holds, sorted.
QStringList Subjects(const QString &folder = QString());
// A small message with this subject.
QByteArray Message(const QString &subject, const QByteArray &body = "body\r\n");
} // namespace MailboxFixture
