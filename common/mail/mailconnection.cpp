#include "mailconnection.h"

#include "maillimits.h"
#include "privatefiles.h"
#include "usersettings.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QScopeGuard>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <curl/curl.h>
#include <mutex>

namespace {
void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int Trace(CURL *, curl_infotype type, char *data, size_t size, void *self)
{
    static_cast<MailConnection *>(self)->OnTrace(int(type), data, size);
    return 0;
}

curl_socket_t OpenSocket(void *self, curlsocktype, curl_sockaddr *address)
{
    return static_cast<MailConnection *>(self)->OnOpenSocket(address->family, address->socktype, address->protocol);
}

int CloseSocket(void *self, curl_socket_t socket)
{
    static_cast<MailConnection *>(self)->OnCloseSocket(int(socket));
    return 0;
}

size_t Collect(char *data, size_t size, size_t n, void *self)
{
    return static_cast<MailConnection *>(self)->OnData(data, size * n) ? size * n : 0;
}

int Progress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<MailConnection *>(self)->OnProgress();
}

// Commands that open a session (greeting, TLS, log-on): the connect limit covers them, the
// progress rule the commands after them.
bool IsSetupVerb(const QByteArray &verb)
{
    static const QList<QByteArray> setup{"CAPABILITY", "STARTTLS", "LOGIN", "AUTHENTICATE", "CAPA", "STLS",
                                         "USER",       "PASS",     "AUTH",  "APOP",         "EHLO", "HELO"};
    return setup.contains(verb);
}

// The library names a certificate made out for another host in these words (OpenSSL and
// GnuTLS builds).
bool IsNameMismatch(const char *error)
{
    const QByteArray text(error);
    return text.contains("does not match target host name") || text.contains("no alternative certificate subject name");
}

struct UploadFeed
{
    const QByteArray &data;
    qsizetype pos = 0;
};

size_t Feed(char *buffer, size_t size, size_t n, void *in)
{
    auto *u = static_cast<UploadFeed *>(in);
    const qsizetype len = qMin(qsizetype(size * n), u->data.size() - u->pos);
    memcpy(buffer, u->data.constData() + u->pos, size_t(len));
    u->pos += len;
    return size_t(len);
}

// Commands whose arguments, and the client lines that follow them, are credentials.
bool IsAuthVerb(const QByteArray &verb)
{
    return verb == "PASS" || verb == "AUTH" || verb == "AUTHENTICATE" || verb == "LOGIN" || verb == "APOP";
}

// How long a connection may take to open (with greeting and log-on), and how long a server
// may stay silent afterwards, before the session gives up: a server that takes the
// connection and never answers must not hold the user for minutes. A stored value that is
// no positive number counts as none.
long TimeLimit(UserSettings::Setting setting)
{
    bool ok = false;
    const long seconds = UserSettings::Get(setting).trimmed().toLong(&ok);
    return ok && seconds > 0 ? seconds : UserSettings::Default(setting).toLong();
}

// A log-on to this machine itself never crosses a network.
bool IsLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool IsCertificateError(int rc)
{
    return rc == CURLE_PEER_FAILED_VERIFICATION || rc == CURLE_SSL_ISSUER_ERROR
           || rc == CURLE_SSL_CACERT_BADFILE || rc == CURLE_SSL_PINNEDPUBKEYNOTMATCH;
}

bool IsTlsError(int rc)
{
    switch (rc) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return true;
    default:
        return false;
    }
}
} // namespace

MailConnection::MailConnection(Protocol protocol, const QString &server, const QString &user,
                               const QString &password)
    : m_protocol(protocol), m_user(user.toUtf8()), m_password(password.toUtf8())
{
    GlobalInit();
    QString plain, secure;
    int securePort = 0;
    switch (protocol) {
    case Protocol::Pop3: plain = QStringLiteral("pop3"); secure = QStringLiteral("pop3s"); securePort = 995; break;
    case Protocol::Imap: plain = QStringLiteral("imap"); secure = QStringLiteral("imaps"); securePort = 993; break;
    case Protocol::Smtp: plain = QStringLiteral("smtp"); secure = QStringLiteral("smtps"); securePort = 465; break;
    }
    const QString text = server.trimmed();
    const bool hasScheme = text.contains(QLatin1String("://"));
    const QUrl given(hasScheme ? text : plain + QLatin1String("://") + text);
    QString scheme = given.scheme().toLower();
    // An address of another protocol is left to libcurl, which refuses it.
    if (!hasScheme && given.port() == securePort)
        scheme = secure;
    QUrl url;
    url.setScheme(scheme);
    url.setHost(given.host());
    if (given.port() > 0)
        url.setPort(given.port());
    m_urlValid = given.isValid() && !given.host().isEmpty();
    m_baseUrl = url.toEncoded();
    m_host = given.host();
    // Naming the plain protocol is how a user chooses an unencrypted connection for the
    // account; otherwise the password goes out only over TLS, except to this machine
    // itself, where it never crosses a network.
    m_plainChosen = hasScheme && scheme == plain;
    m_requireTls = !m_plainChosen && !IsLoopback(m_host);
}

