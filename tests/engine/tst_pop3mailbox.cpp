// The POP3 session and mailbox against a scripted server that misbehaves: replies without
// end, a slow drip, ids repeated or missing, refused commands, a stop while the server
// answers; with and without pipelining. Each case is a receive while the server misbehaves
// and one after it behaves again, with the leads and mail-log rows expected after each:
// nothing lost, nothing stored twice, each failure told once with what it concerns.

#include "enginecall.h"
#include "engineconnection.h"
#include "mailutil.h"
#include "recordstore.h"
#include "scriptedpop3server.h"
#include "testsupport.h"
#include "usersettings.h"

#include <QFile>
#include <QtTest>

#include <atomic>

namespace {
using Answer = ScriptedPop3Server::Answer;

const QString kCodeUs = QStringLiteral("11111111111111111111111111111111");
// The most an endless reply sends before the server gives up itself.
constexpr qint64 kEndless = 64 * 1024 * 1024;

QByteArray webLead(const char *name)
{
    return QByteArray("From: Web Site <forms@site.example>\r\nTo: us@us.example\r\nSubject: Web Lead ") + name
           + "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nFirst Name: Ann\r\nLast Name: "
           + name + "\r\n";
}

QList<ScriptedPop3Server::Message> mailbox()
{
    return {{"u1", webLead("Ames")},
            {"u2", webLead("Bell")},
            {"u3", webLead("Cole")},
            {"u4", "From: friend@example.com\r\nSubject: Lunch\r\n\r\nFriday?\r\n"}};
}

void exec(const QString &sql, const QVariantList &binds = {})
{
    RecordStore::Execute(EngineConnection::GetConnection(), sql, binds, QStringLiteral("test"));
}

QStringList staged()
{
    QStringList names = TestSupport::Column(EngineConnection::GetConnection(), QStringLiteral("SELECT lname FROM LEADTemp"));
    names.sort();
    return names;
}

QStringList errors()
{
    return TestSupport::Column(EngineConnection::GetConnection(),
                               QStringLiteral("SELECT action FROM maillog WHERE iserr <> 0 ORDER BY maillogid"));
}

// Each row holds its expected part, in order, and there are as many rows as parts.
void checkRows(const QStringList &rows, const QStringList &parts)
{
    QVERIFY2(rows.size() == parts.size(), qPrintable(rows.join(QLatin1Char('\n'))));
    for (qsizetype i = 0; i < rows.size(); ++i)
        QVERIFY2(rows.at(i).contains(parts.at(i)), qPrintable(rows.at(i)));
}

// The peak of this process's memory, in bytes.
qint64 peakMemory()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}
} // namespace

class TestPop3Mailbox : public QObject
{
    Q_OBJECT

    std::atomic<qint64> m_endlessSent{0};

    // A receive as the program makes it; `during` may act on the engine while it runs.
    bool receive(ScriptedPop3Server &server, const QString &script)
    {
        MailUtil engine;
        engine.SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + m_database);
        server.SetScript(scriptFor(script, engine));
        const bool found = engine.FindLeads();
        server.SetScript({});
        return found;
    }

    // What the server does differently in each case; the message concerned is the second.
    ScriptedPop3Server::Script scriptFor(const QString &script, MailUtil &engine)
    {
        const QByteArray message = mailbox().at(1).raw;
        const auto on = [](const QByteArray &command, std::function<Answer(int)> act) {
            return [command, act](int c, const QByteArray &line) { return line == command ? act(c) : Answer::Normal; };
        };
        const auto endless = [this](const QByteArray &start, const QByteArray &piece) {
            return [this, start, piece](int c) {
                LoopbackServer::Send(c, start);
                m_endlessSent = LoopbackServer::SendEndlessly(c, piece, kEndless);
                return Answer::Close;
            };
        };
        const auto refuse = [](int c) {
            LoopbackServer::Send(c, "-ERR message is locked\r\n");
            return Answer::Answered;
        };
        // Silent until the client goes: what a stop has to end.
        const auto stopThen = [](std::function<void()> stop) {
            return [stop](int c) {
                stop();
                LoopbackServer::ClientClosedWithin(c, 20000);
                return Answer::Close;
            };
        };
        if (script == QLatin1String("status line without end"))
            return on("RETR 2", endless("+OK ", QByteArray(64 * 1024, 'x')));
        if (script == QLatin1String("message line without end"))
            return on("RETR 2", endless("+OK\r\n" + message.left(message.indexOf("\r\n\r\n") + 4), QByteArray(64 * 1024, 'x')));
        if (script == QLatin1String("reply without final dot"))
            return on("RETR 2", endless("+OK\r\n" + message, QByteArray("Comments: more and more\r\n").repeated(2600)));
        if (script == QLatin1String("listing without end"))
            return on("LIST", endless("+OK ", QByteArray(64 * 1024, 'x')));
        if (script == QLatin1String("slow drip"))
            return on("RETR 2", [](int c) {
                LoopbackServer::Send(c, "+OK\r\n");
                LoopbackServer::Drip(c, "x", 200, 20000);
                return Answer::Close;
            });
        if (script == QLatin1String("repeated id") || script == QLatin1String("missing id")) {
            const bool repeated = script == QLatin1String("repeated id");
            return on("UIDL", [repeated](int c) {
                LoopbackServer::Send(c, repeated ? "+OK\r\n1 u1\r\n2 u2\r\n3 u2\r\n4 u4\r\n.\r\n"
                                                     : "+OK\r\n1 u1\r\n3 u3\r\n4 u4\r\n.\r\n");
                return Answer::Answered;
            });
        }
        if (script == QLatin1String("refused DELE"))
            return on("DELE 2", refuse);
        if (script == QLatin1String("refused RETR"))
            return on("RETR 2", refuse);
        if (script == QLatin1String("refused TOP"))
            return on("TOP 2 0", refuse);
        if (script == QLatin1String("refused UIDL"))
            return on("UIDL", refuse);
        if (script == QLatin1String("stop in a reply"))
            return on("RETR 2", stopThen([&engine] { engine.Stop(true); }));
        if (script == QLatin1String("window closed in a reply"))
            return on("RETR 2", stopThen([&engine] { engine.Quit(); }));
        return {};
    }

    QString m_database;

