// The outbound queues sent through the fixture's SMTP sink with either mail client: the
// exact messages, refused recipients keeping only their own rows, rows that cannot be
// built, a note forward that outlives its lead, receipts, and a New Lead taken in by a
// second installation.

#include "engineconnection.h"
#include "imail.h"
#include "installationmessages.h"
#include "mailmessage.h"
#include "mailutil.h"
#include "messagedispatch.h"
#include "outboundsenders.h"
#include "recordstore.h"
#include "testsupport.h"
#include "usersettings.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QtTest>

namespace {
// Sender of the messages and owner of the lead at once, so it appears both in the From address and
// in the machine body.
const QString kOwner = QStringLiteral("owner@us.example");
const QString kCode = QStringLiteral("11111111111111111111111111111111");
// Also written out in the two bodies below, as is kCode in the first; a change here must be made
// there too.
const QString kTracking = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
// Recipients of this test only: the sink is shared with the other mail tests of the run.
const QString kRepTW = QStringLiteral("tw.rep@senders.example");
const QString kRepHuman = QStringLiteral("human.rep@senders.example");
const QString kOther = QStringLiteral("other@senders.example");
// The sink answers this recipient with a 550. It lies outside senders.example, so sentSince() does
// not list it; the tests see the refusal by the row that stays in its queue.
const QString kRefused = QStringLiteral("nobody@refused.invalid");

void exec(const QString &sql, const QVariantList &binds = {})
{
    RecordStore::Execute(EngineConnection::GetConnection(), sql, binds, QStringLiteral("test"));
}

// Gives the first column of the first row, or an invalid QVariant when there is no row. That reads
// as an empty string or as 0, so a missing row and an empty value look alike to the caller.
QVariant value(const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(), sql, binds, QStringLiteral("test"));
    return q.next() ? q.value(0) : QVariant();
}

// Serves for any single number, not just COUNT(*): the tests also read MAX ids and the attempts
// column with it. No row gives 0.
qint64 count(const QString &sql, const QVariantList &binds = {})
{
    return value(sql, binds).toLongLong();
}

QStringList rows(const QString &sql, const QVariantList &binds = {})
{
    return TestSupport::Rows(EngineConnection::GetConnection(), sql, binds);
}

// One message from the sink, already parsed for the comparisons. The raw bytes are kept beside the
// parsed parts so that a test can feed the message to a second installation.
struct Sent
{
    QString to;
    QString from;
    QString subject;
    QString body;  // line ends as "\n"
    QByteArray raw;
};

// Taken before a send and handed to sentSince() after it. Passing the same snapshot again later
// counts from that first moment, which is how the tests show that a second run sent nothing more.
QStringList sinkFiles()
{
    return TestSupport::SinkNames();
}

// The messages the sink got since `before` for recipients of this test, in arrival order.
QList<Sent> sentSince(const QStringList &before)
{
    QList<Sent> out;
    for (const TestSupport::SinkMessage &stored : TestSupport::SinkSince(before)) {
        // Looks at the first recipient alone. A message without one gives an empty string here and
        // is skipped by the check on the domain.
        const QString to = stored.to.value(0);
        if (!to.endsWith(QLatin1String("@senders.example")))
            continue;
        const MailMessage m = MailMessage::Parse(stored.raw);
        out << Sent{to, stored.from, m.Subject(), m.TextBody(), stored.raw};
    }
    return out;
}

// A client that refuses every message with a long reason, as a chatty server would.
class RefusingMail : public IMail
{
public:
    bool SendMail(const QString &, const QString &, const QString &, QString &err) override
    {
        // 330 characters, well over the 255 that the status column is expected to keep. The
        // apostrophes would end a string literal early if the reason were pasted into an SQL
        // statement instead of bound.
        err = QStringLiteral("550 O'Brien's mailbox is full ") + QString(300, QLatin1Char('x'));
        return false;
    }
};

