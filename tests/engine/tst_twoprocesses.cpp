// Two processes on one database file, as on a user's desk: the mail engine receives a
// mailbox of web leads and merges them in a process of its own while the program polls for
// new leads, saves leads from the lead window and adds notes. No error may reach either
// side, and no write of either may be lost.

#include "generalinfos.h"
#include "lead.h"
#include "leadentry.h"
#include "leadnote.h"
#include "leadnotes.h"
#include "leads.h"
#include "currentuser.h"
#include "mailutil.h"
#include "modconnection.h"
#include "mailboxfixture.h"
#include "mailresult.h"
#include "modsharedobject.h"
#include "recordstore.h"
#include "rep.h"
#include "roles.h"
#include "testsupport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

namespace {
const char kUser[] = "twoprocesses";
const char kPassword[] = "twoprocessespw";
constexpr int kWebLeads = 300;
// Leads an earlier receive staged and left for the merge, so that the merge lasts long
// enough for the window to work beside it.
constexpr int kStagedEarlier = 10000;
constexpr int kExistingLeads = 20;
// The program's side works this many rounds at most while the engine receives, and again
// while it merges; the engine waits for the window's writes, so more rounds would only
// slow it down.
constexpr int kRoundsPerPhase = 300;

void deliverWebLead(int n)
{
    const QByteArray body = "First Name: Person\r\nLast Name: Number" + QByteArray::number(n)
                            + "\r\nCity: Dover\r\nEmail: person" + QByteArray::number(n) + "@web.example\r\n";
    const QByteArray message = "From: Web Site <forms@site.example>\r\nTo: twoprocesses@us.example\r\n"
                               "Subject: Web Lead number "
                               + QByteArray::number(n) + "\r\nMIME-Version: 1.0\r\n"
                                                         "Content-Type: text/plain; charset=utf-8\r\n\r\n"
                               + body;
    MailboxFixture::Deliver(message);
}

void exec(const QString &sql, const QVariantList &binds = {})
{
    RecordStore::Execute(GetConnection(), sql, binds, QStringLiteral("test"));
}

// A fresh database whose mail account (mail type mailSet) reads the test's cleared mailbox,
// with one web-lead map of four columns.
QString freshAccount(int mailSet)
{
    QString file = TestSupport::FreshDatabase();
    MailboxFixture::UseUser(QLatin1String(kUser));
    MailboxFixture::Clear();
    const QString port =
        TestSupport::MailFixture(mailSet == 1 ? QStringLiteral("servers/imap") : QStringLiteral("servers/pop3"));
    exec(QStringLiteral("INSERT INTO GeneralInfo (mailset, userpopserver, username, password, userfromaddress, "
                        "accesscode, userfname, userlname) VALUES (?, ?, ?, ?, 'owner@us.example', ?, 'Olga', 'Owner')"),
         {mailSet, QStringLiteral("127.0.0.1:") + port, QLatin1String(kUser), QLatin1String(kPassword),
          QStringLiteral("0123456789ABCDEF0123456789ABCDEF")});
    exec(QStringLiteral("INSERT INTO LeadCampaign (leadcode, regioncode) VALUES ('Web', ' -Unknown-')"));
    exec(QStringLiteral("INSERT INTO ImportMap (searchon, searchfortext, leadformat, leadcode, maptype, olfolder) "
                        "VALUES ('Subject:', 'Web Lead;', 1, 'Web', ?, ?)"),
         {mailSet == 1 ? 2 : 1, mailSet == 1 ? QStringLiteral("INBOX") : QStringLiteral(" ")});
    const qint64 map = TestSupport::Scalar(QStringLiteral("SELECT MAX(mapid) FROM ImportMap"));
    for (const auto &[from, to] : {std::pair{"First Name", "fname"}, std::pair{"Last Name", "lname"},
                                   std::pair{"City", "city"}, std::pair{"Email", "email"}})
        exec(QStringLiteral("INSERT INTO ImportMapColumns (importmapid, sourcecolname, destcolname) VALUES (?, ?, ?)"),
             {map, QLatin1String(from), QLatin1String(to)});
    return file;
}

// The engine's side, in the child process: one Receive, then the merge unless told not to.
int receiveAndMerge(const QString &file, bool merge = true)
{
    try {
        MailUtil engine;
        engine.SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + file);
        if (!merge) {
            // Both receivers start together, when the test says so.
            QTextStream(stdin).readLine();
        }
        const bool found = engine.FindLeads();
        QTextStream(stdout) << (found ? "received" : "nothing found") << Qt::endl;
        if (!merge)
            return found ? 0 : 1;
        engine.CleanandMove();
        QTextStream(stdout) << "merged" << Qt::endl;
        return found ? 0 : 1;
    } catch (const TwError &e) {
        QTextStream(stderr) << e.description() << Qt::endl;
        return 2;
    }
}

