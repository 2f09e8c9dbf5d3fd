#pragma once
// One libcurl connection to a mail server as the sessions use it: the address built from
// the server setting, TLS and certificate rules, a trace of the commands and replies that
// the sessions read result codes from, and the optional protocol log without passwords.

#include "mailresult.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include <functional>

typedef void CURL;

class MailConnection
{
public:
    enum class Protocol { Pop3, Imap, Smtp };

    MailConnection(Protocol protocol, const QString &server, const QString &user, const QString &password);
    ~MailConnection();
    MailConnection(const MailConnection &) = delete;
    MailConnection &operator=(const MailConnection &) = delete;

    // Whether a log-on to this server goes out only over TLS: always, unless the address
    // names the unencrypted protocol (pop3://, imap://, smtp://), which is how a user
    // chooses an unencrypted connection, or the server is this machine itself.
    static bool LogOnNeedsTls(Protocol protocol, const QString &server);

    // Appends the dialogue to this file when set (passwords and message contents left out).
    void SetLogFile(const QString &path);

    // Asked about once a second while a request (Perform, not a stream: see SetStopCheck)
    // waits on the server, and between reads: true ends the request at once (result code
    // InCancelled), so a user's Stop of a folder listing need not wait for the time limits.
    void SetCancelCheck(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }
    bool CancelAsked() const { return m_cancelled && m_cancelled(); }

    // One request below the server address: `path` is already URL-encoded; `command` is a
    // custom command or empty for the protocol's default for the path; `body` receives what
    // the server sends as data. Connects and logs on first when not connected.
    MailResult Perform(const QByteArray &path, const QByteArray &command, bool expectBody, QByteArray *body);

    // The connection as a byte stream, for a session that sends its commands ahead of the
    // replies (POP3 pipelining) instead of one request per command. OpenStream connects,
    // takes TLS and logs on as a request would, then leaves the connection to StreamSend
    // and StreamReceive; Close ends it. A stream that broke, stalled (the progress rule of
    // maillimits.h), was stopped or was abandoned counts as lost, as a dropped request does;
    // LostBecause says which.
    MailResult OpenStream();
    bool Streaming() const { return m_streaming && m_curl && !m_lost; }
    // Sends `lines` (each ending in CRLF) and logs them as client lines.
    MailResult StreamSend(const QByteArray &lines);
    // Appends what the server sent next to `into`, at most `most` bytes, waiting for it as
    // long as the server keeps making progress (MailLimits::ProgressBytes within every
    // stall limit of waiting, or a reply finished).
    MailResult StreamReceive(QByteArray *into, qsizetype most = 64 * 1024);
    // The session read a whole reply: the progress rule counts anew.
    void StreamReplyRead();
    // Ends the stream without a further word to the server, for a reply that cannot be read
    // to its end (over the bounds of maillimits.h): the session counts as lost for `why`,
    // which is returned.
    MailResult Abandon(const MailResult &why);
    // Asked while a stream waits for the server, a few times a second: true ends the session
    // there (InCancelled), so a stop ends a session waiting inside a reply; it may be asked
    // on whichever thread runs the session. A server that keeps answering finishes its
    // reply first (a stop ends a wait once the server made no progress for a second, or
    // the reply took the stall limit of waiting in all), so that a session stopped while
    // all goes well can still log off.
    void SetStopCheck(std::function<bool()> stopped) { m_stopped = std::move(stopped); }
    // Why the connection was lost, once Lost().
    const MailResult &LostBecause() const { return m_lostBecause; }
    // Logs a server line of the stream (status lines only: message contents never).
    void LogServerLine(const QByteArray &line);

    // Sends a message (SMTP): envelope sender and recipients are bare addresses.
    MailResult Upload(const QString &from, const QStringList &recipients, const QByteArray &message);

