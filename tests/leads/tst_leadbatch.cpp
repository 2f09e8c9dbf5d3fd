// Changes of many leads at once: each must leave exactly what the single-lead changes of the
// lead collection leave, lead for lead (flags, notes, note forwards, owner messages and
// workflow items), and all the leads change or none does.

#include "leadbatch.h"
#include "leadfixture.h"
#include "leadmodify.h"
#include "leads.h"
#include "roles.h"
#include "testsupport.h"
#include "transaction.h"
#include "twerror.h"

#include <QSqlRecord>
#include <QtTest>

using namespace LeadFixture;

namespace {

// The settings and the "Own" leads share this owner code, while the other leads carry "OTHER".
// That is what makes a lead ours or foreign in these tests.
const QString kMine = QStringLiteral("11111111111111111111111111111111");
const QString kMyAddress = QStringLiteral("me@us.example");
// Each lead of a group: last name, owner code, owner address, status. The rep is Ray's
// but for "WithSam".
const QStringList kLeads = {"Own", "Foreign", "BlankOwner", "WithSam"};

// What a group of leads holds, lead after lead, without ids, tracking ids or times.
QStringList dump(const QString &group)
{
    // Reads one lead after another in the order of kLeads, so the lists of two groups can be
    // compared line by line. The lines carry the bare name without the group letter, or "AOwn" and
    // "BOwn" would differ.
    QStringList out;
    for (const QString &name : kLeads) {
        const QString lname = group + name;
        QSqlQuery q = RecordStore::Select(GetConnection(),
                                          QStringLiteral("SELECT leadid, trackingid, deleted, substate, statusid, "
                                                         "regioncode, repid FROM Lead WHERE lname = ?"),
                                          {lname}, QStringLiteral("test"));
        // A deleted lead leaves the single line "Own: gone". Its notes and queue rows are not
        // read, since those queries need the id and tracking id from the lead's row.
        if (!q.next()) {
            out << name + QStringLiteral(": gone");
            continue;
        }
        const qint64 id = q.value(0).toLongLong();
        const QString tracking = q.value(1).toString();
        // The order is deleted, substate, status, region and rep. The id and the tracking id are
        // read too but left out of the line, as twin leads differ in them.
        out << name + QStringLiteral(": ") + QStringList{q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                                                          q.value(5).toString(), q.value(6).toString()}
                                                   .join(QLatin1Char('|'));
        // Adds one line for each row found, such as "Own note: text|type|code". The tracking id is
        // replaced wherever it stands in a cell, even inside a message body, because it would
        // otherwise make equal changes look different.
        const auto rows = [&](const QString &label, const QString &sql, const QVariantList &binds) {
            QSqlQuery r = RecordStore::Select(GetConnection(), sql, binds, QStringLiteral("test"));
            while (r.next()) {
                QStringList cells;
                for (int c = 0; c < r.record().count(); ++c)
                    cells << r.value(c).toString().replace(tracking, QStringLiteral("<tracking>"));
                out << name + QLatin1Char(' ') + label + QStringLiteral(": ") + cells.join(QLatin1Char('|'));
            }
        };
        // Sorted by id, so the order in which the notes were written is compared too, not just
        // their text.
        rows(QStringLiteral("note"), QStringLiteral("SELECT notes, notetype, notecode FROM LeadNotes WHERE leadid = ? "
                                                    "ORDER BY leadnoteid"), {id});
        rows(QStringLiteral("note forward"),
             QStringLiteral("SELECT q.leadtrackingid, q.sendto, n.notes FROM OutboundNoteQueue q "
                            "INNER JOIN LeadNotes n ON n.leadnoteid = q.noteid WHERE q.leadid = ? ORDER BY q.noteid"),
             {id});
        rows(QStringLiteral("lead send"),
             QStringLiteral("SELECT recipientsemail, recipienthastw, subtype FROM OutboundLeadQueue WHERE leadid = ?"), {id});
        // This query has no lead id to go by: a message belongs to the lead if its body holds the
        // lead's tracking id.
        rows(QStringLiteral("message"),
             QStringLiteral("SELECT sendto, subject, body FROM OutboundEmailQueue WHERE body LIKE ?"),
             {QStringLiteral("%") + tracking + QStringLiteral("%")});
    }
    return out;
}

// Gives the ids in the order of kLeads, with count() used to read an id rather than a number of
// rows. The leads are found by last name, so call this while they still exist, before a delete.
QList<qint64> idsOf(const QString &group)
{
    QList<qint64> ids;
    for (const QString &name : kLeads)
        ids << count(QStringLiteral("SELECT leadid FROM Lead WHERE lname = ?"), {group + name});
    return ids;
}

} // namespace