private slots:
    void initTestCase()
    {
        // A stall shows within seconds (set per case); connecting stays generous for a busy
        // machine.
        UserSettings::Save(UserSettings::Setting::MailConnectSeconds, QStringLiteral("10"));
    }

    void misbehavingServer_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("pipelining");
        QTest::addColumn<QStringList>("stagedFirst"); // {"?"}: whatever was read before the stop
        QTest::addColumn<QStringList>("leftFirst");
        QTest::addColumn<QStringList>("rowsFirst");
        QTest::addColumn<QStringList>("stagedAfter");
        QTest::addColumn<QStringList>("leftAfter");
        const QStringList all{"Web Lead Ames", "Web Lead Bell", "Web Lead Cole", "Lunch"};
        const QStringList three{"Ames", "Bell", "Cole"};
        const QStringList lunch{"Lunch"};
        const QString over = QStringLiteral("message UIDL u2 in the mailbox of ann stays in the mailbox unread: The mail "
                                            "server 127.0.0.1 sent a reply longer than Tarnwick reads");
        for (const bool pipelining : {true, false}) {
            const char *how = pipelining ? "pipelining" : "one at a time";
            // With pipelining the second message's download is asked for before the first's,
            // so a reply that ends the session there comes before the first message.
            const QStringList beforeBell = pipelining ? QStringList() : QStringList{"Ames"};
            // A reply over its bounds ends the session; the message stays unread for good,
            // what was stored before leaves the mailbox at the next receive.
            for (const char *script : {"status line without end", "message line without end", "reply without final dot"})
                QTest::addRow("%s, %s", script, how)
                    << QString::fromLatin1(script) << pipelining << beforeBell << all << QStringList{over}
                    << QStringList{"Ames", "Cole"} << QStringList{"Web Lead Bell", "Lunch"};
            QTest::addRow("listing without end, %s", how)
                << QStringLiteral("listing without end") << pipelining << QStringList() << all
                << QStringList{"Error obtaining leads: The mail server 127.0.0.1 sent a reply longer than Tarnwick reads"}
                << three << lunch;
            QTest::addRow("slow drip, %s", how)
                << QStringLiteral("slow drip") << pipelining << beforeBell << all
                << QStringList{"The mail server 127.0.0.1 was reached but did not answer. Please check the server name and "
                               "port in your Tarnwick Email settings, or try again later (while message UIDL u2 in the "
                               "mailbox of ann was read); the messages handled so far leave the mailbox at the next receive"}
                << three << lunch;
            QTest::addRow("repeated id, %s", how)
                << QStringLiteral("repeated id") << pipelining << QStringList{"Ames"} << QStringList{"Web Lead Bell", "Web Lead Cole", "Lunch"}
                << QStringList{"the mail server lists messages in the mailbox of ann that cannot be told apart, so they stay "
                               "there untouched: messages 2 and 3 share the unique id \"u2\""}
                << three << lunch;
            QTest::addRow("missing id, %s", how)
                << QStringLiteral("missing id") << pipelining << QStringList{"Ames", "Cole"} << QStringList{"Web Lead Bell", "Lunch"}
                << QStringList{"untouched: message 2 has no unique id"} << three << lunch;
            QTest::addRow("refused DELE, %s", how)
                << QStringLiteral("refused DELE") << pipelining << three << QStringList{"Web Lead Bell", "Lunch"}
                << QStringList{"the handled message \"Web Lead Bell\" could not be removed: The mail server 127.0.0.1 "
                               "refused DELE 2: -ERR message is locked"}
                << three << lunch;
            for (const char *command : {"RETR", "TOP"})
                QTest::addRow("refused %s, %s", command, how)
                    << QStringLiteral("refused %1").arg(QLatin1String(command)) << pipelining << QStringList{"Ames", "Cole"}
                    << QStringList{"Web Lead Bell", "Lunch"}
                    << QStringList{QStringLiteral("Error obtaining leads: message UIDL u2 in the mailbox of ann: The mail "
                                                  "server 127.0.0.1 refused %1 2%2: -ERR message is locked")
                                       .arg(QLatin1String(command), QLatin1String(qstrcmp(command, "TOP") ? "" : " 0"))}
                    << three << lunch;
            QTest::addRow("refused UIDL, %s", how)
                << QStringLiteral("refused UIDL") << pipelining << QStringList() << all
                << QStringList{"Error obtaining leads: the mailbox of ann: The mail server 127.0.0.1 refused UIDL: -ERR "
                               "message is locked"}
                << three << lunch;
            // A stop is no error; it is seen inside a reply that makes no progress, long before
            // the stall limit.
            for (const char *script : {"stop in a reply", "window closed in a reply"})
                QTest::addRow("%s, %s", script, how)
                    << QString::fromLatin1(script) << pipelining << QStringList{"?"} << all << QStringList() << three << lunch;
        }
    }

    void misbehavingServer()
    {
        QFETCH(QString, script);
        QFETCH(bool, pipelining);
        QFETCH(QStringList, stagedFirst);
        QFETCH(QStringList, leftFirst);
        QFETCH(QStringList, rowsFirst);
        QFETCH(QStringList, stagedAfter);
        QFETCH(QStringList, leftAfter);
        m_database = TestSupport::FreshDatabase();
        EngineConnection::CloseConnection();
        EngineConnection::SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + m_database);
        ScriptedPop3Server server(mailbox(), pipelining);
        exec(QStringLiteral("INSERT INTO GeneralInfo (mailset, userpopserver, username, password, userfromaddress, accesscode) "
                            "VALUES (2, ?, 'ann', 'secret', 'owner@us.example', ?)"),
             {server.Address(), kCodeUs});
        exec(QStringLiteral("INSERT INTO RegionCode (regioncode) VALUES ('West')"));
        exec(QStringLiteral("INSERT INTO LeadCampaign (leadcode, regioncode) VALUES ('Web', 'West')"));
        exec(QStringLiteral("INSERT INTO ImportMap (searchon, searchfortext, leadformat, leadcode, maptype, olfolder) "
                            "VALUES ('Subject:', 'Web Lead;', 1, 'Web', 1, ' ')"));
        for (const auto &[source, dest] : {std::pair{"First Name", "fname"}, {"Last Name", "lname"}})
            exec(QStringLiteral("INSERT INTO ImportMapColumns (importmapid, sourcecolname, destcolname) "
                                "SELECT MAX(mapid), ?, ? FROM ImportMap"),
                 {QLatin1String(source), QLatin1String(dest)});
        m_endlessSent = 0;
        // A stop ends a wait after a second without progress: the stall limit is longer
        // there, so that only the stop can end it.
        const bool stop = script.contains(QLatin1String("in a reply"));
        UserSettings::Save(UserSettings::Setting::MailStallSeconds, stop ? QStringLiteral("10") : QStringLiteral("2"));

        receive(server, script);
        if (stagedFirst != QStringList{"?"})
            QCOMPARE(staged(), stagedFirst);
        QCOMPARE(server.Subjects(), leftFirst);
        const QStringList rows = errors();
        checkRows(rows, rowsFirst);
        if (QTest::currentTestFailed())
            return;
        for (const QString &row : rows)
            QVERIFY2(row.startsWith(QLatin1String("Error obtaining leads: ")), qPrintable(row));
        // An endless reply is left the moment it goes over its bounds.
        QVERIFY2(m_endlessSent < kEndless, qPrintable(QString::number(m_endlessSent)));

        receive(server, QString());
        QCOMPARE(staged(), stagedAfter);
        QCOMPARE(server.Subjects(), leftAfter);
        QCOMPARE(errors(), rows);
        EngineConnection::CloseConnection();
    }

    // Every reply is bounded: the endless ones above were read into far less than they sent.
    void memoryStaysBounded()
    {
        const qint64 peak = peakMemory();
        QVERIFY2(peak < 100 * 1024 * 1024, qPrintable(QString::number(peak)));
    }
};

TW_TEST_MAIN_CORE(TestPop3Mailbox)
#include "tst_pop3mailbox.moc"
