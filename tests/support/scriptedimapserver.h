#pragma once
// An IMAP server on loopback for tests and benches that need answers no real server gives
// on demand.

#include "loopbackserver.h"

#include <QByteArray>
#include <QString>

#include <functional>

// An IMAP server on loopback that answers each tagged command through a script: the
// untagged lines the script returns, then the tagged OK; or, for a server that misbehaves,
// lines and then nothing more, lines without end, or a drip. It serves one connection after
// another until it is destroyed.
class ScriptedImapServer
{
public:
    struct Answer
    {
        enum class Then { TaggedOk, Hang, Repeat, Drip };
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
        // `lines`, then `chunk` after every `everyMs` of silence until the client closes the
        // connection.
        static Answer Drip(QByteArray lines, QByteArray chunk, int everyMs)
        {
            Answer a(std::move(lines));
            a.then = Then::Drip;
            a.chunk = std::move(chunk);
            a.everyMs = everyMs;
            return a;
        }
        QByteArray lines;
        Then then = Then::TaggedOk;
        QByteArray chunk;
        int everyMs = 0;
    };
    using Script = std::function<Answer(const QByteArray &command)>;

    explicit ScriptedImapServer(Script script)
        : m_script(std::move(script)),
          m_server("* OK scripted server ready\r\n", [this](int c) { return session(c); })
    {
    }
    QString Address() const { return m_server.Address(); }

    // A script's answer to the listing of folders and the opening of one, for an account
    // with the one folder "Leads" holding `exists` messages; empty for any other command.
    static QByteArray OneFolder(const QByteArray &command, int exists, int uidValidity)
    {
        const QByteArray verb = command.left(command.indexOf(' ')).toUpper();
        if (verb == "LIST")
            return "* LIST (\\HasNoChildren) \"/\" \"Leads\"\r\n";
        if (verb == "SELECT" || verb == "EXAMINE")
            return "* " + QByteArray::number(exists) + " EXISTS\r\n* OK [UIDVALIDITY " + QByteArray::number(uidValidity)
                   + "] UIDs valid\r\n";
        return {};
    }

private:
    LoopbackServer::Line session(int c)
    {
        return [this, c](const QByteArray &line) {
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
                if (answer.then == Answer::Then::Drip) {
                    while (!LoopbackServer::ClientClosedWithin(c, answer.everyMs) && LoopbackServer::Send(c, answer.chunk)) {
                    }
                    return false;
                }
            }
            LoopbackServer::Send(c, tag + " OK done\r\n");
            return open;
        };
    }

    Script m_script;
    LoopbackServer m_server; // last: its thread runs the sessions, which read m_script
};
