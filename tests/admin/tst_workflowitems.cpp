// The workflow action items window: the event tree, a rep dropped on an event with every
// check and message, removal of exactly the chosen item, and items whose stage, status
// code or rep is gone listed so they can be removed.

#include "frmpath.h"
#include "messageservice.h"
#include "recordstore.h"
#include "modconnection.h"
#include "testsupport.h"
#include "windowsupport.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QTreeWidget>
#include <QtTest>

using TestSupport::Exec;
using TestSupport::Scalar;

namespace {

// Reads the table itself rather than the window, so a test compares what was really stored. The
// rows come back in the shape Seed takes, sorted by key, so an expected list can be written in the
// order the items were added.
QStringList StoredItems()
{
    QStringList rows;
    QSqlQuery q = RecordStore::Select(GetConnection(),
                                      QStringLiteral("SELECT leadevent, leadeventid, action, repid FROM LeadAssignments "
                                                     "ORDER BY leadassignmntid"),
                                      {}, QStringLiteral("test"));
    while (q.next())
        rows << QStringLiteral("%1/%2/%3/%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                   q.value(3).toString());
    return rows;
}

// "SC/4/Notify/2": event, event id, action, rep.
void Seed(const QString &item)
{
    // The slash is the separator, so no part may contain one, and all four parts must be present
    // because they are indexed without a check.
    const QStringList p = item.split(QLatin1Char('/'));
    // Writing straight to the table passes by the window's checks, which lets a test store items
    // the window would refuse, such as one for a stage that does not exist.
    Exec(QStringLiteral("INSERT INTO LeadAssignments (leadevent, leadeventid, action, repid) VALUES (?, ?, ?, ?)"),
         {p[0], p[1], p[2], p[3].toLongLong()});
}

// Gives the direct children only, in tree order, by the text of the first column. The node is
// dereferenced at once, so a key that Node does not find must not be passed on to here.
QStringList Children(const QTreeWidgetItem *node)
{
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

} // namespace

// Each case starts from a new database with two reps and two stages, seeds its items, opens the
// window, and drives it through DropRep or the remove action. Results are judged from three sides:
// the stored rows, the recorded message boxes and the tree. Node keys tell the kinds apart: "~"
// and a stage name, "@" and a status code, "|" and the id of a stored item.
class TestWorkflowItems : public QObject
{
    Q_OBJECT
    QList<MessageRequest> m_boxes;
    // The recorder gets the address of this member, so a test can still change the answer after
    // init has run.
    QMessageBox::StandardButton m_reply = QMessageBox::Yes;
    // Set by Open and released in cleanup; the helpers that reach into the window need Open to
    // have run first.
    std::unique_ptr<frmPath> w;

    // A wrong name or type ends the whole test program through qFatal with the name printed, so
    // callers use the result without a null check. The window owns the control, and the pointer
    // dies with it in cleanup.
    template <class T> T *Child(const char *name) const
    {
        T *c = w->findChild<T *>(QLatin1String(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    // Called after the case has seeded its items, so that they are in the table when the window
    // builds its tree.
    void Open()
    {
        w = std::make_unique<frmPath>();
        w->show();
    }
    // DropRep is handed only the target node, so the rep has to be chosen in the list beforehand.
    // A failing QVERIFY returns from this helper alone: the test is marked failed, but its next
    // lines still run.
    void SelectRep(const QString &name)
    {
        auto *reps = Child<QListWidget>("lstRep");
        const auto found = reps->findItems(name, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        reps->setCurrentItem(found.first());
    }
    // Builds the tree key of the item with the lowest id, which is the first one seeded. MIN gives
    // one row even for an empty table, with a null value, and the key would then be a bare "|".
    QString FirstItemKey() const
    {
        QSqlQuery q = RecordStore::Select(GetConnection(),
                                          QStringLiteral("SELECT MIN(leadassignmntid) FROM LeadAssignments"), {},
                                          QStringLiteral("test"));
        q.next();
        return QLatin1Char('|') + q.value(0).toString();
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so no drop sees
    // the rows or boxes of the one before.
    void init()
    {
        TestSupport::FreshDatabase();
        // The ids are fixed because the item strings name reps by id: "SC/4/Notify/2" is Ann
        // Archer, and 3 in the last place is Bob Baker.
        Exec(QStringLiteral("INSERT INTO Rep (repid, firstname, lastname, srvrole) VALUES (2, 'Ann', 'Archer', 3), "
                            "(3, 'Bob', 'Baker', 3)"));
        Exec(QStringLiteral("INSERT INTO state (statename) VALUES ('Initial Contact'), ('Underwriting')"));
        m_boxes.clear();
        m_reply = QMessageBox::Yes;
        // From here on boxes are collected in m_boxes and answered with m_reply, so no test waits
        // for a user.
        TestSupport::RecordBoxes(m_boxes, &m_reply);
    }
    // Runs after failed cases too, so the window is gone before the next init renews the database.
    void cleanup() { w.reset(); }

    void emptyTreeShowsEveryEvent()
    {
        Open();
        QCOMPARE(w->windowTitle(), QStringLiteral("Custom Lead Actions"));
        QTreeWidgetItem *root = w->Node(QStringLiteral("ROOT"));
        QVERIFY(root);
        QCOMPARE(root->text(0), QStringLiteral("Change Events"));
        QCOMPARE(Children(root), (QStringList{"Department Change", "Status Change"}));
        // The first entry is not one that init inserts. These three take child positions 0 to 2,
        // which the orphan test relies on when it asks for child 3.
        QCOMPARE(Children(w->Node(QStringLiteral("DC"))), (QStringList{" -Unknown-", "Initial Contact", "Underwriting"}));
        // In this order the status codes are 1 to 4, so "@1" is None and "@4" is Sold.
        QCOMPARE(Children(w->Node(QStringLiteral("SC"))), (QStringList{"None", "In Progress", "Rejected", "Sold"}));
        QVERIFY(w->Node(QStringLiteral("~Underwriting"))->isExpanded() || w->Node(QStringLiteral("DC"))->isExpanded());
        auto *reps = Child<QListWidget>("lstRep");
        QCOMPARE(reps->count(), 2); // the system rep is not offered
        QCOMPARE(Child<QComboBox>("cboAction")->currentText(), QStringLiteral("Notify"));
        QVERIFY(m_boxes.isEmpty());
    }

    void drops_data()
    {
        QTest::addColumn<QStringList>("seed");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("target"); // a node key; "item" the first stored item
        QTest::addColumn<QString>("rep");    // empty: none selected
        // A third form is "-": the drop is ignored without any box. Other text is the title and
        // message of the refusal, joined by ": ".
        QTest::addColumn<QString>("refusal"); // empty: the confirmation is asked
        // The whole table after the drop, seeded items included, oldest first.
        QTest::addColumn<QStringList>("stored");
        const QString conflict = QStringLiteral("Duplicate Record Exists: ");
        QTest::newRow("notify on Sold") << QStringList() << "Notify" << "@4" << "Ann Archer" << QString()
                                        << QStringList{"SC/4/Notify/2"};
        QTest::newRow("same item twice") << QStringList{"SC/4/Notify/2"} << "Notify" << "@4" << "Ann Archer"
                                         << conflict + "You can not add duplicate action items"
                                         << QStringList{"SC/4/Notify/2"};
        // The limit on re-assignments counts per event, not per rep: Bob is refused because Ann's
        // item is already there. The next row shows that a Notify is not held back by it.
        QTest::newRow("second re-assign, other rep")
            << QStringList{"DC/Underwriting/Re-Assign/2"} << "Re-Assign" << "~Underwriting" << "Bob Baker"
            << conflict + "You can not add multiple Re-Assignments on the same program event"
            << QStringList{"DC/Underwriting/Re-Assign/2"};
        QTest::newRow("notify beside a re-assign")
            << QStringList{"DC/Underwriting/Re-Assign/2"} << "Notify" << "~Underwriting" << "Bob Baker" << QString()
            << QStringList{"DC/Underwriting/Re-Assign/2", "DC/Underwriting/Notify/3"};
        QTest::newRow("re-assign on Initial Contact")
            << QStringList() << "Re-Assign" << "~Initial Contact" << "Ann Archer"
            << "Can NOT Perform Action: You can NOT add re-assignment items to the Initial Sales stage.\n"
               "Please add assignments to this stage using the Auto Assignment screen."
            << QStringList();
        QTest::newRow("notify on Initial Contact") << QStringList() << "Notify" << "~Initial Contact" << "Ann Archer"
                                                   << QString() << QStringList{"DC/Initial Contact/Notify/2"};
        QTest::newRow("re-assign on None") << QStringList() << "Re-Assign" << "@1" << "Ann Archer"
                                           << "Can NOT Perform Action: You can NOT add re-assignment items to status "
                                              "changes"
                                           << QStringList();
        // Rejected takes a re-assignment although None, in the row above, refuses it.
        QTest::newRow("re-assign on Rejected") << QStringList() << "Re-Assign" << "@3" << "Bob Baker" << QString()
                                               << QStringList{"SC/3/Re-Assign/3"};
        // A drop on an item counts as a drop on the event above it, so Bob's item is stored under
        // Underwriting next to Ann's.
        QTest::newRow("on an item: its event") << QStringList{"DC/Underwriting/Notify/2"} << "Notify" << "item"
                                               << "Bob Baker" << QString()
                                               << QStringList{"DC/Underwriting/Notify/2", "DC/Underwriting/Notify/3"};
        // The headings group events but are none themselves, so a drop there is ignored silently.
        for (const char *key : {"ROOT", "DC", "SC"})
            QTest::newRow(key) << QStringList() << "Notify" << key << "Ann Archer" << "-" << QStringList();
        QTest::newRow("no rep selected") << QStringList() << "Notify" << "@2" << QString() << "-" << QStringList();
    }
    void drops()
    {
        QFETCH(QStringList, seed);
        QFETCH(QString, action);
        QFETCH(QString, target);
        QFETCH(QString, rep);
        QFETCH(QString, refusal);
        QFETCH(QStringList, stored);
        for (const QString &item : seed)
            Seed(item);
        Open();
        Child<QComboBox>("cboAction")->setCurrentText(action);
        if (!rep.isEmpty())
            SelectRep(rep);
        // The item key can only be worked out now, since the id is given when the row is seeded.
        w->DropRep(w->Node(target == QLatin1String("item") ? FirstItemKey() : target));
        QCOMPARE(StoredItems(), stored);
        if (refusal == QLatin1String("-")) {
            QVERIFY(m_boxes.isEmpty());
        } else if (refusal.isEmpty()) {
            QCOMPARE(m_boxes.size(), 1);
            QCOMPARE(m_boxes[0].title, QStringLiteral("Confirmation"));
            QCOMPARE(m_boxes[0].text, QStringLiteral("Are you sure you wish to create this action item?"));
            QCOMPARE(m_boxes[0].icon, QMessageBox::Information);
        } else {
            QCOMPARE(m_boxes.size(), 1);
            QCOMPARE(m_boxes[0].title + QStringLiteral(": ") + m_boxes[0].text, refusal);
            QCOMPARE(m_boxes[0].icon, QMessageBox::Critical);
        }
        // The tree shows what is stored.
        int items = 0;
        // Item keys start with "|", and each match adds one to the sum. The window is not
        // reopened, so this also proves that the drop itself brought the tree up to date.
        for (QTreeWidgetItemIterator it(Child<QTreeWidget>("tvwEvents")); *it; ++it)
            items += (*it)->data(0, Qt::UserRole).toString().startsWith(QLatin1Char('|'));
        QCOMPARE(items, stored.size());
    }

    void answeringNoStoresNothing()
    {
        // Takes effect although init has already run, because the recorder reads the reply through
        // its pointer.
        m_reply = QMessageBox::No;
        Open();
        SelectRep(QStringLiteral("Ann Archer"));
        w->DropRep(w->Node(QStringLiteral("@2")));
        QCOMPARE(StoredItems(), QStringList());
    }

    void itemsShowUnderTheirEvents()
    {
        Seed(QStringLiteral("SC/4/Notify/2"));
        Seed(QStringLiteral("DC/Underwriting/Re-Assign/3"));
        Open();
        QCOMPARE(Children(w->Node(QStringLiteral("@4"))), QStringList{"Notify/Ann Archer"});
        QCOMPARE(Children(w->Node(QStringLiteral("~Underwriting"))), QStringList{"Re-Assign/Bob Baker"});
    }

    void removalDeletesTheChosenItemOnly()
    {
        // The neighbours share the event or the action with the middle item, so a removal that
        // matched on less than the item itself would take one of them too.
        for (const char *item : {"SC/4/Notify/2", "SC/4/Notify/3", "SC/2/Notify/2"})
            Seed(QString::fromLatin1(item));
        Open();
        auto *tree = Child<QTreeWidget>("tvwEvents");
        // Just one seeded row has rep 3, so the query yields the id of the middle item.
        const QString middle = QLatin1Char('|') + QString::number(Scalar(QStringLiteral(
                                                      "SELECT leadassignmntid FROM LeadAssignments WHERE repid = 3")));
        // The action works on the tree's current item, which therefore has to be set before the
        // trigger.
        tree->setCurrentItem(w->Node(middle));
        w->findChild<QAction *>(QStringLiteral("mnuRemoveActionItem"))->trigger();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Are you sure you wish to delete this action item?"));
        QCOMPARE(StoredItems(), (QStringList{"SC/4/Notify/2", "SC/2/Notify/2"}));
        QVERIFY(!w->Node(middle));
        // Not an item: nothing to remove, nothing asked.
        tree->setCurrentItem(w->Node(QStringLiteral("@4")));
        w->findChild<QAction *>(QStringLiteral("mnuRemoveActionItem"))->trigger();
        // Still the one box from the first removal.
        QCOMPARE(m_boxes.size(), 1);
    }

    void orphansAreListedMarkedAndRemovable()
    {
        Seed(QStringLiteral("DC/Gone Stage/Notify/2"));
        Seed(QStringLiteral("SC/9/Notify/2"));
        Seed(QStringLiteral("SC/4/Notify/99"));
        Seed(QStringLiteral("SC/4/Notify/1")); // the system rep is no one to notify
        Seed(QStringLiteral("SC/2/Notify/3"));
        Open();
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(Children(w->Node(QStringLiteral("DC"))).last(),
                 QStringLiteral("Notify/Ann Archer  [stage \"Gone Stage\" no longer exists]"));
        QCOMPARE(Children(w->Node(QStringLiteral("SC"))).last(),
                 QStringLiteral("Notify/Ann Archer  [unknown status \"9\"]"));
        // Rep 99 was never inserted and rep 1 is the system rep; both get the same text, so the
        // two items look alike and differ only in their keys.
        QCOMPARE(Children(w->Node(QStringLiteral("@4"))),
                 (QStringList{"Notify/(no such rep)  [rep no longer listed]",
                              "Notify/(no such rep)  [rep no longer listed]"}));
        QCOMPARE(Children(w->Node(QStringLiteral("@2"))), QStringList{"Notify/Bob Baker"});

        // An orphan gives no event to drop on.
        SelectRep(QStringLiteral("Bob Baker"));
        // Child 3 is the orphan, after the three stages at 0 to 2. Its key is read from the node
        // and looked up again, the way the other drops find their target.
        w->DropRep(w->Node(w->Node(QStringLiteral("DC"))->child(3)->data(0, Qt::UserRole).toString()));
        // The five seeded items and nothing more.
        QCOMPARE(StoredItems().size(), 5);

        auto *tree = Child<QTreeWidget>("tvwEvents");
        tree->setCurrentItem(w->Node(QStringLiteral("DC"))->child(3));
        w->findChild<QAction *>(QStringLiteral("mnuRemoveActionItem"))->trigger();
        // The orphan for the missing stage is gone, while the other orphans and the valid item
        // stay in their order.
        QCOMPARE(StoredItems(), (QStringList{"SC/9/Notify/2", "SC/4/Notify/99", "SC/4/Notify/1", "SC/2/Notify/3"}));
    }
};

TW_TEST_MAIN_GUI(TestWorkflowItems)
#include "tst_workflowitems.moc"
