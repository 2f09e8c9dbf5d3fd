#pragma once
// The ground of the scripted servers the tests and benches run on loopback: it listens on
// a free port, greets each connection and hands it its lines, and has the ways a server
// misbehaves on demand (replies without end, a drip, silence) for scripts to use.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <arpa/inet.h>
#include <cerrno>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// Listens on a free loopback port and serves each connection, one after another, on a
// thread of its own until destroyed; the connection is closed when its session ends.
class LoopbackServer
{
public:
    // Called with each complete line (CRLF removed); returns false to end the connection.
    using Line = std::function<bool(const QByteArray &line)>;
    // Called as each connection opens; what it returns reads that connection's lines, so it
    // may keep the connection's own state (a session's deletions, a message being sent).
    using Session = std::function<Line(int connection)>;

    // What a script did with a line a server was about to answer.
    enum class Answer { Normal, Answered, Close };
    // Sees each line before the server; `c` is the connection to answer on.
    using Script = std::function<Answer(int c, const QByteArray &line)>;

    // Greets each connection with `greeting`, then hands its lines to what `session` made
    // for it until that says stop or the client closes.
    LoopbackServer(QByteArray greeting, Session session)
        : m_greeting(std::move(greeting)), m_session(std::move(session))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&a), len);
        ::listen(m_listener, 4);
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] {
            for (;;) {
                const int c = ::accept(m_listener, nullptr, nullptr);
                if (c < 0)
                    return;
                const Line line = m_session(c);
                Send(c, m_greeting);
                ReadLines(c, line);
                ::close(c);
            }
        });
    }
    ~LoopbackServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

    // Runs `script` (when there is one) on a line: true when the script dealt with it, and
    // then `open` says whether the connection goes on.
    static bool Scripted(const Script &script, int c, const QByteArray &line, bool &open)
    {
        const Answer answer = script ? script(c, line) : Answer::Normal;
        open = answer != Answer::Close;
        return answer != Answer::Normal;
    }

    // False once the client has gone (never a SIGPIPE).
    static bool Send(int c, const QByteArray &data)
    {
        for (qsizetype sent = 0; sent < data.size();) {
            const ssize_t n = ::send(c, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }
    // Sends `piece` again and again until the client goes away or `most` bytes went; returns
    // what went.
    static qint64 SendEndlessly(int c, const QByteArray &piece, qint64 most)
    {
        qint64 sent = 0;
        while (sent < most && Send(c, piece))
            sent += piece.size();
        return sent;
    }
    // Sends `piece` every `everyMs` until the client goes away, at most `forMs` long. The
    // pauses end early when the client closes.
    static void Drip(int c, const QByteArray &piece, int everyMs, int forMs)
    {
        for (int waited = 0; waited < forMs; waited += everyMs) {
            if (!Send(c, piece) || ClientClosedWithin(c, everyMs))
                return;
        }
    }
    // Waits for the client to close the connection, at most `ms`; true when it did. What
    // the client sends meanwhile (commands sent ahead) is read and dropped.
    static bool ClientClosedWithin(int c, int ms)
    {
        QElapsedTimer waited;
        waited.start();
        for (qint64 left = ms; left > 0; left = ms - waited.elapsed()) {
            pollfd fd{c, POLLIN, 0};
            if (::poll(&fd, 1, int(left)) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(c, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return true;
        }
        return false;
    }
    // Waits until the client closes the connection, reading and dropping what it sends.
    static void WaitForClose(int c)
    {
        char buf[4096];
        while (::read(c, buf, sizeof buf) > 0) {
        }
    }
    // Reads the connection's lines until `line` says stop or the client closes it.
    static void ReadLines(int c, const Line &line)
    {
        QByteArray pending;
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(c, buf, sizeof buf);
            if (n <= 0)
                return;
            pending.append(buf, n);
            qsizetype end;
            while ((end = pending.indexOf("\r\n")) >= 0) {
                const QByteArray text = pending.left(end);
                pending.remove(0, end + 2);
                if (!line(text))
                    return;
            }
        }
    }

private:
    const QByteArray m_greeting;
    const Session m_session;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};
