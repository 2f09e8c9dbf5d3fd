// A receive killed outright (as by a power cut) at points a fixed seed picks, then run again
// until it is done, against a mailbox of a few hundred messages: web leads (a third without
// an e-mail address), messages of other installations and unrelated mail. Afterwards every
// lead is in the lead list once with its custom value, every installation message applied
// once, the unrelated mail still in the mailbox and the database whole.

#include "databaseconnection.h"
#include "engineconnection.h"
#include "installationmessages.h"
#include "mailboxfixture.h"
#include "mailutil.h"
#include "receivebatch.h"
#include "recordstore.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>
#include <atomic>
#include <random>
#include <thread>

namespace {
const char kUser[] = "crashsafe";
const char kPassword[] = "crashsafepw";
const QString kCodeUs = QStringLiteral("11111111111111111111111111111111");
const QString kCodeA = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
const QString kOwnerUs = QStringLiteral("owner@us.example");
const QString kOwnerA = QStringLiteral("owner@a.example");
const QString kRepB = QStringLiteral("rep@b.example");

// The side messages ride along with the web leads, one slot of each kind per ten, so kWebLeads /
// 10 has to be at least kNewLeads, kUpdates and kJunk. With 200 web leads there are exactly 20
// slots; a larger count for one of those three would make the test expect messages that were never
// delivered. Notes may exceed it, since prepare() sends the remainder afterwards.
constexpr int kWebLeads = 200;
constexpr int kNewLeads = 20;
constexpr int kUpdates = 20;
constexpr int kNotes = 30;
constexpr int kJunk = 20;
// At most this many kills; each lands at a share of an unstopped receive's time drawn from
// the seed, small enough that the kills spread over the whole receive as it shrinks.
constexpr int kKills = 10;
// Both ends are inclusive. A receive that takes 4000 ms unstopped is killed between 80 ms and 1000
// ms after its start.
constexpr int kLeastShare = 2;  // percent
constexpr int kMostShare = 25;  // percent
constexpr std::mt19937::result_type kSeed = 20261217;

// Gives a 32-character id: one digit for the kind, then n padded to 31 digits. Kind 1 is a new
// lead from A, 2 a lead of A to update, 3 one of our leads that gets a note, so ids of different
// kinds cannot collide. kind must stay a single digit to keep the length.
QString trackingId(int kind, int n)
{
    return QStringLiteral("%1%2").arg(kind).arg(n, 31, 10, QLatin1Char('0'));
}

// Pads to three digits, 7 becoming "007", so text order equals numeric order up to 999. The
// expected lists built by counting up rely on this to match the sorted output of column().
QString number(int n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

// Headers end in CRLF and an empty line separates them from the body, as a mail message requires.
// The sender and subject go in as raw UTF-8 without header encoding, so callers keep them ASCII.
QByteArray plain(const QString &from, const QString &subject, const QString &body)
{
    return "From: " + from.toUtf8() + "\r\nTo: crashsafe@us.example\r\nSubject: " + subject.toUtf8()
           + "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body.toUtf8();
}

// Asks for the connection on every call instead of keeping it, because prepare() closes it and
// moves on to another database.
void exec(const QString &sql, const QVariantList &binds = {})
{
    RecordStore::Execute(EngineConnection::GetConnection(), sql, binds, QStringLiteral("test"));
}

QVariant value(const QString &sql)
{
    return TestSupport::Value(EngineConnection::GetConnection(), sql, {});
}

// Sorts the rows so that a comparison does not depend on the order in which they were stored.
// Duplicates are kept on purpose: a lead stored twice makes the list longer than expected and
// fails the comparison.
QStringList column(const QString &sql)
{
    QStringList out = TestSupport::Column(EngineConnection::GetConnection(), sql);
    out.sort();
    return out;
}
} // namespace

class TestCrashSafeReceive : public QObject
{
    Q_OBJECT
    MailUtil m_engine;
    // Set by prepare(). The child process gets it as its argument and the watcher thread opens it
    // directly, so both work on the same database as the test's own queries.
    QString m_database;

    // Killed is reported only when a time limit was asked for and reached. A child that does not
    // start, crashes, returns a nonzero code or overruns the general limit is Failed.
    enum class Run { Finished, Killed, Failed };

