// A Receive through the IMAP account of a big folder: every message of it is looked at in
// one Receive; and one whose message list cannot be read whole walks nothing and says so
// in the mail log.

#include "engineconnection.h"
#include "mailutil.h"
#include "recordstore.h"
#include "mailboxfixture.h"
#include "scriptedimapserver.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>
#include <atomic>

namespace {
// The fixture's mail server must accept this user and password, as the tests store them in
// GeneralInfo for the engine to log in with.
const char kUser[] = "imaplisting";
const char kPassword[] = "imaplistingpw";

// The messages of a folder as "new" (never looked at), "seen" or "deleted", by subject.
QMap<QString, QString> stateBySubject(const QString &folder)
{
    // Keyed by subject, so messages with equal subjects would count as one; the tests number
    // theirs.
    QMap<QString, QString> states;
    // A Maildir keeps freshly delivered messages in new and moves them to cur once a mail program
    // has taken note of them, so both are read.
    for (const QString &sub : {QStringLiteral("/new"), QStringLiteral("/cur")}) {
        QDir d(MailboxFixture::FolderDir(folder) + sub);
        for (const QString &name : d.entryList(QDir::Files)) {
            QFile f(d.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = f.readAll();
            // The 9 is the length of "Subject: "; the text runs from there to the carriage return.
            // Each message needs that header, as those the tests deliver have.
            const qsizetype at = text.indexOf("Subject: ");
            const QString subject = QString::fromUtf8(text.mid(at + 9, text.indexOf('\r', at) - at - 9));
            // A Maildir name ends in ":2," and its flag letters, so "x:2,ST" gives "ST". A name
            // without that part gives an empty text, which counts as new.
            const QString flags = name.section(QStringLiteral(":2,"), 1);
            // T is looked at before S because a message can carry both: "ST" means deleted.
            states.insert(subject, flags.contains(QLatin1Char('T')) ? QStringLiteral("deleted")
                                   : flags.contains(QLatin1Char('S')) ? QStringLiteral("seen")
                                                                     : QStringLiteral("new"));
        }
    }
    return states;
}
} // namespace

// One MailUtil serves the tests in turn; init() points it at a new database each time, so no
// settings, maps or staged leads carry over.
class TestImapListing : public QObject
{
    Q_OBJECT
    MailUtil m_engine;

    static void exec(const QString &sql, const QVariantList &binds = {})
    {
        RecordStore::Execute(EngineConnection::GetConnection(), sql, binds, QStringLiteral("test"));
    }

private slots:
    void init()
    {
        // An open connection would keep to the previous test's database even after the new string
        // is set.
        EngineConnection::CloseConnection();
        m_engine.SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + TestSupport::FreshDatabase());
    }