bool MailConnection::LogOnNeedsTls(Protocol protocol, const QString &server)
{
    return MailConnection(protocol, server, QString(), QString()).m_requireTls;
}

MailConnection::~MailConnection()
{
    Close();
}

void MailConnection::Close()
{
    Disconnect();
    m_sessionOpen = false;
    m_lost = false;
    m_lostBecause = MailResult();
    m_refusedReconnect = false;
}

int MailConnection::OnOpenSocket(int family, int type, int protocol)
{
    // Once a POP3 or IMAP session is open, libcurl must not quietly open a new connection
    // for it: a POP3 server numbers the messages of each session anew and forgets the
    // deletions of the old one, so a command meant for the old session could act on another
    // message. The request fails instead and the session counts as lost.
    if (m_protocol != Protocol::Smtp && m_sessionOpen) {
        m_refusedReconnect = true;
        return int(CURL_SOCKET_BAD);
    }
    ++m_connections;
    m_socket = ::socket(family, type, protocol);
    return m_socket;
}

void MailConnection::OnCloseSocket(int socket)
{
    if (socket == m_socket)
        m_socket = -1;
    ::close(socket);
}

bool MailConnection::CertificateFileMissing() const
{
    if (m_certificateFile.isEmpty())
        return false;
    QFile file(QString::fromUtf8(m_certificateFile));
    return !file.open(QIODevice::ReadOnly) || file.size() == 0;
}

void MailConnection::DropConnection()
{
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
    Disconnect();
}

void MailConnection::RestartProgress()
{
    m_requestBytes = 0;
    m_progressSince.start();
}

void MailConnection::RequestProgressed(qint64 bytes)
{
    m_lastByte.start();
    m_requestBytes += bytes;
    if (m_requestBytes >= MailLimits::ProgressBytes)
        RestartProgress();
}

int MailConnection::OnProgress()
{
    if (m_cut != Cut::None || CancelAsked())
        return 1;
    // libcurl logs off the connection of a request that failed. Its server, maybe the one
    // that stopped answering, gets no second wait: libcurl's own reply timeout can end a
    // stalled request just before the stall rule would, and the log-off would then wait
    // another stall limit.
    if (m_failedLogOff)
        return 1;
    // As a stream's wait: a server that keeps answering finishes its reply first, so that a
    // session stopped while all goes well can still log off.
    constexpr qint64 kStopAfter = 1000;
    if (m_stopped && (m_lastByte.elapsed() >= kStopAfter || m_replySince.elapsed() >= qMax(1L, m_stallSeconds) * 1000)
        && m_stopped()) {
        m_cut = Cut::Stopped;
        return 1;
    }
    if (m_progressArmed && m_progressSince.isValid() && m_progressSince.elapsed() >= qMax(1L, m_stallSeconds) * 1000) {
        m_cut = Cut::Stalled;
        return 1;
    }
    return 0;
}

bool MailConnection::OnData(const char *data, size_t size)
{
    m_replyBytes += qint64(size);
    if (m_replyBytes > m_replyLimit) {
        m_cut = Cut::LongReply;
        return false;
    }
    if (m_body)
        m_body->append(data, qsizetype(size));
    return true;
}

MailResult MailConnection::Interrupted(int curlCode)
{
    // libcurl's own bound on a reply's lines (a few hundred kilobytes) ends such a reply
    // before ours do. For a send that is the same failure; an IMAP session meets it with
    // a server that is well too (one that reports many other clients' changes in one
    // reply), so there it stays a lost connection, not a message over its bounds.
    if (m_cut == Cut::None && m_protocol == Protocol::Smtp && curlCode == CURLE_RECV_ERROR
        && std::strstr(m_error, "Too large response"))
        m_cut = Cut::LongHeaders;
    if (m_cut == Cut::None)
        return {};
    const bool smtp = m_protocol == Protocol::Smtp;
    MailResult why;
    switch (m_cut) {
    case Cut::Stopped:
        why = MailResult(smtp ? int(MailResult::SendCancelled) : int(MailResult::InCancelled),
                         QStringLiteral("the session was stopped while the server answered"), m_host);
        break;
    case Cut::Stalled:
        why = MailResult(smtp ? int(MailResult::SendNoAnswer) : int(MailResult::InNoAnswer),
                         m_requestBytes == 0
                             ? QStringLiteral("the server did not answer for %1 s").arg(m_stallSeconds)
                             : QStringLiteral("the server sent %1 bytes in %2 s and then no more: it stalled")
                                   .arg(m_requestBytes)
                                   .arg(m_stallSeconds),
                         m_host);
        break;
    case Cut::LongLine:
        why = MailResult(smtp ? int(MailResult::SendOverLimit) : int(MailResult::InOverLimit),
                         QStringLiteral("the server sent a line longer than %1 bytes").arg(MailLimits::StatusLineBytes),
                         m_host);
        break;
    case Cut::LongHeaders:
        why = MailResult(smtp ? int(MailResult::SendOverLimit) : int(MailResult::InOverLimit),
                         QStringLiteral("the server sent more reply lines than are read (%1)").arg(QString::fromUtf8(m_error)),
                         m_host);
        break;
    case Cut::LongReply:
    case Cut::None:
        why = MailResult(smtp ? int(MailResult::SendOverLimit) : int(MailResult::InOverLimit),
                         QStringLiteral("the server sent more than %1 bytes for one reply").arg(m_replyLimit), m_host);
        break;
    }
    m_cut = Cut::None;
    Log("* ", why.Detail().toUtf8());
    // The rest of the reply is never read, and a server that stalled would not answer a
    // log-off either.
    DropConnection();
    if (!smtp && m_sessionOpen) {
        m_lost = true;
        m_lostBecause = why;
        Log("* ", "the session was ended without a log-off");
    }
    FlushLog(true);
    return why;
}