    // Requests keep the bounds of maillimits.h: once logged on, the server has to finish
    // each reply or move MailLimits::ProgressBytes within every stall limit (else
    // InNoAnswer / SendNoAnswer); no server line may pass MailLimits::StatusLineBytes and no
    // reply's data the limit below (else InOverLimit / SendOverLimit). A request that ends
    // so, or by the stop check, drops the connection without a further word to the server:
    // a server that stalled would not answer a log-off either. An IMAP or POP3 session is
    // then lost (LostBecause says why).
    // The stop check (SetStopCheck) ends a request as it ends a stream's wait
    // (InCancelled / SendCancelled).
    // Runs `job` once, when the next request's command has gone out to the server (at the
    // latest when the request ends, whether it went out or not): work handed to another
    // thread then starts while the server answers, not before the request.
    void WhenSent(std::function<void()> job) { m_whenSent = std::move(job); }
    // The most the next request's data may hold (a fetched message: its listed size and a
    // margin); without it MailLimits::ReplyBytes.
    void LimitNextReply(qint64 bytes) { m_nextReplyLimit = bytes; }

    // Whether the requests that follow may get reply lines far longer than usual (an IMAP
    // listing): they are read with an enlarged buffer. Fetches of message contents are not
    // (see Prepare). On by default for IMAP.
    void SetLongLines(bool on) { m_longLines = on; }

    // Logs off (QUIT / LOGOUT) and closes the connection; the next Perform connects again.
    void Close();
    // A session is open on this connection and has not been lost.
    bool IsOpen() const { return m_curl && m_sessionOpen && !m_lost; }

    // True once the connection of a POP3 or IMAP session dropped after it was open: the
    // server closed it, it broke, or libcurl wanted a new one (it is refused one). A new
    // connection would be a new session (a POP3 server forgets the deletions of the first
    // one), so from then on every request fails until Close.
    bool Lost() const { return m_lost; }

    // Server lines of the last request, line ends removed.
    const QList<QByteArray> &ReplyLines() const { return m_replies; }
    // Capabilities the server announced on this connection, upper case (for POP3 the name
    // of each CAPA line).
    const QList<QByteArray> &Capabilities() const { return m_capabilities; }

    // Connections opened so far: a session's requests all went over one connection as
    // long as this stays the same.
    int Connections() const { return m_connections; }

    // The server's host, as the failure texts name it.
    const QString &Host() const { return m_host; }

    // The protection the open connection got: "TLS (version / cipher)", "none", or empty
    // before a connection.
    QString Protection() const { return QString::fromUtf8(m_protection); }

    void OnTrace(int type, const char *data, size_t size);
    // libcurl's progress call during a request: non-zero ends it (see Interrupted).
    int OnProgress();
    // Data of a request's reply; false when it passes the reply's bound.
    bool OnData(const char *data, size_t size);
    void OnCloseSocket(int socket);
    // libcurl's request for a socket; refused once a POP3 or IMAP session is open.
    int OnOpenSocket(int family, int type, int protocol);

private:
    void Prepare(const QByteArray &path);
    MailResult StreamFailed(int code, const QString &detail);
    // Waits until the stream's socket is ready for `events` (poll flags); fails when the
    // server stalled (the progress rule) or the session was stopped meanwhile.
    MailResult WaitFor(short events, short *ready);
    // Counts bytes that went either way towards the progress rule.
    void Progressed(qint64 bytes);
    void Disconnect();
    // After a request of a POP3 or IMAP session: notes a dropped or replaced connection.
    MailResult CheckConnection(int curlCode, long connects, MailResult result);
    MailResult Outcome(int curlCode);
    // The outcome of a request that the progress call or a bound ended, with the connection
    // dropped; Ok when none did.
    MailResult Interrupted(int curlCode);
    // Closes the connection without a log-off: libcurl's QUIT or LOGOUT fails at once
    // instead of waiting for a server that does not answer.
    void DropConnection();
    // curl_easy_perform on the prepared request.
    int RunRequest();
    // Bytes that went either way during a request, towards the progress rule.
    void RequestProgressed(qint64 bytes);
    void RestartProgress();
    // The certificate file the settings name cannot be read (or holds nothing).
    bool CertificateFileMissing() const;
    int IncomingCode(int curlCode) const;
    int SendCode(int curlCode) const;
    void NoteRemark(const char *data, size_t size);
    void NoteClientLine(const QByteArray &line);
    void RunWhenSent();
    void NoteServerLine(const QByteArray &line);
    void Log(const QByteArray &prefix, const QByteArray &line);
    // Writes the lines held back: when `now`, else when the last write is a while ago.
    void FlushLog(bool now);
    QByteArray Scrubbed(QByteArray line) const;

