// Receives through the IMAP account and sends through SMTP against scripted servers on
// loopback that misbehave: a reply longer than its listing, a reply or a line without end,
// a server that stalls inside a reply, a message another receive took, a stop or a closed
// window while a reply is awaited. Each receive keeps what it handled, tells what ended it,
// and the next receive stores nothing twice; a send that meets a stalled server leaves the
// rest of its messages for the next send.

#include "enginecall.h"
#include "engineconnection.h"
#include "mailresult.h"
#include "mailutil.h"
#include "recordstore.h"
#include "scriptedimapserver.h"
#include "scriptedsmtpserver.h"
#include "testsupport.h"
#include "usersettings.h"

#include <QtTest>
#include <atomic>
#include <memory>

namespace {

// Builds the same bytes for a UID on each call, so the size the server lists and the body it later
// sends agree. UID 12 gives the subject "Web Lead 12" and the line "Last Name: N12", 96 bytes in
// all, and is expected in LEADTemp as N12.
QByteArray leadMessage(int uid)
{
    const QByteArray n = QByteArray::number(uid);
    return "From: Web Site <forms@site.example>\r\nTo: us@us.example\r\nSubject: Web Lead " + n
           + "\r\n\r\nLast Name: N" + n + "\r\n";
}

// Both the queued rows and the expected mail-log text use this address, so the two must stay the
// same.
const QString kRecipient = QStringLiteral("rep@them.example");

} // namespace

// Both tests run in two passes over one database and one scripted server: a first pass with the
// fault of the data row, then a second with the fault switched off and a new engine. The second
// pass shows that nothing was lost or handled twice.
class TestServerLimits : public QObject
{
    Q_OBJECT

    static void exec(const QString &sql, const QVariantList &binds = {})
    {
        RecordStore::Execute(EngineConnection::GetConnection(), sql, binds, QStringLiteral("test"));
    }
    static QStringList rows(const QString &sql)
    {
        return TestSupport::Rows(EngineConnection::GetConnection(), sql);
    }

    // Set afresh by init() for each data row. newEngine() connects to it again, so the engine of
    // the second pass finds what the first one stored.
    QString m_database;

    std::unique_ptr<MailUtil> newEngine()
    {
        auto engine = std::make_unique<MailUtil>();
        engine->SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + m_database);
        return engine;
    }