    // Thousands of messages of no map's kind, with web leads at the start, in the middle
    // and at the end: one Receive stages each lead and leaves the rest unread.
    void wholeBigFolderInOneReceive()
    {
        if (TestSupport::MailFixture(QStringLiteral("servers/imap")).isEmpty())
            QSKIP("the mail fixture is not running");
        // The user comes first, as clearing, making the folder and delivering then work on that
        // user's mailbox.
        MailboxFixture::UseUser(QLatin1String(kUser));
        MailboxFixture::Clear();
        MailboxFixture::MakeFolder(QStringLiteral("Leads"));
        constexpr int kMessages = 3000;
        // First, middle and last message: a walk that ends early or loses part of the list misses
        // at least one of them.
        const QList<int> leadsAt{0, 1499, kMessages - 1};
        for (int n = 0; n < kMessages; ++n) {
            const bool lead = leadsAt.contains(n);
            // Leads and newsletters have the same kind of body, so the subject alone decides which
            // are staged.
            const QByteArray message = "From: Web Site <forms@site.example>\r\nTo: imaplisting@us.example\r\nSubject: "
                                       + QByteArray(lead ? "Web Lead " : "Newsletter ") + QByteArray::number(n)
                                       + "\r\n\r\nFirst Name: Ann\r\nLast Name: Number" + QByteArray::number(n) + "\r\n";
            MailboxFixture::Deliver(message, QStringLiteral("Leads"));
        }
        exec(QStringLiteral("INSERT INTO GeneralInfo (mailset, userpopserver, username, password, userfromaddress) "
                            "VALUES (1, ?, ?, ?, 'owner@us.example')"),
             {QStringLiteral("127.0.0.1:") + TestSupport::MailFixture(QStringLiteral("servers/imap")), QLatin1String(kUser),
              QLatin1String(kPassword)});
        // The map looks for "Web Lead" in the subject of messages in the folder Leads, the one
        // filled above.
        exec(QStringLiteral("INSERT INTO ImportMap (searchon, searchfortext, leadformat, leadcode, maptype, olfolder) "
                            "VALUES ('Subject:', 'Web Lead;', 1, 'Web', 2, 'Leads')"));
        // The test has a single map, so selecting from ImportMap gives its id without asking for
        // it first.
        exec(QStringLiteral("INSERT INTO ImportMapColumns (importmapid, sourcecolname, destcolname) "
                            "SELECT mapid, 'Last Name', 'lname' FROM ImportMap"));

        QVERIFY(m_engine.FindLeads());
        // The order is by text, which for these three numbers is also the order of delivery.
        QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(),
                                          QStringLiteral("SELECT lname FROM LEADTemp ORDER BY lname"), {},
                                          QStringLiteral("test"));
        QStringList staged;
        while (q.next())
            staged << q.value(0).toString();
        QCOMPARE(staged, (QStringList{QStringLiteral("Number0"), QStringLiteral("Number1499"), QStringLiteral("Number2999")}));
        // 2997 messages must remain: the three leads are gone from the folder, since even one
        // merely marked deleted would still be counted.
        const QMap<QString, QString> left = stateBySubject(QStringLiteral("Leads"));
        QCOMPARE(left.size(), kMessages - int(leadsAt.size()));
        // None may be "seen": looking at a message that is no lead must not mark it as read for
        // the mailbox's owner.
        QCOMPARE(QStringList(left.values()).count(QStringLiteral("new")), left.size());
        QCOMPARE(TestSupport::Value(EngineConnection::GetConnection(), QStringLiteral("SELECT COUNT(*) FROM maillog WHERE iserr <> 0"))
                     .toLongLong(),
                 0);
    }

    // Large messages among small ones: each is read whole in the one Receive (its last
    // line, after megabytes of text, is staged), and the long listing still works beside them.
    void largeMessagesReadWholeInOneReceive()
    {
        if (TestSupport::MailFixture(QStringLiteral("servers/imap")).isEmpty())
            QSKIP("the mail fixture is not running");
        MailboxFixture::UseUser(QLatin1String(kUser));
        MailboxFixture::Clear();
        MailboxFixture::MakeFolder(QStringLiteral("Leads"));
        constexpr int kMessages = 300;
        constexpr int kLarge = 40;
        // 10 characters of label, 68 of filling and CRLF make lines of 80 bytes.
        const QByteArray line = "Comments: " + QByteArray(68, 'x') + "\r\n";
        QStringList expected;
        for (int n = 0; n < kMessages; ++n) {
            // Every seventh message is large, from 0.6 MB up to 5 MB.
            const int large = n % 7 == 3 && n / 7 < kLarge ? n / 7 : -1;
            QByteArray padding;
            if (large >= 0) {
                // The sizes rise by 112,820 bytes (4,400,000 / 39, rounded down): number 0 gets at
                // least 600,000 bytes, number 39 at least 4,999,980. That is about 112 MB over the
                // 40 messages.
                const qsizetype bytes = 600 * 1000 + qsizetype(large) * (4400 * 1000 / (kLarge - 1));
                // The loop stops at the first full line at or beyond the size, so it can run over
                // by less than one line; the extra room avoids a late reallocation.
                padding.reserve(bytes + line.size());
                while (padding.size() < bytes)
                    padding += line;
            }
            const QByteArray message = "From: Web Site <forms@site.example>\r\nTo: imaplisting@us.example\r\nSubject: "
                                       "Web Lead " + QByteArray::number(n) + "\r\n\r\nLast Name: Number"
                                       + QByteArray::number(n) + "\r\n" + padding + "City: End"
                                       + QByteArray::number(n) + "\r\n";
            MailboxFixture::Deliver(message, QStringLiteral("Leads"));
            // The same form as the rows read back below: last name and city joined by '|'.
            expected << QStringLiteral("Number%1|End%1").arg(n);
        }
        // The staged rows are read without ORDER BY, so both lists are sorted as text (Number10
        // before Number2) and then compared.
        expected.sort();
        exec(QStringLiteral("INSERT INTO GeneralInfo (mailset, userpopserver, username, password, userfromaddress) "
                            "VALUES (1, ?, ?, ?, 'owner@us.example')"),
             {QStringLiteral("127.0.0.1:") + TestSupport::MailFixture(QStringLiteral("servers/imap")), QLatin1String(kUser),
              QLatin1String(kPassword)});
        exec(QStringLiteral("INSERT INTO ImportMap (searchon, searchfortext, leadformat, leadcode, maptype, olfolder) "
                            "VALUES ('Subject:', 'Web Lead;', 1, 'Web', 2, 'Leads')"));
        exec(QStringLiteral("INSERT INTO ImportMapColumns (importmapid, sourcecolname, destcolname) "
                            "SELECT mapid, 'Last Name', 'lname' FROM ImportMap"));
        // City stands after the padding, so mapping it shows whether the end of the message
        // arrived.
        exec(QStringLiteral("INSERT INTO ImportMapColumns (importmapid, sourcecolname, destcolname) "
                            "SELECT mapid, 'City', 'city' FROM ImportMap"));

        // The result is kept and checked later, so that a failed run first shows how many messages
        // were staged and which errors were logged.
        const bool found = m_engine.FindLeads();
        QStringList staged = TestSupport::Rows(EngineConnection::GetConnection(),
                                               QStringLiteral("SELECT lname, city FROM LEADTemp"));
        staged.sort();
        qInfo("%lld of %d messages staged in one receive", qint64(staged.size()), kMessages);
        QStringList errors = TestSupport::Rows(EngineConnection::GetConnection(),
                                               QStringLiteral("SELECT action FROM maillog WHERE iserr <> 0"));
        QCOMPARE(errors, QStringList());
        QVERIFY(found);
        QCOMPARE(staged.size(), kMessages);
        QCOMPARE(staged, expected);
        // Here each message is a lead, so the folder must end up empty.
        QCOMPARE(MailboxFixture::Subjects(QStringLiteral("Leads")), QStringList());
    }

    // Runs without the mail fixture: the scripted server answers the engine itself, which lets it
    // give a list with a gap.
    void shortListIsAFailureNotAWalk()
    {
        // Atomic, so the count holds even if the handler runs on another thread than the check.
        std::atomic<int> fetches = 0;
        ScriptedImapServer server([&](const QByteArray &command) -> QByteArray {
            // Commands that OneFolder() can answer end here; the rest is examined word by word.
            if (const QByteArray folder = ScriptedImapServer::OneFolder(command, 1234, 77); !folder.isEmpty())
                return folder;
            const QList<QByteArray> words = command.split(' ');
            // value() gives an empty text for a word that is not there, so short commands do not
            // read past the end of the list.
            const QByteArray verb = words.value(0).toUpper();
            // Counted before the test below, which sends a FETCH away with an empty answer.
            if (verb == "UID" && words.value(1).toUpper() == "FETCH")
                ++fetches;
            if (verb != "UID" || words.value(1).toUpper() != "SEARCH")
                return {};
            // The server leaves message 777 out of its answer.
            QByteArray out = "* SEARCH";
            // Answers "UID SEARCH 776:778" with "* SEARCH 776 778". A search of another form gets
            // a list without numbers.
            const QList<QByteArray> range = words.value(2).split(':');
            if (words.size() == 3)
                for (int n = range.value(0).toInt(); n <= range.value(1).toInt(); ++n)
                    if (n != 777)
                        out += ' ' + QByteArray::number(n);
            return out + "\r\n";
        });
        exec(QStringLiteral("INSERT INTO GeneralInfo (mailset, userpopserver, username, password, userfromaddress) "
                            "VALUES (1, ?, 'user', 'pw', 'owner@us.example')"),
             {server.Address()});
        exec(QStringLiteral("INSERT INTO ImportMap (searchon, searchfortext, leadformat, leadcode, maptype, olfolder) "
                            "VALUES ('Subject:', 'Web Lead;', 1, 'Web', 2, 'Leads')"));

        // A list with a gap must fail the whole Receive; going on would pass over message 777
        // without a word.
        QVERIFY(!m_engine.FindLeads());
        // The failure has to come before the first message is fetched, not halfway through the
        // folder.
        QCOMPARE(fetches.load(), 0);
        QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(),
                                          QStringLiteral("SELECT action FROM maillog WHERE iserr <> 0"), {},
                                          QStringLiteral("test"));
        QStringList errors;
        while (q.next())
            errors << q.value(0).toString();
        // The gap is reported once. This check also guards first() below, as a failed QCOMPARE
        // leaves the test.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(QStringLiteral("Error obtaining leads: folder Leads")), qPrintable(errors.first()));
    }
};

TW_TEST_MAIN_CORE(TestImapListing)
#include "tst_imaplisting.moc"