// The layout an installation reads: column names as labels, in this order, with the custom column
// last. The values are those addLead() stores, and the accented letters show that the text
// survives the trip as UTF-8.
const char kMachineBody[] =
    "trackingid: 0123456789ABCDEF0123456789ABCDEF\n"
    "leadcode: Web\n"
    "regioncode: West\n"
    "lname: Müller\n"
    "fname: Zoë\n"
    "mi: Q\n"
    "address1: 1 Straße\n"
    "address2: Hof\n"
    "city: Köln\n"
    "state: NW\n"
    "zip: 50667\n"
    "county: Köln\n"
    "country: DE\n"
    "hphone: 555-0101\n"
    "wphone: 555-0102\n"
    "fax: 555-0103\n"
    "email: zoe@example.de\n"
    "statusid: New\n"
    "owneremail: owner@us.example\n"
    "ownercode: 11111111111111111111111111111111\n"
    "Budget: 10,000\n";

// The same lead for a person to read. It has a heading and spoken labels, and leaves out the
// status, the owner's address and the owner's code, which the machine layout carries.
const char kHumanBody[] =
    "Lead Info\n"
    "Tracking ID: 0123456789ABCDEF0123456789ABCDEF\n"
    "Lead Source: Web\n"
    "Region Code: West\n"
    "Last Name: Müller\n"
    "First Name: Zoë\n"
    "Middle: Q\n"
    "Address1: 1 Straße\n"
    "Address2: Hof\n"
    "City: Köln\n"
    "State: NW\n"
    "Zip: 50667\n"
    "County: Köln\n"
    "Country: DE\n"
    "Home Phone: 555-0101\n"
    "Work Phone: 555-0102\n"
    "Fax: 555-0103\n"
    "Email: zoe@example.de\n"
    "Budget: 10,000\n";
} // namespace

// init() builds a database with one lead and its custom value. A test then sets up an account,
// fills a queue, takes a snapshot of the sink, sends, and compares what arrived with what is left
// in the queue, the history and the mail log. The account is left to the tests because the mail
// type varies and some need none.
class TestOutboundSenders : public QObject
{
    Q_OBJECT
    MailUtil m_engine;
    // Id of the lead that init() adds afresh for each test.
    qint64 m_lead = 0;

    // Mail type 1 is the IMAP account and 2 the POP3 and SMTP one; both send through the fixture's
    // SMTP port. It inserts a row and does not replace one, so a test calls it once and changes
    // the account afterwards with UPDATE.
    void account(int mailSet)
    {
        exec(QStringLiteral("INSERT INTO GeneralInfo (mailset, userpopserver, username, password, userfromaddress, "
                            "accesscode, usersmtpserver) VALUES (?, '127.0.0.1:1', 'x', 'xpw', ?, ?, ?)"),
             {mailSet, kOwner, kCode, QStringLiteral("127.0.0.1:") + TestSupport::MailFixture(QStringLiteral("servers/smtp"))});
    }

    // The values must stay in step with kMachineBody and kHumanBody. The highest id is the new
    // lead's, since nothing else inserts leads in between.
    qint64 addLead(const QString &trackingId)
    {
        exec(QStringLiteral("INSERT INTO Lead (trackingid, leadcode, regioncode, lname, fname, mi, address1, address2, city, "
                            "state, zip, county, country, hphone, wphone, fax, email, statusid, owneremail, ownercode) "
                            "VALUES (?, 'Web', 'West', 'Müller', 'Zoë', 'Q', '1 Straße', 'Hof', 'Köln', 'NW', '50667', "
                            "'Köln', 'DE', '555-0101', '555-0102', '555-0103', 'zoe@example.de', 'New', ?, ?)"),
             {trackingId, kOwner, kCode});
        return count(QStringLiteral("SELECT MAX(leadid) FROM Lead"));
    }

    // hasTW chooses between the two layouts for a New Lead; subtype 1 is a New Lead and 2 a Lead
    // Update. The old fixed lastsubmission lets a test see that an attempt has stamped its own
    // time over it.
    void queueLead(qint64 leadId, const QString &to, bool hasTW, int subtype = 1)
    {
        exec(QStringLiteral("INSERT INTO OutboundLeadQueue (leadid, recipientsemail, recipienthastw, subtype, lastsubmission) "
                            "VALUES (?, ?, ?, ?, '2024-01-01 00:00:00')"),
             {leadId, to, hasTW ? 1 : 0, subtype});
    }

