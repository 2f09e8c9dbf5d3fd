#pragma once
// An SMTP server on loopback that takes every message it is given, unless its script
// answers a command its own way (silence at RCPT, a reply without end); for the tests and
// benches of sends against a server that misbehaves. It counts what it saw.

#include "loopbackserver.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

class ScriptedSmtpServer
{
public:
    using Answer = LoopbackServer::Answer;
    // Sees each command line (not the message's lines) before the server.
    using Script = LoopbackServer::Script;

    explicit ScriptedSmtpServer(Script script = {})
        : m_script(std::move(script)), m_server("220 scripted ESMTP\r\n", [this](int c) { return session(c); })
    {
    }

    QString Address() const { return m_server.Address(); }
    int Connections() const { return m_connections; }
    // Messages taken whole (ended by their "." line).
    int Delivered() const { return m_delivered; }
    void ResetDelivered() { m_delivered = 0; }
    bool QuitSeen() const { return m_quit; }

private:
    LoopbackServer::Line session(int c)
    {
        ++m_connections;
        return [this, c, inData = std::make_shared<bool>(false)](const QByteArray &line) {
            if (*inData) {
                if (line == ".") {
                    *inData = false;
                    ++m_delivered;
                    return LoopbackServer::Send(c, "250 queued\r\n");
                }
                return true;
            }
            bool open = true;
            if (LoopbackServer::Scripted(m_script, c, line, open))
                return open;
            const QByteArray verb = line.left(4).toUpper();
            if (verb == "EHLO")
                return LoopbackServer::Send(c, "250-scripted\r\n250 8BITMIME\r\n");
            if (verb == "DATA") {
                *inData = true;
                return LoopbackServer::Send(c, "354 go on\r\n");
            }
            if (verb == "QUIT") {
                m_quit = true;
                LoopbackServer::Send(c, "221 bye\r\n");
                return false;
            }
            return LoopbackServer::Send(c, "250 OK\r\n");
        };
    }

    const Script m_script;
    std::atomic<int> m_connections{0};
    std::atomic<int> m_delivered{0};
    std::atomic<bool> m_quit{false};
    LoopbackServer m_server; // last: its thread runs the sessions
};
