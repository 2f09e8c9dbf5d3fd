#pragma once
// The Maildir of the transport tests' own fixture user: emptied before each test, filled
// with messages and folders the way a delivery agent would.

#include <QByteArray>
#include <QString>

namespace MailboxFixture {
inline constexpr char User[] = "transport";
inline constexpr char Password[] = "transportpw";

// "127.0.0.1:<port>" of a fixture server ("servers/pop3", ...).
QString Server(const char *portKey);
// Removes every message and folder of the user.
void Clear();
// Creates a folder ("Leads/Sub") in the Maildir++ layout the server uses.
void MakeFolder(const QString &path);
// Delivers a message into a folder ("" for the inbox); a deleted one comes as the user's
// mail client leaves a message it flagged deleted.
void Deliver(const QByteArray &message, const QString &folder = QString(), bool deleted = false);
// A small message with this subject.
QByteArray Message(const QString &subject, const QByteArray &body = "body\r\n");
} // namespace MailboxFixture