int MailConnection::RunRequest()
{
    m_inRequest = true;
    const CURLcode rc = curl_easy_perform(m_curl);
    m_inRequest = false;
    return int(rc);
}

void MailConnection::Disconnect()
{
    m_protection.clear();
    // A stream given up in the middle of a reply is closed without a word: libcurl would
    // send its log-off and wait for an answer that comes after the rest of the reply.
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (m_curl && m_streaming && m_lost && curl_easy_getinfo(m_curl, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK
        && socket != CURL_SOCKET_BAD)
        ::shutdown(socket, SHUT_RDWR);
    m_streaming = false;
    m_streamEarly.clear();
    m_progressArmed = false;
    if (m_curl) {
        curl_easy_cleanup(m_curl);
        m_curl = nullptr;
        m_bufferSize = 0;
        Log("* ", "closed");
    }
    FlushLog(true);
    m_capabilities.clear();
}

MailResult MailConnection::CheckConnection(int curlCode, long connects, MailResult result)
{
    if (m_protocol == Protocol::Smtp)
        return result;
    const bool broken = curlCode == CURLE_RECV_ERROR || curlCode == CURLE_SEND_ERROR || curlCode == CURLE_GOT_NOTHING
                        || curlCode == CURLE_OPERATION_TIMEDOUT || m_refusedReconnect;
    if (!m_sessionOpen) {
        m_sessionOpen = result.Ok();
        return result;
    }
    if (!broken && connects == 0)
        return result;
    // libcurl quietly opens a new connection when it finds the old one closed; for a POP3
    // mailbox that would drop every deletion of the session so far while the receive went
    // on as if nothing happened.
    m_lost = true;
    // A server that stopped answering was reached: that is what the user is told.
    m_lostBecause = !result.Ok() && (result.Code() == MailResult::InNoAnswer)
                        ? result
                        : MailResult(MailResult::InConnectError, QStringLiteral("the connection to the server was lost"), m_host);
    Log("* ", "the connection to the server was lost");
    if (m_curl && connects > 0) {
        // The new connection holds nothing of ours: it logs off without deleting anything.
        Disconnect();
    }
    if (!result.Ok())
        return result;
    return MailResult(MailResult::InConnectError, QStringLiteral("the connection to the server was lost and opened again"));
}

void MailConnection::Prepare(const QByteArray &path)
{
    if (!m_curl) {
        m_curl = curl_easy_init();
        curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_error);
        curl_easy_setopt(m_curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(m_curl, CURLOPT_DEBUGFUNCTION, Trace);
        curl_easy_setopt(m_curl, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_curl, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
        curl_easy_setopt(m_curl, CURLOPT_OPENSOCKETDATA, this);
        curl_easy_setopt(m_curl, CURLOPT_CLOSESOCKETFUNCTION, CloseSocket);
        curl_easy_setopt(m_curl, CURLOPT_CLOSESOCKETDATA, this);
        // Called about once a second whatever the request waits for (libcurl's own
        // low-speed limit only watches a transfer of data, not a reply's lines).
        curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, Progress);
        curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR,
                         m_protocol == Protocol::Pop3   ? "pop3,pop3s"
                         : m_protocol == Protocol::Imap ? "imap,imaps"
                                                        : "smtp,smtps");
        // TLS whenever the server offers it; certificates always verified.
        // A session that logs on needs the encryption; one without credentials (a plain
        // SMTP relay) takes it when offered.
        curl_easy_setopt(m_curl, CURLOPT_USE_SSL,
                         long(m_requireTls && !m_user.isEmpty() ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        m_certificateFile = UserSettings::Get(UserSettings::Setting::MailCertificateFile).trimmed().toUtf8();
        if (!m_certificateFile.isEmpty()) {
            // Trusted besides the system's store (libcurl keeps reading its certificate folder).
            curl_easy_setopt(m_curl, CURLOPT_CAINFO, m_certificateFile.constData());
        }
        curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
        // The connect limit covers the greeting and the log-on too; a reply to a later
        // command, and data that stops flowing, wait the stall limit.
        const long stall = TimeLimit(UserSettings::Setting::MailStallSeconds);
        m_stallSeconds = stall;
        curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, TimeLimit(UserSettings::Setting::MailConnectSeconds));
        curl_easy_setopt(m_curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, stall);
        curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, MailLimits::LowSpeedLimit(stall));
        curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, stall);
        if (!m_user.isEmpty()) {
            curl_easy_setopt(m_curl, CURLOPT_USERNAME, m_user.constData());
            curl_easy_setopt(m_curl, CURLOPT_PASSWORD, m_password.constData());
        }
    }
    // A server line longer than half the buffer is cut without an error; the IMAP listing
    // keeps its lines well below that, and the margin serves servers with long lines of
    // their own. But libcurl counts what one read of an enlarged buffer holds of a fetched
    // message against its limit for reply lines, and fails on large messages: those are
    // fetched with the standard buffer.
    const long buffer = m_protocol == Protocol::Imap && m_longLines ? 1024L * 1024L : long(CURL_MAX_WRITE_SIZE);
    if (buffer != m_bufferSize) {
        curl_easy_setopt(m_curl, CURLOPT_BUFFERSIZE, buffer);
        m_bufferSize = buffer;
    }
    const QByteArray url = m_baseUrl + '/' + path;
    curl_easy_setopt(m_curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(m_curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    m_body = nullptr;
    m_replyBytes = 0;
    m_replyLimit = m_nextReplyLimit >= 0 ? qMin(m_nextReplyLimit, MailLimits::ReplyBytes) : MailLimits::ReplyBytes;
    m_nextReplyLimit = -1;
    m_cut = Cut::None;
    RestartProgress();
    m_lastByte.start();
    m_replySince.start();
    m_error[0] = '\0';
    m_reached = false;
    m_replies.clear();
    m_partialIn.clear();
    m_lastVerb.clear();
    m_lastReply = 0;
    m_authSent = false;
    m_inAuth = false;
    m_quitting = false;
    m_failedLogOff = false;
}

MailResult MailConnection::Perform(const QByteArray &path, const QByteArray &command, bool expectBody,
                                   QByteArray *body)
{
    const auto sent = qScopeGuard([this] { RunWhenSent(); });
    if (!m_urlValid)
        return MailResult(m_protocol == Protocol::Smtp ? int(MailResult::SendHostNotFound) : int(MailResult::InHostNotFound),
                          QStringLiteral("no valid server address"));
    // Without an account there is nothing to log on with.
    if (m_protocol != Protocol::Smtp && m_user.isEmpty())
        return MailResult(MailResult::InBadAccount, QStringLiteral("no user name"));
    if (m_lost)
        return MailResult(MailResult::InConnectError, QStringLiteral("the connection to the server was lost"));
    Prepare(path);
    if (!command.isEmpty())
        curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, command.constData());
    curl_easy_setopt(m_curl, CURLOPT_NOBODY, expectBody ? 0L : 1L);
    m_body = body;
    const CURLcode rc = CURLcode(RunRequest());
    m_body = nullptr;
    long connects = 0;
    curl_easy_getinfo(m_curl, CURLINFO_NUM_CONNECTS, &connects);
    MailResult result = Interrupted(rc);
    if (result.Ok())
        result = CheckConnection(rc, connects, Outcome(rc));
    // A receive sends thousands of short requests: their lines reach the file a tenth of a
    // second apart at most, a failure's at once.
    FlushLog(!result.Ok());
    return result;
}

