// The one receive loop against a mailbox in memory: which kinds of message are handled and
// taken out, what stays unread, failures of single messages in the middle of a batch, a
// connection that drops anywhere, and a request to quit from another thread. Afterwards
// every message is stored once or still in the mailbox, never both and never twice.

#include "enginecall.h"
#include "engineconnection.h"
#include "fakemailbox.h"
#include "handledmessages.h"
#include "installationmessages.h"
#include "receiveloop.h"
#include "recordstore.h"
#include "testsupport.h"

#include <QtTest>
#include <atomic>

namespace {
const QString kCodeUs = QStringLiteral("11111111111111111111111111111111");
const QString kOwnerUs = QStringLiteral("owner@us.example");
const QString kRep = QStringLiteral("rep@b.example");
const QString kTracking = QStringLiteral("30000000000000000000000000000001");

QByteArray plain(const QString &from, const QString &subject, const QString &body)
{
    return "From: " + from.toUtf8() + "\r\nTo: us@us.example\r\nSubject: " + subject.toUtf8()
           + "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body.toUtf8();
}

QByteArray webLead(const QString &name)
{
    return plain(QStringLiteral("Web Site <forms@site.example>"), QStringLiteral("Web Lead ") + name,
                 QStringLiteral("First Name: Ann\r\nLast Name: %1\r\nCity: Dover\r\n").arg(name));
}

void exec(const QString &sql, const QVariantList &binds = {})
{
    RecordStore::Execute(EngineConnection::GetConnection(), sql, binds, QStringLiteral("test"));
}

qint64 count(const QString &sql)
{
    return TestSupport::Value(EngineConnection::GetConnection(), sql, {}).toLongLong();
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

// The web leads named Lead000 to Lead<n-1>.
QStringList leadNames(int n)
{
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << QStringLiteral("Lead%1").arg(i, 3, 10, QLatin1Char('0'));
    return names;
}

// Each stored lead and each message still in the mailbox, by name: every one of `n` once.
void checkEachOnce(const FakeMailbox &mailbox, int n)
{
    QStringList seen = staged();
    for (const QString &subject : mailbox.Subjects())
        seen << subject.mid(QStringLiteral("Web Lead ").size());
    seen.sort();
    QCOMPARE(seen, leadNames(n));
}
} // namespace

class TestReceiveLoop : public QObject
{
    Q_OBJECT

    // The walk as a receive makes it: inside an engine call.
    ReceiveLoop::Outcome walk(FakeMailbox &mailbox, const std::atomic<bool> *quit = nullptr)
    {
        EngineCall call(QStringLiteral("FindLeads"), quit);
        return ReceiveLoop::Walk(mailbox);
    }

    // Another receive, on a new session.
    ReceiveLoop::Outcome walkAgain(FakeMailbox &mailbox)
    {
        mailbox.Reconnect();
        return walk(mailbox);
    }

    static void addLeads(FakeMailbox &mailbox, int n)
    {
        for (const QString &name : leadNames(n))
            mailbox.Add(webLead(name));
    }

private slots:
    void init()
    {
        EngineStop::Set(false);
        EngineConnection::CloseConnection();
        EngineConnection::SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + TestSupport::FreshDatabase());
        exec(QStringLiteral("INSERT INTO GeneralInfo (mailset, userfromaddress, accesscode) VALUES (2, ?, ?)"),
             {kOwnerUs, kCodeUs});
        exec(QStringLiteral("INSERT INTO RegionCode (regioncode) VALUES ('West')"));
        exec(QStringLiteral("INSERT INTO LeadCampaign (leadcode, regioncode) VALUES ('Web', 'West')"));
        exec(QStringLiteral("INSERT INTO ImportMap (searchon, searchfortext, leadformat, leadcode, maptype, olfolder) "
                            "VALUES ('Subject:', 'Web Lead;', 1, 'Web', 1, ' ')"));
        for (const auto &[source, dest] : {std::pair{"First Name", "fname"}, {"Last Name", "lname"}, {"City", "city"}})
            exec(QStringLiteral("INSERT INTO ImportMapColumns (importmapid, sourcecolname, destcolname) "
                                "SELECT MAX(mapid), ?, ? FROM ImportMap"),
                 {QLatin1String(source), QLatin1String(dest)});
        exec(QStringLiteral("INSERT INTO Rep (lastname, firstname, email, hastw) VALUES ('Rep', 'Rita', ?, 1)"), {kRep});
        exec(QStringLiteral("INSERT INTO Lead (fname, lname, ownercode, owneremail, repid, trackingid) "
                            "SELECT 'Ours', 'Noted', ?, ?, MAX(repid), ? FROM Rep"),
             {kCodeUs, kOwnerUs, kTracking});
    }