    Protocol m_protocol;
    QByteArray m_baseUrl;
    bool m_urlValid = false;
    QString m_host;
    bool m_plainChosen = false;   // the address names the unencrypted protocol
    bool m_requireTls = false;    // credentials go out only over TLS
    QByteArray m_certificateFile;
    QByteArray m_protection;
    bool m_reached = false;       // the last request's socket connected
    QByteArray m_user;
    QByteArray m_password;
    QString m_logFile;
    QFile m_log;               // opened at the first line written, kept for the session
    qint64 m_logSecond = -1;   // the second m_logStamp shows
    QElapsedTimer m_logFlushed;
    QByteArray m_logStamp;     // "yyyy-MM-dd HH:mm:ss."
    CURL *m_curl = nullptr;
    char m_error[256] = {};

    QList<QByteArray> m_replies;
    QList<QByteArray> m_capabilities;
    QByteArray m_partialIn;
    QByteArray m_lastVerb;     // verb of the last command sent
    int m_lastReply = 0;       // numeric SMTP reply, or 1 OK / 2 NO or -ERR for POP3 and IMAP
    bool m_authSent = false;   // an authentication command went out on this request
    bool m_inAuth = false;     // client lines are credentials until the server's next final reply
    bool m_quitting = false;   // the session is being ended
    bool m_inRequest = false;  // inside curl_easy_perform
    bool m_failedLogOff = false; // libcurl logs off a connection it drops after a failed request
    bool m_sessionOpen = false;   // a request of this connection succeeded
    bool m_lost = false;          // the open session's connection dropped
    bool m_refusedReconnect = false; // libcurl tried to open a new connection for the open session
    int m_connections = 0;
    bool m_longLines = true;
    long m_bufferSize = 0;     // CURLOPT_BUFFERSIZE as set on m_curl; 0 before it is set
    long m_stallSeconds = 0;   // how long a server may stay silent
    bool m_streaming = false;  // the connection was opened as a stream
    std::function<bool()> m_cancelled;
    QByteArray m_streamEarly;  // read while a send waited for room
    qint64 m_waitedMs = 0;        // waited for the server since the progress rule counted anew
    qint64 m_progressBytes = 0;   // that went either way meanwhile
    qint64 m_replyWaitedMs = 0;   // waited since the last whole reply
    std::function<bool()> m_stopped;
    std::function<void()> m_whenSent;
    MailResult m_lostBecause;
    int m_socket = -1;            // the connection's socket while libcurl keeps it open
    QByteArray *m_body = nullptr; // where the running request's data goes, if anywhere
    qint64 m_replyLimit = 0;      // the running request's bound for its data
    qint64 m_replyBytes = 0;      // its data so far
    qint64 m_nextReplyLimit = -1;
    bool m_progressArmed = false; // logged on: the progress rule applies
    QElapsedTimer m_progressSince;
    qint64 m_requestBytes = 0;    // moved since m_progressSince
    QElapsedTimer m_lastByte;     // since a byte last went either way
    QElapsedTimer m_replySince;   // since the running command went out
    enum class Cut { None, Stopped, Stalled, LongLine, LongReply, LongHeaders } m_cut = Cut::None;
};
