// Assignment rules and their reps: the positions the engine reads, the duplicate-name
// message, and the reps that go with a deleted rule.

#include "autoassignments.h"
#include "modconnection.h"
#include "recordstore.h"
#include "testsupport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QtTest>

using TestSupport::Scalar;

namespace {

// Makes and stores a rule that differs from its siblings only by name. The arguments after the
// name are the id, 0 for a rule without a row yet, then column, value, table and operator, then
// the Ex fields in another order: column, value, operator, table. The closing true makes Create
// write the row at once; loadKindsAndKeys passes false there and finds no row.
std::shared_ptr<Autoassignment> newRule(Autoassignments &rules, const QString &name)
{
    return rules.Create(name, 0, QStringLiteral("State"), QStringLiteral("NY;NJ;"), QStringLiteral("Lead"),
                        QStringLiteral("Equals"), QStringLiteral("City"), QStringLiteral("Newark"),
                        QStringLiteral("Like"), QStringLiteral("Lead"), true);
}
} // namespace

// The tests change rules and reps through the collections and then check the tables with plain
// SQL, so a fault shared by the saving and the loading code can't hide itself. Several of them go
// on to load the rows back, which checks the way from row to object as well.
class TestAutoassignments : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function, so the checks below can use absolute row
    // counts whatever order the tests run in.
    void init() { TestSupport::FreshDatabase(); }

    void savedRuleReadsBackByPosition()
    {
        Autoassignments rules;
        auto rule = newRule(rules, QStringLiteral("East coast"));
        QVERIFY(rule->AutoAssignID() > 0);
        // Create was given id 0, yet the rule is found under its new id. A string passed to Item
        // is a key, while the plain number in Item(1) further down is a position counted from 1.
        QCOMPARE(rules.Item(QString::number(rule->AutoAssignID())), rule);

        // The engine reads positions 0, 1, 2, 4, 5, 6 of SELECT *.
        QSqlQuery q = RecordStore::Select(GetConnection(), QStringLiteral("SELECT * FROM AutoAssignments"), {}, "t");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), rule->AutoAssignID());
        QCOMPARE(q.value(1).toString(), QStringLiteral("East coast"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("NY;NJ;"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("State"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("Lead"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("Equals"));

        // Loading replaces what the collection holds: the created rule is already in it, and the
        // count must still be 1 afterwards.
        rules.Load(Autoassignments::ById, {rule->AutoAssignID()});
        QCOMPARE(rules.Count(), 1);
        auto loaded = rules.Item(1);
        QCOMPARE(loaded->Autoname(), QStringLiteral("East coast"));
        QCOMPARE(loaded->ColumnName(), QStringLiteral("State"));
        QCOMPARE(loaded->ColumnValue(), QStringLiteral("NY;NJ;"));
        QCOMPARE(loaded->TableName(), QStringLiteral("Lead"));
        QCOMPARE(loaded->Operator(), QStringLiteral("Equals"));
        QCOMPARE(loaded->ExColName(), QStringLiteral("City"));
        QCOMPARE(loaded->ExColValue(), QStringLiteral("Newark"));
        QCOMPARE(loaded->ExOperator(), QStringLiteral("Like"));
        QCOMPARE(loaded->ExTable(), QStringLiteral("Lead"));
        QCOMPARE(loaded->AutoRepObject().Count(), 0);

        // A rule rep: positions 0..2, and a counter that starts at 0.
        auto rep = loaded->AutoRepObject().Create(0, rule->AutoAssignID(), 42, true);
        // The rep was created for rep 42 with id 0 and got its own row id. Changing it to 43 and
        // saving must rewrite that row, so Save returns the first id again and the table holds a
        // single row.
        QVERIFY(rep->ID() > 0);
        const qint64 firstId = rep->ID();
        rep->setRepID(43);
        QCOMPARE(rep->Save(), firstId);
        QSqlQuery r = RecordStore::Select(GetConnection(), QStringLiteral("SELECT * FROM Autoreps"), {}, "t");
        QVERIFY(r.next());
        QCOMPARE(r.value(0).toLongLong(), firstId);
        QCOMPARE(r.value(1).toLongLong(), rule->AutoAssignID());
        QCOMPARE(r.value(2).toLongLong(), 43);
        // The counter is read by column name, since its position isn't part of the layout checked
        // here.
        QCOMPARE(r.value(QStringLiteral("noassigns")).toLongLong(), 0);
        QVERIFY(!r.next());

        // A rule id without a row writes nothing.
        loaded->setAutoAssignID(9999);
        // Save reports the missing row by returning 0 and raises no error. The object keeps its id
        // of 9999, so the return value is what tells a caller that nothing was stored.
        QCOMPARE(loaded->Save(), 0);
        QCOMPARE(loaded->AutoAssignID(), 9999);
    }

    // Names are compared without regard to case. The first attempt creates "EAST COAST" as a new
    // rule, the second renames the stored "West" to "east coast" and saves it; both clash with
    // "East coast" and must raise the same error.
    void secondRuleOfTheSameNameIsRefused()
    {
        Autoassignments rules;
        newRule(rules, QStringLiteral("East coast"));
        auto other = newRule(rules, QStringLiteral("West"));
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                if (attempt == 0) {
                    newRule(rules, QStringLiteral("EAST COAST"));
                } else {
                    other->setAutoname(QStringLiteral("east coast"));
                    other->Save();
                }
                QFAIL("a second rule of the same name was stored");
            } catch (const TwError &e) {
                QCOMPARE(e.number(), int32_t(TwErr::Fail));
                QCOMPARE(e.source(), QStringLiteral("Saving AutoAssignment"));
                QCOMPARE(e.description(),
                         QStringLiteral("There is an Assignment with this Description in the database already"));
            }
        }
        // The refused rule must not stay behind in the collection, which still holds the two rules
        // made before the loop. The row of "West" also keeps its old name after the failed rename.
        QCOMPARE(rules.Count(), 2);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM AutoAssignments")), 2);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM AutoAssignments WHERE description='West'")), 1);
    }

    // Storing a rule's reps means deleting the old rows and creating new ones, and the new rows
    // count from 0 again, even for a rep who was there before.
    void savingTheRepsStartsTheirCountersAgain()
    {
        Autoassignments rules;
        auto rule = newRule(rules, QStringLiteral("East coast"));
        AutoReps &reps = rule->AutoRepObject();
        for (qint64 rep : {1, 2, 3})
            reps.Create(0, rule->AutoAssignID(), rep, true);
        // The counters are set to 5, 3 and 0 directly in the table. Without these values a sum of
        // 0 at the end would prove nothing; had the old counters survived for reps 1 and 2, it
        // would be 8.
        RecordStore::Execute(GetConnection(),
                             QStringLiteral("UPDATE Autoreps SET noassigns = CASE repid WHEN 1 THEN 5 WHEN 2 THEN 3 ELSE 0 END"),
                             {}, "t");

        reps.RemoveAll(rule->AutoAssignID());
        reps.Clear();
        for (qint64 rep : {1, 2})
            reps.Create(0, rule->AutoAssignID(), rep, true);
        // Reloading makes the count come from the stored rows and not from the objects just
        // created.
        reps.Load(AutoReps::OfRule, {rule->AutoAssignID()});
        QCOMPARE(reps.Count(), 2);
        QCOMPARE(Scalar(QStringLiteral("SELECT SUM(noassigns) FROM Autoreps")), 0);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Autoreps WHERE repid=3")), 0);

        reps.RemoveOne(rule->AutoAssignID(), 2);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Autoreps")), 1);
    }

    // Three rules with two reps each give six rep rows. One rule is deleted through the collection
    // and one through its own object, and both ways must take the reps along, which leaves one
    // rule and two reps.
    void deletingARuleTakesItsRepsAlong()
    {
        Autoassignments rules;
        auto gone = newRule(rules, QStringLiteral("East coast"));
        auto kept = newRule(rules, QStringLiteral("West"));
        auto alsoGone = newRule(rules, QStringLiteral("South"));
        for (const auto &rule : {gone, kept, alsoGone}) {
            rule->AutoRepObject().Create(0, rule->AutoAssignID(), 1, true);
            rule->AutoRepObject().Create(0, rule->AutoAssignID(), 2, true);
        }

        rules.Delete(gone->AutoAssignID());
        QVERIFY(alsoGone->Delete());
        rules.Delete(12345);   // no such rule: no error

        QCOMPARE(rules.Count(), 3);   // the collection is not touched
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM AutoAssignments")), 1);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Autoreps")), 2);
        // The total of two would also fit if the wrong reps had been deleted, so this ties the
        // remaining rows to the rule that was kept.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Autoreps WHERE autoassignid=?"), {kept->AutoAssignID()}), 2);

        // A new rule does not inherit anybody's reps.
        auto fresh = newRule(rules, QStringLiteral("North"));
        // Should the database hand out a deleted rule's id again, reps left behind under that id
        // would turn up here.
        fresh->AutoRepObject().Load(AutoReps::OfRule, {fresh->AutoAssignID()});
        QCOMPARE(fresh->AutoRepObject().Count(), 0);
    }

    void loadKindsAndKeys()
    {
        Autoassignments rules;
        // With false as the last argument the rule lives in the collection alone, under the key
        // "0" taken from its unsaved id.
        auto unsaved = rules.Create(QStringLiteral("draft"), 0, {}, {}, {}, {}, {}, {}, {}, {}, false);
        QCOMPARE(rules.Item(QStringLiteral("0")), unsaved);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM AutoAssignments")), 0);

        newRule(rules, QStringLiteral("East coast"));
        newRule(rules, QStringLiteral("West"));
        // Only "West" gets the region, so loading by region must leave out "East coast" and also
        // drop the unsaved draft from the collection.
        RecordStore::Execute(GetConnection(),
                             QStringLiteral("UPDATE AutoAssignments SET regioncode='North' WHERE description='West'"), {}, "t");
        rules.Load(Autoassignments::OfRegion, {QStringLiteral("North")});
        QCOMPARE(rules.Count(), 1);
        QCOMPARE(rules.Item(1)->Autoname(), QStringLiteral("West"));

        // RemoveAll goes by column and value. Both stored rules were made with "State" and
        // "NY;NJ;", so the table ends up empty.
        rules.RemoveAll(QStringLiteral("State"), QStringLiteral("NY;NJ;"));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM AutoAssignments")), 0);

        // The cast produces a value that is not a load kind. Load must throw, and the collection
        // is empty afterwards.
        QVERIFY_THROWS_EXCEPTION(TwError, rules.Load(static_cast<Autoassignments::LoadKind>(5), {}));
        QCOMPARE(rules.Count(), 0);
        AutoReps reps;
        // This unsaved rep gives the collection something to lose, so the count of 0 after the
        // failed load shows that it was emptied.
        reps.Create(0, 1, 1, false);
        QVERIFY_THROWS_EXCEPTION(TwError, reps.Load(static_cast<AutoReps::LoadKind>(4), {1}));
        QCOMPARE(reps.Count(), 0);
        // A rule without reps is not an error; it loads as an empty list.
        reps.Load(AutoReps::OfRule, {77});
        QCOMPARE(reps.Count(), 0);
    }
};

// The .moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
TW_TEST_MAIN_CORE(TestAutoassignments)
#include "tst_autoassignments.moc"