// What the program's side wrote, to be found afterwards.
struct Written
{
    QHash<qint64, QString> city;  // lead id -> the city its last save stored
    QHash<qint64, int> notes;     // lead id -> notes added
    QStringList errors;           // what would have reached the user
    int rounds = 0;
    int polledLeads = 0;
    int roundsWithNewLeads = 0;
};

// One round of the main window: the grid's new-lead poll, a save from the lead window of
// one lead, and a note on it.
void windowRound(qint64 &lastSeen, QList<qint64> &known, QSet<qint64> &shown, Written &w)
{
    const int round = ++w.rounds;
    try {
        Leads leads;
        const qint64 mark = Leads::GetLastLeadId();
        qint64 seen = std::max(lastSeen, mark);
        if (leads.GetNewCount(lastSeen) >= 1) {
            ++w.roundsWithNewLeads;
            bool hasData = false;
            const RowArray rows = leads.LoadArray(QStringLiteral("A"), hasData, {lastSeen});
            for (int row = 0; row < rows.RowCount(); ++row) {
                const qint64 id = RecordStore::Long(rows.Value(QStringLiteral("leadid"), row));
                seen = std::max(seen, id);
                if (!shown.contains(id)) {
                    shown.insert(id);
                    known << id;
                    ++w.polledLeads;
                }
            }
        }
        lastSeen = seen;
    } catch (const TwError &e) {
        w.errors << QStringLiteral("poll: ") + e.description();
    }
    if (known.isEmpty())
        return;
    const qint64 id = known.at(round % known.size());
    try {
        Leads leads;
        leads.Load(Leads::ById, {id});
        auto lead = leads.Item(1);
        lead->LoadCustomItems(false, 0);
        lead->LoadNotes();
        lead->ClearDirtyFlag();
        LeadEntry::Form f;
        f.lname = lead->Lname().trimmed();
        f.fname = lead->Fname().trimmed();
        f.email = lead->Email().trimmed();
        f.city = QStringLiteral("City %1").arg(round);
        f.repId = lead->RepID();
        LeadEntry::Save(*lead, f, lead->Statusid());
        w.city.insert(id, f.city);
    } catch (const TwError &e) {
        w.errors << QStringLiteral("save of lead %1: ").arg(id) + e.description();
    }
    try {
        Leadnotes notes;
        notes.Create(0, QStringLiteral("Window note %1").arg(round), QDateTime::currentDateTime(), id,
                     Leadnote::UserNote, true);
        ++w.notes[id];
    } catch (const TwError &e) {
        w.errors << QStringLiteral("note on lead %1: ").arg(id) + e.description();
    }
}
} // namespace