MailResult MailConnection::OpenStream()
{
    if (!m_urlValid)
        return MailResult(MailResult::InHostNotFound, QStringLiteral("no valid server address"));
    if (m_user.isEmpty())
        return MailResult(MailResult::InBadAccount, QStringLiteral("no user name"));
    if (m_lost)
        return MailResult(MailResult::InConnectError, QStringLiteral("the connection to the server was lost"));
    if (Streaming())
        return MailResult(0, QString());
    Prepare(QByteArray());
    // libcurl connects, reads the greeting and capabilities, takes TLS and logs on, and then
    // hands the connection over.
    curl_easy_setopt(m_curl, CURLOPT_CONNECT_ONLY, 1L);
    const CURLcode rc = CURLcode(RunRequest());
    long connects = 0;
    curl_easy_getinfo(m_curl, CURLINFO_NUM_CONNECTS, &connects);
    const MailResult result = CheckConnection(rc, connects, Outcome(rc));
    m_streaming = result.Ok() && m_curl;
    StreamReplyRead();
    // From here the session logs its own lines; libcurl would add a remark to each read.
    if (m_streaming)
        curl_easy_setopt(m_curl, CURLOPT_VERBOSE, 0L);
    FlushLog(!result.Ok());
    return result;
}

MailResult MailConnection::StreamFailed(int code, const QString &detail)
{
    m_lost = true;
    m_lostBecause = MailResult(code, detail, m_host);
    Log("* ", detail.toUtf8());
    Log("* ", "the connection to the server was lost");
    FlushLog(true);
    return m_lostBecause;
}