    // A fresh database and mailbox: the account, the web-lead map with one custom field,
    // leads of installation A to update and leads of ours that rep B works.
    void prepare(int mailSet, const QString &folder)
    {
        // Closing comes first so that no connection to the previous run's database is left when
        // the new one is named; the exec() calls below need the server string to be set already.
        EngineConnection::CloseConnection();
        m_database = TestSupport::FreshDatabase();
        m_engine.SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + m_database);
        MailboxFixture::Clear();
        if (!folder.isEmpty())
            MailboxFixture::MakeFolder(folder);

        // Mail set 1 selects the IMAP server, any other value POP3; the data rows use only 1 and
        // 2.
        const QString port = TestSupport::MailFixture(mailSet == 1 ? QStringLiteral("servers/imap")
                                                                   : QStringLiteral("servers/pop3"));
        exec(QStringLiteral("INSERT INTO GeneralInfo (mailset, userpopserver, username, password, userfromaddress, "
                            "accesscode) VALUES (?, ?, ?, ?, ?, ?)"),
             {mailSet, QStringLiteral("127.0.0.1:") + port, QLatin1String(kUser), QLatin1String(kPassword), kOwnerUs,
              kCodeUs});
        exec(QStringLiteral("INSERT INTO RegionCode (regioncode) VALUES ('West')"));
        exec(QStringLiteral("INSERT INTO LeadCampaign (leadcode, regioncode) VALUES ('Web', 'West')"));
        exec(QStringLiteral("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) VALUES ('Budget', '1', 1)"));
        // An empty folder gives map type 1 with a blank folder name, a named folder type 2. The
        // folder has to be the one the messages are delivered to below.
        exec(QStringLiteral("INSERT INTO ImportMap (searchon, searchfortext, leadformat, leadcode, maptype, olfolder) "
                            "VALUES ('Subject:', 'Web Lead;', 1, 'Web', ?, ?)"),
             {folder.isEmpty() ? 1 : 2, folder.isEmpty() ? QStringLiteral(" ") : folder});
        // Only the first element spells out std::pair; the braced ones after it take their type
        // from it. MAX(mapid) picks the map inserted just above, so these rows must directly
        // follow it.
        for (const auto &[source, dest] : {std::pair{"First Name", "fname"}, {"Last Name", "lname"}, {"City", "city"},
                                           {"Email", "email"}, {"Budget", "Budget"}})
            exec(QStringLiteral("INSERT INTO ImportMapColumns (importmapid, sourcecolname, destcolname) "
                                "SELECT MAX(mapid), ?, ? FROM ImportMap"),
                 {QLatin1String(source), QLatin1String(dest)});
        exec(QStringLiteral("INSERT INTO Rep (lastname, firstname, email, hastw) VALUES ('Rep', 'Rita', ?, 1)"), {kRepB});
        // The city starts as 'Old Town', so a later 'Newport' proves that the update message was
        // applied to the existing lead.
        for (int i = 0; i < kUpdates; ++i)
            exec(QStringLiteral("INSERT INTO Lead (fname, lname, city, ownercode, owneremail, trackingid) "
                                "VALUES ('Their', ?, 'Old Town', ?, ?, ?)"),
                 {QStringLiteral("Theirs") + number(i), kCodeA, kOwnerA, trackingId(2, i)});
        // These carry our own code, the same as the account's access code, and belong to the rep
        // whose address sends the notes.
        for (int i = 0; i < kNotes; ++i)
            exec(QStringLiteral("INSERT INTO Lead (fname, lname, ownercode, owneremail, repid, trackingid) "
                                "SELECT 'Ours', ?, ?, ?, MAX(repid), ? FROM Rep"),
                 {QStringLiteral("Ours") + number(i), kCodeUs, kOwnerUs, trackingId(3, i)});

