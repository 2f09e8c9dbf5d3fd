// The assignment engine on the database: the global limit with its candidates, the rules
// with their round robin, inactive reps and exceptions, failures that must assign nothing,
// and the workflow items that follow a status change.

#include "autoassignmentupdate.h"
#include "lead.h"
#include "leadfixture.h"
#include "leads.h"
#include "roles.h"
#include "testsupport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QtTest>

using namespace LeadFixture;

namespace {

// A lead held by this rep counts as unassigned: GetUnassignedRep returns this id, and repOf shows
// such a lead as "-Unassigned-".
constexpr qint64 Sys = 1;

// Mode 1 assigns by the global limit, mode 2 by the rules, and 0 does nothing. A limit of 0 means
// no limit. The settings row has to be made first, because the UPDATE would otherwise find no row
// to change.
void setMode(long mode, long limit = 0)
{
    setSettings("MINE", 0, "me@example.org");
    exec("UPDATE GeneralInfo SET AutoAssign = ?, autolimit = ?", {qint64(mode), qint64(limit)});
}

// Reps written as "Name:leads[:inactive][:hastw]"; each gets that many leads. Returns the
// ids by name.
QHash<QString, qint64> addReps(const QStringList &specs)
{
    // Names serve as keys, so they must differ within one call. The reps are inserted in the order
    // of the list, which the tests that expect the first rep depend on.
    QHash<QString, qint64> ids;
    for (const QString &spec : specs) {
        const QStringList parts = spec.split(':');
        // The flags are looked for anywhere in the parts, so their order is free. "Bob:0:inactive"
        // gives an inactive Bob without leads.
        const qint64 id = addRep(parts[0], "Rep", RoleSalesRep, 0, QString(), QString(), QString(),
                                 parts.contains("inactive"));
        if (parts.contains("hastw"))
            exec("UPDATE Rep SET hastw = 1 WHERE repid = ?", {id});
        // A missing or unreadable number counts as 0 and adds no leads.
        for (int i = 0; i < parts.value(1).toInt(); ++i)
            addLead("Held", id);
        ids.insert(parts[0], id);
    }
    return ids;
}

// Adds a rule and returns its id. The exception is either empty or exactly four entries: table,
// column, operator and value. It is written by a separate UPDATE, so a rule without one keeps
// whatever those columns hold by default.
qint64 addRule(const QString &name, const QString &table, const QString &field, const QString &op,
               const QString &value, const QStringList &exception = {})
{
    exec("INSERT INTO AutoAssignments (description, tablename, columnname, operator, columnvalue) VALUES (?, ?, ?, ?, ?)",
         {name, table, field, op, value});
    // Takes the highest id as that of the row just inserted, which holds as long as ids grow and
    // nothing else writes in between.
    const qint64 id = count("SELECT MAX(autoassignid) FROM AutoAssignments");
    if (!exception.isEmpty())
        exec("UPDATE AutoAssignments SET extable = ?, excolname = ?, excoloperator = ?, excolvalue = ? "
             "WHERE autoassignid = ?",
             {exception[0], exception[1], exception[2], exception[3], id});
    return id;
}

// noassigns is the counter the round robin compares; a test can start it above 0 to steer the
// choice.
void addRuleRep(qint64 ruleId, qint64 repId, qint64 noassigns = 0)
{
    exec("INSERT INTO Autoreps (autoassignid, repid, noassigns) VALUES (?, ?, ?)", {ruleId, repId, noassigns});
}

qint64 counter(qint64 ruleId, qint64 repId)
{
    return count("SELECT noassigns FROM Autoreps WHERE autoassignid = ? AND repid = ?", {ruleId, repId});
}

// Asks the table and not a Lead object, since the engine can move the row while the object still
// holds the former rep.
QString repOf(qint64 leadId)
{
    return value("SELECT r.firstname FROM Lead l INNER JOIN Rep r ON r.repid = l.repid WHERE l.leadid = ?", {leadId})
        .toString();
}

// Type 2 holds the notes on an assignment; type 0 is used here for notes on queueing and workflow
// items. Sorting by id gives the order of writing, which the tests compare as well.
QStringList notesOf(qint64 leadId, int type = 2)
{
    QStringList notes;
    QSqlQuery q = RecordStore::Select(GetConnection(),
                                      "SELECT notes FROM LeadNotes WHERE leadid = ? AND notetype = ? ORDER BY leadnoteid",
                                      {leadId, type}, "test");
    while (q.next())
        notes << q.value(0).toString();
    return notes;
}

// The engine works on the id passed in, so an empty Lead will do and the lead need not be loaded.
// The sending argument is left at its default.
void assign(qint64 leadId)
{
    Lead engine;
    engine.FindAssignments(leadId);
}

} // namespace

