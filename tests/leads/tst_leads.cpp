// The lead lists over one small office: an administrator, two managers and three reps
// with leads in every folder. Grid folders by role, the new-lead poll, the search, the
// one-statement changes, the outbound lead queue and the manual re-assignment.

#include "leadfixture.h"
#include "leadfolderpages.h"
#include "leadnote.h"
#include "leads.h"
#include "roles.h"
#include "testsupport.h"
#include "transaction.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QtTest>

using namespace LeadFixture;

namespace {
// Rep ids in insertion order after the seeded system rep (1).
enum : qint64 { Sys = 1, Adm = 2, Man1 = 3, Man2 = 4, Rep1 = 5, Rep2 = 6, Rep3 = 7 };

// A name that is not in the table gives 0, the default of QHash::value, which is not the id of any
// rep here.
qint64 userId(const QString &name)
{
    static const QHash<QString, qint64> ids{{"Adm", Adm}, {"Man1", Man1}, {"Man2", Man2},
                                            {"Rep1", Rep1}, {"Rep2", Rep2}, {"Rep3", Rep3}};
    return ids.value(name);
}

// Goes by the start of the name only; whatever begins with neither "Adm" nor "Man" counts as a
// Sales Rep.
long roleOf(const QString &name)
{
    if (name.startsWith("Adm"))
        return RoleAdministrator;
    return name.startsWith("Man") ? RoleManager : RoleSalesRep;
}

// Sorts the texts of one column, so that tests can compare which leads came back without depending
// on their order. Value takes the column first and the row second. No rows give an empty text.
QString sortedColumn(const RowArray &rows, int column)
{
    QStringList out;
    for (int r = 0; r < rows.RowCount(); ++r)
        out << rows.Value(column, r).toString();
    out.sort();
    return out.join(',');
}
} // namespace

class TestLeads : public QObject
{
    Q_OBJECT

    QHash<QString, qint64> m_lead;

    // Builds the common data. The comparisons tie the enum above to the keys the database really
    // assigned; if one fails, Qt Test records it during init and does not run the test function on
    // wrong ids.
    void office()
    {
        QCOMPARE(addRep("Ada", "Admin", RoleAdministrator, 0, "ada@example.org"), Adm);
        QCOMPARE(addRep("Mia", "One", RoleManager, 0, "mia@example.org"), Man1);
        // A manager managed by a manager: Man1 sees her leads, not her reps' leads.
        QCOMPARE(addRep("Max", "Two", RoleManager, Man1), Man2);
        QCOMPARE(addRep("Ray", "One", RoleSalesRep, Man1, "ray@example.org"), Rep1);
        QCOMPARE(addRep("Rae", "Two", RoleSalesRep, Man1), Rep2);
        QCOMPARE(addRep("Roy", "Three", RoleSalesRep, Man2), Rep3);
        // Each lead comes in one minute after the one before, from 09:00 for Sys to 09:12 for
        // Orphan, so newest first is a definite order.
        int minute = 0;
        // The extra columns are taken by value, so adding the date does not touch the caller's
        // map. The id is filed under the exact name, which means the first rep's lead is found
        // only as "Rep1 " with its blank.
        auto lead = [&](const QString &name, qint64 rep, QVariantMap more = {}) {
            more.insert("datein", QStringLiteral("2026-01-01 09:%1:00").arg(minute++, 2, 10, QLatin1Char('0')));
            m_lead.insert(name, addLead(name, rep, more));
        };
        lead("Sys", Sys);
        lead("Adm", Adm);
        lead("Man1", Man1);
        lead("Man2", Man2);
        lead("Rep1 ", Rep1);   // a trailing blank the folder lists drop
        lead("Rep2", Rep2);
        lead("Rep3", Rep3);
        lead("Del1", Rep1, {{"deleted", 1}});
        lead("Arc2", Rep2, {{"substate", 1}});
        // Both marked and archived: the administrator finds it in the archive and not among the
        // deleted, while its rep and his manager find it in neither.
        lead("DelArc3", Rep3, {{"deleted", 1}, {"substate", 1}});
        lead("Flag1", Rep1, {{"issystem", 1}});
        // No status row is called "Gone", so the folder lists leave this lead out, though the
        // new-lead poll does count such leads.
        lead("NoStat2", Rep2, {{"statusid", "Gone"}});
        // Rep 99 does not exist. The folder lists drop this lead even for the administrator, who
        // can still open it by id.
        lead("Orphan", 99);
    }

private slots:
    // One test object serves all functions, so the ids kept from the previous database must be
    // cleared before the office is built again.
    void init()
    {
        TestSupport::FreshDatabase();
        m_lead.clear();
        office();
    }

