// Messages between installations: a lead written by one installation and taken in by
// another, the updates, notes and rep changes that follow it, and messages that must not
// be applied.

#include "engineconnection.h"
#include "installsettings.h"
#include "enginelog.h"
#include "installationmessages.h"
#include "installationreceivers.h"
#include "intakelimits.h"
#include "leadmessage.h"
#include "leadnotemessage.h"
#include "repupdatemessage.h"
#include "twerror.h"
#include "mailutil.h"
#include "recordstore.h"
#include "testsupport.h"
#include "usersettings.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {
// The access codes and the tracking id are 32 characters long. Each access code is stored in its
// own installation's GeneralInfo, and kCodeA also goes into the lead as its owner code. The
// tracking id is what the two databases share about the lead; its leadid is a local number in
// either of them.
const QString kCodeA = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
const QString kCodeB = QStringLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");
const QString kOwnerA = QStringLiteral("owner@a.example");
const QString kRepB = QStringLiteral("rep@b.example");
const QString kTracking = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// Makes one installation current. The engine works on one connection at a time and the helpers
// below take no database argument, so whatever runs after this call reads and writes that database
// until the next call. Ids read under one installation must not be used under the other.
void use(const QString &path)
{
    EngineConnection::SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + path);
}

void exec(const QString &sql, const QVariantList &binds = {})
{
    RecordStore::Execute(EngineConnection::GetConnection(), sql, binds, QStringLiteral("test"));
}

QVariant value(const QString &sql, const QVariantList &binds = {})
{
    return TestSupport::Value(EngineConnection::GetConnection(), sql, binds);
}

// Every row of the tables a message could touch, as one text.
QString snapshot()
{
    // A refused message must leave this text exactly as it was. maillog is not in the list because
    // a refusal does write a row there; errorRows() counts those separately.
    QString text;
    for (const char *table : {"Lead", "LeadNotes", "customdata", "LeadCustomColumns", "Rep", "RegionCode", "Status"}) {
        // A table name cannot be bound as a parameter, so it is put into the SQL text; the names
        // come from the fixed list above. Ordering by the first column keeps two snapshots of
        // unchanged tables comparable.
        QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(),
                                          QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)), {},
                                          QStringLiteral("test"));
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                text += q.value(i).toString() + QLatin1Char('|');
            text += QLatin1Char('\n');
        }
    }
    return text;
}

// Counts the error entries in the current installation's mail log. The tests expect 0 after a
// message taken in whole, and 1 after a message that was refused or had some of its entries
// dropped.
qint64 errorRows()
{
    return value(QStringLiteral("SELECT COUNT(*) FROM maillog WHERE iserr <> 0")).toLongLong();
}

// The lead table's columns, as the reader is handed them.
const QStringList kLeadColumns{
    "leadid", "fname", "lname", "mi", "dob", "social", "address1", "address2", "city", "state",
    "zip", "hphone", "wphone", "fax", "cell", "email", "ownercode", "leadtype", "datein", "statusid",
    "regioncode", "leadcode", "county", "country", "repid", "reserved2", "hasnotes", "hasfollowups",
    "readlead", "deleted", "substate", "datesold", "issystem", "dateassigned", "soldprice", "issold",
    "trackingid", "owneremail", "currstate", "notifyonly"};

// Puts the counter into %1 of each copy, starting at 0: "Field %1: x" with 30 gives Field 0 to
// Field 29, thirty different keys. A line without a %1 marker does not belong here, because arg()
// warns when it finds nothing to replace; such lines use QString::repeated.
QString repeated(const QString &line, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += line.arg(i);
    return text;
}
} // namespace

// Lets these two types travel as columns of the data-driven tests, through addColumn and QFETCH.
// It has to stand at global scope and ahead of the test class that uses them.
Q_DECLARE_METATYPE(Engine::LeadMessage)
Q_DECLARE_METATYPE(Engine::LeadNoteMessage)

namespace QTest {
// QCOMPARE calls this to print both sides when two messages differ. Qt Test frees the returned
// text with delete[], which is why it comes from qstrdup and not from a buffer owned here.
template <>
char *toString(const Engine::LeadMessage &m)
{
    QStringList values;
    for (auto it = m.values.cbegin(); it != m.values.cend(); ++it)
        values << it.key() + QLatin1Char('=') + it.value();
    QStringList custom;
    // Only the first five custom values are printed, since some rows hold as many as
    // MaxCustomValues of them. The full count is printed beside them.
    for (const auto &c : m.custom.mid(0, 5))
        custom << c.key + QLatin1Char('=') + c.value;
    // The first arg call fills %1 to %4 in one pass. Each later call fills the lowest marker still
    // left, so the count, the list and the dropped number must stay in this order to land in %5,
    // %6 and %7.
    const QString text = QStringLiteral("tracking [%1] values {%2} regions {%3} statuses {%4} custom %5 {%6...} dropped %7")
                             .arg(m.trackingId, values.join(QLatin1Char(',')), m.regionCodes.join(QLatin1Char(',')),
                                  m.statuses.join(QLatin1Char(',')))
                             .arg(m.custom.size())
                             .arg(custom.join(QLatin1Char(',')))
                             .arg(m.dropped);
    return qstrdup(text.toUtf8().constData());
}
} // namespace QTest

// Plays both ends of the exchange in one process. A test makes one installation current, lets the
// engine write a message body there, makes the other current and hands the body straight to the
// receiving function, then looks at the tables and the mail log. The tests named reads... check
// the message readers alone, on plain text. Slots ending in _data supply the rows for the slot of
// the same name.
class TestInstallationMessages : public QObject
{
    Q_OBJECT
    QString m_a;        // the installation that owns the lead
    QString m_b;        // the installation of the lead's rep
    // Valid only while A is current. B numbers its leads itself, so the tests find the lead there
    // by its tracking id.
    qint64 m_leadA = 0; // the lead at A
    qint64 m_repA = 0;  // the rep at A the lead is forwarded to

