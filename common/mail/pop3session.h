#pragma once
// One POP3 session: log on, list the messages with their unique ids, retrieve, mark for
// deletion; the deletions take effect when the session logs off, which it always does
// (at the latest when it is destroyed).
//
// After the log-on the session speaks POP3 over the connection itself. Where the server
// offers pipelining, headers asked for ahead and batches of deletions go out together and
// their replies are read in order as they come, so a receive does not wait a round trip
// for each command; otherwise one command at a time.
//
// Every reply is read within the bounds of maillimits.h: a status line, a message line, a
// whole reply (a message's at most its listed size and a margin). A reply that goes beyond
// cannot be read to its end, so the session ends there as lost (InOverLimit), as it does
// when the server stalls (InNoAnswer) or the stop check says stop (InCancelled); LostAt
// names the message whose reply it was.

#include "mailresult.h"
#include "pop3item.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <deque>
#include <functional>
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
    // See MailConnection::SetStopCheck.
    void SetStopCheck(std::function<bool()> stopped);

    // Result codes: MailResult::IncomingCode.
    MailResult LogOn();
    MailResult List(QList<Pop3Item> *items);
    MailResult Retrieve(int number, QByteArray *message);
    // Asks for message `number` now, where the server takes commands ahead of replies, so
    // that its Retrieve after the ones before it finds it on the way.
    void RetrieveAhead(int number);
    // The header of message `number` alone (TOP n 0): unlike a retrieval it leaves the
    // message unread on most servers. TOP is optional; ask OffersTop first. A command the
    // server refuses fails alone: the session goes on.
    // The headers of the messages `ahead` (the ones to be asked next, in that order) are
    // asked for meanwhile where the server takes commands ahead of replies.
    MailResult Header(int number, QByteArray *header, const QList<int> &ahead = {});
    // The server named TOP among its capabilities when the session was opened.
    bool OffersTop() const;
    // Marks message `number` for deletion after checking that it is the message with this
    // unique id: against the listing when it was taken on this connection (a session keeps
    // its numbers, and its connection is never silently replaced), else by asking the server.
    MailResult Delete(int number, const QString &uid);
    // Marks each of these messages (number, unique id), in order, the commands sent together
    // where the server allows. Each command has its own result (in `each` when asked, in the
    // order of `messages`): one the server refused, or a message whose id no longer matches,
    // fails alone. Returns the first failure.
    MailResult Delete(const QList<QPair<int, QString>> &messages, QList<MailResult> *each = nullptr);
    // Ends the session; the server then removes the marked messages. Fails when the server
    // did not confirm it (the marked messages may still be there).
    MailResult LogOff();
    // The session's connection dropped: every later request fails, and the messages marked
    // for deletion so far stay in the mailbox.
    bool Lost() const;
    // Why the session was lost: dropped, stalled, stopped, or a reply over its bounds.
    MailResult LostBecause() const;
    // The number of the message whose reply was being read when the session was lost; 0
    // when it was none's.
    int LostAt() const { return m_lostAt; }
    // The protection the session's connection got: "TLS (...)" or "none".
    QString Protection() const;

private:
    struct Reply
    {
        bool ok = false;     // +OK
        QByteArray status;   // the status line
        QByteArray body;     // the lines of a multi-line reply, dot-stuffing undone
    };
    struct Sent
    {
        QByteArray command;
        bool multiline = false;
        int message = 0;              // the message a RETR or TOP asks for
        qsizetype lineBytes = 0;      // the longest line of its reply
        qint64 replyBytes = 0;        // the most its reply's lines may hold together
        qint64 expectBytes = 0;       // what its reply will likely hold (a message as listed)
    };

    MailResult Open();
    // The command with the bounds of its reply.
    Sent Command(const QByteArray &command, bool multiline) const;
    // Ends the session for a reply over its bounds.
    MailResult OverLimit(const Sent &sent, const QString &what);
    bool Pipelining() const;
    // `command` was sent and its reply is not read yet.
    bool Pending(const QByteArray &command) const;
    // Sends the commands not yet sent or answered; without pipelining only the first, and
    // only when no reply is outstanding.
    MailResult Send(const QList<Sent> &commands);
    // The reply to `command`: read earlier, or read now after the replies sent before it.
    MailResult Await(const QByteArray &command, Reply *reply);
    MailResult ReadReply(const Sent &sent, Reply *reply);
    // Where the next whole line received ends (its line feed); waits for more as needed.
    // Fails with InOverLimit, having read no more than about `most` bytes of the line, when
    // the line is longer.
    MailResult NextLineEnd(qsizetype most, qsizetype *end);
    // Sends `command` (after the others pending) and reads its reply into `body`; a -ERR
    // reply fails with the server's words.
    MailResult Request(const QByteArray &command, bool multiline, QByteArray *body, QByteArray *status = nullptr);
    MailResult Refused(const QByteArray &command, const QByteArray &status) const;
    void Forget();

    std::unique_ptr<MailConnection> m_connection;
    std::deque<Sent> m_pending;       // sent, their replies not read yet
    QHash<QByteArray, Reply> m_early; // replies read before they were asked for
    QByteArray m_in;                  // received and not yet read
    qsizetype m_inAt = 0;
    // The unique ids by number of the last listing, and the connection it was taken on.
    // Numbers of messages whose id is missing or repeated are left out: they are never
    // deleted on this listing's word.
    QHash<int, QString> m_listed;
    QHash<int, qint64> m_sizes;       // by number, as the listing gave them
    int m_listedOn = -1;
    int m_lostAt = 0;
};
