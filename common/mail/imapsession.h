#pragma once
// One IMAP session: log on, the account's folder tree, the messages of a folder by ids
// that stay valid across the session (UIDVALIDITY and UID), retrieve, and remove handled
// messages (flagged deleted, then expunged where the server can expunge them alone).
// The user's mail stays as it was: unread messages stay unread, and messages the user
// flagged deleted are neither read nor expunged. Logs off when destroyed.

#include "imapfolder.h"
#include "mailresult.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class MailConnection;

class ImapSession
{
public:
    // `server` is a host name, "host:port" or an imap:// or imaps:// address; port 993
    // means TLS from the start, otherwise TLS is used when the server offers it.
    ImapSession(const QString &server, const QString &user, const QString &password);
    ~ImapSession();

    void SetLogFile(const QString &path);
    // See MailConnection::SetCancelCheck.
    void SetCancelCheck(std::function<bool()> cancelled);
    // Asked while the session waits for the server: true ends the session (InCancelled).
    void SetStopCheck(std::function<bool()> stopped);
    // See MailConnection::WhenSent.
    void WhenSent(std::function<void()> job);

    // Result codes: MailResult::IncomingCode.
    MailResult LogOn();
    // Every folder, parents before their subfolders, siblings in the server's order.
    MailResult Folders(QList<ImapFolder> *folders);
    // Ids of the messages in the folder not flagged deleted, oldest first; an id names its
    // folder too.
    MailResult MessageIds(const QString &folderPath, QStringList *ids);
    // The size of each of these messages of one folder, by id, as the server gives it before
    // download.
    MailResult MessageSizes(const QStringList &ids, QHash<QString, qint64> *sizes);
    // The message's contents; `listedSize` (from MessageSizes, -1 when unknown) bounds what
    // is read (MailLimits::ListedReplyBytes): a server that sends more ends the session
    // (InOverLimit). A message another receive took meanwhile fails alone (InTaken).
    MailResult Retrieve(const QString &id, QByteArray *message, qint64 listedSize = -1);
    // Removes these messages from their folders (without UIDPLUS they stay flagged deleted);
    // a folder whose UIDVALIDITY changed since its ids were read is left untouched and
    // reported as a failure.
    MailResult Remove(const QStringList &ids);
    void LogOff();
    // The session's connection dropped: every later request fails.
    bool Lost() const;
    // Why, once Lost(): the server stalled or sent too much, was stopped, or the
    // connection broke.
    MailResult LostBecause() const;
    // The protection the session's connection got: "TLS (...)" or "none".
    QString Protection() const;

    // The folder an id belongs to.
    static QString FolderOfId(const QString &id);
    // What names the message within its folder across sessions: "UIDVALIDITY:UID".
    static QString MessageOfId(const QString &id);
    // The id of that message in that folder.
    static QString IdOf(const QString &folderPath, const QString &message);
    // The folder's UIDVALIDITY as its last listing gave it; empty before.
    QString UidValidity(const QString &folderPath) const;

private:
    MailResult ListOnce(const QString &folderPath, QStringList *ids, bool *expunged);
    MailResult OpenReadOnly(const QString &folder, const QByteArray &mailbox);

    std::unique_ptr<MailConnection> m_connection;
    QHash<QString, QByteArray> m_uidValidity;
    QString m_readOnly; // the folder the server has open read-only, if any
};