        // The kinds interleaved, as a mailbox receives them.
        const QString site = QStringLiteral("Web Site <forms@site.example>");
        const QString ownerA = QStringLiteral("Owner A <") + kOwnerA + QLatin1Char('>');
        const QString repB = QStringLiteral("Rita Rep <") + kRepB + QLatin1Char('>');
        // For example, i = 23 delivers web lead Webb023 and, as 23 % 10 is 3, the update of lead 2
        // to Newport002; i = 25 delivers Webb025 and the note for lead 2.
        for (int i = 0; i < kWebLeads; ++i) {
            QString body = QStringLiteral("First Name: Ann\nLast Name: Webb%1\nCity: Dover\n").arg(number(i));
            if (i % 3 != 0)
                body += QStringLiteral("Email: webb%1@example.com\n").arg(number(i));
            // The budget differs for each lead, so a custom value attached to the wrong lead shows
            // up in the final comparison.
            body += QStringLiteral("Budget: %1\n").arg(1000 + i);
            MailboxFixture::Deliver(plain(site, QStringLiteral("Web Lead ") + number(i), body), folder);
            if (i % 10 == 0 && i / 10 < kNewLeads)
                MailboxFixture::Deliver(
                    plain(ownerA, InstallationMessages::NewLeadSubject,
                          QStringLiteral("trackingid: %1\nfname: Paul\nlname: Peer%2\ncity: Bath\nownercode: %3\n"
                                         "owneremail: %4\n")
                              .arg(trackingId(1, i / 10), number(i / 10), kCodeA, kOwnerA)),
                    folder);
            if (i % 10 == 3 && i / 10 < kUpdates)
                MailboxFixture::Deliver(plain(ownerA, InstallationMessages::LeadUpdateSubject,
                                              QStringLiteral("trackingid: %1\ncity: Newport%2\nownercode: %3\nowneremail: %4\n")
                                                  .arg(trackingId(2, i / 10), number(i / 10), kCodeA, kOwnerA)),
                                        folder);
            // Matches 5, 15, 25 and so on up to 195, which gives n = 0 to 19; the loop after this
            // one delivers notes 20 to 29.
            if (i % 20 == 5 || i % 20 == 15) {
                const int n = i / 10;
                if (n < kNotes)
                    MailboxFixture::Deliver(plain(repB, InstallationMessages::LeadNoteSubject,
                                                  QStringLiteral("trackingid: %1\nnotedate: 2024-03-05\nnotetype: 1\n"
                                                                 "note: Called %2\n")
                                                      .arg(trackingId(3, n), number(n))),
                                            folder);
            }
            // The body holds a line that looks like a lead field, while the subject matches
            // neither the map nor an installation message. Such mail has to stay where it is.
            if (i % 10 == 7 && i / 10 < kJunk)
                MailboxFixture::Deliver(plain(QStringLiteral("Friend <friend@example.com>"),
                                              QStringLiteral("Lunch ") + number(i / 10), QStringLiteral("City: Paris\n")),
                                        folder);
        }
        for (int n = kWebLeads / 10; n < kNotes; ++n)
            MailboxFixture::Deliver(plain(repB, InstallationMessages::LeadNoteSubject,
                                          QStringLiteral("trackingid: %1\nnotedate: 2024-03-05\nnotetype: 1\nnote: Called %2\n")
                                              .arg(trackingId(3, n), number(n))),
                                    folder);
    }

    // The receive of the program in a process of its own, killed after `killAfterMs` unless
    // it ended by then (never when negative).
    Run receive(qint64 killAfterMs)
    {
        // Standard error is passed through, so what the child reports appears in the test's own
        // output.
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(TW_RECEIVE_CHILD), {m_database});
        if (!child.waitForStarted())
            return Run::Failed;
        constexpr int kLongest = 120000;
        // A negative time means no planned kill, but the wait is still limited to two minutes so
        // that a hanging child fails the test instead of blocking it.
        if (!child.waitForFinished(killAfterMs < 0 ? kLongest : int(killAfterMs))) {
            // kill() ends the process without letting it run any cleanup. The second wait makes
            // sure it is gone before the next run opens the same database and mailbox.
            child.kill();
            child.waitForFinished();
            return killAfterMs < 0 ? Run::Failed : Run::Killed;
        }
        return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 ? Run::Finished : Run::Failed;
    }

