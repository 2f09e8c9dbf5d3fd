// What the lead window stores on a save: the fields, the history notes of a creation and
// of a status change, the custom values, the values a list no longer offers, the
// automatic assignment, and that a failing save leaves database and lead as they were.

#include "generalinfos.h"
#include "lead.h"
#include "leadentry.h"
#include "leadfixture.h"
#include "leads.h"
#include "modsharedobject.h"
#include "roles.h"
#include "testsupport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QtTest>

using namespace LeadFixture;

namespace {

// The rep id a lead has while it is assigned to nobody: the assignment test saves with it and
// expects it to stay when no assignment takes place.
constexpr qint64 Sys = 1;

// Gives a stored lead as an open window would hold it, with custom values and notes loaded. The
// dirty flag is cleared last, so that nothing done while loading counts as a change by the user.
// The row must exist, as the first item is taken unchecked.
std::shared_ptr<Lead> loadLead(qint64 leadId)
{
    Leads leads;
    leads.Load(Leads::ById, {leadId});
    auto lead = leads.Item(1);
    lead->LoadCustomItems(false, 0);
    lead->LoadNotes();
    lead->ClearDirtyFlag();
    return lead;
}

// The lead exists in memory only, with id 0 until a save. Its type 1 is the one addColumn() uses,
// so add the columns before calling this.
std::shared_ptr<Lead> newLead()
{
    auto lead = std::make_shared<Lead>();
    lead->setLeadtype(1);
    lead->LoadCustomItems(true, 1);
    lead->LoadNotes();
    return lead;
}

// Fills in the names, the city and the rep. Status, region, lead code and custom values stay
// unset, which a save sees as no selection; a test that wants a change sets the field itself.
LeadEntry::Form formFor(const Lead &lead, qint64 repId)
{
    LeadEntry::Form f;
    f.lname = lead.Lname().trimmed();
    f.fname = lead.Fname().trimmed();
    f.city = lead.City().trimmed();
    f.repId = repId;
    return f;
}

void addColumn(const QString &name)
{
    exec("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) VALUES (?, '1', 1)", {name});
}

} // namespace

class TestLeadEntry : public QObject
{
    Q_OBJECT

    qint64 m_rep = 0;

private slots:
    // The order matters: the settings are stored first, then read back into the global
    // CurrentGeneralinfo, which would otherwise lack the owner code and address the tests expect
    // on a new lead.
    void init()
    {
        TestSupport::FreshDatabase();
        setSettings("0123456789ABCDEF0123456789ABCDEF", 0, "owner@example.org");
        Generalinfos infos;
        infos.Load(Generalinfos::All);
        CurrentGeneralinfo = infos.Item(1);
        m_rep = addRep("Sam", "Seller", RoleSalesRep);
        exec("INSERT INTO Status (statusdescription) VALUES ('Hot'), ('Quoted')");
    }

    // Runs after each test function and data row, so the global settings object does not outlive
    // the database it was read from.
    void cleanup() { CurrentGeneralinfo.reset(); }