// The tests lay down settings, reps, rules and leads with plain SQL, run the engine through Lead,
// Leads or AutoAssignmentUpdate, and then judge it by the rows it leaves: the lead's rep, the rule
// counters, the notes and the outbound queue. Settings and rules have to be in place before a lead
// is assigned. Checking all these tables together matters because an assignment changes several of
// them, and a failure must undo them all.
class TestLeadAssignment : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestSupport::FreshDatabase(); }

    void nothingToDo_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("withRule");
        QTest::addColumn<bool>("leadExists");
        // Mode -1 means that setMode is not called at all, so the settings row stays missing.
        QTest::newRow("no settings row") << -1 << true << true;
        QTest::newRow("mode 0") << 0 << true << true;
        QTest::newRow("rule mode without rules") << 2 << false << true;
        QTest::newRow("rule mode, lead without a row") << 2 << true << false;
        QTest::newRow("global limit, lead without a row") << 1 << false << false;
    }

    void nothingToDo()
    {
        QFETCH(int, mode);
        QFETCH(bool, withRule);
        QFETCH(bool, leadExists);
        if (mode >= 0)
            setMode(mode);
        // A willing rep exists in every row, so a lead left where it was is due to the mode, the
        // rules or the lead and not to a lack of reps.
        const qint64 ann = addReps({"Ann:0"}).value("Ann");
        if (withRule)
            addRuleRep(addRule("All", "LeadCampaign", "Ad Campaign", "Like", ""), ann);
        // 999 is an id without a row.
        const qint64 lead = leadExists ? addLead("New", Sys) : 999;
        assign(lead);
        QCOMPARE(count("SELECT COUNT(*) FROM Lead WHERE repid = ?", {ann}), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM LeadNotes"), 0);
        // The sum over no rows is Null and reads as 0, so the check also holds where no rule was
        // added.
        QCOMPARE(count("SELECT SUM(noassigns) FROM Autoreps"), 0);
        // A missing settings row must read as mode 0, hence -1 is raised to 0.
        QCOMPARE(Lead().GetAutoAssignType(), long(qMax(mode, 0)));
        QCOMPARE(Lead().GetUnassignedRep(), Sys);
    }

    void globalLimit_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("reps");
        QTest::addColumn<QString>("assignedTo");
        QTest::addColumn<QStringList>("notes");
        const QString unassigned = "Lead unassigned because no Sales Rep found with leads under Global Limit";
        // An assignment leaves two notes, the reason first and the rep second.
        auto given = [](const QString &name) {
            return QStringList{"Lead assigned based on Global Limit", "Lead assigned to " + name + " Rep"};
        };
        QTest::newRow("no limit: least loaded") << 0 << QStringList{"Ann:2", "Bob:1", "Cy:3"} << "Bob" << given("Bob");
        // With equal loads the rep added first wins.
        QTest::newRow("tie: first rep") << 0 << QStringList{"Ann:1", "Bob:1"} << "Ann" << given("Ann");
        // A rep must be strictly under the limit: with 3, Ann's three leads rule her out and Bob's
        // two do not.
        QTest::newRow("under the limit") << 3 << QStringList{"Ann:3", "Bob:2"} << "Bob" << given("Bob");
        QTest::newRow("limit reached") << 3 << QStringList{"Ann:3", "Bob:4"} << "" << QStringList{unassigned};
        QTest::newRow("inactive rep left out") << 0 << QStringList{"Ann:0:inactive", "Bob:5"} << "Bob" << given("Bob");
        // Ann has no leads but is inactive, so she does not count as a rep under the limit and
        // nobody is left.
        QTest::newRow("limit reached, inactive rep under it")
            << 3 << QStringList{"Ann:0:inactive", "Bob:3"} << "" << QStringList{unassigned};
        // Reps with hastw set are passed over while another active rep can take the lead, even one
        // holding five more leads.
        QTest::newRow("own-program rep left out") << 0 << QStringList{"Ann:0:hastw", "Bob:5"} << "Bob" << given("Bob");
        // With only hastw reps there are no candidates, which is not the same as candidates who
        // have all reached the limit. The first active rep then gets the lead although her four
        // leads exceed the limit of 3.
        QTest::newRow("no candidate: first rep, whatever the limit")
            << 3 << QStringList{"Ann:4:hastw", "Bob:0:hastw"} << "Ann" << given("Ann");
        QTest::newRow("no candidate: first active rep")
            << 0 << QStringList{"Ann:0:inactive", "Bob:4:hastw"} << "Bob" << given("Bob");
        QTest::newRow("no rep at all, with a limit") << 3 << QStringList{} << "" << QStringList{unassigned};
        // Without a limit and without reps nothing is noted; the unassigned note in the row above
        // appears only when a limit is set.
        QTest::newRow("no rep at all, no limit") << 0 << QStringList{} << "" << QStringList{};
        QTest::newRow("only inactive reps") << 0 << QStringList{"Ann:0:inactive"} << "" << QStringList{};
    }

    void globalLimit()
    {
        QFETCH(int, limit);
        QFETCH(QStringList, reps);
        QFETCH(QString, assignedTo);
        QFETCH(QStringList, notes);
        setMode(1, limit);
        const auto ids = addReps(reps);
        // This rule fits any lead and has every rep ticked, so if mode 1 consulted the rules, a
        // counter would move and the sum below would not be 0.
        const qint64 rule = addRule("Everything", "LeadCampaign", "Ad Campaign", "Like", "");
        // The hash is walked in no fixed order, which does no harm because these rule reps must
        // not be used.
        for (const qint64 id : ids)
            addRuleRep(rule, id);
        const qint64 lead = addLead("New", Sys);
        assign(lead);
        QCOMPARE(repOf(lead), assignedTo.isEmpty() ? QStringLiteral("-Unassigned-") : assignedTo);
        QCOMPARE(notesOf(lead), notes);
        QCOMPARE(count("SELECT COUNT(*) FROM LeadNotes WHERE notetype <> 2"), 0);
        // The global limit leaves the rule counters and the hand-over date alone.
        QCOMPARE(count("SELECT SUM(noassigns) FROM Autoreps"), 0);
        // Still Null after a global assignment, unlike a re-assignment by a workflow item, which
        // sets the date.
        QVERIFY(value("SELECT dateassigned FROM Lead WHERE leadid = ?", {lead}).isNull());
    }

    // A run of leads is spread evenly over the rule's active reps, in the order they were
    // ticked; the inactive rep takes none and keeps his counter.
    void ruleRoundRobin()
    {
        setMode(2);
        const auto ids = addReps({"Ann:0", "Bob:0:inactive", "Cy:0"});
        // The name holds an apostrophe and double quotes, so it would break any SQL text it was
        // pasted into, and the note has to show it unchanged. The value is a list split at
        // semicolons, with one at the end.
        const qint64 west = addRule("West's \"best\"", "Lead", "State", "Equals", "CA;NV;");
        addRuleRep(west, ids["Ann"]);
        addRuleRep(west, ids["Bob"]);
        addRuleRep(west, ids["Cy"]);
        QStringList order;
        for (int i = 0; i < 6; ++i) {
            Lead lead;
            lead.setLname("New");
            // Every second lead has its state in lower case with a leading blank, and must match
            // all the same.
            lead.setState(i % 2 ? " nv" : "CA");
            lead.setRepID(Sys);
            const qint64 id = lead.Save();
            lead.FindAssignments(id);
            // The engine writes the new rep to the row only; the object keeps the rep it was saved
            // with.
            QCOMPARE(lead.RepID(), Sys);
            order << repOf(id);
            QCOMPARE(notesOf(id), (QStringList{"Lead assigned based on West's \"best\"",
                                                "Lead assigned to " + order.last() + " Rep"}));
        }
        // The lowest counter goes next and a tie goes to the rep ticked first. From 0 and 0 Ann
        // takes the first lead, Cy is then lower and takes the second, and at 1 and 1 it is Ann's
        // turn again, until both stand at 3.
        QCOMPARE(order, (QStringList{"Ann", "Cy", "Ann", "Cy", "Ann", "Cy"}));
        QCOMPARE(counter(west, ids["Ann"]), 3);
        QCOMPARE(counter(west, ids["Bob"]), 0);
        QCOMPARE(counter(west, ids["Cy"]), 3);
    }

    void ruleCounterPicksRep()
    {
        setMode(2);
        const auto ids = addReps({"Ann:0", "Bob:0:inactive", "Cy:0"});
        const qint64 rule = addRule("Any", "LeadCampaign", "Ad Campaign", "Like", "");
        addRuleRep(rule, ids["Ann"], 3);
        // Bob has the lowest counter but is inactive. Among the others Cy's 2 is below Ann's 3, so
        // Cy gets the lead and his counter rises to 3.
        addRuleRep(rule, ids["Bob"], 1);
        addRuleRep(rule, ids["Cy"], 2);
        const qint64 lead = addLead("New", Sys);
        assign(lead);
        QCOMPARE(repOf(lead), QStringLiteral("Cy"));
        QCOMPARE(counter(rule, ids["Cy"]), 3);
        QCOMPARE(counter(rule, ids["Ann"]), 3);
    }

    // Which rule gives the lead (state NV, city Reno, origin Text Import, campaign Spring
    // Mail, custom Budget High) its rep. Each rule has its own rep, named like the rule.
    void rules_data()
    {
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<QString>("assignedBy");
        // A lists neither spelling of NV; B's "nv" matches because Equals ignores case and
        // compares with each entry of the list.
        QTest::newRow("equals list") << QStringList{"A|Lead|State|Equals|CA;OR;", "B|Lead|State|Equals|ca;nv;"} << "B";
        // Like looks for the text inside the value and minds case: "re" is not in Reno, "Re" is.
        QTest::newRow("like, case counts") << QStringList{"A|Lead|City|Like|re", "B|Lead|City|Like|Re"} << "B";
        // The origin is read from the reserved2 column, which holds Text Import for this lead.
        QTest::newRow("origin") << QStringList{"A|Lead|Origin|Equals|text import"} << "A";
        // 89 is found within 89501, and the earliest matching rule takes the lead before the
        // others are tried.
        QTest::newRow("zip, county, country")
            << QStringList{"A|Lead|Zip|Like|89", "B|Lead|County|Equals|washoe", "C|Lead|Country|Equals|USA"} << "A";
        QTest::newRow("campaign") << QStringList{"A|LeadCampaign|Ad Campaign|Equals|spring mail"} << "A";
        // An empty Like value fits any value, but there has to be one: the lead has no entry for
        // Source, so the first rule fails and Budget decides.
        QTest::newRow("custom field")
            << QStringList{"A|LeadCustomColumns|Source|Like|", "B|LeadCustomColumns|Budget|Equals|high"} << "B";
        // The lead is in NV, so A matches, but its exception on Reno holds and the walk goes on to
        // B.
        QTest::newRow("exception holds, next rule")
            << QStringList{"A|Lead|State|Equals|NV|Lead|City|Equals|reno", "B|Lead|State|Equals|NV"} << "B";
        QTest::newRow("exception on the origin")
            << QStringList{"A|Lead|State|Equals|NV|Lead|Origin|Like|Import", "B|Lead|State|Like|"} << "B";
        // The lead's Budget is High, so the exception on "low" does not apply and A keeps the
        // lead.
        QTest::newRow("exception does not hold")
            << QStringList{"A|Lead|State|Equals|NV|LeadCustomColumns|Budget|Equals|low"} << "A";
        QTest::newRow("no rule matches: stays with the system rep")
            << QStringList{"A|Lead|State|Equals|CA", "B|Status|Status|Equals|Sold", "C|Stage|Stage|Like|"} << "";
        QTest::newRow("status") << QStringList{"A|Status|Status|Equals|sold;- new -"} << "A";
        // The doubled backslash is C++ escaping; the stored column name has a single one.
        QTest::newRow("region code") << QStringList{"A|RegionCodes|Region\\Distrib Code|Like|Unknown"} << "A";
        // The walk ends at the first rule that matches, even if none of its reps can take the
        // lead. B would fit any state but is not reached.
        QTest::newRow("first match has only inactive reps: later rules not tried")
            << QStringList{"A-inactive|Lead|State|Equals|NV", "B|Lead|State|Like|"} << "";
    }

    void rules()
    {
        QFETCH(QStringList, rules);
        QFETCH(QString, assignedBy);
        setMode(2);
        exec("INSERT INTO LeadCustomColumns (columnname, leadtypeid) VALUES ('Budget', 1), ('Source', 1)");
        const qint64 lead = addLead("New", Sys, {{"state", "NV"}, {"city", "Reno"}, {"zip", "89501"},
                                                 {"county", "Washoe"}, {"country", "USA"}, {"reserved2", "Text Import"},
                                                 {"leadcode", "Spring Mail"}});
        // Looks up the column's id by its name, so the test does not depend on the order in which
        // the two columns were numbered.
        exec("INSERT INTO customdata (customdata, leadcustomid, leadid) "
             "SELECT 'High', leadcustomid, ? FROM LeadCustomColumns WHERE columnname = 'Budget'",
             {lead});
        QHash<QString, qint64> ruleIds;
        for (const QString &r : rules) {
            const QStringList f = r.split('|');
            // mid(5) is empty for a rule of five parts and holds the four exception entries for
            // one of nine, just what addRule expects.
            const qint64 id = addRule(f[0], f[1], f[2], f[3], f[4], f.mid(5));
            // Cuts "A-inactive" down to "A", since the suffix is only a mark for this test and not
            // part of the rep's name.
            const QString repName = f[0].section('-', 0, 0);
            addRuleRep(id, addRep(repName, "Rep", RoleSalesRep, 0, {}, {}, {}, f[0].endsWith("-inactive")));
            ruleIds.insert(f[0], id);
        }
        assign(lead);
        // An unassigned lead must leave no trace at all: no note and no counter. The return also
        // keeps the lookup in ruleIds below from running with an empty name.
        if (assignedBy.isEmpty()) {
            QCOMPARE(repOf(lead), QStringLiteral("-Unassigned-"));
            QCOMPARE(notesOf(lead), QStringList());
            QCOMPARE(count("SELECT SUM(noassigns) FROM Autoreps"), 0);
            return;
        }
        QCOMPARE(repOf(lead), assignedBy);
        QCOMPARE(notesOf(lead), (QStringList{"Lead assigned based on " + assignedBy,
                                              "Lead assigned to " + assignedBy + " Rep"}));
        // A total of 1, together with 1 on the rule itself, shows that no other rule's counter
        // moved.
        QCOMPARE(count("SELECT SUM(noassigns) FROM Autoreps"), 1);
        QCOMPARE(count("SELECT noassigns FROM Autoreps WHERE autoassignid = ?", {ruleIds[assignedBy]}), 1);
    }

    // A failure anywhere assigns nothing: no rep, no counter, no note. The failure reaches
    // the caller with its own number and source.
    // Assign and Send: a lead a rule gives to a rep is queued for him with its note, once;
    // a rep without an address gets nothing queued; the global limit and plain assignment
    // queue nothing.
    void assignmentWithSending_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("send");
        QTest::addColumn<bool>("waiting");    // the lead already waits for the rep
        QTest::addColumn<int>("sending");     // AssignmentWriter::Sending
        QTest::addColumn<int>("rows");
        using S = AssignmentWriter::Sending;
        QTest::newRow("by rule, sent") << 2 << "ann@example.org" << true << false << int(S::Queued) << 1;
        // The waiting row has the status "refused" and still counts as waiting, so no second row
        // is added.
        QTest::newRow("by rule, already waiting") << 2 << "ann@example.org" << true << true << int(S::AlreadyWaiting) << 1;
        // An address of one blank counts as none. The rep still gets the lead; only the sending is
        // left out.
        QTest::newRow("by rule, rep without address") << 2 << " " << true << false << int(S::NoAddress) << 0;
        QTest::newRow("by rule, not sent") << 2 << "ann@example.org" << false << false << int(S::None) << 0;
        // The sending is asked for here too, but applies only to assignments made by a rule.
        QTest::newRow("global limit") << 1 << "ann@example.org" << true << false << int(S::None) << 0;
    }

    void assignmentWithSending()
    {
        QFETCH(int, mode);
        QFETCH(QString, address);
        QFETCH(bool, send);
        QFETCH(bool, waiting);
        QFETCH(int, sending);
        QFETCH(int, rows);
        setMode(mode);
        const qint64 ann = addReps({"Ann:0"}).value("Ann");
        // Ann has hastw set, so under the global limit she is no regular candidate and gets the
        // lead only as the first active rep. The flag must also reach the queue row, as checked
        // below.
        exec("UPDATE Rep SET email = ?, hastw = 1 WHERE repid = ?", {address, ann});
        addRuleRep(addRule("All", "LeadCampaign", "Ad Campaign", "Like", ""), ann);
        const qint64 lead = addLead("New", Sys);
        if (waiting)
            exec("INSERT INTO OutboundLeadQueue (leadid, repid, recipientsemail, status) VALUES (?, ?, ?, 'refused')",
                 {lead, ann, address});
        QCOMPARE(int(Lead().FindAssignments(lead, send)), sending);
        QCOMPARE(repOf(lead), QStringLiteral("Ann"));
        // A freshly queued row has an empty status. In the waiting case the only row is the
        // refused one, so none is expected here although the total is 1.
        QCOMPARE(count("SELECT COUNT(*) FROM OutboundLeadQueue WHERE status = ''"), waiting ? 0 : rows);
        QCOMPARE(count("SELECT COUNT(*) FROM OutboundLeadQueue"), rows);
        if (sending == int(AssignmentWriter::Sending::Queued)) {
            QCOMPARE(count("SELECT COUNT(*) FROM OutboundLeadQueue WHERE repid = ? AND recipientsemail = ? "
                           "AND recipienthastw = 1 AND subtype = 1 AND LENGTH(transid) = 32",
                           {ann, address}),
                     1);
            // After the assignment's own notes.
            QCOMPARE(notesOf(lead, 0), QStringList{"Lead queued for " + address});
            QVERIFY(count("SELECT MAX(leadnoteid) FROM LeadNotes WHERE notetype = 2") <
                    count("SELECT MAX(leadnoteid) FROM LeadNotes WHERE notetype = 0"));
        } else {
            QVERIFY(notesOf(lead, 0).isEmpty());
        }
    }

    // Each breakage is one SQL statement that runs after reps, rules and lead are in place, so the
    // setup itself succeeds and only the engine meets the damage.
    void failureAssignsNothing_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("source");
        // The first rule needs no custom values, so the failure comes at the second, when the walk
        // is already under way.
        QTest::newRow("custom values unreadable mid-walk") << "ALTER TABLE customdata RENAME TO customdata_gone"
                                                           << "FindAssignments";
        QTest::newRow("a rule names no lead field") << "UPDATE AutoAssignments SET tablename = 'Lead', columnname = 'Shoe size' WHERE "
                                                       "description = 'Second'"
                                                    << "FindAssignments";
        // The trigger aborts the insert of the note, a late step, so changes already made to the
        // lead and the counter have to be rolled back.
        QTest::newRow("note refused after the counter")
            << "CREATE TRIGGER no_notes BEFORE INSERT ON LeadNotes BEGIN SELECT RAISE(ABORT, 'disk full'); END"
            << "FindAssignments";
    }

    void failureAssignsNothing()
    {
        QFETCH(QString, breakage);
        QFETCH(QString, source);
        setMode(2);
        const auto ids = addReps({"Ann:0", "Bob:0"});
        addRuleRep(addRule("First", "Lead", "State", "Equals", "CA"), ids["Ann"]);
        addRuleRep(addRule("Second", "LeadCustomColumns", "Budget", "Like", ""), ids["Bob"]);
        // Fits any city, so a walk that merely skipped the failing second rule would give the lead
        // to Bob and be caught below.
        addRuleRep(addRule("Third", "Lead", "City", "Like", ""), ids["Bob"]);
        const qint64 lead = addLead("New", Sys, {{"state", "NV"}, {"city", "Reno"}});
        exec(breakage);
        try {
            assign(lead);
            QFAIL("the failure was not reported");
        } catch (const TwError &e) {
            QVERIFY2(e.description().startsWith("Error in FindLeads function: "), qPrintable(e.description()));
            QCOMPARE(e.source(), source);
        }
        QCOMPARE(repOf(lead), QStringLiteral("-Unassigned-"));
        QCOMPARE(count("SELECT SUM(noassigns) FROM Autoreps"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM LeadNotes"), 0);
    }

    // The run over every lead the system rep holds: each goes where the rules send it, a
    // lead already with a rep is left alone, and the first failing lead stops the run there.
    void updateAutoAssignments_data()
    {
        QTest::addColumn<int>("caLeads");
        QTest::addColumn<int>("nvLeads");
        QTest::addColumn<int>("failAt");       // the position of the lead that fails, 0 none
        QTest::addColumn<QString>("spread");   // leads per rep after the run
        // The 20 CA leads alternate between Ann and Bob, 10 each, and Ann already held one, hence
        // 11. The 10 NV leads go to Cy.
        QTest::newRow("30 leads under two rules") << 20 << 10 << 0 << "Ann=11 Bob=10 Cy=10 -Unassigned-=0";
        QTest::newRow("none unassigned") << 0 << 0 << 0 << "Ann=1 Bob=0 Cy=0 -Unassigned-=0";
        // Four leads are done before the failure: two for Ann on top of her own one, and two for
        // Bob. The other 26 of the 30 stay with the system rep.
        QTest::newRow("the fifth lead fails") << 20 << 10 << 5 << "Ann=3 Bob=2 Cy=0 -Unassigned-=26";
    }

    void updateAutoAssignments()
    {
        QFETCH(int, caLeads);
        QFETCH(int, nvLeads);
        QFETCH(int, failAt);
        QFETCH(QString, spread);
        setMode(2);
        const auto ids = addReps({"Ann:1", "Bob:0", "Cy:0"});
        addRuleRep(addRule("West", "Lead", "State", "Equals", "CA"), ids["Ann"]);
        // Read before the next rule is added, while the highest id is still that of West, so that
        // Bob joins the same rule as Ann.
        const qint64 west = count("SELECT MAX(autoassignid) FROM AutoAssignments");
        addRuleRep(west, ids["Bob"]);
        addRuleRep(addRule("Desert", "Lead", "State", "Equals", "NV"), ids["Cy"]);
        QList<qint64> leads;
        for (int i = 0; i < caLeads + nvLeads; ++i)
            leads << addLead("New", Sys, {{"state", i < caLeads ? "CA" : "NV"}});
        // The trigger refuses a new rep for one chosen lead only. Its id is put into the text
        // because SQLite allows no bound parameters in a trigger.
        if (failAt > 0)
            exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF repid ON Lead WHEN NEW.leadid = %1 "
                                "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                     .arg(leads.at(failAt - 1)));

        QList<int> told;
        try {
            // The callback hears of each lead before it is handled, and returning false ends the
            // run. Returning the comparison therefore also checks the total: a wrong one would
            // stop the run and show in the handled count.
            const auto result = AutoAssignmentUpdate::Run([&](int position, int total) {
                told << position;
                return total == caLeads + nvLeads;
            });
            QVERIFY2(failAt == 0, "the failing lead did not stop the run");
            QCOMPARE(result.total, caLeads + nvLeads);
            QCOMPARE(result.handled, caLeads + nvLeads);
        } catch (const TwError &e) {
            QVERIFY2(failAt > 0, qPrintable(e.description()));
            QVERIFY(e.description().contains(QLatin1String("disk full")));
        }
        // The failing lead was announced before it failed, so with failAt 5 there are five calls
        // though only four leads were assigned.
        QCOMPARE(told.size(), failAt > 0 ? failAt : caLeads + nvLeads);

        QStringList shown;
        // The names are in the order used by the expected text, and reps without leads show as 0.
        for (const char *rep : {"Ann", "Bob", "Cy", "-Unassigned-"})
            shown << QStringLiteral("%1=%2").arg(rep).arg(
                count("SELECT COUNT(*) FROM Lead l JOIN Rep r ON r.repid = l.repid WHERE r.firstname = ?", {rep}));
        QCOMPARE(shown.join(' '), spread);
        // The leads before the failing one keep their rep; it and those after it stay.
        if (failAt > 0)
            QCOMPARE(count("SELECT COUNT(*) FROM Lead WHERE repid = ? AND leadid < ?", {Sys, leads.at(failAt - 1)}), 0);
    }

    void updateAutoAssignmentsStopsWhenTold()
    {
        setMode(2);
        const auto ids = addReps({"Ann:0"});
        addRuleRep(addRule("All", "Lead", "State", "Equals", "CA"), ids["Ann"]);
        for (int i = 0; i < 5; ++i)
            addLead("New", Sys, {{"state", "CA"}});
        // Positions 1 and 2 are allowed. The call for position 3 returns false before that lead is
        // touched, which leaves 2 handled and 3 of the 5 with the system rep.
        const auto result = AutoAssignmentUpdate::Run([](int position, int) { return position <= 2; });
        QVERIFY(result.stopped);
        QCOMPARE(result.handled, 2);
        QCOMPARE(repOf(count("SELECT MIN(leadid) FROM Lead")), QStringLiteral("Ann"));
        QCOMPARE(count("SELECT COUNT(*) FROM Lead WHERE repid = ?", {Sys}), 3);
    }

    // A changed status runs its workflow items: notify queues a Lead Update, re-assign moves
    // the lead (dated) and, for a rep who runs the program himself, queues it to him too.
    void workflowItems()
    {
        const auto ids = addReps({"Ann:0", "Bob:0:hastw"});
        exec("UPDATE Rep SET email = firstname || '@example.org'");
        exec("INSERT INTO Status (statusdescription) VALUES ('Sold')");
        // Only the first two items may fire on Sold: the third has another code, and DC items look
        // at the stage, so one naming Sold must not react to a status of that name.
        exec("INSERT INTO LeadAssignments (repid, leadevent, action, leadeventid) VALUES "
             "(?, 'SC', 'Notify', '4'), (?, 'SC', 'Re-Assign', '4'), (?, 'SC', 'Notify', '3'), "
             "(?, 'DC', 'Notify', 'Sold')",
             {ids["Ann"], ids["Bob"], ids["Ann"], ids["Ann"]});
        Lead lead;
        lead.setLname("Sold");
        lead.setRepID(Sys);
        lead.setStatusid("- New -");
        const qint64 id = lead.Save();
        // The status "- New -" matches none of the items, so the queue stays empty.
        lead.ApplyLeadAssignments();
        QCOMPARE(count("SELECT COUNT(*) FROM OutboundLeadQueue"), 0);

        lead.setStatusid("Sold");
        // There is no save in between: the items are chosen by the status the object holds now.
        lead.ApplyLeadAssignments();
        QCOMPARE(repOf(id), QStringLiteral("Bob"));
        QVERIFY(!value("SELECT dateassigned FROM Lead WHERE leadid = ?", {id}).isNull());
        // Called directly, this moves the row only and the object keeps its rep, in contrast to a
        // save that runs the items.
        QCOMPARE(lead.RepID(), Sys);
        QCOMPARE(notesOf(id, 0), (QStringList{"Notification sent to Ann Rep", "Lead Re-Assigned to Bob Rep",
                                              "Assignment sent to Bob@example.org"}));
        QSqlQuery q = RecordStore::Select(GetConnection(),
                                          "SELECT repid, recipientsemail, recipienthastw, subtype, sendtomanager, reqrecpt "
                                          "FROM OutboundLeadQueue WHERE leadid = ? ORDER BY outboundleadid",
                                          {id}, "test");
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(q.value(0).toLongLong()).arg(q.value(1).toString())
                        .arg(q.value(2).toInt()).arg(q.value(3).toInt()).arg(q.value(4).toInt()).arg(q.value(5).toInt());
        // Both rows have subtype 2. Ann's comes from the notification; Bob's is queued because he
        // has hastw set, and carries that flag as 1.
        QCOMPARE(rows, (QStringList{QStringLiteral("%1 Ann@example.org 0 2 0 0").arg(ids["Ann"]),
                                    QStringLiteral("%1 Bob@example.org 1 2 0 0").arg(ids["Bob"])}));
    }

    // A stored lead saved with a new status or stage, or given a status by UpdateStatus,
    // sets off its items once; the status item of code 4 fires on "Sold" in any case.
    void savedChangesRunTheItems()
    {
        const auto ids = addReps({"Ann:0", "Bob:0"});
        exec("UPDATE Rep SET email = firstname || '@example.org'");
        exec("INSERT INTO LeadAssignments (repid, leadevent, action, leadeventid) VALUES "
             "(?, 'SC', 'Notify', '4'), (?, 'DC', 'Re-Assign', 'Underwriting')",
             {ids["Ann"], ids["Bob"]});
        const qint64 id = addLead("Buyer", Sys, {{"statusid", "Hot"}, {"currstate", "Initial Contact"}});
        const auto queued = [id] {
            return count("SELECT COUNT(*) FROM OutboundLeadQueue WHERE leadid = ? AND subtype = 2", {id});
        };
        Leads loaded;
        loaded.Load(Leads::ById, {id});
        // Refers to the record held by the collection, so the collection must not be reloaded
        // while this name is in use.
        Lead &lead = *loaded.Item(1);

        lead.setStatusid("sold");
        QVERIFY(lead.Save() > 0);
        QCOMPARE(queued(), 1);
        QCOMPARE(notesOf(id, 0), QStringList{"Notification sent to Ann Rep"});
        // The status has not changed since the last save, so nothing is queued a second time.
        lead.Save();
        QCOMPARE(queued(), 1);

        lead.setCurrentState("Underwriting");
        lead.Save();
        QCOMPARE(repOf(id), QStringLiteral("Bob"));
        // A save that sets off a re-assignment also brings the object's rep up to date. Without
        // that, the next Save would write the system rep back over Bob.
        QCOMPARE(lead.RepID(), ids["Bob"]);
        QCOMPARE(value("SELECT currstate FROM Lead WHERE leadid = ?", {id}).toString(), QStringLiteral("Underwriting"));
        lead.Save();
        QCOMPARE(repOf(id), QStringLiteral("Bob"));
        // Bob has no hastw here, so no note on a sent assignment follows, and the change of stage
        // does not repeat Ann's notification.
        QCOMPARE(notesOf(id, 0), (QStringList{"Notification sent to Ann Rep", "Lead Re-Assigned to Bob Rep"}));

        const qint64 other = addLead("Other", Sys, {{"statusid", "Hot"}});
        Leads().UpdateStatus("Sold", other);
        // The lead is already Sold, so the second call is no change and the queue still holds one
        // row.
        Leads().UpdateStatus("Sold", other);
        QCOMPARE(count("SELECT COUNT(*) FROM OutboundLeadQueue WHERE leadid = ?", {other}), 1);
        QCOMPARE(value("SELECT statusid FROM Lead WHERE leadid = ?", {other}).toString(), QStringLiteral("Sold"));
    }

    // An item that cannot be carried out takes the save back with it.
    void aFailingItemUndoesTheSave()
    {
        const auto ids = addReps({"Ann:0"});
        exec("INSERT INTO LeadAssignments (repid, leadevent, action, leadeventid) VALUES (?, 'SC', 'Notify', '4')",
             {ids["Ann"]});
        // Makes the Notify item fail when it tries to queue, after the save has started.
        exec("CREATE TRIGGER no_queue BEFORE INSERT ON OutboundLeadQueue BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        const qint64 id = addLead("Buyer", Sys, {{"statusid", "Hot"}});
        Leads loaded;
        loaded.Load(Leads::ById, {id});
        Lead &lead = *loaded.Item(1);
        lead.setStatusid("Sold");
        // The city has no workflow item of its own; it is changed to show that the whole save is
        // undone and not just the status.
        lead.setCity("Reno");
        QVERIFY_THROWS_EXCEPTION(TwError, lead.Save());
        QCOMPARE(value("SELECT statusid FROM Lead WHERE leadid = ?", {id}).toString(), QStringLiteral("Hot"));
        // Asks only that the new city was not stored, so the test does not depend on the value the
        // fixture gives.
        QVERIFY(value("SELECT city FROM Lead WHERE leadid = ?", {id}).toString() != QStringLiteral("Reno"));
        QCOMPARE(count("SELECT COUNT(*) FROM LeadNotes"), 0);
        try {
            // The second way to change a status has to keep the same promise: if the item fails,
            // the caller gets the error and the row still says Hot.
            Leads().UpdateStatus("Sold", id);
            QFAIL("the failure was not reported");
        } catch (const TwError &) {
        }
        QCOMPARE(value("SELECT statusid FROM Lead WHERE leadid = ?", {id}).toString(), QStringLiteral("Hot"));
    }
};

TW_TEST_MAIN_CORE(TestLeadAssignment)
#include "tst_leadassignment.moc"