    // Type 1 keeps these notes out of history(), which reads type 0. The fixed date reappears in
    // the body of the forwarded note.
    qint64 addNote(qint64 leadId, const QString &text)
    {
        exec(QStringLiteral("INSERT INTO LeadNotes (notes, notedate, leadid, notetype) VALUES (?, '2024-03-05 10:30:00', ?, 1)"),
             {text, leadId});
        return count(QStringLiteral("SELECT MAX(leadnoteid) FROM LeadNotes"));
    }

    // The row carries the lead's tracking id itself, so the forward still has it to send after the
    // lead is deleted.
    void queueNote(qint64 noteId, qint64 leadId, const QString &to)
    {
        exec(QStringLiteral("INSERT INTO OutboundNoteQueue (leadtrackingid, noteid, sendto, leadid) VALUES (?, ?, ?, ?)"),
             {kTracking, noteId, to, leadId});
    }

    // The body is stored with CRLF line ends, while the parsed message is compared with plain
    // "\n".
    void queueEmail(const QString &subject, const QString &to)
    {
        exec(QStringLiteral("INSERT INTO OutboundEmailQueue (subject, body, sendto) VALUES (?, ?, ?)"),
             {subject, QStringLiteral("Dear Zoë,\r\nthank you.\r\n"), to});
    }