class TestLeadBatch : public QObject
{
    Q_OBJECT
    qint64 m_ray = 0, m_sam = 0;

private slots:
    // Qt Test runs this before each test function and again before each data row, so no operation
    // sees what an earlier one left.
    void init()
    {
        TestSupport::FreshDatabase();
        setSettings(kMine, 2, kMyAddress);
        m_ray = addRep(QStringLiteral("Ray"), QStringLiteral("One"), RoleSalesRep, 0, QStringLiteral("ray@us.example"));
        m_sam = addRep(QStringLiteral("Sam"), QStringLiteral("Two"), RoleSalesRep, 0, QStringLiteral("sam@us.example"));
        // Gives Sam a value of his own here. The dump reads recipienthastw from the send queue, so
        // a change that took it from the wrong rep could show.
        exec(QStringLiteral("UPDATE Rep SET hastw = 1 WHERE repid = ?"), {m_sam});
        // Twin groups: A changed at once, B one lead after another.
        for (const QString group : {"A", "B"}) {
            addLead(group + QStringLiteral("Own"), m_ray,
                    {{"ownercode", kMine}, {"owneremail", kMyAddress}, {"statusid", "Hot"}});
            addLead(group + QStringLiteral("Foreign"), m_ray,
                    {{"ownercode", "OTHER"}, {"owneremail", "them@other.example"}, {"statusid", "Warm"}});
            // The address is a space, not an empty text: a check for emptiness without trimming
            // would take it for an address.
            addLead(group + QStringLiteral("BlankOwner"), m_ray, {{"ownercode", "OTHER"}, {"owneremail", " "}});
            // This lead already has what several operations set: it is marked as deleted, has the
            // status "Sold" and belongs to Sam. It shows whether the batch treats a change to the
            // same value as the single call does.
            addLead(group + QStringLiteral("WithSam"), m_sam,
                    {{"ownercode", "OTHER"}, {"owneremail", "them@other.example"}, {"statusid", "Sold"}, {"deleted", 1}});
        }
    }