private slots:
    // An empty port means there is no mail server, and skipping here skips every test of the
    // class. The user selected must be the one prepare() writes into the account, or messages
    // would be delivered to a different mailbox than the one read.
    void initTestCase()
    {
        if (TestSupport::MailFixture(QStringLiteral("servers/pop3")).isEmpty())
            QSKIP("the mail fixture is not running");
        MailboxFixture::UseUser(QLatin1String(kUser));
    }

    // POP3 has no folders, so its row leaves the name empty and the mail goes to the default
    // mailbox; the IMAP row uses a folder of its own.
    void killedReceiveLosesNothing_data()
    {
        QTest::addColumn<int>("mailSet");
        QTest::addColumn<QString>("folder");
        QTest::newRow("POP3") << 2 << QString();
        QTest::newRow("IMAP") << 1 << QStringLiteral("Leads");
    }

    void killedReceiveLosesNothing()
    {
        QFETCH(int, mailSet);
        QFETCH(QString, folder);

        // One receive nobody stops gives the time scale of the kill points.
        prepare(mailSet, folder);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(receive(-1), Run::Finished);
        // Includes the start of the process, as the kill times do, since both are measured around
        // receive().
        const qint64 whole = clock.elapsed();

        // The timing run emptied the mailbox of leads and filled the database, so everything is
        // set up again.
        prepare(mailSet, folder);
        std::mt19937 random(kSeed);
        std::uniform_int_distribution<int> share(kLeastShare, kMostShare);
        int kills = 0;
        // Each round continues from what the killed one left behind; nothing is reset in between.
        // The minimum of 1 ms matters for a fast receive: 2 percent of 40 ms would round down to
        // 0.
        while (kills < kKills) {
            const Run run = receive(qMax<qint64>(1, whole * share(random) / 100));
            QVERIFY(run != Run::Failed);
            if (run == Run::Finished)
                break;
            ++kills;
        }
        // After the last kill this run completes the work. If the loop ended because a receive
        // finished, it is one more run over mail already dealt with, which must not change the
        // result.
        QCOMPARE(receive(-1), Run::Finished);
        qInfo("%d kills over an unstopped receive of %lld ms", kills, whole);

        QStringList junk;
        for (int i = 0; i < kJunk; ++i)
            junk << QStringLiteral("Lunch ") + number(i);
        QCOMPARE(MailboxFixture::Subjects(folder), junk);

        // A lead without an address leaves two spaces in its line, as in "ann webb000  1000", and
        // the query's COALESCE yields the same for NULL and for empty text. A custom value stored
        // twice would read "1000,1000" and fail.
        QStringList webLeads;
        for (int i = 0; i < kWebLeads; ++i)
            webLeads << QStringLiteral("ann webb%1 %2 %3")
                            .arg(number(i), i % 3 != 0 ? QStringLiteral("webb%1@example.com").arg(number(i)) : QString())
                            .arg(1000 + i);
        webLeads.sort();
        QCOMPARE(column(QStringLiteral("SELECT lower(l.fname || ' ' || l.lname || ' ' || COALESCE(l.email, '') || ' ' "
                                       "|| COALESCE((SELECT group_concat(d.customdata) FROM customdata d "
                                       "WHERE d.leadid = l.leadid), '')) "
                                       "FROM Lead l WHERE l.lname LIKE 'Webb%'")),
                 webLeads);

        // Built in ascending order of padded numbers, so they need no sorting. Applying a note
        // twice would give a second identical row and so a longer list.
        QStringList peers, updates, notes;
        for (int i = 0; i < kNewLeads; ++i)
            peers << trackingId(1, i) + QStringLiteral(" Peer") + number(i);
        for (int i = 0; i < kUpdates; ++i)
            updates << trackingId(2, i) + QStringLiteral(" Newport") + number(i);
        for (int i = 0; i < kNotes; ++i)
            notes << trackingId(3, i) + QStringLiteral(" Called ") + number(i);
        QCOMPARE(column(QStringLiteral("SELECT trackingid || ' ' || lname FROM Lead WHERE lname LIKE 'Peer%'")), peers);
        QCOMPARE(column(QStringLiteral("SELECT trackingid || ' ' || city FROM Lead WHERE lname LIKE 'Theirs%'")), updates);
        QCOMPARE(column(QStringLiteral("SELECT l.trackingid || ' ' || n.notes FROM LeadNotes n "
                                       "JOIN Lead l ON l.leadid = n.leadid WHERE n.notes LIKE 'Called %'")),
                 notes);
        // Leftover rows here would mean that leads were staged but never merged into the lead
        // list.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM LEADTemp")).toLongLong(), 0);
        QCOMPARE(value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));

        // The next receive finds only the unrelated mail and forgets the messages that left.
        QCOMPARE(receive(-1), Run::Finished);
        QCOMPARE(MailboxFixture::Subjects(folder), junk);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM HandledMessage")).toLongLong(), 0);
    }

    // Quit, called on another thread while a receive works through a large mailbox, ends
    // the receive after a few messages: each message is then stored or still in the mailbox,
    // once; the engine that quit starts nothing more, and another one finishes the work.
    void quitStopsARunningReceive_data()
    {
        killedReceiveLosesNothing_data();
    }

    void quitStopsARunningReceive()
    {
        QFETCH(int, mailSet);
        QFETCH(QString, folder);
        constexpr int kExtra = 1500;
        prepare(mailSet, folder);
        const QString site = QStringLiteral("Web Site <forms@site.example>");
        for (int i = 0; i < kExtra; ++i)
            MailboxFixture::Deliver(plain(site, QStringLiteral("Web Lead X%1").arg(i, 4, 10, QLatin1Char('0')),
                                          QStringLiteral("First Name: Al\nLast Name: Extra%1\n").arg(i, 4, 10, QLatin1Char('0'))),
                                    folder);
        // Taken before the receive starts: 290 messages from prepare() plus the 1500 extra ones.
        const qsizetype total = MailboxFixture::Subjects(folder).size();

        // A separate engine, because one that has quit stays unusable and m_engine is needed to
        // finish the work.
        MailUtil quitting;
        std::atomic<bool> done{false};
        // Stays at -1 if the watcher never saw a committed message, which the check after the join
        // turns into a failure.
        std::atomic<qint64> handledAtQuit{-1};
        std::thread watcher([&] {
            // The watcher opens a connection under its own name, since a Qt database connection
            // may be used only by the thread that created it. The inner block destroys db before
            // Close(), as a connection must not be removed while a handle to it exists.
            const QString name = QStringLiteral("quit-watcher");
            {
                QSqlDatabase db = DatabaseConnection::Open(name, m_database);
                while (!done) {
                    const qint64 handled =
                        TestSupport::Value(db, QStringLiteral("SELECT COUNT(*) FROM HandledMessage"), {}).toLongLong();
                    if (handled > 0) {
                        // Stored before Quit() so that the count describes the moment of the call,
                        // not what the receive committed afterwards.
                        handledAtQuit = handled;
                        quitting.Quit();
                        break;
                    }
                    std::this_thread::yield();
                }
            }
            DatabaseConnection::Close(name);
        });
        quitting.FindLeads();
        // Lets the watcher leave its loop when the receive ended before it saw anything; otherwise
        // join() would wait forever.
        done = true;
        // Must come before the first check: a failing check returns from the function, and
        // destroying a thread that was not joined terminates the program.
        watcher.join();
        QVERIFY2(handledAtQuit > 0, "the receive ended before the first batch was committed");

        // The stop is seen between messages; what a batch stored shows only at its commit,
        // so the receive may be a batch ahead of what the watcher saw.
        const qint64 handled = value(QStringLiteral("SELECT COUNT(*) FROM HandledMessage")).toLongLong();
        QVERIFY2(handled <= handledAtQuit + ReceiveBatch::MaxMessages + 20,
                 qPrintable(QStringLiteral("%1 handled, %2 when Quit was called").arg(handled).arg(handledAtQuit.load())));
        QStringList left = MailboxFixture::Subjects(folder);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM maillog WHERE iserr <> 0")).toLongLong(), 0);

        // The engine that quit refuses the next receive without touching the mailbox.
        QVERIFY(!quitting.FindLeads());
        QCOMPARE(MailboxFixture::Subjects(folder), left);

        // Only the reading step runs here, without CleanandMove(), so the leads stored by both
        // engines are still in the staging table and are counted there.
        QVERIFY(m_engine.FindLeads());
        QStringList extras = column(QStringLiteral("SELECT lname FROM LEADTemp WHERE lname LIKE 'Extra%'"));
        // The same count before and after removing duplicates shows that each extra lead was
        // stored exactly once, across the stopped receive and the one that finished.
        QCOMPARE(extras.size(), kExtra);
        extras.removeDuplicates();
        QCOMPARE(extras.size(), kExtra);
        QCOMPARE(MailboxFixture::Subjects(folder).size(), kJunk);
        QVERIFY(total > kExtra);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM maillog WHERE iserr <> 0")).toLongLong(), 0);
    }
};

// The moc include below is needed because the class with Q_OBJECT is defined in a source file and
// not in a header.
TW_TEST_MAIN_CORE(TestCrashSafeReceive)
#include "tst_crashsafereceive.moc"