MailResult MailConnection::Abandon(const MailResult &why)
{
    if (!m_lost) {
        m_lost = true;
        m_lostBecause = MailResult(why.Code(), why.Detail(), why.Server().isEmpty() ? m_host : why.Server());
        Log("* ", why.Detail().toUtf8());
        Log("* ", "the session was ended without a log-off");
        FlushLog(true);
    }
    // The rest of the reply is never read: the connection goes now.
    Disconnect();
    return m_lostBecause;
}

void MailConnection::Progressed(qint64 bytes)
{
    m_progressBytes += bytes;
    if (m_progressBytes >= MailLimits::ProgressBytes) {
        m_waitedMs = 0;
        m_progressBytes = 0;
    }
}

void MailConnection::StreamReplyRead()
{
    m_waitedMs = 0;
    m_progressBytes = 0;
    m_replyWaitedMs = 0;
}

MailResult MailConnection::WaitFor(short events, short *ready)
{
    *ready = 0;
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(m_curl, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK || socket == CURL_SOCKET_BAD)
        return StreamFailed(MailResult::InConnectError, QStringLiteral("the connection has no socket"));
    const qint64 limit = qMax(1L, m_stallSeconds) * 1000;
    // The wait is cut into slices so that a stop is seen within a fraction of a second; only
    // the time spent waiting counts, not the time the session took for its own work.
    constexpr qint64 kSlice = 200;
    constexpr qint64 kStopAfter = 1000;
    for (;;) {
        if ((m_waitedMs >= kStopAfter || m_replyWaitedMs >= limit) && m_stopped && m_stopped())
            return StreamFailed(MailResult::InCancelled, QStringLiteral("the session was stopped while the server answered"));
        if (m_waitedMs >= limit) {
            return StreamFailed(MailResult::InNoAnswer,
                                m_progressBytes == 0
                                    ? QStringLiteral("the server did not answer for %1 s").arg(m_stallSeconds)
                                    : QStringLiteral("the server sent %1 bytes in %2 s and then no more: it stalled")
                                          .arg(m_progressBytes)
                                          .arg(m_stallSeconds));
        }
        pollfd fd{int(socket), events, 0};
        QElapsedTimer waited;
        waited.start();
        const int got = ::poll(&fd, 1, int(qMin(kSlice, limit - m_waitedMs)));
        const qint64 elapsed = qMax<qint64>(1, waited.elapsed());
        m_waitedMs += elapsed;
        m_replyWaitedMs += elapsed;
        if (got > 0) {
            *ready = fd.revents;
            return MailResult(0, QString());
        }
        if (got < 0 && errno != EINTR)
            return StreamFailed(MailResult::InConnectError, QString::fromLocal8Bit(strerror(errno)));
    }
}

MailResult MailConnection::StreamSend(const QByteArray &lines)
{
    if (!Streaming())
        return m_lost ? m_lostBecause
                      : MailResult(MailResult::InConnectError, QStringLiteral("the connection to the server was lost"));
    m_replies.clear();
    qsizetype from = 0;
    while (from < lines.size()) {
        const qsizetype end = lines.indexOf('\n', from);
        const qsizetype stop = end < 0 ? lines.size() : end + 1;
        QByteArray line = lines.mid(from, stop - from);
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        NoteClientLine(line);
        from = stop;
    }
    size_t sent = 0;
    while (sent < size_t(lines.size())) {
        size_t n = 0;
        const CURLcode rc = curl_easy_send(m_curl, lines.constData() + sent, size_t(lines.size()) - sent, &n);
        if (rc == CURLE_OK) {
            sent += n;
            Progressed(qint64(n));
            continue;
        }
        if (rc != CURLE_AGAIN)
            return StreamFailed(MailResult::InConnectError, QString::fromUtf8(curl_easy_strerror(rc)));
        // While the server's replies fill the way back it may stop reading our commands:
        // what it sent is taken in meanwhile (however much: the session bounds what it
        // reads of m_streamEarly as it reads the rest).
        short ready = 0;
        const MailResult waited = WaitFor(POLLOUT | POLLIN, &ready);
        if (!waited.Ok())
            return waited;
        if (ready & POLLIN) {
            if (m_streamEarly.size() > MailLimits::ReplyBytes)
                return Abandon(MailResult(MailResult::InOverLimit,
                                          QStringLiteral("the server sent more than a reply may hold while it took no commands")));
            const MailResult got = StreamReceive(&m_streamEarly);
            if (!got.Ok())
                return got;
        }
    }
    FlushLog(false);
    return MailResult(0, QString());
}

