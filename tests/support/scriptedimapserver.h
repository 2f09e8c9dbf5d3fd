#pragma once
// Servers on loopback for tests that need answers no real server gives on demand.

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// Listens on a free loopback port and hands each connection, one after another, to `serve`
// on a thread of its own until destroyed; the connection is closed when `serve` returns.
class LoopbackServer
{
public:
    using Serve = std::function<void(int connection)>;
    // Called with each complete line (CRLF removed); returns false to end the connection.
    using Line = std::function<bool(const QByteArray &line)>;

    explicit LoopbackServer(Serve serve) : m_serve(std::move(serve))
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
                m_serve(c);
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
    Serve m_serve;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

// An IMAP server on loopback that answers each tagged command through a script: the
// untagged lines the script returns, then the tagged OK; or, for a server that misbehaves,
// lines and then nothing more, or lines without end. It serves one connection after
// another until it is destroyed.
class ScriptedImapServer
{
public:
    struct Answer
    {
        enum class Then { TaggedOk, Hang, Repeat };
        Answer(QByteArray lines = {}) : lines(std::move(lines)) {}
        Answer(const char *lines) : lines(lines) {}
        // `lines` and then silence until the client closes the connection.
        static Answer Hang(QByteArray lines)
        {
            Answer a(std::move(lines));
            a.then = Then::Hang;
            return a;
        }
        // `lines`, then `chunk` again and again until the client closes the connection.
        static Answer Repeat(QByteArray lines, QByteArray chunk)
        {
            Answer a(std::move(lines));
            a.then = Then::Repeat;
            a.chunk = std::move(chunk);
            return a;
        }
        QByteArray lines;
        Then then = Then::TaggedOk;
        QByteArray chunk;
    };
    using Script = std::function<Answer(const QByteArray &command)>;

    explicit ScriptedImapServer(Script script)
        : m_script(std::move(script)), m_server([this](int c) { serve(c); })
    {
    }
    QString Address() const { return m_server.Address(); }

private:
    void serve(int c)
    {
        LoopbackServer::Send(c, "* OK scripted server ready\r\n");
        LoopbackServer::ReadLines(c, [&](const QByteArray &line) {
            const qsizetype space = line.indexOf(' ');
            const QByteArray tag = line.left(space);
            const QByteArray command = line.mid(space + 1);
            const QByteArray verb = command.left(command.indexOf(' ')).toUpper();
            bool open = true;
            if (verb == "CAPABILITY") {
                LoopbackServer::Send(c, "* CAPABILITY IMAP4rev1 AUTH=PLAIN\r\n");
            } else if (verb == "LOGOUT") {
                LoopbackServer::Send(c, "* BYE\r\n");
                open = false;
            } else if (verb != "LOGIN" && verb != "AUTHENTICATE") {
                const Answer answer = m_script(command);
                LoopbackServer::Send(c, answer.lines);
                if (answer.then == Answer::Then::Hang) {
                    LoopbackServer::WaitForClose(c);
                    return false;
                }
                if (answer.then == Answer::Then::Repeat) {
                    while (LoopbackServer::Send(c, answer.chunk)) {
                    }
                    return false;
                }
            }
            LoopbackServer::Send(c, tag + " OK done\r\n");
            return open;
        });
    }

    Script m_script;
    LoopbackServer m_server; // last: its thread calls serve, which reads m_script
};