    void newLeadIsOwnedDatedAndNoted_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("notes");
        // The status note comes before the creation note, and the list is compared in that order.
        QTest::newRow("a status chosen") << "Hot" << QStringList{"4 Status Changed to: [Hot]", "3 Lead record created"};
        QTest::newRow("no status") << "" << QStringList{"3 Lead record created"};
    }

    void newLeadIsOwnedDatedAndNoted()
    {
        QFETCH(QString, status);
        QFETCH(QStringList, notes);
        auto lead = newLead();
        LeadEntry::Form f;
        f.lname = "Parker";
        f.status = status;
        f.repId = m_rep;
        // The stored time has whole seconds. A save at 12:00:05.7 is stored as 12:00:05, which
        // lies before the exact start time; the second taken off allows for that.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const auto result = LeadEntry::Save(*lead, f, QString());

        QVERIFY(result.leadId > 0);
        QCOMPARE(lead->LeadID(), result.leadId);
        QCOMPARE(TestSupport::LeadNotes(result.leadId), notes);
        // The form left region and lead code unset, so the defaults appear, the region's with a
        // leading space. In SQLite, joining with a NULL gives NULL, so the comparison also fails
        // if one of the five columns is NULL.
        QCOMPARE(TestSupport::Text("SELECT ownercode || '|' || owneremail || '|' || reserved2 || '|' || regioncode || "
                                   "'|' || leadcode FROM Lead WHERE leadid = ?",
                                   {result.leadId}),
                 QString("0123456789ABCDEF0123456789ABCDEF|owner@example.org|Manually Entered| -Unknown-|-Unknown-"));
        const QDateTime datein =
            QDateTime::fromString(TestSupport::Text("SELECT datein FROM Lead WHERE leadid = ?", {result.leadId}),
                                  "yyyy-MM-dd HH:mm:ss");
        QVERIFY(datein >= before);
    }

    // A status change writes its note once; changing back writes another.
    void statusNotes()
    {
        const qint64 id = addLead("Turner", m_rep, {{"statusid", "Hot"}});
        auto lead = loadLead(id);
        auto f = formFor(*lead, m_rep);
        f.status = "Hot";
        // The last argument is the status before the save. Here it equals the one in the form, so
        // no note is due.
        auto r = LeadEntry::Save(*lead, f, "Hot");
        QCOMPARE(TestSupport::LeadNotes(id), QStringList());
        f.status = "Quoted";
        // The status returned by one save is the old status of the next. The first of these two
        // saves goes from "Hot" to "Quoted" and writes the note, the second from "Quoted" to
        // "Quoted" and writes none.
        r = LeadEntry::Save(*lead, f, r.status);
        r = LeadEntry::Save(*lead, f, r.status);
        QCOMPARE(TestSupport::LeadNotes(id), QStringList{"4 Status Changed to: [Quoted]"});
        f.status = "Hot";
        r = LeadEntry::Save(*lead, f, r.status);
        QCOMPARE(TestSupport::LeadNotes(id), (QStringList{"4 Status Changed to: [Quoted]", "4 Status Changed to: [Hot]"}));
    }

    // Values the lists no longer offer come in as no selection: they stay stored.
    void valuesOutsideTheListsStay()
    {
        const qint64 id = addLead("Turner", m_rep,
                                  {{"statusid", "Retired"}, {"regioncode", "Old North"}, {"leadcode", "Radio 1998"}});
        auto lead = loadLead(id);
        // The form carries no status although the lead has one. The result must name the kept
        // status, "Retired", since a caller passes it on as the old status of the next save.
        const auto r = LeadEntry::Save(*lead, formFor(*lead, m_rep), lead->Statusid());
        QCOMPARE(r.status, QString("Retired"));
        QCOMPARE(TestSupport::LeadNotes(id), QStringList());
        QCOMPARE(TestSupport::Text("SELECT statusid || '|' || regioncode || '|' || leadcode FROM Lead WHERE leadid = ?",
                                   {id}),
                 QString("Retired|Old North|Radio 1998"));
    }

    void customValues()
    {
        addColumn("Budget");
        addColumn("Industry");
        addColumn("Size");
        const qint64 id = addLead("Turner", m_rep);
        // The column ids 1 and 2 stand for "Budget" and "Industry" because those were the first
        // columns added to a fresh database. "Size" gets no row, so the save has to create one.
        exec("INSERT INTO customdata (customdata, leadcustomid, leadid) VALUES ('50000', 1, ?), ('Retail', 2, ?)",
             {id, id});
        auto lead = loadLead(id);
        auto f = formFor(*lead, m_rep);
        f.customValues = {{"Budget", ""}, {"Industry", "Retail"}, {"Size", "12"}};
        LeadEntry::Save(*lead, f, lead->Statusid());
        // Emptied: stored as the empty value; filled for the first time: created.
        QCOMPARE(TestSupport::LeadCustomValues(id), (QStringList{"Budget= ", "Industry=Retail", "Size=12"}));
        // Saving the same form again must update the three rows. If the lead had not kept the id
        // of the new "Size" row, a fourth would appear.
        LeadEntry::Save(*lead, f, lead->Statusid());
        QCOMPARE(TestSupport::Scalar("SELECT COUNT(*) FROM customdata WHERE leadid = ?", {id}), qint64(3));
    }

    // A value the database refuses half-way: nothing of the save stays, and the lead
    // object is as it was, so a second try starts clean.
    void refusedCustomValueStoresNothing_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::newRow("new lead") << true;
        QTest::newRow("stored lead") << false;
    }

    void refusedCustomValueStoresNothing()
    {
        QFETCH(bool, isNew);
        addColumn("Budget");
        addColumn("Industry");
        // ABORT undoes the failing insert but leaves the surrounding transaction open with its
        // earlier changes, so taking back the rest is up to the save.
        exec("CREATE TRIGGER refuse BEFORE INSERT ON customdata WHEN NEW.customdata = 'refused' "
             "BEGIN SELECT RAISE(ABORT, 'value refused'); END");
        const qint64 id = isNew ? 0 : addLead("Turner", m_rep, {{"statusid", "Hot"}});
        auto lead = isNew ? newLead() : loadLead(id);
        const qint64 leadsBefore = TestSupport::Scalar("SELECT COUNT(*) FROM Lead");
        // Kept for comparison, as a failed save must not leave a different tracking id in the
        // object.
        const QString trackingBefore = lead->TrackingID();
        auto f = formFor(*lead, m_rep);
        f.lname = "Changed";
        f.status = "Quoted";
        f.customValues = {{"Budget", "100"}, {"Industry", "refused"}};
        try {
            LeadEntry::Save(*lead, f, lead->Statusid());
            QFAIL("the save went through");
        } catch (const TwError &e) {
            QCOMPARE(e.source(), QString("Save"));
        }
        QCOMPARE(TestSupport::Scalar("SELECT COUNT(*) FROM Lead"), leadsBefore);
        // The change to "Quoted" calls for a note, so a count of zero shows that it was rolled
        // back along with the lead.
        QCOMPARE(TestSupport::Scalar("SELECT COUNT(*) FROM LeadNotes"), qint64(0));
        QCOMPARE(TestSupport::Scalar("SELECT COUNT(*) FROM customdata"), qint64(0));
        QCOMPARE(lead->LeadID(), id);
        QCOMPARE(lead->TrackingID(), trackingBefore);
        QCOMPARE(lead->Lname(), isNew ? QString() : QString("Turner"));
        if (!isNew)
            QCOMPARE(TestSupport::Text("SELECT lname || statusid FROM Lead WHERE leadid = ?", {id}), QString("TurnerHot"));
        // Neither case had stored values before. An id left over from the failed save would point
        // to a row that no longer exists, and the next save would try to update it instead of
        // inserting.
        for (const auto &value : *lead->CustomItems())
            QCOMPARE(value->Customdataid(), 0);

        // With the trigger gone, the same object and the same form must go through without being
        // loaded again.
        exec("DROP TRIGGER refuse");
        const auto r = LeadEntry::Save(*lead, f, lead->Statusid());
        QCOMPARE(TestSupport::LeadCustomValues(r.leadId), (QStringList{"Budget=100", "Industry=refused"}));
    }

    void rowGoneIsReportedAndNothingWritten()
    {
        addColumn("Budget");
        const qint64 id = addLead("Turner", m_rep, {{"statusid", "Hot"}});
        auto lead = loadLead(id);
        // The row disappears behind the loaded object, as when somebody else deletes the lead
        // while its window is open.
        exec("DELETE FROM Lead WHERE leadid = ?", {id});
        auto f = formFor(*lead, m_rep);
        // The new status and the custom value give the save a note and a row to write, so the zero
        // counts below mean something.
        f.status = "Quoted";
        f.customValues = {{"Budget", "100"}};
        try {
            LeadEntry::Save(*lead, f, "Hot");
            QFAIL("the save went through");
        } catch (const TwError &e) {
            QCOMPARE(e.number(), LeadEntry::LeadGone);
            QVERIFY(e.description().contains("deleted"));
        }
        // The lead must not come back as a new row either.
        QCOMPARE(TestSupport::Scalar("SELECT COUNT(*) FROM Lead"), qint64(0));
        QCOMPARE(TestSupport::Scalar("SELECT COUNT(*) FROM LeadNotes"), qint64(0));
        QCOMPARE(TestSupport::Scalar("SELECT COUNT(*) FROM customdata"), qint64(0));
    }

    void unassignedLeadGoesToAssignment_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("assigned");
        QTest::newRow("no assignment") << 0 << false;
        QTest::newRow("global limit") << 1 << true;
    }

    void unassignedLeadGoesToAssignment()
    {
        QFETCH(int, mode);
        QFETCH(bool, assigned);
        // Changes the stored row after init() has loaded CurrentGeneralinfo. The limit is 0 in
        // both cases, and with mode 1 the lead is still expected to be assigned.
        exec("UPDATE GeneralInfo SET AutoAssign = ?, autolimit = 0", {mode});
        auto lead = newLead();
        LeadEntry::Form f;
        f.lname = "Parker";
        f.repId = Sys;
        const auto r = LeadEntry::Save(*lead, f, QString());
        QCOMPARE(r.assigned, assigned);
        const qint64 stored = TestSupport::Scalar("SELECT repid FROM Lead WHERE leadid = ?", {r.leadId});
        // Sam is the one sales rep added by init(), so an assignment has to end with him.
        QCOMPARE(stored, assigned ? m_rep : Sys);
        // The object must follow the assignment as well; with the old rep still in it, it would
        // disagree with the stored row.
        QCOMPARE(lead->RepID(), stored);
    }
};

TW_TEST_MAIN_CORE(TestLeadEntry)
#include "tst_leadentry.moc"