    void folders_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("folder");
        QTest::addColumn<QString>("expected");   // "!" when the folder is refused
        // Missing here are the marked and the archived leads, and also NoStat2 and Orphan, whose
        // status or rep has no row.
        QTest::newRow("admin active") << "Adm" << 0 << "Adm,Flag1,Man1,Man2,Rep1,Rep2,Rep3,Sys";
        QTest::newRow("admin deleted") << "Adm" << 1 << "Del1";
        // The active list without Flag1, the one lead with issystem set.
        QTest::newRow("admin non-system") << "Adm" << 2 << "Adm,Man1,Man2,Rep1,Rep2,Rep3,Sys";
        QTest::newRow("admin archive") << "Adm" << 3 << "Arc2,DelArc3";
        // For the administrator an unknown folder number means leads in all states. NoStat2 and
        // Orphan stay out here too.
        QTest::newRow("admin any other") << "Adm" << 7
                                         << "Adm,Arc2,Del1,DelArc3,Flag1,Man1,Man2,Rep1,Rep2,Rep3,Sys";
        // Man1 sees his own leads and those of the people directly below him: Rep1, Rep2 and Man2.
        // Rep3 reports to Man2, so his lead is one level too deep.
        QTest::newRow("manager active") << "Man1" << 0 << "Flag1,Man1,Man2,Rep1,Rep2";
        QTest::newRow("manager deleted") << "Man1" << 1 << "Del1";
        QTest::newRow("manager non-system") << "Man1" << 2 << "!";
        QTest::newRow("manager archive") << "Man1" << 3 << "Arc2";
        QTest::newRow("manager any other") << "Man1" << 7 << "!";
        QTest::newRow("second manager active") << "Man2" << 0 << "Man2,Rep3";
        // Rep3 reports to Man2, but his only archived lead is also marked for deletion, and that
        // keeps it out of a manager's archive.
        QTest::newRow("second manager archive") << "Man2" << 3 << "";
        QTest::newRow("rep active") << "Rep1" << 0 << "Flag1,Rep1";
        QTest::newRow("rep deleted") << "Rep1" << 1 << "Del1";
        QTest::newRow("rep non-system") << "Rep1" << 2 << "!";
        QTest::newRow("rep archive") << "Rep2" << 3 << "Arc2";
        QTest::newRow("rep marked and archived") << "Rep3" << 3 << "";
        QTest::newRow("rep any other") << "Rep3" << 9 << "!";
    }

    void folders()
    {
        QFETCH(QString, user);
        QFETCH(int, folder);
        QFETCH(QString, expected);
        signIn(roleOf(user), userId(user));
        Leads leads;
        bool hasData = false;
        const long role = roleOf(user);
        // Wrapped in a lambda so that the same choice of loader serves both the refused folders,
        // where the call must throw, and the normal ones.
        auto load = [&] {
            return role == RoleAdministrator ? leads.LoadArrayA(folder, hasData)
                 : role == RoleManager       ? leads.LoadArrayM(folder, hasData)
                                             : leads.LoadArrayS(folder, hasData);
        };
        if (expected == "!") {
            QVERIFY_THROWS_EXCEPTION(TwError, load());
            return;
        }
        const RowArray rows = load();
        // Column 5 is the last name, and the lists trim it: the lead stored as "Rep1 " is expected
        // as "Rep1".
        QCOMPARE(sortedColumn(rows, 5), expected);
        QCOMPARE(hasData, !expected.isEmpty());
        // Newest first, every row as the grid reads it.
        for (int r = 1; r < rows.RowCount(); ++r)
            QVERIFY(rows.Value(7, r - 1).toDateTime() >= rows.Value(7, r).toDateTime());
        // The column count is checked only where there are rows, so nothing is laid down about the
        // shape of an empty result.
        if (!rows.IsEmpty())
            QCOMPARE(rows.ColumnCount(), 13);
    }

    // The grid's folder index against the folder list: the same leads in the same order,
    // ties in the date included, with the list's status, region and rep texts; leads whose
    // status or rep has no row stay out, a status matches whatever the case of its letters.
    // Read whole, in a first part, and on a thread of its own over the database file (there
    // in spans of dates joined in order, some of them empty, or whole when the dates do not
    // split).
    void folderIndexMatchesTheList_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("folder");
        QTest::addColumn<int>("regions"); // 0: North and south
        QTest::addColumn<QString>("dates"); // %1: the month, 1 to 3
        QTest::addColumn<QString>("every"); // the date of every lead afterwards, as SQL
        // Only three different dates for 120 leads, so about forty share each one and the order
        // among equal dates is really put to the test.
        const QString days = QStringLiteral("2026-0%1-01 08:00:00");
        QTest::newRow("admin active") << "Adm" << 0 << 0 << days << "";
        QTest::newRow("admin deleted") << "Adm" << 1 << 0 << days << "";
        QTest::newRow("admin non-system") << "Adm" << 2 << 0 << days << "";
        QTest::newRow("admin archive") << "Adm" << 3 << 0 << days << "";
        QTest::newRow("admin any other") << "Adm" << 7 << 0 << days << "";
        QTest::newRow("manager active") << "Man1" << 0 << 0 << days << "";
        QTest::newRow("rep active") << "Rep1" << 0 << 0 << days << "";
        // More region codes than the index compares in turn before it hashes them.
        QTest::newRow("admin active, many regions") << "Adm" << 0 << 40 << days << "";
        QTest::newRow("admin active, days without a time") << "Adm" << 0 << 0 << "2026-0%1-01" << "";
        // With a single moment for all leads there is no range of dates to divide, so the threaded
        // reader has to read the folder whole.
        QTest::newRow("admin active, one time for all") << "Adm" << 0 << 0 << days << "'2026-02-01 08:00:00'";
        // An SQL expression, not a literal: it gives the texts "day 0" to "day 2", which sort but
        // cannot be read as dates.
        QTest::newRow("admin active, dates not times") << "Adm" << 0 << 0 << days << "'day ' || (leadid % 3)";
    }

    void folderIndexMatchesTheList()
    {
        QFETCH(QString, user);
        QFETCH(int, folder);
        QFETCH(int, regions);
        QFETCH(QString, dates);
        QFETCH(QString, every);
        exec("INSERT INTO Status (statusdescription) VALUES ('Hot')");
        // Together with the row 'Hot' above, "hot" and "HOT" must match whatever their case, while
        // "Gone" matches nothing and keeps its leads out.
        const QStringList statuses{"- New -", "hot", "HOT", "Gone", "Hot"};
        // A rep whose id is far beyond the others' too.
        exec("INSERT INTO Rep (repid, firstname, lastname, srvrole, manager) VALUES (100000, 'Far', 'Away', 3, ?)",
             {qint64(Man1)});
        // Rep 99 again has no row, so a sixth of the leads must be missing from both the list and
        // the index.
        const QList<qint64> reps{Adm, Rep1, Rep2, 99, Man1, 100000};
        // The different divisors mix the properties. Lead 5, for instance, gets rep 100000, a date
        // in March, status "hot" and, without numbered regions, "North"; it is neither marked nor
        // archived, has notes and is unread.
        for (int i = 0; i < 120; ++i) {
            addLead(QStringLiteral("Tie%1").arg(i), reps[(i * 7) % 6],
                    {{"datein", dates.arg(1 + i % 3)},
                     {"statusid", statuses[(i / 3) % 5]}, {"regioncode", regions ? QStringLiteral("R%1").arg(i % regions) : i % 4 ? "North" : "south"},
                     {"deleted", i % 9 == 0 ? 1 : 0}, {"substate", i % 13 == 0 ? 1 : 0},
                     {"issystem", i % 6 == 0 ? 1 : 0}, {"hasnotes", i % 2}, {"readlead", (i / 2) % 2}});
        }
        // SQLite keeps the text 'x' even in an integer column. List and index must agree on a rep
        // id that is not a number.
        addLead("TextRep", Rep1);
        exec("UPDATE Lead SET repid = 'x', datein = '2026-02-01 08:00:00' WHERE lname = 'TextRep'");
        if (!every.isEmpty())
            exec("UPDATE Lead SET datein = " + every);
        // The list loaded for the role is the yardstick; the index is then compared with it row by
        // row.
        const long role = roleOf(user);
        signIn(role, userId(user));
        Leads leads;
        bool hasData = false;
        const RowArray list = role == RoleAdministrator ? leads.LoadArrayA(folder, hasData)
                            : role == RoleManager       ? leads.LoadArrayM(folder, hasData)
                                                        : leads.LoadArrayS(folder, hasData);
        // More than four rows are needed so that the index limited to 3 below is truly a part and
        // must report itself incomplete.
        QVERIFY(list.RowCount() > 4);
        // The index keeps each row as an id plus numbers into tables of texts, which are resolved
        // here and compared with the list's columns: 8 is the lead id, 2 the status, 3 the region,
        // 4 the rep. It may call itself complete only when it holds all rows of the list.
        auto check = [&](const LeadFolderPages::FolderIndex &index, int rows) {
            QCOMPARE(int(index.ids.size()), rows);
            QCOMPARE(index.complete, rows == list.RowCount());
            for (int r = 0; r < rows; ++r) {
                QCOMPARE(index.ids[r], list.Value(8, r).toLongLong());
                QCOMPARE(index.statusTexts.at(index.status[r]), list.Value(2, r).toString());
                QCOMPARE(index.regionTexts.at(index.region[r]), list.Value(3, r).toString());
                QCOMPARE(index.repNames.at(index.rep[r]), list.Value(4, r).toString());
            }
        };
        check(LeadFolderPages::LoadIndex(role, folder), list.RowCount());
        check(LeadFolderPages::LoadIndex(role, folder, 3), 3);
        // A limit beyond the end of the folder must give the whole index, marked as complete.
        check(LeadFolderPages::LoadIndex(role, folder, list.RowCount() + 1), list.RowCount());
        // The reader gets the file and the query instead of the open connection, since a Qt
        // database connection may only be used in the thread that made it.
        LeadFolderPages::IndexReader reader(LeadFolderPages::DatabaseFile(),
                                            LeadFolderPages::IndexQueryFor(role, folder), {});
        check(reader.Take(), list.RowCount());
        LeadFolderPages::IndexReader widened(LeadFolderPages::DatabaseFile(),
                                             LeadFolderPages::IndexQueryFor(role, folder), {});
        // Calling Widen before the result is taken must not change which rows come back or their
        // order.
        widened.Widen();
        check(widened.Take(), list.RowCount());
    }

    // Pins the column positions the grid relies on, using the two leads in Rep1's active folder.
    // Row 0 is Flag1 from 09:10 and row 1 is Rep1 from 09:04.
    void gridRowColumns()
    {
        signIn(RoleSalesRep, Rep1);
        Leads leads;
        bool hasData = false;
        const RowArray rows = leads.LoadArrayS(0, hasData);
        QCOMPARE(rows.RowCount(), 2);
        // Flag1 came in later than Rep1.
        QCOMPARE(rows.Value(5, 1).toString(), QStringLiteral("Rep1"));
        QCOMPARE(rows.Value(2, 1).toString(), QStringLiteral("- New -"));
        QCOMPARE(rows.Value(4, 1).toString(), QStringLiteral("Ray One"));
        // The id is looked up under the name with its blank, although column 5 shows it trimmed.
        QCOMPARE(rows.Value(8, 1).toLongLong(), m_lead.value("Rep1 "));
        QCOMPARE(rows.Value(12, 1).toLongLong(), qint64(Rep1));
        QCOMPARE(rows.Value(QStringLiteral("LEADID"), 1).toLongLong(), m_lead.value("Rep1 "));
    }

    void pollTracksLargestLeadId()
    {
        signIn(RoleManager, Man1);
        Leads leads;
        // The largest id before the new leads arrive. Counting from it must give 0 until another
        // lead is inserted.
        const qint64 seen = Leads::GetLastLeadId();
        QCOMPARE(leads.GetNewCount(seen), 0);
        // Dated in the past and in the same second as the check: still new, by id.
        addLead("Late1", Rep1, {{"datein", "2001-01-01 00:00:00"}});
        // The poll does not require a status row, so this lead counts although the folders would
        // not list it.
        addLead("Now2", Rep2, {{"statusid", "Gone"}});
        addLead("Other3", Rep3);
        addLead("Marked1", Rep1, {{"deleted", 1}});
        // Late1 and Now2 count. Other3 belongs to a rep of Man2, and Marked1 is marked for
        // deletion.
        QCOMPARE(leads.GetNewCount(seen), 2);
        bool hasData = false;
        const RowArray rows = leads.LoadArray(QStringLiteral("M"), hasData, {seen});
        QVERIFY(!hasData);   // the poll leaves the flag alone
        QCOMPARE(rows.RowCount(), 2);
        QCOMPARE(rows.Value(QStringLiteral("lname"), 0).toString(), QStringLiteral("Late1"));   // oldest first
        QCOMPARE(rows.Value(QStringLiteral("statusid"), 1).toString(), QStringLiteral("Gone"));
        QCOMPARE(rows.Value(QStringLiteral("RepName"), 1).toString(), QStringLiteral("Rae Two"));

        signIn(RoleAdministrator, Adm);
        // The administrator also gets Other3, which makes three; the marked lead stays out for him
        // too.
        QCOMPARE(leads.GetNewCount(seen), 3);
        QCOMPARE(leads.LoadArray(QStringLiteral("S"), hasData, {seen}).RowCount(), 0);   // admin has no own leads
        // The letter for the kind of list is matched with its case: "A" works, "a" is refused.
        QVERIFY_THROWS_EXCEPTION(TwError, leads.LoadArray(QStringLiteral("a"), hasData, {seen}));
        const qint64 last = Leads::GetLastLeadId();
        QCOMPARE(leads.GetNewCount(last), 0);

        // A poll list keeps the names as stored.
        QCOMPARE(leads.LoadArray(QStringLiteral("A"), hasData, {0}).RowCount() > 0, true);
        signIn(RoleSalesRep, Rep1);
        // Counting from 0 takes in all ids. Unlike LoadArray above, this loader does set the flag.
        const RowArray mine = leads.LoadManagerArray(hasData, {0});
        QVERIFY(hasData);
        // The blank in "Rep1 " is kept here, unlike in the folder lists. A marked lead such as
        // Del1 would sort to the front and break the match.
        QVERIFY(sortedColumn(mine, 5).startsWith(QStringLiteral("Flag1,Late1,Rep1 ")));
    }

    // A tracking value such as "tracking:Rep2" is a placeholder: the real tracking id exists only
    // once the office is built, so search() looks it up by the lead's name.
    void search_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("tracking");
        QTest::addColumn<QString>("expected");
        QTest::newRow("admin by last name, any case") << "Adm" << "" << "re" << "" << "Rep1 ,Rep2,Rep3";
        // For the administrator the search ignores the state of a lead, so one that is only marked
        // and one that is also archived are both found.
        QTest::newRow("admin, every state") << "Adm" << "" << "del" << "" << "Del1,DelArc3";
        QTest::newRow("both names must match") << "Adm" << "zed" << "rep" << "" << "";
        QTest::newRow("by tracking id in lower case") << "Adm" << "" << "" << "tracking:Rep2" << "Rep2";
        QTest::newRow("manager finds only his leads") << "Man2" << "" << "rep" << "" << "Rep3";
        QTest::newRow("rep finds no marked and archived lead") << "Rep3" << "" << "Del" << "" << "";
        // Knowing the tracking id does not help: a rep still finds only leads of his own.
        QTest::newRow("rep, another rep's tracking id") << "Rep1" << "" << "" << "tracking:Rep2" << "";
    }

    void search()
    {
        QFETCH(QString, user);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, tracking);
        QFETCH(QString, expected);
        // All leads get the first name "Al", so "zed" fits none of them and the row with both
        // names must come back empty although "rep" alone would match.
        exec("UPDATE Lead SET fname='Al'");
        // mid(9) drops the nine characters of "tracking:" and leaves the name of the lead. The id
        // is turned to lower case to show that the search ignores case.
        if (tracking.startsWith("tracking:"))
            tracking = value("SELECT lower(trackingid) FROM Lead WHERE leadid=?", {m_lead.value(tracking.mid(9))}).toString();
        signIn(roleOf(user), userId(user));
        Leads leads;
        // Starts at -1, so a search that finds nothing must still set the count to 0.
        qint64 itemCount = -1;
        const RowArray rows = leads.Search(itemCount, first, last, tracking);
        QCOMPARE(itemCount, qint64(rows.RowCount()));
        QStringList names;
        for (int r = 0; r < rows.RowCount(); ++r)
            names << rows.Value(2, r).toString();   // ordered by last name
        QCOMPARE(names.join(','), expected);
    }

    // With all three fields empty the search is refused, instead of returning all leads. Number,
    // source and text are checked, not just the type of the error.
    void searchNeedsSomething()
    {
        signIn(RoleAdministrator, Adm);
        Leads leads;
        qint64 n = 0;
        try {
            leads.Search(n, QString(), QString(), QString());
            QFAIL("no error");
        } catch (const TwError &e) {
            QCOMPARE(e.number(), TwErr::InvalidSearch);
            QCOMPARE(e.source(), QStringLiteral("Search"));
            QCOMPARE(e.description(), QStringLiteral("Please enter valid search parameters"));
        }
    }

    void openOnlyWhatTheListsShow()
    {
        signIn(RoleSalesRep, Rep1);
        QVERIFY(Leads::CanOpen(m_lead.value("Rep1 ")));
        QVERIFY(!Leads::CanOpen(m_lead.value("Rep2")));
        signIn(RoleManager, Man1);
        QVERIFY(Leads::CanOpen(m_lead.value("Rep2")));
        // Rep3 reports to Man2, so the limit of one level applies to opening a lead as it does to
        // the lists.
        QVERIFY(!Leads::CanOpen(m_lead.value("Rep3")));
        signIn(RoleAdministrator, Adm);
        // The folder lists leave this lead out because its rep has no row, but the administrator
        // may open it all the same.
        QVERIFY(Leads::CanOpen(m_lead.value("Orphan")));
        // Without a known role nothing opens, not even a lead assigned to the signed-in rep id.
        signIn(0, Adm);
        QVERIFY(!Leads::CanOpen(m_lead.value("Adm")));
    }

    // The first value belongs to Adm, the lead being changed, and the second to Man1, which should
    // stay as it was unless the operation covers several leads.
    void bulkUpdates_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("check");     // a statement giving one text per lead, joined by ','
        QTest::addColumn<QString>("expected");
        const QString lead = "SELECT %1 FROM Lead WHERE lname IN ('Adm','Man1') ORDER BY lname";
        QTest::newRow("read") << "read" << lead.arg("readlead") << "1,0";
        QTest::newRow("archive") << "archive" << lead.arg("substate") << "1,0";
        QTest::newRow("unarchive") << "unarchive" << lead.arg("substate") << "0,0";
        QTest::newRow("status") << "status" << lead.arg("statusid") << "Hot,- New -";
        // The untouched lead shows the default region, whose text begins with a blank: the space
        // after the comma belongs to the value.
        QTest::newRow("region") << "region" << lead.arg("regioncode") << "South, -Unknown-";
        QTest::newRow("mark") << "mark" << lead.arg("deleted") << "1,0";
        QTest::newRow("unmark") << "unmark" << lead.arg("deleted") << "0,0";
        // The codes '  CAMP' and 'camp' both match "CAMP", so leading blanks and case are ignored
        // and both leads change.
        QTest::newRow("campaign behind blanks, any case") << "campaign" << lead.arg("regioncode") << "West,West";
        // Only the lead with owner code MINE gets the address; the other has the code OTHER and
        // its e-mail stays empty.
        QTest::newRow("owner e-mails of one owner code") << "owners" << lead.arg("owneremail") << "new@example.org,";
        QTest::newRow("delete") << "delete" << "SELECT lname FROM Lead WHERE lname IN ('Adm','Man1')" << "Man1";
    }

    void bulkUpdates()
    {
        QFETCH(QString, operation);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        const qint64 adm = m_lead.value("Adm");
        exec("UPDATE Lead SET leadcode='  CAMP', ownercode='MINE' WHERE leadid=?", {adm});
        exec("UPDATE Lead SET leadcode='camp', ownercode='OTHER' WHERE leadid=?", {m_lead.value("Man1")});
        Leads leads;
        if (operation == "read") leads.UpdateRead(adm);
        if (operation == "archive") leads.Archive(true, adm);
        // Archives first, since the lead starts unarchived and a final 0 would prove nothing
        // otherwise. The unmark case below does the same.
        if (operation == "unarchive") { leads.Archive(true, adm); leads.Archive(false, adm); }
        if (operation == "status") leads.UpdateStatus("Hot", adm);
        if (operation == "region") leads.UpdateRegion("South", adm);
        if (operation == "mark") leads.MarkLeadforDeletion(true, adm, "Deleted");
        if (operation == "unmark") { leads.MarkLeadforDeletion(true, adm, "Deleted"); leads.MarkLeadforDeletion(false, adm, ""); }
        if (operation == "campaign") leads.UpdateAdCampaign("West", "CAMP");
        if (operation == "owners") leads.UpdateAllOwnerEmails("new@example.org", "MINE");
        if (operation == "delete") leads.DeleteLead(adm);
        // An id no lead has changes nothing and raises nothing.
        leads.UpdateStatus("Hot", 9999);
        leads.UpdateRead(9999);

        QSqlQuery q = RecordStore::Select(GetConnection(), check, {}, "test");
        QStringList got;
        while (q.next())
            got << q.value(0).toString();
        QCOMPARE(got.join(','), expected);
        // One note in both cases: setting the mark writes it with the reason in brackets, and
        // taking the mark away neither adds a note nor removes the first.
        if (operation == "mark" || operation == "unmark") {
            QCOMPARE(count("SELECT COUNT(*) FROM LeadNotes WHERE leadid=?", {adm}), 1);
            QCOMPARE(value("SELECT notes FROM LeadNotes WHERE leadid=? AND notetype=4", {adm}).toString(),
                     QStringLiteral("Marked: [Deleted]"));
        }
    }

    void outboundLeadQueue()
    {
        const qint64 lead = m_lead.value("Rep1 ");
        Leads leads;
        QVERIFY(leads.SendLeadtoRep("ray@example.org", true, false, Rep1, lead));
        // Queued for another address as well: the rep's lead waits once for each.
        QVERIFY(leads.SendLeadtoRep("rae@example.org", false, false, Rep2, lead));
        QCOMPARE(count("SELECT COUNT(*) FROM OutboundLeadQueue WHERE leadid=?", {lead}), 2);
        // Each queueing wrote a note of its own, so the order by id is needed to get the first
        // one.
        QCOMPARE(value("SELECT notes FROM LeadNotes WHERE leadid=? ORDER BY leadnoteid", {lead}).toString(),
                 QStringLiteral("Lead queued for ray@example.org"));
        // The asterisk is deliberate: positions follow the order of the table's columns, so moving
        // or inserting a column there breaks the checks below.
        QSqlQuery q = RecordStore::Select(GetConnection(), "SELECT * FROM OutboundLeadQueue", {}, "test");
        QVERIFY(q.next());
        // The positions the mail engine reads.
        QCOMPARE(q.value(1).toLongLong(), lead);
        QCOMPARE(q.value(8).toString(), QStringLiteral("ray@example.org"));
        QCOMPARE(q.value(9).toLongLong(), 0);
        QCOMPARE(q.value(10).toLongLong(), 1);
        QCOMPARE(q.value(12).toLongLong(), 0);
        QCOMPARE(q.value("subtype").toLongLong(), 1);
        QCOMPARE(q.value("repid").toLongLong(), qint64(Rep1));
        // Closes the SELECT over the queue before the lead and its queue rows are deleted further
        // down.
        q.finish();

        bool hasData = false;
        const RowArray outbox = leads.LoadOutBox(hasData);
        QVERIFY(hasData);
        QCOMPARE(outbox.RowCount(), 2);
        QCOMPARE(outbox.Value(4, 0).toString(), QStringLiteral("ray@example.org"));

        QCOMPARE(leads.GetLeadRepID(lead), qint64(Rep1));
        // A lead that does not exist gives 0 and no error, so the caller has to tell 0 from a real
        // rep id.
        QCOMPARE(leads.GetLeadRepID(9999), 0);
        QVERIFY(leads.IsUnassignedRep(Sys));
        QVERIFY(!leads.IsUnassignedRep(0));

        // Deleting the lead must take both of its waiting rows along, or the queue would hold rows
        // without a lead.
        leads.DeleteLead(lead);
        QCOMPARE(count("SELECT COUNT(*) FROM OutboundLeadQueue"), 0);
        // The assignment resets the flag and passes the variable itself, because in C++ an
        // assignment yields its left operand.
        QVERIFY(!leads.LoadOutBox(hasData = false).RowCount());
    }

    // The Outbox's rows, read in stretches of their keys at once, come as the one statement
    // over the whole queue gives them, in the order the queue holds them: keys with gaps,
    // one row alone in its stretch, a row whose lead is gone.
    void outboxReadInStretchesKeepsTheQueue()
    {
        // A QHash returns its values in no particular order. That does not matter here, as the
        // rows only need some existing lead.
        const QList<qint64> leads = m_lead.values();
        Transaction tx(GetConnection());
        // The keys form groups with gaps between them: 3 to 5, 9 alone, 40 to 44, and 97 to 100.
        for (const qint64 id : {3, 4, 5, 9, 40, 41, 42, 43, 44, 97, 98, 99, 100})
            RecordStore::Execute(GetConnection(),
                                 "INSERT INTO OutboundLeadQueue (outboundleadid, leadid, recipientsemail) VALUES (?, ?, ?)",
                                 {id, leads.at(int(id % leads.size())), QStringLiteral("to%1@example.org").arg(id)}, "test");
        tx.commit();
        RecordStore::Execute(GetConnection(), "PRAGMA foreign_keys = OFF", {}, "test");
        RecordStore::Execute(GetConnection(),
                             "INSERT INTO OutboundLeadQueue (outboundleadid, leadid, recipientsemail) VALUES (60, 999999, 'gone')",
                             {}, "test");
        RecordStore::Execute(GetConnection(), "PRAGMA foreign_keys = ON", {}, "test");
        bool hasData = false;
        const RowArray whole = Leads().LoadOutBox(hasData);
        // Fourteen rows are in the queue, but the one with key 60 has no lead, and the Outbox
        // leaves it out.
        QCOMPARE(whole.RowCount(), 13);
        QStringList expected, read;
        for (int r = 0; r < whole.RowCount(); ++r)
            expected << whole.Value(0, r).toString() + QLatin1Char('|') + whole.Value(4, r).toString();
        // Key and address together identify a row, and the lists are compared unsorted, so a
        // stretch delivered out of turn would show.
        Leads::ReadOutBox([&](const RecordStore::RawRow &row) { read << row.Text(0) + QLatin1Char('|') + row.Text(4); });
        QCOMPARE(read, expected);
    }

    // A lead waits in the queue at most once for one rep and one kind of message: queueing it
    // again adds no row and no note, whatever became of the waiting row meanwhile.
    void leadWaitsOncePerRep_data()
    {
        QTest::addColumn<QString>("waiting");   // the row that waits: lead|repid|address|subtype|status
        QTest::addColumn<bool>("queued");
        QTest::newRow("same rep") << "own|5|ray@example.org|1|" << false;
        QTest::newRow("its send failed") << "own|5|ray@example.org|1|Connection refused" << false;
        QTest::newRow("being sent") << "own|5|ray@example.org|1|Sending" << false;
        QTest::newRow("same address, no rep id") << "own|0| RAY@example.org |1|" << false;
        QTest::newRow("another rep") << "own|6|rae@example.org|1|" << true;
        // A row of subtype 2 is another kind of message, so the lead may wait beside it for the
        // same rep.
        QTest::newRow("a Lead Update waits") << "own|5|ray@example.org|2|" << true;
        QTest::newRow("another lead waits") << "other|5|ray@example.org|1|" << true;
    }

    void leadWaitsOncePerRep()
    {
        QFETCH(QString, waiting);
        QFETCH(bool, queued);
        // split keeps empty parts, so a description ending in "|" still gives five fields, the
        // last one being an empty status.
        const QStringList w = waiting.split('|');
        const qint64 lead = m_lead.value("Rep1 ");
        const qint64 other = m_lead.value("Rep2");
        exec("INSERT INTO OutboundLeadQueue (leadid, repid, recipientsemail, subtype, status, attempts) "
             "VALUES (?, ?, ?, ?, ?, 1)",
             {w[0] == "own" ? lead : other, w[1].toLongLong(), w[2], w[3].toInt(), w[4]});
        Leads leads;
        // The return value says whether a row was added: false means the lead was waiting already,
        // not that something failed.
        QCOMPARE(leads.SendLeadtoRep("ray@example.org", false, false, Rep1, lead), queued);
        QCOMPARE(count("SELECT COUNT(*) FROM OutboundLeadQueue"), queued ? 2 : 1);
        QCOMPARE(count("SELECT COUNT(*) FROM LeadNotes WHERE leadid=? AND notes='Lead queued for ray@example.org'",
                       {lead}),
                 queued ? 1 : 0);
        // The waiting row keeps its attempts and its reason.
        QCOMPARE(count("SELECT COUNT(*) FROM OutboundLeadQueue WHERE attempts = 1 AND status = ?", {w[4]}), 1);
    }

    // The owner is told of a new rep when both addresses are present and differ. Blanks around the
    // own address are ignored, but case counts, so "ME@" and "me@" are two addresses.
    void reassign_data()
    {
        QTest::addColumn<QString>("ownerEmail");
        QTest::addColumn<QString>("myEmail");
        QTest::addColumn<bool>("queued");
        QTest::newRow("own lead") << "me@example.org" << " me@example.org " << false;
        QTest::newRow("no owner e-mail") << "" << "me@example.org" << false;
        QTest::newRow("no from-address") << "them@example.org" << "" << false;
        QTest::newRow("other installation") << "them@example.org" << "me@example.org" << true;
        QTest::newRow("differs in case only") << "ME@example.org" << "me@example.org" << true;
    }

    void reassign()
    {
        QFETCH(QString, ownerEmail);
        QFETCH(QString, myEmail);
        QFETCH(bool, queued);
        // The second argument is 0, the value for no mail account, and yet two of the rows expect
        // a message: this queue does not depend on that setting.
        setSettings("MYCODE", 0, myEmail);
        const qint64 lead = m_lead.value("Rep2");
        exec("UPDATE Lead SET owneremail=? WHERE leadid=?", {ownerEmail, lead});
        Leads leads;
        const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        leads.UpdateRep(Rep1, lead);
        QCOMPARE(leads.GetLeadRepID(lead), qint64(Rep1));
        QCOMPARE(value("SELECT notes FROM LeadNotes WHERE leadid=? AND notetype=1", {lead}).toString(),
                 QStringLiteral("Lead Manually Assigned to Ray One"));
        // The moment of the change, not the day's midnight.
        const QString stamp = value("SELECT notedate FROM LeadNotes WHERE leadid=?", {lead}).toString();
        QVERIFY2(before <= stamp && stamp <= QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                 qPrintable(stamp));
        QCOMPARE(count("SELECT COUNT(*) FROM OutboundEmailQueue"), queued ? 1 : 0);
        // The body is one "name: value" line per field, each ended by CR LF. An empty value, such
        // as repmi here, still keeps its line.
        if (queued) {
            const QString tracking = value("SELECT trackingid FROM Lead WHERE leadid=?", {lead}).toString();
            QCOMPARE(value("SELECT sendto FROM OutboundEmailQueue").toString(), ownerEmail);
            QCOMPARE(value("SELECT subject FROM OutboundEmailQueue").toString(),
                     QStringLiteral("** Rep Update ** Auto-generated from Tarnwick **DO NOT REMOVE"));
            QCOMPARE(value("SELECT body FROM OutboundEmailQueue").toString(),
                     "trackingid: " + tracking + "\r\nrepemail: ray@example.org\r\nrepfirst: Ray\r\n"
                     "replast: One\r\nrepmi: \r\nrepownername: Olga Owner\r\n");
        }
        // The same rep again: nothing more is written.
        leads.UpdateRep(Rep1, lead);
        QCOMPARE(count("SELECT COUNT(*) FROM LeadNotes WHERE leadid=?", {lead}), 1);
        // A lead that does not exist is passed over silently; an exception here would fail the
        // test.
        leads.UpdateRep(Rep1, 9999);
    }

    void reassignIsOneChange()
    {
        // When the message cannot be queued, neither the note nor the new rep stays.
        setSettings("MYCODE", 0, "me@example.org");
        const qint64 lead = m_lead.value("Rep2");
        exec("UPDATE Lead SET owneremail='them@example.org' WHERE leadid=?", {lead});
        // The trigger makes the insert of the message fail, which forces an error in the middle of
        // the re-assignment.
        exec("CREATE TRIGGER refuse BEFORE INSERT ON OutboundEmailQueue BEGIN SELECT RAISE(ABORT, 'queue full'); END");
        Leads leads;
        try {
            leads.UpdateRep(Rep1, lead);
            QFAIL("no error");
        } catch (const TwError &e) {
            QCOMPARE(e.source(), QStringLiteral("UpdateRep"));
        }
        // The old rep is back and no note is left, so note, rep and message are written as one
        // transaction that is undone together.
        QCOMPARE(leads.GetLeadRepID(lead), qint64(Rep2));
        QCOMPARE(count("SELECT COUNT(*) FROM LeadNotes"), 0);
        // A rep id without a rep row fails before anything is written.
        exec("DROP TRIGGER refuse");
        // The trigger is gone by now, so this error comes from the missing rep row alone.
        QVERIFY_THROWS_EXCEPTION(TwError, leads.UpdateRep(999, lead));
        QCOMPARE(count("SELECT COUNT(*) FROM LeadNotes"), 0);
    }

    void listsBeside()
    {
        exec("INSERT INTO LeadCustomColumns (columnname, leadtypeid) VALUES ('b', 1), ('A', 1)");
        Leads leads;
        bool hasData = false;
        // The helper sorts by character code, where capitals come before small letters, hence
        // "A,b".
        QCOMPARE(sortedColumn(leads.LoadCustomColumns(hasData), 0), QStringLiteral("A,b"));
        const RowArray report = leads.LoadReportList(1, hasData);
        // All thirteen leads of the office, including the marked, the archived and the orphaned
        // ones. Sys, the first one entered, leads the report.
        QCOMPARE(report.RowCount(), 13);
        QCOMPARE(report.Value(0, 0).toLongLong(), m_lead.value("Sys"));
        exec("DELETE FROM Lead");
        // Reset because the loads above may have set the flag, and an empty report must leave it
        // false.
        hasData = false;
        QVERIFY(leads.LoadReportList(2, hasData).IsEmpty());
        QVERIFY(!hasData);
    }
};

TW_TEST_MAIN_CORE(TestLeads)
#include "tst_leads.moc"