    // The operation text picks the branch in the test. Branches for marking and assigning go by
    // the start of the text, so "mark, mail off" runs the same calls as "mark" and differs in the
    // settings alone.
    void sameAsLeadByLead_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("workflow");   // a Notify item on the status "Sold"
        QTest::newRow("mark") << "mark" << false;
        QTest::newRow("mark, mail off") << "mark, mail off" << false;
        QTest::newRow("unmark") << "unmark" << false;
        QTest::newRow("archive") << "archive" << false;
        QTest::newRow("unarchive") << "unarchive" << false;
        QTest::newRow("delete") << "delete" << false;
        QTest::newRow("status") << "status" << false;
        QTest::newRow("status with a workflow item") << "sold" << true;
        QTest::newRow("region") << "region" << false;
        QTest::newRow("assign") << "assign" << false;
        QTest::newRow("assign, no address of my own") << "assign, no address" << false;
    }

    void sameAsLeadByLead()
    {
        QFETCH(QString, operation);
        QFETCH(bool, workflow);
        // The item has to be stored before either pass, so that both groups meet the same
        // workflow.
        if (workflow)
            exec(QStringLiteral("INSERT INTO LeadAssignments (repid, leadevent, action, leadeventid) "
                                "VALUES (?, 'SC', 'Notify', '4')"),
                 {m_sam});
        if (operation == "mark, mail off")
            setSettings(kMine, 0, kMyAddress);
        if (operation == "assign, no address")
            setSettings(kMine, 2, QString());
        // There is no WHERE, so both groups start out archived and unarchiving has something to
        // undo. The update for "unmark" below works the same way.
        if (operation == "unarchive")
            exec(QStringLiteral("UPDATE Lead SET substate = 1"));
        if (operation == "unmark")
            exec(QStringLiteral("UPDATE Lead SET deleted = 1"));
        // The groups must be equal before the change; otherwise a difference afterwards would say
        // nothing about the change.
        QVERIFY(dump("A") == dump("B"));

        // A lead gone since it was selected changes nothing and stops nothing.
        const QList<qint64> batch = idsOf("A") << 9999;
        Leads leads;
        // Both id lists are taken before the loop, because the delete operation removes the rows
        // they are looked up in.
        const QList<qint64> single = idsOf("B");
        // The first pass changes group A with one call for the whole list, the second changes
        // group B with one call per lead. Both go through the same branch, so a new operation
        // needs its two forms side by side there.
        for (const QString &op : {QStringLiteral("batch"), QStringLiteral("single")}) {
            const bool b = op == QLatin1String("batch");
            const QList<qint64> &ids = b ? batch : single;
            if (operation.startsWith("mark")) {
                if (b) LeadBatch::MarkForDeletion(ids, true, QStringLiteral("Deleted"));
                else for (qint64 id : ids) leads.MarkLeadforDeletion(true, id, QStringLiteral("Deleted"));
            } else if (operation == "unmark") {
                if (b) LeadBatch::MarkForDeletion(ids, false, QString());
                else for (qint64 id : ids) leads.MarkLeadforDeletion(false, id, QString());
            } else if (operation == "archive" || operation == "unarchive") {
                const bool archive = operation == "archive";
                if (b) LeadBatch::Archive(ids, archive);
                else for (qint64 id : ids) leads.Archive(archive, id);
            } else if (operation == "delete") {
                if (b) LeadBatch::Delete(ids);
                else for (qint64 id : ids) leads.DeleteLead(id);
            } else if (operation == "status" || operation == "sold") {
                const QString status = operation == "sold" ? QStringLiteral("Sold") : QStringLiteral("Quoted");
                if (b) LeadModify::Apply(LeadModify::StatusCode, status, ids);
                else for (qint64 id : ids) leads.UpdateStatus(status, id);
            } else if (operation == "region") {
                if (b) LeadModify::Apply(LeadModify::RegionCode, QStringLiteral("North"), ids);
                else for (qint64 id : ids) leads.UpdateRegion(QStringLiteral("North"), id);
            } else if (operation.startsWith("assign")) {
                // For "WithSam" the new rep is the one it already has, while the other three leads
                // move from Ray to Sam.
                if (b) LeadModify::Apply(LeadModify::SalesRep, m_sam, ids);
                else for (qint64 id : ids) leads.UpdateRep(m_sam, id);
            }
        }
        const QStringList got = dump("A");
        QCOMPARE(got, dump("B"));
        // The change did something to compare.
        QVERIFY(got != QStringList());
        // Equal dumps would also come from two changes that both did nothing, so three operations
        // are checked for a text they must produce. Here it is the message to a foreign owner
        // about the new rep.
        if (operation == "assign")
            QVERIFY(got.join('\n').contains("message: them@other.example|** Rep Update **"));
        // The line is built from the lead's name, the label and the cells: tracking id, recipient,
        // note text. "Foreign" has another owner with a real address, so its note is forwarded.
        if (operation == "mark")
            QVERIFY(got.join('\n').contains("Foreign note forward: <tracking>|them@other.example|Marked: [Deleted]"));
        if (operation == "sold")
            QVERIFY(got.join('\n').contains("Own note: Notification sent to Sam Two"));
    }

    // Many leads, in groups: the progress counts them, and a failure anywhere (here the
    // caller's own, from the progress) leaves every lead as it was.
    void allOrNone()
    {
        QList<qint64> ids;
        {
            // One transaction around the 1200 inserts saves a commit for each, and it is closed
            // before the batch change starts.
            Transaction tx(GetConnection());
            for (int i = 0; i < 1200; ++i)
                ids << addLead(QStringLiteral("Many%1").arg(i), m_ray, {{"ownercode", kMine}});
            tx.commit();
        }
        ids << ids.first();   // listed twice, changed once
        // The change widens the connection's page cache for itself only.
        const qint64 cacheSize = count("PRAGMA cache_size");
        QList<qint64> reported;
        LeadBatch::MarkForDeletion(ids, true, QStringLiteral("Deleted"), [&](qint64 done, qint64 total) {
            QCOMPARE(total, qint64(1200));
            reported << done;
        });
        // The list has 1201 entries but 1200 different leads. The first report comes before any
        // lead is done, then one follows each group: 500, 1000 and, after the last 200, 1200.
        QCOMPARE(reported, (QList<qint64>{0, 500, 1000, 1200}));
        QCOMPARE(count("SELECT COUNT(*) FROM Lead WHERE deleted <> 0 AND lname LIKE 'Many%'"), 1200);
        // One note per lead: a second change of the repeated lead would make it 1201.
        QCOMPARE(count("SELECT COUNT(*) FROM LeadNotes"), 1200);

        // A type of its own, so the checks below accept the exception thrown by the progress and
        // not an error from the change itself.
        struct Stop {};
        // Throws after two of the three groups, when 1000 leads are already changed and must be
        // put back.
        const auto stopLate = [](qint64 done, qint64) {
            if (done == 1000)
                throw Stop{};
        };
        QVERIFY_THROWS_EXCEPTION(Stop, LeadBatch::MarkForDeletion(ids, false, QString(), stopLate));
        QVERIFY_THROWS_EXCEPTION(Stop, LeadBatch::Delete(ids, stopLate));
        QVERIFY_THROWS_EXCEPTION(Stop, LeadModify::Apply(LeadModify::SalesRep, m_sam, ids, stopLate));
        // One count covers the three failed changes: a lead unmarked, deleted or moved to Sam
        // would drop out of it.
        QCOMPARE(count("SELECT COUNT(*) FROM Lead WHERE deleted <> 0 AND repid = ? AND lname LIKE 'Many%'", {m_ray}), 1200);
        QCOMPARE(count("SELECT COUNT(*) FROM LeadNotes"), 1200);
        QCOMPARE(count("PRAGMA cache_size"), cacheSize);

        // A rep who is gone: the error names the command, and no lead moves.
        try {
            LeadModify::Apply(LeadModify::SalesRep, qint64(999), ids);
            QFAIL("no error");
        } catch (const TwError &e) {
            QCOMPARE(e.source(), QStringLiteral("ModifyLeads"));
        }
        // The 1200 leads plus Ray's three in each of the groups A and B, 1200 + 2 * 3. The two
        // "WithSam" leads are Sam's and do not count.
        QCOMPARE(count("SELECT COUNT(*) FROM Lead WHERE repid = ?", {m_ray}), 1206);
    }
};

TW_TEST_MAIN_CORE(TestLeadBatch)
#include "tst_leadbatch.moc"