    void kinds_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("headers");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("leadKind");
        QTest::addColumn<QStringList>("staged");
        QTest::addColumn<qint64>("notes");
        QTest::addColumn<int>("errorRows");
        const QByteArray lead = webLead(QStringLiteral("Webb"));
        const QByteArray unreadable = plain(QStringLiteral("forms@site.example"), QStringLiteral("Web Lead empty"),
                                            QStringLiteral("Nothing to read here\r\n"));
        const QByteArray note = plain(QStringLiteral("Rita Rep <") + kRep + QLatin1Char('>'), InstallationMessages::LeadNoteSubject,
                                      QStringLiteral("trackingid: %1\nnotedate: 2024-03-05\nnotetype: 1\nnote: Called\n")
                                          .arg(kTracking));
        const QByteArray own = plain(QStringLiteral("Friend <friend@example.com>"), QStringLiteral("Lunch"),
                                     QStringLiteral("City: Paris\r\n"));
        for (const bool headers : {false, true}) {
            const char *how = headers ? ", headers first" : ", whole";
            QTest::addRow("web lead%s", how) << lead << headers << true << true << QStringList{"Webb"} << qint64(0) << 0;
            QTest::addRow("web lead without a field%s", how)
                << unreadable << headers << false << true << QStringList() << qint64(0) << 1;
            QTest::addRow("note of another installation%s", how)
                << note << headers << true << true << QStringList() << qint64(1) << 0;
            QTest::addRow("the user's own mail%s", how)
                << own << headers << false << false << QStringList() << qint64(0) << 0;
        }
    }

    void kinds()
    {
        QFETCH(QByteArray, message);
        QFETCH(bool, headers);
        QFETCH(bool, removed);
        QFETCH(bool, leadKind);
        QFETCH(QStringList, staged);
        QFETCH(qint64, notes);
        QFETCH(int, errorRows);
        FakeMailbox mailbox;
        mailbox.SetOffersHeaders(headers);
        const QString id = mailbox.Add(message);

        const ReceiveLoop::Outcome outcome = walk(mailbox);
        QCOMPARE(outcome.leads > 0, leadKind);
        QVERIFY(!outcome.failed);
        QVERIFY(mailbox.LoggedOff());
        QCOMPARE(mailbox.Count(), removed ? 0 : 1);
        QCOMPARE(::staged(), staged);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM LeadNotes WHERE notes = 'Called'")), notes);
        QCOMPARE(errors().size(), errorRows);
        // The user's own mail is read whole only where its header cannot be had alone.
        QCOMPARE(mailbox.Downloaded().contains(id), leadKind || !headers);

        // What stays is read again, and a refused lead named in the mail log only once.
        walkAgain(mailbox);
        QCOMPARE(mailbox.Count(), removed ? 0 : 1);
        QCOMPARE(::staged(), staged);
        QCOMPARE(errors().size(), errorRows);
    }

    // Messages too large to read, or empty, stay unread with one mail-log row each, and
    // later receives pass them by without a word.
    void oversizeAndEmptyStayUnread()
    {
        FakeMailbox mailbox;
        const QString big = mailbox.Add(webLead(QStringLiteral("Big")), HandledMessages::MaxMessageBytes + 1);
        const QString empty = mailbox.Add(QByteArray(), 0);
        const QString lead = mailbox.Add(webLead(QStringLiteral("Small")));
        const QString largest = mailbox.Add(webLead(QStringLiteral("Largest")), HandledMessages::MaxMessageBytes);

        QVERIFY(walk(mailbox).leads > 0);
        QCOMPARE(mailbox.Downloaded(), (QStringList{lead, largest}));
        QCOMPARE(staged(), (QStringList{"Largest", "Small"}));
        QCOMPARE(mailbox.Count(), 2);
        const QStringList logged = errors();
        QCOMPARE(logged.size(), 2);
        QVERIFY2(logged.at(0).contains(QLatin1String("larger than")), qPrintable(logged.at(0)));
        QVERIFY2(logged.at(1).contains(QLatin1String("is empty")), qPrintable(logged.at(1)));

        QVERIFY(walkAgain(mailbox).leads == 0);
        QCOMPARE(mailbox.Downloaded(), QStringList());
        QCOMPARE(errors(), logged);
        QCOMPARE(mailbox.Count(), 2);
    }

    // Whether the mailbox has its handled messages removed batch by batch or gathered
    // (as the IMAP folder does): either way all of them leave it.
    static void addRemovalRows()
    {
        QTest::addColumn<int>("together");
        QTest::newRow("removed batch by batch") << 1;
        QTest::newRow("removals gathered") << 1000;
    }

    // A download that fails leaves only its message for the next receive; a removal that
    // fails leaves its stored message, which the next receive takes out unread.
    void failuresInTheMiddleOfABatch_data() { addRemovalRows(); }

    void failuresInTheMiddleOfABatch()
    {
        QFETCH(int, together);
        constexpr int kLeads = 10;
        FakeMailbox mailbox;
        mailbox.SetRemoveTogether(together);
        addLeads(mailbox, kLeads);
        mailbox.FailDownloadOf(QStringLiteral("m4"));
        mailbox.FailRemovalOf(QStringLiteral("m7"));

        const ReceiveLoop::Outcome outcome = walk(mailbox);
        QVERIFY(!outcome.failed);
        QStringList first = leadNames(kLeads);
        first.removeAt(3);
        QCOMPARE(staged(), first);
        QCOMPARE(mailbox.Subjects(), (QStringList{"Web Lead Lead003", "Web Lead Lead006"}));
        const QStringList logged = errors();
        QCOMPARE(logged.size(), 2);
        QVERIFY2(logged.at(0).startsWith(QLatin1String("Error obtaining leads: ")), qPrintable(logged.at(0)));
        QVERIFY2(logged.at(1).contains(QLatin1String("could not be removed")), qPrintable(logged.at(1)));

        walkAgain(mailbox);
        QCOMPARE(mailbox.Downloaded(), QStringList{"m4"});
        QCOMPARE(staged(), leadNames(kLeads));
        QCOMPARE(mailbox.Count(), 0);
        QCOMPARE(errors(), logged);
    }

    // Wherever the connection drops (a download, a removal, the log-off), the receive is a
    // failure, nothing is lost, and the next receive stores nothing twice.
    void droppedConnection_data()
    {
        QTest::addColumn<int>("request");
        // Request 1 is the listing, the downloads follow; the removals come after the batch's
        // commit (all twenty in one batch), then the log-off.
        QTest::newRow("listing") << 1;
        QTest::newRow("first download") << 2;
        QTest::newRow("a download in the middle") << 12;
        QTest::newRow("a removal") << 25;
        QTest::newRow("the log-off") << 42;
    }

    void droppedConnection()
    {
        QFETCH(int, request);
        constexpr int kLeads = 20;
        FakeMailbox mailbox;
        addLeads(mailbox, kLeads);
        mailbox.DropAtRequest(request);
        QVERIFY(walk(mailbox).failed);
        QCOMPARE(errors().size(), 1);
        QVERIFY2(errors().at(0).endsWith(QLatin1String("leave the mailbox at the next receive")), qPrintable(errors().at(0)));
        QVERIFY(!mailbox.LoggedOff());
        QCOMPARE(mailbox.Count(), kLeads); // a session cut off removes nothing
        // What was stored is known as handled, so it is not stored again.
        const qsizetype storedFirst = staged().size();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM HandledMessage")), qint64(storedFirst));

        QVERIFY(!walkAgain(mailbox).failed);
        QCOMPARE(mailbox.Count(), 0);
        QCOMPARE(staged(), leadNames(kLeads));
        // What the first receive stored is taken out unread.
        QCOMPARE(mailbox.Downloaded().size(), kLeads - storedFirst);
        QCOMPARE(errors().size(), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM HandledMessage")), qint64(kLeads));
    }

    // A request to quit, made on another thread while the walk runs, ends it at its next
    // message: what was read is stored and leaves the mailbox, the rest stays, and a later
    // receive takes each remaining message once.
    void quitFromAnotherThread_data() { addRemovalRows(); }

    void quitFromAnotherThread()
    {
        QFETCH(int, together);
        constexpr int kLeads = 300;
        constexpr int kQuitAt = 40;
        FakeMailbox mailbox;
        mailbox.SetRemoveTogether(together);
        addLeads(mailbox, kLeads);
        std::atomic<bool> quit{false};
        std::atomic<int> downloads{0};
        mailbox.OnDownload([&](const QString &) {
            if (++downloads == kQuitAt)
                quit = true;
        });
        walk(mailbox, &quit);
        // Only messages downloaded before the request can have been taken.
        QVERIFY2(staged().size() <= kQuitAt, qPrintable(QString::number(staged().size())));
        QVERIFY(mailbox.Count() >= kLeads - kQuitAt);
        QCOMPARE(errors(), QStringList());
        checkEachOnce(mailbox, kLeads);

        // The object that quit starts nothing more.
        {
            EngineCall refused(QStringLiteral("FindLeads"), &quit);
            QVERIFY(!refused.admitted());
        }
        mailbox.OnDownload({});
        walkAgain(mailbox);
        QCOMPARE(mailbox.Count(), 0);
        QCOMPARE(staged(), leadNames(kLeads));
    }
};

TW_TEST_MAIN_CORE(TestReceiveLoop)
#include "tst_receiveloop.moc"