    // A: owner of a lead assigned to the rep who runs installation B.
    void makeInstallations()
    {
        // New databases for each run let the tests compare exact counts, such as one lead or one
        // status, without subtracting what earlier tests left.
        m_a = TestSupport::FreshDatabase();
        m_b = TestSupport::FreshDatabase();

        use(m_a);
        exec(QStringLiteral("INSERT INTO GeneralInfo (accesscode, userfromaddress, Userfname, Userlname) VALUES (?, ?, 'Olga', 'Owner')"),
             {kCodeA, kOwnerA});
        exec(QStringLiteral("INSERT INTO RegionCode (regioncode) VALUES ('East')"));
        // Rita's address is the one B sends from. Notes and rep changes reaching A are accepted in
        // these tests when they come from this address, that of the lead's current rep.
        exec(QStringLiteral("INSERT INTO Rep (lastname, firstname, email, hastw) VALUES ('Rep', 'Rita', ?, 1)"), {kRepB});
        m_repA = value(QStringLiteral("SELECT MAX(repid) FROM Rep")).toLongLong();
        // The values are picked for the layout tests: a Null middle initial, an address with a
        // colon and blank inside it, a second address line of one blank, and a status that begins
        // and ends with a dash.
        exec(QStringLiteral("INSERT INTO Lead (fname, lname, mi, address1, address2, city, zip, email, statusid, regioncode, leadcode, "
                            "ownercode, owneremail, repid, trackingid) VALUES ('John', 'Smith', NULL, '1 Main St: Suite 5', "
                            "' ', 'Dover', '19901', 'john@example.com', '- New -', 'East', 'Web', ?, ?, ?, ?)"),
             {kCodeA, kOwnerA, m_repA, kTracking});
        m_leadA = value(QStringLiteral("SELECT MAX(leadid) FROM Lead")).toLongLong();
        exec(QStringLiteral("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) VALUES ('Budget', '1', 1)"));
        // The 1 for leadcustomid is the id of the Budget column inserted just above, which holds
        // because the table was empty. Another custom column inserted before it would shift the
        // number.
        exec(QStringLiteral("INSERT INTO customdata (customdata, leadcustomid, leadid) VALUES ('10,000', 1, ?)"), {m_leadA});

        // B starts with its own identity and the region East, and without the lead. B is also left
        // current when this method ends, so a test that needs A has to call use(m_a) first.
        use(m_b);
        exec(QStringLiteral("INSERT INTO GeneralInfo (accesscode, userfromaddress) VALUES (?, ?)"), {kCodeB, kRepB});
        exec(QStringLiteral("INSERT INTO RegionCode (regioncode) VALUES ('East')"));
    }

    // The lead as A sends it to B, taken in by B.
    void sendLeadToB(const QString &subject)
    {
        // The body must be written while A is current and read while B is, as both steps go
        // through the same connection. B stays current afterwards, and callers rely on that for
        // their next queries. The same body serves as a new lead or an update; the subject tells
        // which. A failed QVERIFY here marks the test as failed but returns only from this helper,
        // so the calling test runs on.
        use(m_a);
        MailUtil engine;
        const QString body = engine.GetLeadTXT(m_leadA, true);
        use(m_b);
        QVERIFY(Engine::ParseLeadText(kOwnerA, subject, body));
    }

private slots:
    // Qt Test runs this before each test function and again before each data row. The connection
    // to the previous databases is closed before new ones are made. Debug is set back to 0 because
    // traceKeepsTheLeadOut() turns it on and a saved setting would carry over into the tests after
    // it.
    void init()
    {
        EngineConnection::CloseConnection();
        UserSettings::SaveSetting(QStringLiteral("TWAGENT"), QStringLiteral("Settings"), QStringLiteral("Debug"),
                                  QStringLiteral("0"));
        makeInstallations();
    }