MailResult MailConnection::StreamReceive(QByteArray *into, qsizetype most)
{
    if (!Streaming())
        return m_lost ? m_lostBecause
                      : MailResult(MailResult::InConnectError, QStringLiteral("the connection to the server was lost"));
    most = qMax<qsizetype>(1, most);
    if (!m_streamEarly.isEmpty() && into != &m_streamEarly) {
        const qsizetype n = qMin(most, m_streamEarly.size());
        into->append(m_streamEarly.constData(), n);
        m_streamEarly.remove(0, n);
        return MailResult(0, QString());
    }
    const qsizetype chunk = qMin<qsizetype>(most, 64 * 1024);
    for (;;) {
        const qsizetype had = into->size();
        into->resize(had + chunk);
        size_t n = 0;
        const CURLcode rc = curl_easy_recv(m_curl, into->data() + had, size_t(chunk), &n);
        into->resize(had + qsizetype(rc == CURLE_OK ? n : 0));
        if (rc == CURLE_OK) {
            if (n == 0)
                return StreamFailed(MailResult::InConnectError, QStringLiteral("the server closed the connection"));
            Progressed(qint64(n));
            return MailResult(0, QString());
        }
        if (rc != CURLE_AGAIN)
            return StreamFailed(MailResult::InConnectError, QString::fromUtf8(curl_easy_strerror(rc)));
        short ready = 0;
        const MailResult waited = WaitFor(POLLIN, &ready);
        if (!waited.Ok())
            return waited;
    }
}

void MailConnection::LogServerLine(const QByteArray &line)
{
    Log("S: ", line);
}

MailResult MailConnection::Upload(const QString &from, const QStringList &recipients, const QByteArray &message)
{
    if (!m_urlValid)
        return MailResult(MailResult::SendHostNotFound, QStringLiteral("no valid server address"));
    Prepare(QByteArray());
    const QByteArray sender = '<' + from.toUtf8() + '>';
    curl_slist *rcpt = nullptr;
    for (const QString &r : recipients)
        rcpt = curl_slist_append(rcpt, ('<' + r.toUtf8() + '>').constData());
    UploadFeed feed{message};
    curl_easy_setopt(m_curl, CURLOPT_MAIL_FROM, sender.constData());
    curl_easy_setopt(m_curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, Feed);
    curl_easy_setopt(m_curl, CURLOPT_READDATA, &feed);
    curl_easy_setopt(m_curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    const CURLcode rc = CURLcode(RunRequest());
    curl_easy_setopt(m_curl, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(m_curl, CURLOPT_READDATA, nullptr);
    curl_slist_free_all(rcpt);
    MailResult result = Interrupted(rc);
    if (result.Ok())
        result = Outcome(rc);
    FlushLog(true);
    return result;
}

MailResult MailConnection::Outcome(int curlCode)
{
    if (curlCode == CURLE_OK)
        return MailResult(0, QString());
    QString detail = QString::fromUtf8(curl_easy_strerror(CURLcode(curlCode)));
    if (m_error[0])
        detail += QStringLiteral(": ") + QString::fromUtf8(m_error);
    if (!m_replies.isEmpty())
        detail += QStringLiteral(" (server: ") + QString::fromUtf8(Scrubbed(m_replies.last())) + QLatin1Char(')');
    Log("* ", detail.toUtf8());
    int code = m_protocol == Protocol::Smtp ? SendCode(curlCode) : IncomingCode(curlCode);
    // Which of these it was tells the user what to do about it; the codes above cannot.
    const bool smtp = m_protocol == Protocol::Smtp;
    if (curlCode == CURLE_OPERATION_TIMEDOUT && m_reached)
        code = smtp ? int(MailResult::SendNoAnswer) : int(MailResult::InNoAnswer);
    else if ((IsCertificateError(curlCode) || curlCode == CURLE_SSL_CERTPROBLEM) && CertificateFileMissing())
        code = smtp ? int(MailResult::SendCertificateFile) : int(MailResult::InCertificateFile);
    else if (IsCertificateError(curlCode) && IsNameMismatch(m_error))
        code = smtp ? int(MailResult::SendCertificateName) : int(MailResult::InCertificateName);
    else if (IsCertificateError(curlCode))
        code = smtp ? int(MailResult::SendCertificate) : int(MailResult::InCertificate);
    else if (curlCode == CURLE_USE_SSL_FAILED)
        code = smtp ? int(MailResult::SendNoEncryption) : int(MailResult::InNoEncryption);
    // A failed connection is not reused; one that timed out is not asked to log off either.
    if (curlCode == CURLE_OPERATION_TIMEDOUT)
        DropConnection();
    else if (curlCode == CURLE_RECV_ERROR || curlCode == CURLE_SEND_ERROR || curlCode == CURLE_GOT_NOTHING
             || curlCode == CURLE_ABORTED_BY_CALLBACK)
        Disconnect();
    return MailResult(code, detail, m_host);
}

int MailConnection::IncomingCode(int rc) const
{
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_URL_MALFORMAT:
        return MailResult::InHostNotFound;
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        return MailResult::InNoConnection;
    case CURLE_LOGIN_DENIED:
        if (m_lastVerb == "USER")
            return MailResult::InBadAccount;
        return m_authSent ? MailResult::InBadLogin : MailResult::InNoAuthMode;
    case CURLE_AUTH_ERROR:
        return MailResult::InNoAuthMode;
    case CURLE_ABORTED_BY_CALLBACK:
        return MailResult::InCancelled;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return MailResult::InConnectError;
    default:
        return IsTlsError(rc) ? MailResult::InConnectError : MailResult::InUnspecified;
    }
}

int MailConnection::SendCode(int rc) const
{
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_URL_MALFORMAT:
        return MailResult::SendHostNotFound;
    case CURLE_COULDNT_CONNECT:
        return MailResult::SendNoConnection;
    case CURLE_OPERATION_TIMEDOUT:
        return m_replies.isEmpty() ? MailResult::SendNoConnection : MailResult::SendSocketError;
    case CURLE_OUT_OF_MEMORY:
        return MailResult::SendOutOfMemory;
    case CURLE_READ_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
        return MailResult::SendBadMessage;
    case CURLE_AUTH_ERROR:
        return MailResult::SendNoAuthMode;
    default:
        break;
    }
    if (m_lastReply >= 400) {
        if (m_lastVerb == "MAIL")
            return MailResult::SendBadFrom;
        if (m_lastVerb == "RCPT")
            return MailResult::SendBadRecipient;
        if (m_lastVerb == "DATA")
            return MailResult::SendBadMessage;
        if (m_authSent)
            return MailResult::SendAuthFailed;
    }
    if (rc == CURLE_LOGIN_DENIED)
        return m_authSent ? MailResult::SendAuthFailed : MailResult::SendNoAuthMode;
    if (IsTlsError(rc))
        return MailResult::SendConnectError;
    if (rc == CURLE_SEND_ERROR || rc == CURLE_RECV_ERROR || rc == CURLE_GOT_NOTHING)
        return MailResult::SendSocketError;
    if (rc == CURLE_WEIRD_SERVER_REPLY)
        return MailResult::SendConnectError;
    return MailResult::SendUnspecified;
}

