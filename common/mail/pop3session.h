#pragma once
// One POP3 session: log on, list the messages with their unique ids, retrieve, mark for
// deletion; the deletions take effect when the session logs off, which it always does
// (at the latest when it is destroyed).

#include "mailresult.h"
#include "pop3item.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

class MailConnection;

class Pop3Session
{
public:
    // `server` is a host name, "host:port" or a pop3:// or pop3s:// address; port 995
    // means TLS from the start, otherwise TLS is used when the server offers it.
    Pop3Session(const QString &server, const QString &user, const QString &password);
    ~Pop3Session();

    void SetLogFile(const QString &path);

    // Result codes: MailResult::IncomingCode.
    MailResult LogOn();
    MailResult List(QList<Pop3Item> *items);
    MailResult Retrieve(int number, QByteArray *message);
    // The header of message `number` alone (TOP n 0): unlike a retrieval it leaves the
    // message unread on most servers. TOP is optional; ask OffersTop first (an error reply
    // ends the connection, as any failed command of a session does).
    MailResult Header(int number, QByteArray *header);
    // The server named TOP among its capabilities when the session was opened.
    bool OffersTop() const;
    // Marks message `number` for deletion after checking that it is the message with this
    // unique id: against the listing when it was taken on this connection (a session keeps
    // its numbers, and its connection is never silently replaced), else by asking the server.
    MailResult Delete(int number, const QString &uid);
    // Ends the session; the server then removes the marked messages. Fails when the server
    // did not confirm it (the marked messages may still be there).
    MailResult LogOff();
    // The session's connection dropped: every later request fails, and the messages marked
    // for deletion so far stay in the mailbox.
    bool Lost() const;
    // The protection the session's connection got: "TLS (...)" or "none".
    QString Protection() const;

private:
    std::unique_ptr<MailConnection> m_connection;
    // The unique ids by number of the last listing, and the connection it was taken on.
    QHash<int, QString> m_listed;
    int m_listedOn = -1;
};