    // Pins the layout meant for another installation: column names as keys, one value to a line,
    // the owner code as the last of the lead lines and the custom values behind it. The text ends
    // in CR LF, so splitting it yields one empty part at the end.
    void machineLayout()
    {
        use(m_a);
        MailUtil engine;
        const QString machine = engine.GetLeadTXT(m_leadA, true);
        QVERIFY(machine.endsWith(QStringLiteral("\r\n")));
        const QStringList lines = machine.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 20 + 1 + 1); // 20 lead lines, one custom value, the empty rest
        QCOMPARE(lines.at(0), QStringLiteral("trackingid: ") + kTracking);
        QCOMPARE(lines.at(5), QStringLiteral("mi: "));                    // a Null value
        // Two blanks follow the colon: one belongs to the separator, the other is the stored
        // value. Trimming the value on the way out would make it look like the Null line for mi.
        QCOMPARE(lines.at(7), QStringLiteral("address2:  "));             // stored as one blank
        QCOMPARE(lines.at(19), QStringLiteral("ownercode: ") + kCodeA);
        QCOMPARE(lines.at(20), QStringLiteral("Budget: 10,000"));
    }

    // Pins the layout meant for a person: a heading, then labels in place of column names. The
    // owner code must not appear in it.
    void readableLayout()
    {
        use(m_a);
        MailUtil engine;
        const QStringList human = engine.GetLeadTXT(m_leadA, false).split(QStringLiteral("\r\n"));
        // Eighteen lines for the heading and the lead, one for the Budget value, and the empty
        // part after the final CR LF: 20 in all.
        QCOMPARE(human.size(), 18 + 1 + 1);
        QCOMPARE(human.at(0), QStringLiteral("Lead Info"));
        QCOMPARE(human.at(4), QStringLiteral("Last Name: Smith"));
        QCOMPARE(human.at(17), QStringLiteral("Email: john@example.com"));
        QVERIFY(!human.join(QLatin1Char('\n')).contains(QStringLiteral("ownercode")));
    }

    // The rep reads the numbers in the form the program shows them; the peer installation
    // gets them as stored.
    void phonesInTheirShownForm()
    {
        use(m_a);
        // Each # takes one digit. "+1 603 555 0147" loses its leading 1 and fills the ten places
        // as (603) 555-0147. "603 5550148 x12" has two digits left for the extension, so it ends
        // in "Ext. 12" and the third place leaves nothing behind.
        exec(QStringLiteral("UPDATE GeneralInfo SET phwork = '(###) ###-####  Ext. ###', phother = '(###) ###-####'"));
        exec(QStringLiteral("UPDATE Lead SET hphone = '+1 603 555 0147', wphone = '603 5550148 x12', fax = '603.555.0149' "
                            "WHERE leadid = ?"),
             {m_leadA});
        MailUtil engine;
        const QStringList human = engine.GetLeadTXT(m_leadA, false).split(QStringLiteral("\r\n"));
        QCOMPARE(human.mid(14, 3), (QStringList{"Home Phone: (603) 555-0147", "Work Phone: (603) 555-0148  Ext. 12",
                                                "Fax: (603) 555-0149"}));
        const QStringList machine = engine.GetLeadTXT(m_leadA, true).split(QStringLiteral("\r\n"));
        // The same three numbers sit at 13 to 15 here and at 14 to 16 above, where the heading
        // line comes first. No mask is applied to them in this layout.
        QCOMPARE(machine.mid(13, 3),
                 (QStringList{"hphone: +1 603 555 0147", "wphone: 603 5550148 x12", "fax: 603.555.0149"}));
    }

    // An id that is not in the database gives an empty text and no error. The whole mail log is
    // counted here, not just its error rows, so a plain log entry would fail the test as well.
    void missingLeadOrNoteGivesNoText()
    {
        use(m_a);
        MailUtil engine;
        QCOMPARE(engine.GetLeadTXT(m_leadA + 100, true), QString());
        QCOMPARE(engine.GetNoteTXT(12345, kTracking), QString());
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM maillog")).toLongLong(), 0);
    }

    // A note dated at midnight is written with its date alone; noteReachesTheOwner() covers one
    // with a time. The note line comes last because the reader takes everything from it to the end
    // of the body as the note.
    void noteLayout()
    {
        use(m_a);
        MailUtil engine;
        exec(QStringLiteral("INSERT INTO LeadNotes (notes, notedate, leadid, notetype) VALUES ('Met him', '2024-03-05 00:00:00', ?, 1)"),
             {m_leadA});
        const qint64 note = value(QStringLiteral("SELECT MAX(leadnoteid) FROM LeadNotes")).toLongLong();
        QCOMPARE(engine.GetNoteTXT(note, kTracking),
                 QStringLiteral("trackingid: %1\r\nnotedate: 2024-03-05\r\nnotetype: 1\r\nnote: Met him\r\n").arg(kTracking));
    }

    // New Lead: B holds the lead whole, unassigned, owned by A.
    void newLeadArrivesWhole()
    {
        // From here on the queries run against B, which sendLeadToB() left current.
        sendLeadToB(InstallationMessages::NewLeadSubject);
        QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(),
            QStringLiteral("SELECT leadid, fname, lname, address1, city, zip, email, regioncode, leadcode, ownercode, "
                           "owneremail, trackingid, repid, statusid FROM Lead"), {}, QStringLiteral("test"));
        QVERIFY(q.next());
        const qint64 leadB = q.value(0).toLongLong();
        QCOMPARE(q.value(1).toString(), QStringLiteral("John"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("Smith"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("1 Main St: Suite 5"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("Dover"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("19901"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("john@example.com"));
        QCOMPARE(q.value(7).toString(), QStringLiteral("East"));
        QCOMPARE(q.value(8).toString(), QStringLiteral("Web"));
        QCOMPARE(q.value(9).toString(), kCodeA);
        QCOMPARE(q.value(10).toString(), kOwnerA);
        QCOMPARE(q.value(11).toString(), kTracking);
        // The lead is not given A's rep id, which would mean nothing in B's Rep table. It goes to
        // B's rep marked issystem, which is how an unassigned lead is stored.
        QCOMPARE(q.value(12).toLongLong(), value(QStringLiteral("SELECT repid FROM Rep WHERE issystem <> 0")).toLongLong());
        QCOMPARE(q.value(13).toString(), QStringLiteral("- New -"));
        QVERIFY(!q.next());
        // Releases the select before more statements run on the same connection.
        q.finish();
        // Looks the field up by its name, because B created the Budget column itself and gave it
        // an id of its own.
        QCOMPARE(value(QStringLiteral("SELECT d.customdata FROM customdata d JOIN LeadCustomColumns c "
                                      "ON c.leadcustomid = d.leadcustomid WHERE c.columnname = 'Budget' AND d.leadid = ?"), {leadB})
                     .toString(),
                 QStringLiteral("10,000"));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Status")).toLongLong(), 1); // "- New -" arrived trimmed
        QCOMPARE(errorRows(), 0);
    }

    // The trace names the message but keeps its contents out of the file.
    void traceKeepsTheLeadOut()
    {
        // Has to come after init(), which turned the trace off. The old log is removed next, so
        // that what is read below was written by this one message.
        UserSettings::SaveSetting(QStringLiteral("TWAGENT"), QStringLiteral("Settings"), QStringLiteral("Debug"),
                                  QStringLiteral("1"));
        QFile::remove(InstallSettings::DebugLogPath());
        sendLeadToB(InstallationMessages::NewLeadSubject);
        QFile log(InstallSettings::DebugLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray trace = log.readAll();
        // This check gives the two after it their meaning: without proof that the message was
        // traced, an empty log would pass them too. The strings that must be absent are taken from
        // the lead's e-mail and first address line.
        QVERIFY(trace.contains("ParseLeadText:"));
        QVERIFY(!trace.contains("john@example.com"));
        QVERIFY(!trace.contains("Main St"));
    }

    // Lead Update: the changed city and custom value replace the old ones.
    void leadUpdateReplacesItsValues()
    {
        // B must hold the lead before an update can find it. The changes are then made at A, and
        // the whole lead is written and sent once more.
        sendLeadToB(InstallationMessages::NewLeadSubject);
        const qint64 leadB = value(QStringLiteral("SELECT leadid FROM Lead WHERE trackingid = ?"), {kTracking}).toLongLong();
        use(m_a);
        exec(QStringLiteral("UPDATE Lead SET city = 'Springfield' WHERE leadid = ?"), {m_leadA});
        exec(QStringLiteral("UPDATE customdata SET customdata = '20,000' WHERE leadid = ?"), {m_leadA});
        sendLeadToB(InstallationMessages::LeadUpdateSubject);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Lead")).toLongLong(), 1);
        QCOMPARE(value(QStringLiteral("SELECT city FROM Lead WHERE leadid = ?"), {leadB}).toString(), QStringLiteral("Springfield"));
        // One row shows that the update replaced the old Budget value instead of adding a second
        // one beside it. The lead count above shows the same for the lead itself.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM customdata WHERE leadid = ?"), {leadB}).toLongLong(), 1);
        QCOMPARE(value(QStringLiteral("SELECT customdata FROM customdata WHERE leadid = ?"), {leadB}).toString(),
                 QStringLiteral("20,000"));
        QCOMPARE(errorRows(), 0);
    }

    // Lead Note from B's user back to A, colons and line breaks included.
    void noteReachesTheOwner()
    {
        sendLeadToB(InstallationMessages::NewLeadSubject);
        const qint64 leadB = value(QStringLiteral("SELECT leadid FROM Lead WHERE trackingid = ?"), {kTracking}).toLongLong();
        // The second line looks like a "key: value" line and the first has a colon inside a time.
        // Both must come back as part of the note, line break included.
        const QString noteText = QStringLiteral("Call back at 10:30\r\nthen send: the quote");
        exec(QStringLiteral("INSERT INTO LeadNotes (notes, notedate, leadid, notetype) VALUES (?, '2024-03-05 14:45:00', ?, 1)"),
             {noteText, leadB});
        const qint64 noteB = value(QStringLiteral("SELECT MAX(leadnoteid) FROM LeadNotes")).toLongLong();
        // Written before switching to A, because noteB is an id in B's database.
        const QString noteBody = MailUtil().GetNoteTXT(noteB, kTracking);
        use(m_a);
        QVERIFY(Engine::ProcessLeadNote(kRepB, InstallationMessages::LeadNoteSubject, noteBody));
        QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(),
                                          QStringLiteral("SELECT notes, notedate, notetype FROM LeadNotes WHERE leadid = ?"),
                                          {m_leadA}, QStringLiteral("test"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), noteText);
        QCOMPARE(q.value(1).toString(), QStringLiteral("2024-03-05 14:45:00"));
        QCOMPARE(q.value(2).toLongLong(), 1);
        q.finish();
        QCOMPARE(errorRows(), 0);
    }

    // Rep Update: B handed the lead to a rep A does not know yet.
    void repChangeReachesTheOwner()
    {
        // The body is put together from literals, so B's database plays no part. Carol is not
        // among A's reps: the update has to add her, point the lead at her and leave a note about
        // the change. The sender is Rita's address, as she is still the lead's rep when the
        // message arrives.
        use(m_a);
        const QString repBody = InstallationMessages::RepText(kTracking, QStringLiteral("carol@b.example"),
                                                              QStringLiteral("Carol"), QStringLiteral("Jones"),
                                                              QStringLiteral("Q"), QStringLiteral("Rita Rep"));
        QVERIFY(Engine::ProcessRepUpdate(kRepB, InstallationMessages::RepUpdateSubject, repBody));
        // Joining through the lead's repid proves two things at once: that the new rep was stored
        // and that the lead now points to her.
        QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(),
                                          QStringLiteral("SELECT r.firstname, r.lastname, r.middle, r.email FROM Lead l "
                                                         "JOIN Rep r ON r.repid = l.repid WHERE l.leadid = ?"),
                                          {m_leadA}, QStringLiteral("test"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Carol"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Jones"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("Q"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("carol@b.example"));
        q.finish();
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM LeadNotes WHERE leadid = ? AND notetype = 1 AND notes = ?"),
                       {m_leadA, QStringLiteral("Rita Rep assigned Lead to Carol Jones")})
                     .toLongLong(),
                 1);
        QCOMPARE(errorRows(), 0);
    }

    // The two owner lines carry column names and not labels. They are needed for acceptance,
    // because a new lead without them is refused, as forgedMessagesChangeNothing() shows; the
    // sender below is the same address as owneremail.
    void labelledLeadSplitsItsName()
    {
        // A lead meant for a person reaches an installation: its labels are read, and a name
        // given as one text with an empty first name is split.
        const QString body = QStringLiteral("Lead Info\r\nTracking ID: FEDCBA9876543210FEDCBA9876543210\r\n"
                                            "Last Name: Jane Doe\r\nFirst Name: \r\nCity: Salem\r\n"
                                            "owneremail: someone@c.example\r\nownercode: %1\r\n")
                                 .arg(QString(32, QLatin1Char('C')));
        use(m_b);
        QVERIFY(Engine::ParseLeadText(QStringLiteral("someone@c.example"), InstallationMessages::NewLeadSubject, body));
        QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(),
                                          QStringLiteral("SELECT fname, lname, city, regioncode FROM Lead"), {},
                                          QStringLiteral("test"));
        QVERIFY(q.next());
        // "Last Name: Jane Doe" with an empty first name becomes Jane and Doe. The reader itself
        // keeps "Jane Doe" whole under lname, so the split happens later, when the lead is stored.
        QCOMPARE(q.value(0).toString(), QStringLiteral("Jane"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Doe"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("Salem"));
        // The body names no region, so the lead gets this stand-by entry. The leading blank is
        // part of the stored text.
        QCOMPARE(q.value(3).toString(), QStringLiteral(" -Unknown-"));
    }

    // Each row pairs a body with the message the reader should make of it. Nothing here touches a
    // database: the reader gets the text and the list of lead columns and decides from these
    // whether a line sets a column, goes into a list, becomes a custom value or is passed over.
    void readsLeadMessage_data()
    {
        using Engine::LeadMessage;
        QTest::addColumn<QString>("body");
        QTest::addColumn<LeadMessage>("read");

        // Shows where machine keys go. An empty fname is kept as one blank and not left out,
        // statusid goes to the statuses and not to the values, and Budget, which is no lead
        // column, becomes a custom value.
        LeadMessage machine;
        machine.trackingId = kTracking;
        machine.values = {{"lname", "Smith"}, {"fname", " "}, {"city", "Dover"}, {"regioncode", "East"},
                          {"owneremail", kOwnerA}, {"ownercode", kCodeA}};
        machine.statuses = {"- New -"};
        machine.custom = {{"Budget", "10,000"}};
        QTest::newRow("machine layout")
            << QStringLiteral("trackingid: %1\r\nlname: Smith\r\nfname: \r\ncity: Dover\r\nregioncode: East\r\n"
                              "statusid: - New -\r\nowneremail: %2\r\nownercode: %3\r\nBudget: 10,000\r\n")
                   .arg(kTracking, kOwnerA, kCodeA)
            << machine;

        // A labelled line counts twice: "Last Name: Jane Doe" sets lname and is also kept as a
        // custom value under its label. "Region Code" goes to regionCodes, while the machine key
        // regioncode in the row above goes to the values. The heading has no colon and yields
        // nothing.
        LeadMessage labelled;
        labelled.trackingId = kTracking;
        labelled.values = {{"lname", "Jane Doe"}, {"city", "Salem"}};
        labelled.regionCodes = {"East"};
        labelled.custom = {{"Tracking ID", kTracking}, {"Last Name", "Jane Doe"}, {"Region Code", "East"}, {"City", "Salem"}};
        QTest::newRow("labelled layout, its heading no key")
            << QStringLiteral("Lead Info\r\nTracking ID: %1\r\nLast Name: Jane Doe\r\nRegion Code: East\r\nCity: Salem\r\n")
                   .arg(kTracking)
            << labelled;

        // These keys are known lead columns, yet they end up in ignored: they set no value and do
        // not turn into custom values either. Only the city gets through.
        LeadMessage state;
        state.trackingId = kTracking;
        state.values = {{"city", "Kent"}};
        state.ignored = {"leadid", "repid", "issold", "deleted", "substate", "leadtype", "datein", "hasnotes"};
        QTest::newRow("state columns set nothing")
            << QStringLiteral("trackingid: %1\r\nleadid: 7\r\nrepid: 42\r\nissold: 1\r\ndeleted: 1\r\nsubstate: 1\r\n"
                              "leadtype: 2\r\ndatein: 2001-01-01\r\nhasnotes: 1\r\ncity: Kent\r\n")
                   .arg(kTracking)
            << state;

        // A key needs some text before the colon and a blank after it. "trackingid:" without the
        // blank is passed over, so the second line supplies the id. ": nothing" and "  : blank
        // key" have no key text, and "10:30" has no blank after its colon.
        LeadMessage notKeys;
        notKeys.trackingId = kTracking;
        QTest::newRow("only key: value lines are keys")
            << QStringLiteral("trackingid:%1\r\ntrackingid: %1\r\ncity:Dover\r\n: nothing\r\n  : blank key\r\nno colon\r\n"
                              "Call back at 10:30\r\n")
                   .arg(kTracking)
            << notKeys;

        // The empty first line settles the tracking id, and the filled one after it is not used.
        // As a label it is also a custom value, where the empty text is kept as one blank.
        LeadMessage firstTracking;
        firstTracking.trackingId = "";
        firstTracking.custom = {{"Tracking ID", " "}};
        QTest::newRow("the first tracking id counts, empty or not")
            << QStringLiteral("Tracking ID: \r\ntrackingid: %1\r\n").arg(kTracking) << firstTracking;

        // Here the last line wins, the reverse of the tracking id rule, and OwnerEmail matches
        // owneremail whatever its case. The owner a message is checked against must be the one
        // that would be stored, so a later owner line cannot slip past the check.
        LeadMessage lastOwner;
        lastOwner.trackingId = kTracking;
        lastOwner.values = {{"owneremail", "mallory@x.example"}, {"ownercode", kCodeA}};
        lastOwner.custom = {{"OwnerEmail", "mallory@x.example"}};
        QTest::newRow("the owner is the one stored: the last owner line")
            << QStringLiteral("trackingid: %1\r\nowneremail: %2\r\nownercode: %3\r\nOwnerEmail: mallory@x.example\r\n")
                   .arg(kTracking, kOwnerA, kCodeA)
            << lastOwner;

        // Thirty region codes and thirty statuses go in, and each list keeps its first
        // MaxNewEntries. What is left over from both lists makes up dropped. The row needs
        // MaxNewEntries below 30 and room for 31 entries within MaxCustomValues, or its expected
        // values no longer hold.
        LeadMessage lists;
        lists.trackingId = kTracking;
        for (int i = 0; i < 30; ++i) {
            if (i < Engine::MaxNewEntries) {
                lists.regionCodes << QStringLiteral("R%1").arg(i);
                lists.statuses << QStringLiteral("S%1").arg(i);
            }
            lists.custom.append(LeadMessage::Custom{"Region Code", QStringLiteral("R%1").arg(i)}); // a label, so a custom field too
        }
        // The blank region code at the end of the body is kept as a custom value but adds no
        // region code and is not counted as dropped. The repeated S0 before it is not counted
        // either.
        lists.custom.append(LeadMessage::Custom{"Region Code", " "});
        lists.dropped = 2 * (30 - Engine::MaxNewEntries);
        QTest::newRow("region codes and statuses, each once, up to the limit")
            << QStringLiteral("trackingid: %1\r\n").arg(kTracking) + repeated(QStringLiteral("Region Code: R%1\r\n"), 30)
                   + repeated(QStringLiteral("statusid: S%1\r\n"), 30) + QStringLiteral("statusid: S0\r\nRegion Code: \r\n")
            << lists;

        // The limit is on the number of custom values, not on different labels: the same label
        // fills it up, and the remaining lines are only counted.
        LeadMessage oneLabel;
        oneLabel.trackingId = kTracking;
        for (int i = 0; i < Engine::MaxCustomValues; ++i)
            oneLabel.custom.append(LeadMessage::Custom{"Budget", "1"});
        oneLabel.dropped = 100000 - Engine::MaxCustomValues;
        QTest::newRow("one label a hundred thousand times")
            << QStringLiteral("trackingid: %1\r\n").arg(kTracking) + QStringLiteral("Budget: 1\r\n").repeated(100000)
            << oneLabel;

        // Three hundred characters go in and 254 come out. Shortening a value is not counted in
        // dropped, which is left at its default here.
        LeadMessage longValue;
        longValue.trackingId = kTracking;
        longValue.custom = {{"Notes", QString(254, QLatin1Char('x'))}};
        QTest::newRow("custom value cut, then trimmed")
            << QStringLiteral("trackingid: %1\r\nNotes: %2\r\n").arg(kTracking, QString(300, QLatin1Char('x')))
            << longValue;

        // Only CR LF ends a line of the body; any other line break inside a line is part
        // of its value and stored as a blank.
        LeadMessage breaks;
        breaks.trackingId = kTracking;
        breaks.values = {{"city", "Dover Bath"}, {"email", "a@x.example b@y.example"}, {"address1", "1 Main St Suite 5"},
                         {"lname", "Smith Jones"}};
        breaks.custom = {{"Last Name", "Smith Jones"}, {"Budget", "10 000"}};
        // The breaks tried are CR, LF, the line separator, the vertical tab and U+0085, and each
        // turns into one blank. The literal is split after \x85 because the zeros that follow
        // would otherwise be read as more hex digits of the escape.
        QTest::newRow("line breaks inside values become blanks")
            << QStringLiteral("trackingid: %1\r\ncity: Dover\rBath\r\nemail: a@x.example\nb@y.example\r\n"
                              "address1: 1 Main St\u2028Suite 5\r\nLast Name: Smith\vJones\r\nBudget: 10\x85" "000\r\n")
                   .arg(kTracking)
            << breaks;
    }

    void readsLeadMessage()
    {
        QFETCH(QString, body);
        QFETCH(Engine::LeadMessage, read);
        QCOMPARE(Engine::LeadMessage::Read(body, kLeadColumns), read);
    }

    // A value with a line break in it, sent by A: at B it is the one value it was, on its
    // line, and never a key line of its own that would set another column.
    void sentValuesStayOnTheirLine_data()
    {
        QTest::addColumn<QString>("update");  // run at A on the lead, its value bound
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("read");    // at B
        QTest::addColumn<QString>("expected");
        const QString budget = QStringLiteral("SELECT d.customdata FROM customdata d JOIN LeadCustomColumns c "
                                              "ON c.leadcustomid = d.leadcustomid WHERE c.columnname = 'Budget'");
        // The CR LF pair becomes a single blank. Sent as it stands, it would end the Budget line,
        // and the rest would arrive as an email line that sets the lead's address.
        QTest::newRow("custom value with CR LF and an e-mail line")
            << QStringLiteral("UPDATE customdata SET customdata = ?") << QStringLiteral("10,000\r\nemail: evil@x.example")
            << budget << QStringLiteral("10,000 email: evil@x.example");
        QTest::newRow("e-mail with LF and a second address")
            << QStringLiteral("UPDATE Lead SET email = ?") << QStringLiteral("john@example.com\nmallory@x.example")
            << QStringLiteral("SELECT email FROM Lead") << QStringLiteral("john@example.com mallory@x.example");
        QTest::newRow("city with CR and an owner line")
            << QStringLiteral("UPDATE Lead SET city = ?") << QStringLiteral("Dover\rowneremail: mallory@x.example")
            << QStringLiteral("SELECT city FROM Lead") << QStringLiteral("Dover owneremail: mallory@x.example");
        // If the separator ended the line, the rest would read as a region label; the test checks
        // that no region Evil was added.
        QTest::newRow("address with a line separator")
            << QStringLiteral("UPDATE Lead SET address1 = ?") << QStringLiteral("1 Main St\u2028Region Code: Evil")
            << QStringLiteral("SELECT address1 FROM Lead") << QStringLiteral("1 Main St Region Code: Evil");
    }

    void sentValuesStayOnTheirLine()
    {
        QFETCH(QString, update);
        QFETCH(QString, value);
        QFETCH(QString, read);
        QFETCH(QString, expected);
        use(m_a);
        // The updates have no WHERE clause, which is enough because A holds one lead and one
        // custom value.
        exec(update, {value});
        sendLeadToB(InstallationMessages::NewLeadSubject);
        // The local variable named value hides the helper of that name, so the helper is called
        // with its global scope in this test.
        QCOMPARE(::value(read).toString(), expected);
        // Nothing else took a value from the line break.
        QCOMPARE(::value(QStringLiteral("SELECT owneremail || '|' || email FROM Lead")).toString().section(QLatin1Char('|'), 0, 0),
                 kOwnerA);
        QVERIFY(!::value(QStringLiteral("SELECT email FROM Lead")).toString().startsWith(QLatin1String("evil")));
        QCOMPARE(::value(QStringLiteral("SELECT COUNT(*) FROM RegionCode WHERE regioncode = 'Evil'")).toLongLong(), 0);
        // Only Budget may exist at B. A further column would mean that part of some value had been
        // read as a key.
        QCOMPARE(::value(QStringLiteral("SELECT COUNT(*) FROM LeadCustomColumns")).toLongLong(), 1);
        QCOMPARE(errorRows(), 0);
    }

    // Each row gives the lines to send, a query to run before and after, the expected difference
    // and the number of error rows. However many entries are dropped, the message leaves one row
    // in the log.
    void messageAddsBoundedEntries_data()
    {
        QTest::addColumn<QString>("lines");   // after the tracking id and owner lines
        QTest::addColumn<QString>("count");   // a count taken before and after
        QTest::addColumn<qint64>("added");
        QTest::addColumn<qint64>("logRows");
        const QString fields = QStringLiteral("SELECT COUNT(*) FROM LeadCustomColumns");
        QTest::newRow("new custom fields") << repeated(QStringLiteral("Field %1: x\r\n"), 30) << fields
                                           << qint64(Engine::MaxNewEntries) << qint64(1);
        QTest::newRow("new region codes") << repeated(QStringLiteral("Region Code: R%1\r\n"), 30)
                                          << QStringLiteral("SELECT COUNT(*) FROM RegionCode") << qint64(Engine::MaxNewEntries)
                                          << qint64(1);
        QTest::newRow("new statuses") << repeated(QStringLiteral("statusid: S%1\r\n"), 30)
                                      << QStringLiteral("SELECT COUNT(*) FROM Status") << qint64(Engine::MaxNewEntries)
                                      << qint64(1);
        // Budget is one new field, well within the limit on new ones, so this row tests the limit
        // on values per message alone.
        QTest::newRow("one label a hundred thousand times") << QStringLiteral("Budget: 1\r\n").repeated(100000)
                                                            << QStringLiteral("SELECT COUNT(*) FROM customdata")
                                                            << qint64(Engine::MaxCustomValues) << qint64(1);
        QTest::newRow("lines without a key") << QStringLiteral("Lead Info\r\nno colon\r\ncity:Dover\r\n") << fields
                                             << qint64(0) << qint64(0);
        // Exactly MaxNewEntries new fields: the limit itself is still allowed, and nothing is
        // logged.
        QTest::newRow("within the limits") << repeated(QStringLiteral("Field %1: x\r\n"), int(Engine::MaxNewEntries))
                                           << QStringLiteral("SELECT COUNT(*) FROM customdata")
                                           << qint64(Engine::MaxNewEntries) << qint64(0);
        // The sum rises above 0 if a single one of these keys is taken over; for datein, the
        // comparison adds 1 when the old date was stored. COALESCE covers the count taken before
        // the message, when there is no lead and SUM gives Null. The ignored keys still lead to
        // one log row.
        QTest::newRow("state columns keep their defaults")
            << QStringLiteral("issold: 1\r\ndeleted: 1\r\nsubstate: 1\r\nreadlead: 1\r\nhasnotes: 1\r\nissystem: 1\r\n"
                              "soldprice: 5\r\nnotifyonly: 1\r\ndatein: 2001-01-01 00:00:00\r\n")
            << QStringLiteral("SELECT COALESCE(SUM(issold + deleted + substate + readlead + hasnotes + issystem + soldprice "
                              "+ notifyonly + (datein < '2002')), 0) FROM Lead")
            << qint64(0) << qint64(1);
    }

    void messageAddsBoundedEntries()
    {
        QFETCH(QString, lines);
        QFETCH(QString, count);
        QFETCH(qint64, added);
        QFETCH(qint64, logRows);
        use(m_b);
        // Taken before the message arrives, so that only what the message adds is compared and not
        // the rows B already has, such as the region East.
        const qint64 before = value(count).toLongLong();
        const QString body = QStringLiteral("trackingid: 77777777777777777777777777777777\r\nowneremail: someone@c.example\r\n"
                                            "ownercode: %1\r\n")
                                 .arg(QString(32, QLatin1Char('C')))
            + lines;
        QVERIFY(Engine::ParseLeadText(QStringLiteral("someone@c.example"), InstallationMessages::NewLeadSubject, body));
        // Going over a limit drops the surplus entries, not the lead: the message is still
        // accepted.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Lead")).toLongLong(), 1);
        QCOMPARE(value(count).toLongLong() - before, added);
        QCOMPARE(errorRows(), logRows);
    }

    // The first row is a round trip through NoteBody, with a colon and a line break in the note.
    // The second shows that the date and type may be missing: they are read as ZeroDate() and 0.
    // Present but unreadable ones are an error, as the next test shows.
    void readsLeadNote_data()
    {
        using Engine::LeadNoteMessage;
        QTest::addColumn<QString>("body");
        QTest::addColumn<LeadNoteMessage>("read");
        QTest::newRow("as written, the note running to the end")
            << InstallationMessages::NoteBody(kTracking, QStringLiteral("2024-03-05 14:45:00"), 1,
                                              QStringLiteral("Call back at 10:30\r\nthen send: the quote"))
            << LeadNoteMessage{kTracking, QStringLiteral("Call back at 10:30\r\nthen send: the quote"),
                               QDateTime(QDate(2024, 3, 5), QTime(14, 45)), 1};
        QTest::newRow("no date, no type") << QStringLiteral("trackingid: %1\r\nnote: hi\r\n").arg(kTracking)
                                          << LeadNoteMessage{kTracking, QStringLiteral("hi"), RecordStore::ZeroDate(), 0};
    }

    void readsLeadNote()
    {
        QFETCH(QString, body);
        QFETCH(Engine::LeadNoteMessage, read);
        QCOMPARE(Engine::LeadNoteMessage::Read(body), read);
    }

    void leadNoteWithBadDateOrTypeIsRefused_data()
    {
        QTest::addColumn<QString>("body");
        QTest::newRow("date") << QStringLiteral("trackingid: %1\r\nnotedate: someday\r\nnote: hi\r\n").arg(kTracking);
        QTest::newRow("type") << QStringLiteral("trackingid: %1\r\nnotetype: first\r\nnote: hi\r\n").arg(kTracking);
    }

    // Checks the same body at two levels. The reader raises a type mismatch; ProcessLeadNote()
    // turns that into a false result and stores no note. The sender is the lead's rep and the
    // tracking id is known at A, so the bad field is the one thing left that can cause the
    // refusal.
    void leadNoteWithBadDateOrTypeIsRefused()
    {
        QFETCH(QString, body);
        try {
            Engine::LeadNoteMessage::Read(body);
            QFAIL("no error raised");
        } catch (const TwError &e) {
            QCOMPARE(e.number(), TwErr::TypeMismatch);
        }
        use(m_a);
        QVERIFY(!Engine::ProcessLeadNote(kRepB, InstallationMessages::LeadNoteSubject, body));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM LeadNotes")).toLongLong(), 0);
    }

    // Writes a rep update and reads it back. NoteText() is the wording that
    // repChangeReachesTheOwner() finds stored as a note at the owner.
    void readsRepUpdate()
    {
        const QString body = InstallationMessages::RepText(kTracking, QStringLiteral("carol@b.example"), QStringLiteral("Carol"),
                                                           QStringLiteral("Jones"), QStringLiteral("Q"), QStringLiteral("Rita Rep"));
        const Engine::RepUpdateMessage expected{.trackingId = kTracking, .email = QStringLiteral("carol@b.example"),
                                                .first = QStringLiteral("Carol"), .last = QStringLiteral("Jones"),
                                                .middle = QStringLiteral("Q"), .ownerName = QStringLiteral("Rita Rep")};
        QVERIFY(Engine::RepUpdateMessage::Read(body) == expected);
        QCOMPARE(expected.NoteText(), QStringLiteral("Rita Rep assigned Lead to Carol Jones"));
    }

    // Each row breaks one of the rules for accepting a message. The kinds used are 5 for a new
    // lead, 6 for an update, 7 for a note and 8 for a rep change.
    void forgedMessagesChangeNothing_data()
    {
        QTest::addColumn<QString>("at");      // "A" or "B": the installation receiving it
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("body");    // %1: the lead's tracking id
        // The rows pass the text "%1" as the first argument, so that marker survives and the test
        // can put in the lead's tracking id later. This works because arg() with several arguments
        // replaces them in one pass and does not look again at what it inserted.
        const QString update = QStringLiteral("trackingid: %1\r\ncity: Nowhere\r\nowneremail: %2\r\nownercode: %3\r\n");
        const QString ownerCode = kCodeA;
        QTest::newRow("update from a stranger") << "B" << 6 << "mallory@x.example"
                                                << update.arg(QStringLiteral("%1"), kOwnerA, ownerCode);
        // Sender and message agree with each other here, but B already holds the lead with another
        // owner, and the stored owner is the one that counts.
        QTest::newRow("update naming the stranger as owner") << "B" << 6 << "mallory@x.example"
                                                             << update.arg(QStringLiteral("%1"), QStringLiteral("mallory@x.example"), ownerCode);
        QTest::newRow("update with another owner code") << "B" << 6 << kOwnerA
                                                        << update.arg(QStringLiteral("%1"), kOwnerA, QString(32, QLatin1Char('C')));
        // Sender, code and first owner line are right; the last owner line is the one read, so the
        // message no longer matches its sender.
        QTest::newRow("update whose later owner line names another owner")
            << "B" << 6 << kOwnerA << update.arg(QStringLiteral("%1"), kOwnerA, ownerCode) + "owneremail: mallory@x.example\r\n";
        QTest::newRow("update without owner code") << "B" << 6 << kOwnerA
                                                   << QStringLiteral("trackingid: %1\r\ncity: Nowhere\r\n");
        // A new lead may not carry the receiver's own access code as its owner code, even when the
        // sender and the owner address agree.
        QTest::newRow("new lead claiming this installation") << "B" << 5 << kOwnerA
                                                             << update.arg(QStringLiteral("99999999999999999999999999999999"), kOwnerA, kCodeB);
        QTest::newRow("new lead without owner lines")
            << "B" << 5 << "mallory@x.example"
            << QStringLiteral("trackingid: 88888888888888888888888888888888\r\ncity: Nowhere\r\nissold: 1\r\n");
        QTest::newRow("new lead from another sender than its owner")
            << "B" << 5 << "mallory@x.example"
            << update.arg(QStringLiteral("88888888888888888888888888888888"), kOwnerA, ownerCode);
        QTest::newRow("note from a stranger") << "A" << 7 << "mallory@x.example"
                                              << QStringLiteral("trackingid: %1\r\nnotedate: 2024-01-01\r\nnotetype: 1\r\nnote: hi\r\n");
        QTest::newRow("rep change from a stranger") << "A" << 8 << "mallory@x.example"
                                                    << InstallationMessages::RepText(QStringLiteral("%1"), QStringLiteral("m@x.example"),
                                                                                     QStringLiteral("Mal"), QStringLiteral("Lory"),
                                                                                     QString(), QString());
        // The sender is the lead's real owner, and still the note is refused: notes travel from
        // the rep's installation to the owner's, and B does not own this lead.
        QTest::newRow("note sent to the rep's installation") << "B" << 7 << kOwnerA
                                                             << QStringLiteral("trackingid: %1\r\nnotedate: 2024-01-01\r\nnotetype: 1\r\nnote: hi\r\n");
    }

    void forgedMessagesChangeNothing()
    {
        QFETCH(QString, at);
        QFETCH(int, kind);
        QFETCH(QString, sender);
        QFETCH(QString, body);
        // Puts the lead at both installations first, so a forged message does find its target. The
        // snapshot comes after this and after the switch, which means a difference can only come
        // from the message under test.
        sendLeadToB(InstallationMessages::NewLeadSubject);
        use(at == QLatin1String("A") ? m_a : m_b);
        const QString before = snapshot();
        // Rows that carry a tracking id of their own have no marker left, and arg() would warn
        // about them.
        const QString text = body.contains(QStringLiteral("%1")) ? body.arg(kTracking) : body;
        QVERIFY(!Engine::ReceiveInstallationMessage(kind, sender, QStringLiteral("subject"), text));
        QCOMPARE(snapshot(), before);
        QCOMPARE(errorRows(), 1);
    }

    // The update itself is valid and must be accepted, with the city changed; only the keys that
    // may not be set are passed over. The test adds a real second lead and names its id, so a
    // message that could redirect the update would visibly change that lead.
    void keysNeverNameTheLeadOrItsRep()
    {
        sendLeadToB(InstallationMessages::NewLeadSubject);
        exec(QStringLiteral("INSERT INTO Lead (fname, lname) VALUES ('Other', 'Lead')"));
        const qint64 other = value(QStringLiteral("SELECT MAX(leadid) FROM Lead")).toLongLong();
        const qint64 leadB = value(QStringLiteral("SELECT leadid FROM Lead WHERE trackingid = ?"), {kTracking}).toLongLong();
        const QString otherBefore = value(QStringLiteral("SELECT fname || lname || repid FROM Lead WHERE leadid = ?"), {other}).toString();
        // leadid comes twice, the second time in capitals, to show that case makes no difference.
        // "leadtype: many" is no number: a key that is passed over must not raise a conversion
        // error either.
        const QString body = QStringLiteral("trackingid: %1\r\nleadid: %2\r\nrepid: 42\r\nLEADID: %2\r\nleadtype: many\r\n"
                                            "issold: 1\r\nDeleted: 1\r\n"
                                            "city: Kent\r\nowneremail: %3\r\nownercode: %4\r\n")
                                 .arg(kTracking).arg(other).arg(kOwnerA, kCodeA);
        QVERIFY(Engine::ParseLeadText(kOwnerA, InstallationMessages::LeadUpdateSubject, body));
        QCOMPARE(value(QStringLiteral("SELECT leadid FROM Lead WHERE trackingid = ?"), {kTracking}).toLongLong(), leadB);
        QCOMPARE(value(QStringLiteral("SELECT city FROM Lead WHERE leadid = ?"), {leadB}).toString(), QStringLiteral("Kent"));
        QCOMPARE(value(QStringLiteral("SELECT repid FROM Lead WHERE leadid = ?"), {leadB}).toLongLong(),
                 value(QStringLiteral("SELECT repid FROM Rep WHERE issystem <> 0")).toLongLong());
        // The 1 is the lead type the lead already had at B before the update.
        QCOMPARE(value(QStringLiteral("SELECT leadtype FROM Lead WHERE leadid = ?"), {leadB}).toLongLong(), 1);
        QCOMPARE(value(QStringLiteral("SELECT issold + deleted FROM Lead WHERE leadid = ?"), {leadB}).toLongLong(), 0);
        QCOMPARE(value(QStringLiteral("SELECT fname || lname || repid FROM Lead WHERE leadid = ?"), {other}).toString(), otherBefore);
    }
};

// The moc file has to be included below because the class with Q_OBJECT is defined in this source
// file and not in a header.
TW_TEST_MAIN_CORE(TestInstallationMessages)
#include "tst_installationmessages.moc"