    // The notes the senders write about a lead, oldest first. An empty list therefore means that
    // nothing was recorded as sent or received.
    QStringList history()
    {
        return rows(QStringLiteral("SELECT notes FROM LeadNotes WHERE notetype = 0 ORDER BY leadnoteid"));
    }

private slots:
    void init()
    {
        // Asked before anything is set up: without the fixture's SMTP port account() would have no
        // server to name, so the test is skipped and not failed.
        if (TestSupport::MailFixture(QStringLiteral("servers/smtp")).isEmpty())
            QSKIP("the mail fixture is not running");
        EngineConnection::CloseConnection();
        m_engine.SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + TestSupport::FreshDatabase());
        exec(QStringLiteral("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) VALUES ('Budget', '1', 1)"));
        m_lead = addLead(kTracking);
        // Ties the value to the column just created. Together the two rows produce the closing
        // line "Budget: 10,000" of both bodies, and without them no comparison of a lead's body
        // would hold.
        exec(QStringLiteral("INSERT INTO customdata (customdata, leadcustomid, leadid) "
                            "VALUES ('10,000', (SELECT MAX(leadcustomid) FROM LeadCustomColumns), ?)"),
             {m_lead});
    }

    // Both mail types run against the same expectations, so the two clients must produce identical
    // messages.
    void leadsInBothLayouts_data()
    {
        QTest::addColumn<int>("mailSet");
        QTest::newRow("IMAP account") << 1;
        QTest::newRow("POP3 and SMTP") << 2;
    }

    void leadsInBothLayouts()
    {
        QFETCH(int, mailSet);
        account(mailSet);
        // The blanks around the address must be gone both in what the sink receives and in the
        // history line, which are compared with the bare kRepTW below.
        queueLead(m_lead, QStringLiteral("  ") + kRepTW + QStringLiteral(" "), true);
        queueLead(m_lead, kRepHuman, false);
        // An update is read by an installation, whoever receives it.
        queueLead(m_lead, kOther, false, 2);
        // Has to come before the send, because whatever the sink holds at this moment is left out
        // of the result.
        const QStringList before = sinkFiles();

        QVERIFY(m_engine.SendOutboundLeads());

        const QList<Sent> sent = sentSince(before);
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(0).to, kRepTW);
        QCOMPARE(sent.at(0).from, kOwner);
        QCOMPARE(sent.at(0).subject, InstallationMessages::NewLeadSubject);
        QCOMPARE(sent.at(0).body, QString::fromUtf8(kMachineBody));
        QCOMPARE(sent.at(1).to, kRepHuman);
        QCOMPARE(sent.at(1).subject, InstallationMessages::NewLeadSubject);
        QCOMPARE(sent.at(1).body, QString::fromUtf8(kHumanBody));
        QCOMPARE(sent.at(2).to, kOther);
        QCOMPARE(sent.at(2).subject, InstallationMessages::LeadUpdateSubject);
        // This recipient was queued without the program, yet the machine layout is expected: for
        // subtype 2 the hasTW flag does not decide.
        QCOMPARE(sent.at(2).body, QString::fromUtf8(kMachineBody));

        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM OutboundLeadQueue")), 0);
        QCOMPARE(history(), (QStringList{QStringLiteral("Lead sent to ") + kRepTW, QStringLiteral("Lead sent to ") + kRepHuman,
                                         QStringLiteral("Lead sent to ") + kOther}));
        // A send that succeeds is noted in the lead's history and leaves no row in the mail log.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM maillog")), 0);
    }

    // A lead for two recipients, the second refused: only the refused row stays, with its
    // attempts, the time of the attempt and the reason; each later run tries it again.
    void refusedRecipientKeepsOnlyItsRow()
    {
        account(2);
        queueLead(m_lead, kRepTW, true);
        queueLead(m_lead, kRefused, true);
        const QStringList before = sinkFiles();

        // One refused recipient makes the whole call return false, even though the other message
        // went out.
        QVERIFY(!m_engine.SendOutboundLeads());
        QCOMPARE(sentSince(before).size(), 1);
        const QStringList left = rows(QStringLiteral("SELECT recipientsemail, attempts, inprogress, lastsubmission <> "
                                                     "'2024-01-01 00:00:00' FROM OutboundLeadQueue"));
        // Read as address, attempts 1, inprogress 0 and the comparison 1. The row is released for
        // the next run, and its lastsubmission is no longer the time queueLead() gave it.
        QCOMPARE(left, QStringList{kRefused + QStringLiteral("|1|0|1")});
        const QString status = value(QStringLiteral("SELECT status FROM OutboundLeadQueue")).toString();
        QVERIFY2(status.startsWith(QLatin1String("An error was reported in response to a recipient address")), qPrintable(status));
        QVERIFY2(status.endsWith(QLatin1String("(server: 550 5.1.1 Recipient refused)")), qPrintable(status));
        QCOMPARE(history(), QStringList{QStringLiteral("Lead sent to ") + kRepTW});

        QVERIFY(!m_engine.SendOutboundLeads());
        QCOMPARE(count(QStringLiteral("SELECT attempts FROM OutboundLeadQueue")), 2);
        // Counted from the first snapshot, so still 1: the second run tried the refused row again
        // and did not repeat the message that had gone.
        QCOMPARE(sentSince(before).size(), 1);
    }

    // Calls the senders directly with the refusing client, so no account is needed. Both the lead
    // queue and the note queue must store the reason without failing on its quotes or its length.
    void longReasonIsCutAndKeptWhole()
    {
        queueLead(m_lead, kRepTW, true);
        addNote(m_lead, QStringLiteral("n"));
        queueNote(count(QStringLiteral("SELECT MAX(leadnoteid) FROM LeadNotes")), m_lead, kOwner);
        RefusingMail client;
        QVERIFY(!OutboundSenders::SendLeads(client));
        QVERIFY(!OutboundSenders::SendNotes(client));
        QString expected;
        // Asks the client for its text once more instead of writing it out a second time. Of the
        // 330 characters the first 255 are expected in each table.
        client.SendMail({}, {}, {}, expected);
        for (const char *table : {"OutboundLeadQueue", "OutboundNoteQueue"})
            QCOMPARE(value(QStringLiteral("SELECT status FROM %1").arg(QLatin1String(table))).toString(), expected.left(255));
        QCOMPARE(history(), QStringList());
    }

    // Rows of an unknown message type are not sent and hold nobody else's text; the rows
    // around them go.
    void unknownSubtypeIsHeldAndTheQueueGoesOn()
    {
        account(2);
        queueLead(m_lead, kRepTW, true);
        // The two odd rows stand between two good ones, so the test shows both that earlier rows
        // are sent and that the run continues past a row it cannot build.
        queueLead(m_lead, QStringLiteral("zero@senders.example"), true, 0);
        queueLead(m_lead, QStringLiteral("three@senders.example"), false, 3);
        queueLead(m_lead, kRepHuman, false);
        const QStringList before = sinkFiles();

        QVERIFY(!m_engine.SendOutboundLeads());
        const QList<Sent> sent = sentSince(before);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).to, kRepTW);
        QCOMPARE(sent.at(1).to, kRepHuman);
        // Each status names its own number, 0 or 3, and inprogress is back at 0, so neither row
        // stays claimed after the run.
        QCOMPARE(rows(QStringLiteral("SELECT subtype, inprogress, status FROM OutboundLeadQueue ORDER BY subtype")),
                 (QStringList{QStringLiteral("0|0|Not sent: message type 0 is neither a New Lead (1) nor a Lead Update (2)"),
                              QStringLiteral("3|0|Not sent: message type 3 is neither a New Lead (1) nor a Lead Update (2)")}));
    }

    // A row whose lead is gone sends nothing and is not recorded as sent; the log says so.
    void goneLeadLeavesTheQueue()
    {
        account(2);
        // Foreign keys are off just for the insert, which would otherwise be turned down for
        // naming a lead that does not exist. They are back on before the engine runs.
        exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
        queueLead(m_lead + 100, kRepTW, true);
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        const QStringList before = sinkFiles();
        // The call returns false although the queue ends up empty: a message that could not be
        // sent counts as a failure even when its row is dropped.
        QVERIFY(!m_engine.SendOutboundLeads());
        QCOMPARE(sentSince(before).size(), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM OutboundLeadQueue")), 0);
        QCOMPARE(rows(QStringLiteral("SELECT action, iserr FROM maillog")),
                 QStringList{QStringLiteral("Lead %1 no longer exists: its message to %2 was not sent and left the Outbox.|1")
                                 .arg(m_lead + 100)
                                 .arg(kRepTW)});
        QCOMPARE(history(), QStringList());
    }

    void notes_data()
    {
        QTest::addColumn<int>("mailSet");
        QTest::newRow("IMAP account") << 1;
        QTest::newRow("POP3 and SMTP") << 2;
    }

    // Two notes of one lead, the second to a refused address: the first goes, the second
    // keeps its row.
    void notes()
    {
        QFETCH(int, mailSet);
        account(mailSet);
        // The blank before the address must be trimmed, as with leads; the sink is expected to
        // show the bare kOther.
        queueNote(addNote(m_lead, QStringLiteral("Called him")), m_lead, QStringLiteral(" ") + kOther);
        queueNote(addNote(m_lead, QStringLiteral("Sent a quote")), m_lead, kRefused);
        const QStringList before = sinkFiles();

        QVERIFY(!m_engine.SendOutboundNotes());
        const QList<Sent> sent = sentSince(before);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).to, kOther);
        QCOMPARE(sent.at(0).subject, InstallationMessages::LeadNoteSubject);
        // Four labelled lines: the tracking id and the note's date, type and text. The date goes
        // out exactly as it is stored.
        QCOMPARE(sent.at(0).body, QStringLiteral("trackingid: %1\nnotedate: 2024-03-05 10:30:00\nnotetype: 1\nnote: Called him\n")
                                      .arg(kTracking));
        QCOMPARE(rows(QStringLiteral("SELECT sendto, attempts, inprogress FROM OutboundNoteQueue")),
                 QStringList{kRefused + QStringLiteral("|1|0")});
        QVERIFY(!value(QStringLiteral("SELECT status FROM OutboundNoteQueue")).toString().isEmpty());
    }

    // Deleting a lead keeps the forwards of its notes; deleting a note alone drops its own.
    void noteForwardOutlivesItsLead()
    {
        account(2);
        queueNote(addNote(m_lead, QStringLiteral("Lost the deal")), m_lead, kOther);
        const qint64 dropped = addNote(m_lead, QStringLiteral("Typo"));
        queueNote(dropped, m_lead, kOther);
        // Starting from two queued forwards, deleting this note on its own takes its forward along
        // and leaves one.
        exec(QStringLiteral("DELETE FROM LeadNotes WHERE leadnoteid = ?"), {dropped});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM OutboundNoteQueue")), 1);

        // Deleting the lead removes its notes as well, yet the remaining forward must stay. The
        // two counts that follow tell this case apart from the single deletion above.
        exec(QStringLiteral("DELETE FROM Lead WHERE leadid = ?"), {m_lead});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM LeadNotes")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM OutboundNoteQueue")), 1);
        const QStringList before = sinkFiles();

        // LeadNotes is empty by now, so the text and the date in the message cannot be read from
        // there; they have to have been kept for the queued forward.
        QVERIFY(m_engine.SendOutboundNotes());
        const QList<Sent> sent = sentSince(before);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).body, QStringLiteral("trackingid: %1\nnotedate: 2024-03-05 10:30:00\nnotetype: 1\nnote: Lost the deal\n")
                                      .arg(kTracking));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM OutboundNoteQueue")), 0);
    }

    void emails_data()
    {
        QTest::addColumn<int>("mailSet");
        QTest::newRow("IMAP account") << 1;
        QTest::newRow("POP3 and SMTP") << 2;
    }

    // Three e-mails, the second refused: the other two go once and leave the queue.
    void emails()
    {
        QFETCH(int, mailSet);
        account(mailSet);
        queueEmail(QStringLiteral("First"), kRepTW);
        queueEmail(QStringLiteral("Second"), kRefused);
        queueEmail(QStringLiteral("Third"), kRepHuman);
        const QStringList before = sinkFiles();

        // False because of the second e-mail. The third still goes, so a refusal does not end the
        // run.
        QVERIFY(!m_engine.SendOutboundMail());
        QList<Sent> sent = sentSince(before);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).subject, QStringLiteral("First"));
        QCOMPARE(sent.at(0).body, QStringLiteral("Dear Zoë,\nthank you.\n"));
        QCOMPARE(sent.at(1).subject, QStringLiteral("Third"));
        QCOMPARE(rows(QStringLiteral("SELECT subject, inprogress FROM OutboundEmailQueue")), QStringList{QStringLiteral("Second|0")});

        // Tries the refused e-mail again and fails again. The count from the first snapshot
        // remains 2, so the first and third were not sent twice.
        QVERIFY(!m_engine.SendOutboundMail());
        QCOMPARE(sentSince(before).size(), 2);
    }

    // Whatever the mail type, a failed row of each queue keeps the reason of its failure,
    // and the failure has its row in the mail log; a recipient that is two addresses goes
    // to neither.
    void everyQueueKeepsItsReason_data()
    {
        QTest::addColumn<int>("mailSet");
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("reason");   // the end of the kept reason
        const QString refused = QStringLiteral("(server: 550 5.1.1 Recipient refused)");
        // Two valid addresses with a line break between them in one recipient field.
        const QString two = kRepTW + QStringLiteral("\n") + kOther;
        // The reason quotes the recipient with a blank in place of the line break, so the stored
        // status stays on one line.
        const QString twoRefused =
            QStringLiteral("(recipient refused: the address \"%1 %2\" holds a line break or control character)").arg(kRepTW, kOther);
        // Two mail types, four queues and two bad recipients make 16 rows.
        for (const int mailSet : {1, 2}) {
            const char *type = mailSet == 1 ? "IMAP account" : "POP3 and SMTP";
            for (const char *queue : {"OutboundLeadQueue", "OutboundNoteQueue", "OutboundEmailQueue", "OutboundRecptQueue"}) {
                QTest::addRow("%s, %s refused", type, queue) << mailSet << queue << kRefused << refused;
                QTest::addRow("%s, %s two addresses", type, queue) << mailSet << queue << two << twoRefused;
            }
        }
    }

    void everyQueueKeepsItsReason()
    {
        QFETCH(int, mailSet);
        QFETCH(QString, queue);
        QFETCH(QString, to);
        QFETCH(QString, reason);
        account(mailSet);
        const QStringList before = sinkFiles();
        // Starts as true so that the check below passes only if the chosen sender itself reported
        // a failure.
        bool sent = true;
        if (queue == QLatin1String("OutboundLeadQueue")) {
            queueLead(m_lead, to, true);
            sent = m_engine.SendOutboundLeads();
        } else if (queue == QLatin1String("OutboundNoteQueue")) {
            queueNote(addNote(m_lead, QStringLiteral("n")), m_lead, to);
            sent = m_engine.SendOutboundNotes();
        } else if (queue == QLatin1String("OutboundEmailQueue")) {
            queueEmail(QStringLiteral("Kept"), to);
            sent = m_engine.SendOutboundMail();
        } else {
            exec(QStringLiteral("INSERT INTO OutboundRecptQueue (transid, sendto) VALUES ('T1', ?)"), {to});
            sent = m_engine.SendOutboundReceipts();
        }
        QVERIFY(!sent);
        // For the two joined addresses this shows that neither received the message; both belong
        // to senders.example and would be listed.
        QCOMPARE(sentSince(before).size(), 0);
        const QString status = value(QStringLiteral("SELECT status FROM %1").arg(queue)).toString();
        QVERIFY2(status.endsWith(reason), qPrintable(status));
        QVERIFY2(status.startsWith(QLatin1String("An error was reported in response to a recipient address")), qPrintable(status));
        // A failure logs two error rows: one naming the recipient, then the same reason that the
        // queue row keeps. simplified() turns the line break between two addresses into a blank,
        // as the log is expected to show it.
        QCOMPARE(rows(QStringLiteral("SELECT action FROM maillog WHERE iserr = 1 ORDER BY maillogid")),
                 (QStringList{QStringLiteral("Error sending your message to ") + to.simplified(), status}));
    }

    // An SMTP server that takes the connection and never answers: the row keeps that reason,
    // not a word about the Internet connection.
    void silentServerReasonKept_data()
    {
        QTest::addColumn<int>("mailSet");
        QTest::newRow("IMAP account") << 1;
        QTest::newRow("POP3 and SMTP") << 2;
    }

    void silentServerReasonKept()
    {
        QFETCH(int, mailSet);
        // Listening is enough for the system to complete the connection, and as nothing here reads
        // from it or writes to it, the client waits for a greeting that does not come.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        account(mailSet);
        exec(QStringLiteral("UPDATE GeneralInfo SET usersmtpserver = ?"), {QStringLiteral("127.0.0.1:%1").arg(silent.serverPort())});
        // Shortens the wait to one second so that the test ends quickly.
        UserSettings::Save(UserSettings::Setting::MailConnectSeconds, QStringLiteral("1"));
        queueEmail(QStringLiteral("Waits"), kRepTW);
        const bool sent = m_engine.SendOutboundMail();
        // Deleted before the result is checked. A failing QVERIFY leaves the function at once, and
        // the one-second limit would then remain for the tests that follow.
        UserSettings::Delete(UserSettings::Setting::MailConnectSeconds);
        QVERIFY(!sent);
        const QString reason = QStringLiteral("The mail server 127.0.0.1 was reached but did not answer. Please check the "
                                              "server name and port in your Tarnwick Email settings, or try again later");
        QCOMPARE(rows(QStringLiteral("SELECT subject, status FROM OutboundEmailQueue")),
                 QStringList{QStringLiteral("Waits|") + reason});
        QCOMPARE(rows(QStringLiteral("SELECT action FROM maillog WHERE iserr = 1 ORDER BY maillogid")),
                 (QStringList{QStringLiteral("Error sending your message to ") + kRepTW, reason}));
    }

    // The refused receipt is queued first, so T2 arriving shows that the run goes on after it. The
    // subject is the marker "TWRCPT|" followed by the transaction id.
    void receipts()
    {
        account(2);
        exec(QStringLiteral("INSERT INTO OutboundRecptQueue (transid, sendto) VALUES ('T1', ?), ('T2', ?)"), {kRefused, kOther});
        const QStringList before = sinkFiles();
        QVERIFY(!m_engine.SendOutboundReceipts());
        const QList<Sent> sent = sentSince(before);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).subject, QStringLiteral("TWRCPT|T2"));
        QCOMPARE(sent.at(0).body, QStringLiteral("Tarnwick Receipt Only --Do not Remove !!\n"));
        // The refused receipt is kept for the next run.
        QCOMPARE(rows(QStringLiteral("SELECT transid, inprogress FROM OutboundRecptQueue")), QStringList{QStringLiteral("T1|0")});
    }

    void processReceipt()
    {
        // Two rows share the transaction ABC, and a third with another id must survive.
        exec(QStringLiteral("INSERT INTO OutboundLeadQueue (leadid, transid) VALUES (?, 'ABC'), (?, 'ABC'), (?, 'OTHER')"),
             {m_lead, m_lead, m_lead});
        // An empty id, a subject that is no receipt and an id nobody has: after all three calls
        // the queue still holds its three rows.
        OutboundSenders::ProcessReceipt(QStringLiteral("TWRCPT|"));
        OutboundSenders::ProcessReceipt(QStringLiteral("no receipt"));
        OutboundSenders::ProcessReceipt(QStringLiteral("TWRCPT|NONE"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM OutboundLeadQueue")), 3);
        OutboundSenders::ProcessReceipt(QStringLiteral("TWRCPT|ABC"));
        QCOMPARE(rows(QStringLiteral("SELECT transid FROM OutboundLeadQueue")), QStringList{QStringLiteral("OTHER")});
        // A single line although two rows of ABC left the queue. It also shows that the three
        // calls before wrote nothing to the history.
        QCOMPARE(history(), QStringList{QStringLiteral("Receipt returned for transaction ABC")});
    }

    // An empty queue counts as success for all four senders and logs nothing. Without an account
    // the lead sender returns false before it touches the row.
    void emptyQueuesAndNoAccount()
    {
        account(2);
        QVERIFY(m_engine.SendOutboundLeads());
        QVERIFY(m_engine.SendOutboundNotes());
        QVERIFY(m_engine.SendOutboundMail());
        QVERIFY(m_engine.SendOutboundReceipts());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM maillog")), 0);

        // Without an account nothing is claimed.
        exec(QStringLiteral("UPDATE GeneralInfo SET mailset = 0"));
        queueLead(m_lead, kRepTW, true);
        QVERIFY(!m_engine.SendOutboundLeads());
        // Attempts still 0 and no status: the row looks as it did when queued, so a later run with
        // an account can take it normally. The reason is in the mail log instead.
        QCOMPARE(rows(QStringLiteral("SELECT attempts, status FROM OutboundLeadQueue")), QStringList{QStringLiteral("0|")});
        QCOMPARE(rows(QStringLiteral("SELECT action FROM maillog")),
                 QStringList{QStringLiteral("Error in SendOutboundLeads function: Object variable not set: no mail account is set up.")});
    }

    // What one installation sends, another takes in as the same lead.
    void newLeadReachesASecondInstallation()
    {
        account(2);
        queueLead(m_lead, kRepTW, true);
        const QStringList before = sinkFiles();
        QVERIFY(m_engine.SendOutboundLeads());
        const QList<Sent> sent = sentSince(before);
        QCOMPARE(sent.size(), 1);

        // From here on the helpers read the second installation's database. The message in `sent`
        // is all that is carried over from the first.
        EngineConnection::CloseConnection();
        m_engine.SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + TestSupport::FreshDatabase());
        // The second database needs a column of the same name for the "Budget" line, otherwise
        // there would be no place for the custom value checked at the end.
        exec(QStringLiteral("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) VALUES ('Budget', '1', 1)"));
        // The receiving account has its own address and access code, different from the sender's,
        // so the owner values compared below can only have come from the message.
        exec(QStringLiteral("INSERT INTO GeneralInfo (mailset, userfromaddress, accesscode) VALUES (2, ?, ?)"),
             {kRepTW, QStringLiteral("22222222222222222222222222222222")});
        // As a receive hands it over: classified by its subject, taken in by the New Lead receiver.
        const MailMessage message = MailMessage::Parse(sent.at(0).raw);
        QCOMPARE(message.SenderAddress(), kOwner);
        // Kind 5 is what a New Lead subject is classified as, and 0 and the empty string stand for
        // no map and no lead code. On failure the mail log is printed, since it holds the reason.
        QVERIFY2(Engine::DispatchMessage(message, 5, 0, QString()),
                 qPrintable(rows(QStringLiteral("SELECT action FROM maillog")).join(QLatin1Char('\n'))));
        // The owner's code and address are still those of the first installation, not of the one
        // that took the lead in. trim() keeps any padding of the tracking id out of the
        // comparison.
        QCOMPARE(rows(QStringLiteral("SELECT trim(trackingid), fname, lname, city, address1, email, ownercode, owneremail FROM Lead")),
                 QStringList{QStringLiteral("%1|Zoë|Müller|Köln|1 Straße|zoe@example.de|%2|%3").arg(kTracking, kCode, kOwner)});
        QCOMPARE(rows(QStringLiteral("SELECT customdata FROM customdata")), QStringList{QStringLiteral("10,000")});
    }
};

TW_TEST_MAIN_CORE(TestOutboundSenders)
#include "tst_outboundsenders.moc"