void MailConnection::OnTrace(int type, const char *data, size_t size)
{
    if (type == CURLINFO_TEXT)
        NoteRemark(data, size);
    if (type == CURLINFO_HEADER_IN || type == CURLINFO_HEADER_OUT || type == CURLINFO_DATA_IN || type == CURLINFO_DATA_OUT)
        RequestProgressed(qint64(size));
    // Message contents (data in and out) are neither kept nor logged, and libcurl's own
    // remarks only go to the log.
    if (type != CURLINFO_HEADER_OUT && type != CURLINFO_HEADER_IN && (type != CURLINFO_TEXT || m_logFile.isEmpty()))
        return;
    const QByteArray chunk(data, qsizetype(size));
    if (type == CURLINFO_TEXT) {
        Log("* ", chunk.trimmed());
    } else if (type == CURLINFO_HEADER_OUT) {
        for (const QByteArray &line : chunk.split('\n'))
            if (!line.trimmed().isEmpty())
                NoteClientLine(line.endsWith('\r') ? line.chopped(1) : line);
        RunWhenSent();
    } else if (type == CURLINFO_HEADER_IN) {
        m_partialIn += chunk;
        // A line without end is cut here: the request ends at libcurl's next progress call.
        if (m_partialIn.size() > MailLimits::StatusLineBytes && m_partialIn.indexOf('\n') < 0) {
            m_partialIn.clear();
            if (m_cut == Cut::None)
                m_cut = Cut::LongLine;
        }
        qsizetype end;
        while ((end = m_partialIn.indexOf('\n')) >= 0) {
            QByteArray line = m_partialIn.left(end);
            m_partialIn.remove(0, end + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            NoteServerLine(line);
        }
    }
}

void MailConnection::RunWhenSent()
{
    // Run from libcurl's callbacks, through which nothing may be thrown.
    if (std::function<void()> job = std::exchange(m_whenSent, {})) {
        try {
            job();
        } catch (...) {
        }
    }
}

void MailConnection::NoteRemark(const char *data, size_t size)
{
    // libcurl's remarks are the one place that says the socket connected (a server that
    // then stays silent was reached) and which protection the session got.
    const QByteArray text = QByteArray::fromRawData(data, qsizetype(size));
    if (text.startsWith("Connected to ")) {
        m_reached = true;
        m_protection = "none";
    } else if (text.startsWith("Re-using existing connection")) {
        m_reached = true;
    } else if (text.startsWith("SSL connection using ")) {
        m_protection = "TLS (" + text.mid(21).trimmed() + ')';
    }
}

void MailConnection::NoteClientLine(const QByteArray &line)
{
    if (m_inAuth) {
        Log("C: ", "****");
        return;
    }
    QList<QByteArray> words = line.split(' ');
    QByteArray tag;
    if (m_protocol == Protocol::Imap && words.size() > 1)
        tag = words.takeFirst() + ' ';
    const QByteArray verb = words.isEmpty() ? QByteArray() : words.first().toUpper();
    // Each command's reply gets its own stall limit; once the log-on is done they all do.
    m_progressArmed = !IsSetupVerb(verb);
    RestartProgress();
    m_replySince.start();
    // The good-bye after a failure must not hide the reply that failed.
    if (verb == "QUIT" || verb == "LOGOUT") {
        m_quitting = true;
        // Within a request libcurl logs off only as it drops the connection of one that
        // failed (Close's log-off comes after the request). The line went out; its answer
        // is not waited for (see OnProgress).
        m_failedLogOff = m_inRequest;
        if (m_failedLogOff && m_socket >= 0)
            ::shutdown(m_socket, SHUT_RDWR);
        Log("C: ", Scrubbed(line));
        return;
    }
    m_lastVerb = verb;
    m_lastReply = 0;
    if (IsAuthVerb(verb)) {
        m_authSent = true;
        m_inAuth = true;
        QByteArray shown = tag + words.first();
        const bool keepsMechanism = verb == "AUTH" || verb == "AUTHENTICATE";
        if (keepsMechanism && words.size() > 1)
            shown += ' ' + words.at(1);
        if (words.size() > (keepsMechanism ? 2 : 1))
            shown += " ****";
        Log("C: ", shown);
        return;
    }
    Log("C: ", Scrubbed(line));
}

void MailConnection::NoteServerLine(const QByteArray &line)
{
    Log("S: ", Scrubbed(line));
    if (m_quitting)
        return;
    m_replies.append(line);
    switch (m_protocol) {
    case Protocol::Smtp:
        if (line.startsWith("334"))
            return;
        if (line.size() >= 3 && (line.size() == 3 || line.at(3) == ' ')) {
            m_lastReply = line.left(3).toInt();
            m_inAuth = false;
        }
        return;
    case Protocol::Pop3:
        if (line == "+" || line.startsWith("+ "))
            return;
        // The lines of a CAPA answer after its +OK, up to the closing dot, are the
        // capabilities (RFC 2449), each a name and maybe arguments.
        if (m_lastVerb == "CAPA" && m_lastReply == 1) {
            if (line != ".")
                m_capabilities.append(line.split(' ').first().toUpper());
            return;
        }
        if (m_lastVerb == "CAPA" && line.startsWith("+OK"))
            m_capabilities.clear();
        if (line.startsWith("+OK") || line.startsWith("-ERR")) {
            m_lastReply = line.startsWith("+OK") ? 1 : 2;
            m_inAuth = false;
        }
        return;
    case Protocol::Imap: {
        if (line == "+" || line.startsWith("+ "))
            return;
        const qsizetype caps = line.indexOf("CAPABILITY ");
        if (caps >= 0 && (line.startsWith("* CAPABILITY") || line.contains("[CAPABILITY "))) {
            QByteArray list = line.mid(caps + 11);
            const qsizetype close = list.indexOf(']');
            if (close >= 0)
                list.truncate(close);
            m_capabilities.clear();
            for (const QByteArray &c : list.split(' '))
                if (!c.isEmpty())
                    m_capabilities.append(c.toUpper());
        }
        if (!line.startsWith("* ")) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() > 1) {
                m_lastReply = words.at(1).toUpper() == "OK" ? 1 : 2;
                m_inAuth = false;
            }
        }
        return;
    }
    }
}

