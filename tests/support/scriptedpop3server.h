#pragma once
// A POP3 server on loopback over a mailbox in memory, for tests that need a server to
// misbehave on demand: a script sees each command first and may answer it its own way
// (a refusal, a reply without end, a drip, silence). Deletions take effect at QUIT, as on
// a real server; a session that ends without one removes nothing.

#include "loopbackserver.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>

class ScriptedPop3Server
{
public:
    struct Message
    {
        QByteArray uid;
        QByteArray raw; // CRLF line ends
    };
    // A script sees each command line before the server and may answer it its own way.
    using Answer = LoopbackServer::Answer;
    using Script = LoopbackServer::Script;

    ScriptedPop3Server(QList<Message> messages, bool pipelining)
        : m_messages(std::move(messages)), m_pipelining(pipelining),
          m_server("+OK scripted POP3 ready\r\n", [this](int c) { return session(c); })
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

    // Deletions are the session's own until its QUIT.
    LoopbackServer::Line session(int c)
    {
        return [this, c, deleted = std::make_shared<QSet<int>>()](const QByteArray &line) {
            Script script;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (!m_closing)
                    script = m_script;
            }
            bool open = true;
            if (LoopbackServer::Scripted(script, c, line, open))
                return open;
            const std::lock_guard<std::mutex> lock(m_mutex);
            const QList<QByteArray> words = line.split(' ');
            const QByteArray verb = words.value(0).toUpper();
            const int n = words.value(1).toInt();
            const bool known = n >= 1 && n <= m_messages.size() && !deleted->contains(n);
            if (verb == "CAPA") {
                LoopbackServer::Send(c, QByteArray("+OK\r\nUSER\r\nUIDL\r\nTOP\r\n") + (m_pipelining ? "PIPELINING\r\n" : "") + ".\r\n");
            } else if (verb == "LIST") {
                QByteArray out = "+OK\r\n";
                for (int i = 0; i < m_messages.size(); ++i)
                    out += QByteArray::number(i + 1) + ' ' + QByteArray::number(m_messages.at(i).raw.size()) + "\r\n";
                LoopbackServer::Send(c, out + ".\r\n");
            } else if (verb == "UIDL" && words.size() == 1) {
                QByteArray out = "+OK\r\n";
                for (int i = 0; i < m_messages.size(); ++i)
                    out += QByteArray::number(i + 1) + ' ' + m_messages.at(i).uid + "\r\n";
                LoopbackServer::Send(c, out + ".\r\n");
            } else if (verb == "UIDL" && known) {
                LoopbackServer::Send(c, "+OK " + words.at(1) + ' ' + m_messages.at(n - 1).uid + "\r\n");
            } else if (verb == "TOP" && known) {
                const QByteArray &raw = m_messages.at(n - 1).raw;
                LoopbackServer::Send(c, "+OK\r\n" + Stuffed(raw.left(raw.indexOf("\r\n\r\n") + 4)) + ".\r\n");
            } else if (verb == "RETR" && known) {
                LoopbackServer::Send(c, "+OK\r\n" + Stuffed(m_messages.at(n - 1).raw) + ".\r\n");
            } else if (verb == "DELE" && known) {
                deleted->insert(n);
                LoopbackServer::Send(c, "+OK deleted\r\n");
            } else if (verb == "QUIT") {
                QList<Message> kept;
                for (int i = 0; i < m_messages.size(); ++i)
                    if (!deleted->contains(i + 1))
                        kept << m_messages.at(i);
                m_messages = kept;
                LoopbackServer::Send(c, "+OK bye\r\n");
                return false;
            } else if (verb == "USER" || verb == "PASS" || verb == "NOOP") {
                LoopbackServer::Send(c, "+OK\r\n");
            } else {
                LoopbackServer::Send(c, "-ERR no such message\r\n");
            }
            return true;
        };
    }

    mutable std::mutex m_mutex;
    QList<Message> m_messages;
    const bool m_pipelining;
    Script m_script;
    std::atomic<bool> m_closing{false};
    LoopbackServer m_server; // last: its thread runs the sessions
};