private slots:
    // The old connection is closed before the server string moves to the new database. The
    // one-second stall limit is a default that both tests overwrite with the value of their data
    // row.
    void init()
    {
        EngineConnection::CloseConnection();
        m_database = TestSupport::FreshDatabase();
        EngineConnection::SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + m_database);
        UserSettings::Save(UserSettings::Setting::MailStallSeconds, QStringLiteral("1"));
    }

    // Runs after a failed check too. A "stop" row that fails early would otherwise leave the stop
    // set, and the short stall limit saved, for whatever runs next.
    void cleanup()
    {
        EngineStop::Set(false);
        UserSettings::Delete(UserSettings::Setting::MailStallSeconds);
    }

    // Three web leads (UIDs 11 to 13); the server misbehaves at the first receive only.
    void imapReceive_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("stallSeconds");
        QTest::addColumn<QStringList>("stagedFirst");
        QTest::addColumn<QString>("told"); // the first receive's one error row starts so; empty: none
        QTest::addColumn<QStringList>("stagedAfter"); // after the next receive
        const QStringList all{"N11", "N12", "N13"};
        const QString later = QStringLiteral("; the messages handled so far leave the mailbox at the next receive");
        const QString silent = MailResult::IncomingText(MailResult::InNoAnswer, MailResult::Wording::Engine, {},
                                                        QStringLiteral("127.0.0.1"));
        const QString tooLong = MailResult::IncomingText(MailResult::InOverLimit, MailResult::Wording::Engine, {},
                                                         QStringLiteral("127.0.0.1"));
        // Stands in the log text where the silence came in the middle of a message. The listing
        // rows leave it out, since no message was being read yet.
        const QString reading = QStringLiteral(" (while message UID 12 in folder Leads was read)");
        // The empty fault name matches none of the server's branches, so this row checks the
        // script itself: all three leads arrive in the first receive.
        QTest::newRow("well behaved") << "" << 1 << all << "" << all;
        // A message whose reply went over its bounds stays unread for good.
        QTest::newRow("message longer than listed")
            << "longer" << 1 << QStringList{"N11"}
            << "Error obtaining leads: message UID 12 in folder Leads stays in the mailbox unread: " + tooLong
            << QStringList{"N11", "N13"};
        // N11 was stored before the stall and N13 was not reached. Unlike the overlong message
        // above, UID 12 is read again at the next receive, so all three end up stored.
        QTest::newRow("stall inside the message") << "stall" << 1 << QStringList{"N11"}
                                                  << "Error obtaining leads: " + silent + reading + later << all;
        QTest::newRow("a few bytes, then silence") << "drip" << 1 << QStringList{"N11"}
                                                   << "Error obtaining leads: " + silent + reading + later << all;
        // The listing never completes, so no UID is known and nothing is staged.
        QTest::newRow("silent listing") << "silent listing" << 1 << QStringList{}
                                        << "Error obtaining leads: " + silent + later << all;
        // libcurl's own bound on reply lines ends it first, as it ends a connection that broke.
        QTest::newRow("listing line without end")
            << "endless line" << 1 << QStringList{}
            << "Error obtaining leads: the connection to the mail server was lost" + later << all;
        // libcurl cannot read on after that answer: the rest waits for the next receive.
        QTest::newRow("taken by another receive")
            << "taken" << 1 << QStringList{"N11"}
            << "Error obtaining leads: " + MailResult::IncomingText(MailResult::InTaken, MailResult::Wording::Engine) << all;
        // Only the stop can end these soon: the stall limit is long. A stop the user asked
        // for is no error.
        QTest::newRow("stopped inside a reply") << "stop" << 60 << QStringList{"N11"} << "" << all;
        // Differs from the row above in what ends the wait: Quit() on the one engine object, not
        // the stop set through EngineStop.
        QTest::newRow("window closed inside a reply") << "quit" << 60 << QStringList{"N11"} << "" << all;
    }

    void imapReceive()
    {
        QFETCH(QString, fault);
        QFETCH(int, stallSeconds);
        QFETCH(QStringList, stagedFirst);
        QFETCH(QString, told);
        QFETCH(QStringList, stagedAfter);
        // Saved before the engine is made, so that the receive runs with the limit of this row and
        // not the one second from init().
        UserSettings::Save(UserSettings::Setting::MailStallSeconds, QString::number(stallSeconds));
        // Every misbehaving branch below asks this flag, so clearing it cures the running server,
        // and its address in GeneralInfo stays valid. It is atomic because the handler reads it
        // while the test is inside FindLeads(). The handler captures it by reference, so it is
        // declared before the server and outlives it.
        std::atomic<bool> faulty = true;
        // Lets the "quit" fault reach the engine whose receive is under way. It has to be set
        // before FindLeads() is called, because the handler calls through it without a null check.
        std::atomic<MailUtil *> running = nullptr;
        const QByteArray which = fault.toLatin1();
        ScriptedImapServer server([&](const QByteArray &command) -> ScriptedImapServer::Answer {
            // A command that OneFolder answers ends here; an empty result means it is left to the
            // branches below.
            if (const QByteArray folder = ScriptedImapServer::OneFolder(command, 3, 9); !folder.isEmpty())
                return folder;
            // "UID FETCH 12 ..." gives "UID", "FETCH" and "12". value() yields an empty word for a
            // missing one, so short commands simply match no branch.
            const QList<QByteArray> words = command.split(' ');
            const QByteArray verb = words.value(0).toUpper();
            const QByteArray sub = words.value(1).toUpper();
            if (verb == "UID" && sub == "SEARCH") {
                // The text has no line end, so even UID 11 in it never counts as a listed message.
                if (faulty && which == "silent listing")
                    return ScriptedImapServer::Answer::Hang("* SEARCH 11");
                // Each piece is 3000 bytes and holds no line end, so the client can never finish
                // the line.
                if (faulty && which == "endless line")
                    return ScriptedImapServer::Answer::Repeat("* SEARCH", QByteArray(" 11").repeated(1000));
                // The script keeps no record of removals: a later receive is again told of 11, 12
                // and 13. The second pass therefore stores N11 once only if the engine knows it as
                // handled.
                return command.toUpper().endsWith("DELETED") ? "* SEARCH\r\n" : "* SEARCH 11 12 13\r\n";
            }
            // Has to come before the general FETCH branch, which would answer with a body. The
            // UIDs are read as a comma list: "11,12,13" gives three lines, with UID 11 as message
            // 1, each with the true size of 96 bytes.
            if (verb == "UID" && sub == "FETCH" && command.contains("RFC822.SIZE")) {
                QByteArray out;
                for (const QByteArray &uid : words.value(2).split(','))
                    out += "* " + QByteArray::number(uid.toInt() - 10) + " FETCH (UID " + uid + " RFC822.SIZE "
                           + QByteArray::number(leadMessage(uid.toInt()).size()) + ")\r\n";
                return out;
            }
            if (verb == "UID" && sub == "FETCH") {
                const int uid = words.value(2).toInt();
                const QByteArray message = leadMessage(uid);
                // The reply up to the opening brace. The byte count that follows is what the
                // faults below falsify or fail to honour.
                const QByteArray head = "* " + QByteArray::number(uid - 10) + " FETCH (UID " + QByteArray::number(uid)
                                        + " BODY[] {";
                // The middle message is the faulty one, so that N11 shows what was kept from
                // before the fault and N13 what happens to the mail after it.
                if (faulty && uid == 12) {
                    // The listing said 96 bytes, but the literal announces 100000000 and keeps
                    // sending header lines.
                    if (which == "longer")
                        return ScriptedImapServer::Answer::Repeat(head + "100000000}\r\n" + message,
                                                                  QByteArray("Comments: more\r\n").repeated(100));
                    // Announces 96 bytes and sends 20, so the client is left waiting inside the
                    // message.
                    if (which == "stall")
                        return ScriptedImapServer::Answer::Hang(head + QByteArray::number(message.size()) + "}\r\n"
                                                                + message.left(20));
                    if (which == "drip")
                        return ScriptedImapServer::Answer::Hang("* 2 FE");
                    // A complete and valid reply, but with NIL in place of a body: the message was
                    // listed and is gone by the time it is fetched.
                    if (which == "taken")
                        return "* 2 FETCH (UID 12 BODY[] NIL)\r\n";
                    // The stop is set while the client already waits for this reply, and no byte
                    // follows. Ending soon thus depends on the stop being noticed during the wait.
                    if (which == "stop") {
                        EngineStop::Set(true);
                        return ScriptedImapServer::Answer::Hang({});
                    }
                    if (which == "quit") {
                        running.load()->Quit();
                        return ScriptedImapServer::Answer::Hang({});
                    }
                }
                // The count in braces must match the message exactly, since the client takes the
                // closing bracket from whatever follows that many bytes.
                return head + QByteArray::number(message.size()) + "}\r\n" + message + ")\r\n";
            }
            return {};
        });
        exec(QStringLiteral("INSERT INTO GeneralInfo (mailset, userpopserver, username, password, userfromaddress) "
                            "VALUES (1, ?, 'user', 'pw', 'owner@us.example')"),
             {server.Address()});
        // Matches the subject from leadMessage(). The folder name Leads is also part of the
        // expected error text.
        exec(QStringLiteral("INSERT INTO ImportMap (searchon, searchfortext, leadformat, leadcode, maptype, olfolder) "
                            "VALUES ('Subject:', 'Web Lead;', 1, 'Web', 2, 'Leads')"));
        exec(QStringLiteral("INSERT INTO ImportMapColumns (importmapid, sourcecolname, destcolname) "
                            "SELECT mapid, 'Last Name', 'lname' FROM ImportMap"));

        std::unique_ptr<MailUtil> engine = newEngine();
        running = engine.get();
        engine->FindLeads();
        QCOMPARE(rows(QStringLiteral("SELECT lname FROM LEADTemp ORDER BY lname")), stagedFirst);
        const QStringList errors = rows(QStringLiteral("SELECT action FROM maillog WHERE iserr <> 0 ORDER BY maillogid"));
        if (told.isEmpty()) {
            QCOMPARE(errors, QStringList());
        } else {
            // One row for the whole receive, however many messages it left behind. The comparison
            // is by prefix, so the row may say more.
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors.first().startsWith(told), qPrintable(errors.first()));
        }

        // The next receive, with the server well again: every lead once, but one left
        // unread for good.
        faulty = false;
        // The stop outlasts the receive it ended and would end the next one too. The fault is
        // already off here, so the handler no longer reads `running`, which points to a destroyed
        // engine until it is set again below.
        EngineStop::Set(false);
        engine = newEngine();
        running = engine.get();
        // Leaves the error check below with the rows of the second receive alone.
        exec(QStringLiteral("DELETE FROM maillog"));
        engine->FindLeads();
        QCOMPARE(rows(QStringLiteral("SELECT lname FROM LEADTemp ORDER BY lname")), stagedAfter);
        // Skipped where a message stays unread for good, as in the row that expects N11 and N13.
        if (stagedAfter.size() == 3)
            QCOMPARE(rows(QStringLiteral("SELECT action FROM maillog WHERE iserr <> 0")), QStringList());
        running = nullptr;
    }

    // Three queued e-mails to an SMTP server that misbehaves at the first send only.
    void smtpSend_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("stallSeconds");
        QTest::addColumn<QStringList>("statuses"); // each row's status starts so
        QTest::addColumn<int>("connections");
        QTest::addColumn<bool>("quitSeen");
        QTest::addColumn<QStringList>("logged");   // the error rows of the mail log; empty: not compared
        const QString silent = MailResult::SendText(MailResult::SendNoAnswer, MailResult::Wording::Engine, {},
                                                    QStringLiteral("127.0.0.1"));
        const QString tooLong = MailResult::SendText(MailResult::SendOverLimit, MailResult::Wording::Engine, {},
                                                     QStringLiteral("127.0.0.1"));
        // Expected for the second and third message, which were never tried: one silent answer
        // ends the whole send, hence one connection.
        const QString left = QStringLiteral("Not sent: the mail server did not answer an earlier message of this send; it "
                                            "goes with the next send");
        const QString sending = QStringLiteral("Error sending your message to ") + kRecipient;
        // The full log of a stalled send: the failed message, its reason, and one line for the two
        // left over.
        const QStringList stalled{sending, silent,
                                  QStringLiteral("2 more message(s) of this send were not sent: the mail server did not "
                                                 "answer. They go with the next send.")};
        QTest::newRow("well behaved") << "" << 1 << QStringList{} << 3 << true << QStringList{};
        // One wait for the server, and none for a log-off it would not answer either.
        QTest::newRow("silent at RCPT") << "silent" << 1 << QStringList{silent, left, left} << 1 << false << stalled;
        QTest::newRow("a few bytes at RCPT, then silence")
            << "drip" << 1 << QStringList{silent, left, left} << 1 << false << stalled;
        // An overlong reply, unlike silence, fails just its own message. The next one is tried on
        // a new connection, which makes three connections and three equal statuses.
        QTest::newRow("greeting reply without end")
            << "endless reply" << 1 << QStringList{tooLong, tooLong, tooLong} << 3 << false << QStringList{};
        QTest::newRow("reply line without end")
            << "endless line" << 1 << QStringList{tooLong, tooLong, tooLong} << 3 << false << QStringList{};
        // A refused recipient fails its own message only, and the server's silence at the
        // log-off after it is not waited for: the stall limit is longer than the test may run.
        const QString refused = MailResult::SendText(MailResult::SendBadRecipient, MailResult::Wording::Engine) + QStringLiteral(" (server: 550");
        QTest::newRow("refuses RCPT, silent at QUIT")
            << "refuse" << 600 << QStringList{refused, refused, refused} << 3 << false << QStringList{};
        // Only the stop can end it soon: the stall limit is long.
        const QString stopped = MailResult::SendText(MailResult::SendCancelled, MailResult::Wording::Engine);
        const QString stopLeft = QStringLiteral("Not sent: the send was stopped; it goes with the next send");
        // The rest is kept for the next send as after a stall, but the log has no line counting
        // it.
        QTest::newRow("stopped at RCPT") << "stop" << 60 << QStringList{stopped, stopLeft, stopLeft} << 1 << false
                                         << QStringList{sending, stopped};
    }

    void smtpSend()
    {
        QFETCH(QString, fault);
        QFETCH(int, stallSeconds);
        QFETCH(QStringList, statuses);
        QFETCH(int, connections);
        QFETCH(bool, quitSeen);
        QFETCH(QStringList, logged);
        UserSettings::Save(UserSettings::Setting::MailStallSeconds, QString::number(stallSeconds));
        std::atomic<bool> faulty = true;
        const QByteArray which = fault.toLatin1();
        using Answer = ScriptedSmtpServer::Answer;
        ScriptedSmtpServer server([&](int c, const QByteArray &line) {
            const QByteArray verb = line.left(4).toUpper();
            // "250-" marks a line with more to follow, and the closing "250 " line never comes.
            // The loop ends when Send fails, once the client has hung up.
            if (verb == "EHLO" && faulty && which == "endless reply") {
                while (LoopbackServer::Send(c, QByteArray("250-scripted\r\n").repeated(100))) {
                }
                return Answer::Close;
            }
            // Here a single line has no end: after "250 " come blocks of 4096 characters without a
            // line break, until the client hangs up.
            if (verb == "MAIL" && faulty && which == "endless line") {
                LoopbackServer::Send(c, "250 ");
                while (LoopbackServer::Send(c, QByteArray(4096, 'x'))) {
                }
                return Answer::Close;
            }
            if (verb == "RCPT" && faulty && which == "refuse") {
                LoopbackServer::Send(c, "550 5.1.1 no such mailbox here\r\n");
                return Answer::Answered;
            }
            // Leaves QUIT unanswered and holds the connection until the client closes it. A client
            // that waited for the reply would sit out the 600 seconds of this row.
            if (verb == "QUIT" && faulty && which == "refuse") {
                LoopbackServer::WaitForClose(c);
                return Answer::Close;
            }
            // "drip" sends "25", the start of a code without its last digit or line end. "stop"
            // sets the stop before the wait, so it falls while the client awaits the reply.
            if (verb == "RCPT" && faulty && (which == "silent" || which == "drip" || which == "stop")) {
                if (which == "drip")
                    LoopbackServer::Send(c, "25");
                if (which == "stop")
                    EngineStop::Set(true);
                LoopbackServer::WaitForClose(c);
                return Answer::Close;
            }
            return Answer::Normal;
        });
        exec(QStringLiteral("INSERT INTO GeneralInfo (mailset, userpopserver, username, password, userfromaddress, "
                            "usersmtpserver) VALUES (2, '127.0.0.1:1', 'user', 'pw', 'owner@us.example', ?)"),
             {server.Address()});
        for (int n = 1; n <= 3; ++n)
            exec(QStringLiteral("INSERT INTO OutboundEmailQueue (subject, body, sendto, inprogress) VALUES (?, 'Body', ?, 0)"),
                 {QStringLiteral("Mail %1").arg(n), kRecipient});

        std::unique_ptr<MailUtil> engine = newEngine();
        // True is expected only when no message stays behind, which is what an empty status list
        // stands for.
        QCOMPARE(engine->SendOutboundMail(), statuses.isEmpty());
        // A message that was sent has left the queue, so the rows found are the unsent ones, in
        // the order they were queued.
        const QStringList kept = rows(QStringLiteral("SELECT status FROM OutboundEmailQueue ORDER BY outboundemailid"));
        QCOMPARE(kept.size(), statuses.size());
        for (qsizetype i = 0; i < kept.size(); ++i)
            QVERIFY2(kept.at(i).startsWith(statuses.at(i)), qPrintable(kept.at(i)));
        QCOMPARE(server.Connections(), connections);
        QCOMPARE(server.QuitSeen(), quitSeen);
        if (!logged.isEmpty())
            QCOMPARE(rows(QStringLiteral("SELECT action FROM maillog WHERE iserr <> 0 ORDER BY maillogid")), logged);

        // The next send, with the server well again, sends what waited.
        faulty = false;
        EngineStop::Set(false);
        // From here the count covers the second send alone.
        server.ResetDelivered();
        engine = newEngine();
        QVERIFY(engine->SendOutboundMail());
        QCOMPARE(rows(QStringLiteral("SELECT status FROM OutboundEmailQueue")), QStringList());
        // Three after any fault, so the refused messages were tried again too. Zero after the
        // well-behaved row, where a second delivery would show up.
        QCOMPARE(server.Delivered(), int(statuses.size()));
    }
};

TW_TEST_MAIN_CORE(TestServerLimits)
#include "tst_serverlimits.moc"
