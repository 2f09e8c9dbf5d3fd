#pragma once
// A POP3 server on loopback over a mailbox in memory, for tests that need a server to
// misbehave on demand: a script sees each command first and may answer it its own way
// (a refusal, a reply without end, a drip, silence). Deletions take effect at QUIT, as on
// a real server; a session that ends without one removes nothing.

#include "scriptedimapserver.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QSet>

#include <atomic>
#include <functional>
#include <mutex>
#include <poll.h>

class ScriptedPop3Server
{
public:
    struct Message
    {
        QByteArray uid;
        QByteArray raw; // CRLF line ends
    };
    // What the script did with a command.
    enum class Answer { Normal, Answered, Close };
    // Sees each command line before the server; `c` is the connection to answer on.
    using Script = std::function<Answer(int c, const QByteArray &line)>;

    ScriptedPop3Server(QList<Message> messages, bool pipelining)
        : m_messages(std::move(messages)), m_pipelining(pipelining), m_server([this](int c) { serve(c); })
    {
    }
    ~ScriptedPop3Server() { m_closing = true; }

    QString Address() const { return m_server.Address(); }
    void SetScript(Script script)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_script = std::move(script);
    }
    // The subjects of the messages the mailbox holds, in order.
    QStringList Subjects() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        QStringList out;
        for (const Message &m : m_messages) {
            const qsizetype at = m.raw.indexOf("Subject: ");
            out << QString::fromUtf8(m.raw.mid(at + 9, m.raw.indexOf("\r\n", at) - at - 9));
        }
        return out;
    }
    // The whole mailbox's messages as the listings give them, for a script to send its own.
    QList<Message> Messages() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }

    // Sends, ignoring a peer that went away (no SIGPIPE); false once it did.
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

private:
    static QByteArray Stuffed(const QByteArray &raw)
    {
        QByteArray out;
        for (const QByteArray &line : raw.split('\n')) {
            if (line.isEmpty())
                continue;
            out += (line.startsWith('.') ? "." : "") + line + '\n';
        }
        return out;
    }

    void serve(int c)
    {
        QSet<int> deleted;
        Send(c, "+OK scripted POP3 ready\r\n");
        LoopbackServer::ReadLines(c, [&](const QByteArray &line) {
            Script script;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                script = m_script;
            }
            if (script && !m_closing) {
                const Answer answer = script(c, line);
                if (answer == Answer::Close)
                    return false;
                if (answer == Answer::Answered)
                    return true;
            }
            const std::lock_guard<std::mutex> lock(m_mutex);
            const QList<QByteArray> words = line.split(' ');
            const QByteArray verb = words.value(0).toUpper();
            const int n = words.value(1).toInt();
            const bool known = n >= 1 && n <= m_messages.size() && !deleted.contains(n);
            if (verb == "CAPA") {
                Send(c, QByteArray("+OK\r\nUSER\r\nUIDL\r\nTOP\r\n") + (m_pipelining ? "PIPELINING\r\n" : "") + ".\r\n");
            } else if (verb == "LIST") {
                QByteArray out = "+OK\r\n";
                for (int i = 0; i < m_messages.size(); ++i)
                    out += QByteArray::number(i + 1) + ' ' + QByteArray::number(m_messages.at(i).raw.size()) + "\r\n";
                Send(c, out + ".\r\n");
            } else if (verb == "UIDL" && words.size() == 1) {
                QByteArray out = "+OK\r\n";
                for (int i = 0; i < m_messages.size(); ++i)
                    out += QByteArray::number(i + 1) + ' ' + m_messages.at(i).uid + "\r\n";
                Send(c, out + ".\r\n");
            } else if (verb == "UIDL" && known) {
                Send(c, "+OK " + words.at(1) + ' ' + m_messages.at(n - 1).uid + "\r\n");
            } else if (verb == "TOP" && known) {
                const QByteArray &raw = m_messages.at(n - 1).raw;
                Send(c, "+OK\r\n" + Stuffed(raw.left(raw.indexOf("\r\n\r\n") + 4)) + ".\r\n");
            } else if (verb == "RETR" && known) {
                Send(c, "+OK\r\n" + Stuffed(m_messages.at(n - 1).raw) + ".\r\n");
            } else if (verb == "DELE" && known) {
                deleted.insert(n);
                Send(c, "+OK deleted\r\n");
            } else if (verb == "QUIT") {
                QList<Message> kept;
                for (int i = 0; i < m_messages.size(); ++i)
                    if (!deleted.contains(i + 1))
                        kept << m_messages.at(i);
                m_messages = kept;
                Send(c, "+OK bye\r\n");
                return false;
            } else if (verb == "USER" || verb == "PASS" || verb == "NOOP") {
                Send(c, "+OK\r\n");
            } else {
                Send(c, "-ERR no such message\r\n");
            }
            return true;
        });
    }

    mutable std::mutex m_mutex;
    QList<Message> m_messages;
    const bool m_pipelining;
    Script m_script;
    std::atomic<bool> m_closing{false};
    LoopbackServer m_server; // last: its thread calls serve
};
