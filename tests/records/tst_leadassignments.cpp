// Workflow action items: the conflict check the editor runs before adding one, removal by
// id, and the positions the record writes.

#include "leadassignments.h"
#include "modconnection.h"
#include "recordstore.h"
#include "testsupport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QtTest>

using TestSupport::Scalar;


// The tests cover the three things the collection does with an item: compare it with the stored
// ones, write and load it by column position, and remove it by its id. Each begins with a fresh
// database and stores the items it needs itself.
class TestLeadAssignments : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestSupport::FreshDatabase(); }

    // The expected number is the kind of conflict: 1 when the same item is already stored, rep
    // included, 2 when the event already has a "Re-Assign" for another rep, and 0 when there is
    // none. The identical item is looked for first, so it gives 1 even when it is a "Re-Assign".
    void checkforConflicts_data()
    {
        QTest::addColumn<QString>("eventCode");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("eventKind");
        QTest::addColumn<qint64>("repId");
        QTest::addColumn<qint64>("expected");
        // Stored: rep 1 takes the lead when the status becomes "Sold" ("4");
        // rep 2 is told when the stage becomes "O'Neil's desk".
        QTest::newRow("identical item") << "4" << "Re-Assign" << "SC" << qint64(1) << qint64(1);
        // The check for an identical item ignores case in both the action and the event kind.
        QTest::newRow("identical in other case") << "4" << "re-assign" << "sc" << qint64(1) << qint64(1);
        QTest::newRow("second re-assign of the event") << "4" << "Re-Assign" << "SC" << qint64(2) << qint64(2);
        QTest::newRow("notify for that event") << "4" << "Notify" << "SC" << qint64(2) << qint64(0);
        // Rep 2 has no such item, so the first check finds nothing, and the second one runs only
        // for the exact spelling "Re-Assign". The result is 0, where the row with the usual
        // spelling gives 2.
        QTest::newRow("lower-case re-assign skips the second count") << "4" << "re-assign" << "SC" << qint64(2) << qint64(0);
        QTest::newRow("re-assign of another status") << "3" << "Re-Assign" << "SC" << qint64(2) << qint64(0);
        QTest::newRow("same code, other event kind") << "4" << "Re-Assign" << "DC" << qint64(2) << qint64(0);
        QTest::newRow("stage with apostrophe, identical") << "O'Neil's desk" << "Notify" << "DC" << qint64(2) << qint64(1);
        QTest::newRow("stage with apostrophe, other rep") << "O'Neil's desk" << "Notify" << "DC" << qint64(3) << qint64(0);
        // The stage is the stored one in another case, but its stored item is a "Notify", so there
        // is no earlier re-assign to clash with.
        QTest::newRow("first re-assign of the stage") << "o'neil's DESK" << "Re-Assign" << "DC" << qint64(3) << qint64(0);
    }

    void checkforConflicts()
    {
        QFETCH(QString, eventCode);
        QFETCH(QString, action);
        QFETCH(QString, eventKind);
        QFETCH(qint64, repId);
        QFETCH(qint64, expected);
        LeadAssignments items;
        items.Create(1, QStringLiteral("SC"), QStringLiteral("Re-Assign"), QStringLiteral("4"), 0, true);
        items.Create(2, QStringLiteral("DC"), QStringLiteral("Notify"), QStringLiteral("O'Neil's desk"), 0, true);
        // The argument order differs from Create, which takes the rep, event kind, action and
        // code. Here it is code, action, event kind and rep. Three of them are strings, so a
        // mix-up would compile and simply find no conflict.
        QCOMPARE(items.CheckforConflicts(eventCode, action, eventKind, repId), expected);
    }

    void savedItemReadsBackByPosition()
    {
        LeadAssignments items;
        auto item = items.Create(5, QStringLiteral("DC"), QStringLiteral("Notify"), QStringLiteral("Closing"), 0, true);
        QVERIFY(item->ID() > 0);
        QCOMPARE(items.Item(QString::number(item->ID())), item);
        item->setAction(QStringLiteral("Re-Assign"));
        // The item already has its row, so the changed action is written over it. The check
        // further down that there is no second row confirms that nothing was inserted.
        QCOMPARE(item->Save(), item->ID());

        QSqlQuery q = RecordStore::Select(GetConnection(), QStringLiteral("SELECT * FROM LeadAssignments"), {}, "t");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), item->ID());
        QCOMPARE(q.value(1).toLongLong(), 5);
        QCOMPARE(q.value(2).toString(), QStringLiteral("DC"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("Re-Assign"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("Closing"));
        QVERIFY(!q.next());

        items.Load(LeadAssignments::All, {});
        QCOMPARE(items.Count(), 1);
        QCOMPARE(items.Item(1)->LeadEventID(), QStringLiteral("Closing"));
        QCOMPARE(items.Item(1)->RepID(), 5);

        // The collection holds one item before this call, so the count of 0 shows that a load of
        // an unknown kind empties it as well as throwing.
        QVERIFY_THROWS_EXCEPTION(TwError, items.Load(static_cast<LeadAssignments::LoadKind>(2), {}));
        QCOMPARE(items.Count(), 0);
    }

    void removeTakesAnIdNotAPosition()
    {
        RecordStore::Execute(GetConnection(),
                             QStringLiteral("INSERT INTO LeadAssignments (leadassignmntid, repid, leadevent, action, leadeventid) "
                                            "VALUES (3, 1, 'SC', 'Notify', '2'), (7, 1, 'SC', 'Notify', '3'), "
                                            "(12, 1, 'SC', 'Notify', '4')"),
                             {}, "t");
        LeadAssignments items;
        items.Load(LeadAssignments::All, {});
        QCOMPARE(items.Count(), 3);
        // With three items, 7 can't be a position, so this works only if Remove takes it as an id.
        // The rows 3 and 12 must survive, and the item with id 12 moves up to position 2.
        items.Remove(7);
        QCOMPARE(items.Count(), 2);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadAssignments WHERE leadassignmntid IN (3, 12)")), 2);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadAssignments")), 2);
        QCOMPARE(items.Item(2)->ID(), 12);

        // An id the collection does not hold fails before anything is deleted.
        QVERIFY_THROWS_EXCEPTION(TwError, items.Remove(2));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadAssignments")), 2);
    }
};

TW_TEST_MAIN_CORE(TestLeadAssignments)
#include "tst_leadassignments.moc"