QByteArray MailConnection::Scrubbed(QByteArray line) const
{
    if (!m_password.isEmpty())
        line.replace(m_password, "****");
    return line;
}

void MailConnection::SetLogFile(const QString &path)
{
    if (path == m_logFile)
        return;
    m_log.close();
    m_logFile = path;
}

void MailConnection::Log(const QByteArray &prefix, const QByteArray &line)
{
    if (m_logFile.isEmpty())
        return;
    // Opened once per session rather than once per protocol line; a log that cannot be
    // opened is tried again at the next line. The lines of a request reach the file
    // together, after it ended (FlushLog).
    if (!m_log.isOpen()) {
        m_log.setFileName(m_logFile);
        if (!PrivateFiles::Open(m_log, QIODevice::Append | QIODevice::WriteOnly))
            return;
    }
    // The date and time down to the second change rarely; formatting them for every line
    // cost more than writing it.
    const qint64 msecs = QDateTime::currentMSecsSinceEpoch();
    if (msecs / 1000 != m_logSecond) {
        m_logSecond = msecs / 1000;
        m_logStamp = QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.")).toUtf8();
    }
    char millis[16];
    std::snprintf(millis, sizeof millis, "%03d ", int(msecs % 1000));
    m_log.write(m_logStamp + millis + prefix + Scrubbed(line) + '\n');
}

void MailConnection::FlushLog(bool now)
{
    if (!m_log.isOpen())
        return;
    if (!now && m_logFlushed.isValid() && m_logFlushed.elapsed() < 100)
        return;
    m_log.flush();
    m_logFlushed.start();
}
