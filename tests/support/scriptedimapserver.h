#pragma once
// An IMAP server on loopback for tests that need answers no real server gives on demand.

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// An IMAP server on loopback that answers each tagged command through a script: the
// untagged lines the script returns, then the tagged OK. It serves one connection after
// another until it is destroyed.
class ScriptedImapServer
{
public:
    using Script = std::function<QByteArray(const QByteArray &command)>;

    explicit ScriptedImapServer(Script script) : m_script(std::move(script))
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
        m_thread = std::thread([this] { serve(); });
    }
    ~ScriptedImapServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }
    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

private:
    void serve()
    {
        for (;;) {
            const int c = ::accept(m_listener, nullptr, nullptr);
            if (c < 0)
                return;
            send(c, "* OK scripted server ready\r\n");
            QByteArray pending;
            char buf[4096];
            bool open = true;
            while (open) {
                const ssize_t n = ::read(c, buf, sizeof buf);
                if (n <= 0)
                    break;
                pending.append(buf, n);
                qsizetype end;
                while (open && (end = pending.indexOf("\r\n")) >= 0) {
                    const QByteArray line = pending.left(end);
                    pending.remove(0, end + 2);
                    const qsizetype space = line.indexOf(' ');
                    const QByteArray tag = line.left(space);
                    const QByteArray command = line.mid(space + 1);
                    const QByteArray verb = command.left(command.indexOf(' ')).toUpper();
                    if (verb == "CAPABILITY") {
                        send(c, "* CAPABILITY IMAP4rev1 AUTH=PLAIN\r\n");
                    } else if (verb == "LOGOUT") {
                        send(c, "* BYE\r\n");
                        open = false;
                    } else if (verb != "LOGIN" && verb != "AUTHENTICATE") {
                        send(c, m_script(command));
                    }
                    send(c, tag + " OK done\r\n");
                }
            }
            ::close(c);
        }
    }
    static void send(int c, const QByteArray &data)
    {
        for (qsizetype sent = 0; sent < data.size();) {
            const ssize_t n = ::write(c, data.constData() + sent, size_t(data.size() - sent));
            if (n <= 0)
                return;
            sent += n;
        }
    }

    Script m_script;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};