class TestTwoProcesses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (TestSupport::MailFixture(QStringLiteral("servers/pop3")).isEmpty())
            QSKIP("the mail fixture is not running");
    }

    void cleanup() { CurrentGeneralinfo.reset(); }

    void receiveWhileTheWindowEdits_data()
    {
        QTest::addColumn<int>("mailSet");
        QTest::newRow("POP3") << 2;
        QTest::newRow("IMAP") << 1;
    }

    void receiveWhileTheWindowEdits()
    {
        QFETCH(int, mailSet);
        const QString file = freshAccount(mailSet);
        Generalinfos infos;
        infos.Load(Generalinfos::All);
        CurrentGeneralinfo = infos.Item(1);
        CurrentUser().setRole(RoleAdministrator);
        CurrentUser().setRepID(GetSystemRepId());
        for (int i = 0; i < kExistingLeads; ++i)
            exec(QStringLiteral("INSERT INTO Lead (fname, lname, city, repid) VALUES ('Known', ?, 'Old Town', ?)"),
                 {QStringLiteral("Lead%1").arg(i), GetSystemRepId()});
        for (int n = 0; n < kWebLeads; ++n)
            deliverWebLead(n);
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                            "INSERT INTO LEADTemp (fname, lname, city, email, leadcode, repid) "
                            "SELECT 'Staged', 'Earlier' || i, 'Dover', 'staged' || i || '@web.example', 'Web', ? FROM n"),
             {kStagedEarlier, GetSystemRepId()});

        QList<qint64> known;
        for (const QString &id : TestSupport::Column(QStringLiteral("SELECT leadid FROM Lead ORDER BY leadid")))
            known << id.toLongLong();
        QSet<qint64> shown(known.cbegin(), known.cend());
        qint64 lastSeen = Leads::GetLastLeadId();
        Written w;

        QProcess engine;
        engine.setProgram(QCoreApplication::applicationFilePath());
        engine.setArguments({QStringLiteral("--receive-and-merge"), file});
        QElapsedTimer clock;
        clock.start();
        engine.start();
        QVERIFY(engine.waitForStarted());
        QByteArray said;
        const auto engineSaid = [&](const char *word, int waitMs) {
            engine.waitForReadyRead(waitMs);
            said += engine.readAllStandardOutput();
            return said.contains(word) || engine.state() == QProcess::NotRunning;
        };
        // While the engine receives, then while it merges: the window goes on working.
        for (int round = 0; round < kRoundsPerPhase && !engineSaid("received", 0); ++round)
            windowRound(lastSeen, known, shown, w);
        const int receivingRounds = w.rounds;
        while (!engineSaid("received", 60000)) {
        }
        for (int round = 0; round < kRoundsPerPhase && !engineSaid("merged", 0); ++round)
            windowRound(lastSeen, known, shown, w);
        // The engine may have ended while its output was awaited above.
        QVERIFY(engine.state() == QProcess::NotRunning || engine.waitForFinished(240000));
        // One round after the engine ended sees every merged lead.
        windowRound(lastSeen, known, shown, w);
        qInfo("%d window rounds while receiving and %d while merging in %lld ms; %d rounds found new leads",
              receivingRounds, w.rounds - receivingRounds - 1, clock.elapsed(), w.roundsWithNewLeads);

        const QString engineOut = QString::fromLocal8Bit(said + engine.readAllStandardOutput() + engine.readAllStandardError());
        QVERIFY2(engine.exitStatus() == QProcess::NormalExit && engine.exitCode() == 0, qPrintable(engineOut));
        QCOMPARE(w.errors, QStringList());
        QCOMPARE(TestSupport::Column(QStringLiteral("SELECT action FROM maillog WHERE iserr <> 0")), QStringList());

        // Every web lead merged once, nothing left staged or in the mailbox.
        QCOMPARE(TestSupport::Scalar(QStringLiteral("SELECT COUNT(*) FROM Lead WHERE email LIKE 'person%@web.example'")),
                 kWebLeads);
        QCOMPARE(TestSupport::Scalar(QStringLiteral("SELECT COUNT(DISTINCT lower(email)) FROM Lead WHERE email LIKE "
                                                    "'person%@web.example'")),
                 kWebLeads);
        QCOMPARE(TestSupport::Scalar(QStringLiteral("SELECT COUNT(*) FROM Lead WHERE email LIKE 'staged%@web.example'")),
                 kStagedEarlier);
        QCOMPARE(TestSupport::Scalar(QStringLiteral("SELECT COUNT(*) FROM LEADTemp")), 0);
        QCOMPARE(MailboxFixture::Subjects(), QStringList());
        QCOMPARE(w.polledLeads, kWebLeads + kStagedEarlier);

        // Every save and every note of the window is there.
        for (auto it = w.city.cbegin(); it != w.city.cend(); ++it)
            QCOMPARE(TestSupport::Text(QStringLiteral("SELECT city FROM Lead WHERE leadid = ?"), {it.key()}), it.value());
        for (auto it = w.notes.cbegin(); it != w.notes.cend(); ++it)
            QCOMPARE(TestSupport::Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadNotes WHERE leadid = ? AND notes LIKE "
                                                        "'Window note %'"),
                                         {it.key()}),
                     qint64(it.value()));
        QCOMPARE(TestSupport::Text(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    }

    // Two receivers on one mailbox and one database at once (the program and another
    // program using the engine): each message is stored by one of them only.
    void twoReceiversStoreEachMessageOnce_data()
    {
        QTest::addColumn<int>("mailSet");
        QTest::newRow("POP3") << 2;
        QTest::newRow("IMAP") << 1;
    }

    void twoReceiversStoreEachMessageOnce()
    {
        QFETCH(int, mailSet);
        constexpr int kMails = 500;
        const QString file = freshAccount(mailSet);
        for (int n = 0; n < kMails; ++n)
            deliverWebLead(n);

        QProcess receivers[2];
        for (QProcess &receiver : receivers) {
            receiver.setProgram(QCoreApplication::applicationFilePath());
            receiver.setArguments({QStringLiteral("--receive"), file});
            receiver.setProcessChannelMode(QProcess::MergedChannels);
            receiver.start();
        }
        for (QProcess &receiver : receivers)
            QVERIFY(receiver.waitForStarted());
        for (QProcess &receiver : receivers)
            receiver.write("go\n");
        for (QProcess &receiver : receivers)
            QVERIFY(receiver.waitForBytesWritten());
        for (QProcess &receiver : receivers) {
            QVERIFY(receiver.waitForFinished(240000));
            const QByteArray said = receiver.readAll();
            // One of them may find every message taken by the other.
            QVERIFY2(receiver.exitStatus() == QProcess::NormalExit && receiver.exitCode() <= 1, said.constData());
        }

        const QStringList errors = TestSupport::Column(QStringLiteral("SELECT action FROM maillog WHERE iserr <> 0"));
        // The one that comes second may find a message gone that the other removed: the
        // row names the message and what the server said (over IMAP, that another receive
        // took the message).
        for (const QString &error : errors)
            QVERIFY2(error == QLatin1String("Error obtaining leads: the connection to the mail server was lost; the messages "
                                            "handled so far leave the mailbox at the next receive")
                         || error.startsWith(QLatin1String("Error obtaining leads: message "))
                         || (mailSet == 1
                             && error.startsWith(QLatin1String("Error obtaining leads: ")
                                                 + MailResult::IncomingText(MailResult::InTaken, MailResult::Wording::Engine))),
                     qPrintable(error));
        const qint64 staged = TestSupport::Scalar(QStringLiteral("SELECT COUNT(*) FROM LEADTemp"));
        qInfo("%lld messages staged by the two receivers", staged);
        QCOMPARE(staged, kMails);
        {
            // The next receive removes what a session that ended early left, storing nothing.
            MailUtil engine;
            engine.SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + file);
            engine.FindLeads();
            QCOMPARE(TestSupport::Scalar(QStringLiteral("SELECT COUNT(*) FROM LEADTemp")), kMails);
            QCOMPARE(MailboxFixture::Subjects(), QStringList());
            engine.CleanandMove();
        }
        QCOMPARE(TestSupport::Scalar(QStringLiteral("SELECT COUNT(*) FROM Lead WHERE email LIKE 'person%@web.example'")),
                 kMails);
        QCOMPARE(TestSupport::Scalar(QStringLiteral("SELECT COUNT(DISTINCT lower(email)) FROM Lead WHERE email LIKE "
                                                    "'person%@web.example'")),
                 kMails);
        QCOMPARE(TestSupport::Scalar(QStringLiteral("SELECT COUNT(*) FROM LEADTemp")), 0);
    }
};

int main(int argc, char *argv[])
{
    TestSupport::InitEnvironment();
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--receive-and-merge") == 0)
        return receiveAndMerge(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--receive") == 0)
        return receiveAndMerge(QString::fromLocal8Bit(argv[2]), false);
    TestTwoProcesses tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_twoprocesses.moc"
