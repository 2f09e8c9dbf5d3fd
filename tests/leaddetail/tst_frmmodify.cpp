// The pick-a-value dialog: the reps each role may pick, statuses Z to A, region codes in
// table order, and the question and refusals before a value is accepted.

#include "currentuser.h"
#include "frmmodify.h"
#include "leadmodify.h"
#include "messageservice.h"
#include "rep.h"
#include "roles.h"
#include "testsupport.h"
#include "windowsupport.h"

#include <QListWidget>
#include <QPushButton>
#include <QtTest>

// Drives frmModify from outside: ModifyType fills the list for one kind of value, a click on OK or
// a double-click tries to accept the current row, and IsCancelled and SelectedValue report the
// outcome. The database is rebuilt before each test and each data row, and message boxes are
// recorded and answered from m_answer instead of waiting for a user. The signed-in user is global
// state that init does not reset, so the tests that list reps set role and rep ID before
// ModifyType.
class TestFrmModify : public QObject
{
    Q_OBJECT
    QList<MessageRequest> m_boxes;
    // Handed to RecordBoxes by address, so a test can change the reply between two questions in
    // the same dialog.
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;

    static QStringList entries(frmModify &dlg)
    {
        QStringList texts;
        for (int i = 0; i < dlg.lstMod()->count(); ++i)
            texts << dlg.lstMod()->item(i)->text();
        return texts;
    }

    // Goes through the real button, so the dialog's own checks run before anything is accepted.
    // The object name cmdOk must match, because the pointer is used at once.
    static void ok(frmModify &dlg) { dlg.findChild<QPushButton *>(QStringLiteral("cmdOk"))->click(); }

private slots:
    void init()
    {
        TestSupport::FreshDatabase();
        const QString rep = QStringLiteral("INSERT INTO Rep (repid, firstname, lastname, srvrole, manager, inactive) "
                                           "VALUES (?, ?, ?, ?, ?, ?)");
        TestSupport::Exec(rep, {2, "Olga", "Owner", qint64(RoleAdministrator), 0, 0});
        TestSupport::Exec(rep, {3, "Max", "Manning", qint64(RoleManager), 0, 0});
        // Sue and Ivan report to Max (manager 3) while Tia reports to nobody, which is what
        // separates the manager's list from the administrator's. Ivan is also the only inactive
        // rep.
        TestSupport::Exec(rep, {4, "Sue", "Seller", qint64(RoleSalesRep), 3, 0});
        TestSupport::Exec(rep, {5, "Ivan", "Idle", qint64(RoleSalesRep), 3, 1});
        TestSupport::Exec(rep, {6, "Tia", "Trader", qint64(RoleSalesRep), 0, 0});
        m_boxes.clear();
        m_answer = QMessageBox::Yes;
        TestSupport::RecordBoxes(m_boxes, &m_answer);
    }

    void lists_data()
    {
        QTest::addColumn<long>("role");
        QTest::addColumn<qint64>("repId");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("reps, administrator")
            << long(RoleAdministrator) << qint64(2) << int(LeadModify::SalesRep)
            << QStringList{"-Unassigned- ", "Ivan Idle", "Max Manning", "Olga Owner", "Sue Seller", "Tia Trader"};
        // A manager gets himself and the two reps under him but not Tia. Inactive Ivan comes after
        // Sue here, although the administrator's list sorts him by name among the others.
        QTest::newRow("reps, manager") << long(RoleManager) << qint64(3) << int(LeadModify::SalesRep)
                                       << QStringList{"Max Manning", "Sue Seller", "Ivan Idle"};
        QTest::newRow("reps, sales rep") << long(RoleSalesRep) << qint64(4) << int(LeadModify::SalesRep)
                                         << QStringList{"Sue Seller"};
        QTest::newRow("reps, no role") << 0L << qint64(6) << int(LeadModify::SalesRep) << QStringList{};
        // Only Hot and Quoted are inserted by the test; "- New -" is already in a fresh database
        // and sorts last in descending order.
        QTest::newRow("statuses Z to A") << long(RoleAdministrator) << qint64(2) << int(LeadModify::StatusCode)
                                         << QStringList{"Quoted", "Hot", "- New -"};
        QTest::newRow("region codes") << long(RoleAdministrator) << qint64(2) << int(LeadModify::RegionCode)
                                      << QStringList{" -Unknown-", "North", "East"};
        // A kind the dialog has no list for leaves it empty and raises no error.
        QTest::newRow("other kind") << long(RoleAdministrator) << qint64(2) << 7 << QStringList{};
    }

    void lists()
    {
        QFETCH(long, role);
        QFETCH(qint64, repId);
        QFETCH(int, kind);
        QFETCH(QStringList, listed);
        TestSupport::Exec(QStringLiteral("INSERT INTO Status (statusdescription) VALUES ('Hot'), ('Quoted')"));
        TestSupport::Exec(QStringLiteral("INSERT INTO RegionCode (regioncode) VALUES ('North'), ('East')"));
        CurrentUser().setRole(role);
        CurrentUser().setRepID(repId);
        frmModify dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Select a Region/Customer Classification"));
        dlg.ModifyType(kind);
        QCOMPARE(entries(dlg), listed);
    }

    void accepting()
    {
        CurrentUser().setRole(RoleManager);
        CurrentUser().setRepID(3);
        frmModify dlg;
        dlg.ModifyType(LeadModify::SalesRep);
        dlg.show();
        // Filling the list selects nothing, so OK without a choice is refused before the
        // confirmation is asked.
        ok(dlg);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Can NOT save record"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("No item selected!!"));

        // A double-click asks the same question; No keeps the window open.
        m_answer = QMessageBox::No;
        // Row 0 is the manager himself and row 1 is Sue, whose repid 4 is the value expected at
        // the end.
        QListWidgetItem *sue = dlg.lstMod()->item(1);
        dlg.lstMod()->setCurrentItem(sue);
        emit dlg.lstMod()->itemDoubleClicked(sue);
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes[1].title, QStringLiteral("Confirmation"));
        QCOMPARE(m_boxes[1].text, QStringLiteral("Are you sure you wish to modify the selected lead(s)?"));
        QVERIFY(dlg.isVisible());
        // IsCancelled stays true until a choice is confirmed, so a caller can rely on it however
        // the dialog ends.
        QVERIFY(dlg.IsCancelled());

        m_answer = QMessageBox::Yes;
        ok(dlg);
        QVERIFY(!dlg.isVisible());
        QVERIFY(!dlg.IsCancelled());
        // For reps the value is the ID behind the row, not the name shown.
        QCOMPARE(dlg.SelectedValue().toLongLong(), 4);
    }

    // Region codes have no separate ID: the value is the row's text, and its leading blank must
    // survive. The dialog is never shown here, and accepting works all the same.
    void aTextIsAcceptedAsText()
    {
        frmModify dlg;
        dlg.ModifyType(LeadModify::RegionCode);
        dlg.lstMod()->setCurrentRow(0);
        ok(dlg);
        QCOMPARE(dlg.SelectedValue().toString(), QStringLiteral(" -Unknown-"));
    }

    void emptyListAndEscape()
    {
        // Removes the seeded status too; otherwise the list would hold one row and OK would give
        // the "No item selected!!" refusal instead.
        TestSupport::Exec(QStringLiteral("DELETE FROM Status"));
        frmModify dlg;
        dlg.ModifyType(LeadModify::StatusCode);
        dlg.show();
        ok(dlg);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("No item is listed to be selected!!"));
        QVERIFY(dlg.isVisible());
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QVERIFY(dlg.IsCancelled());
        // After Escape the value is an invalid QVariant, which a caller can tell apart from an
        // empty text or an ID of 0.
        QVERIFY(!dlg.SelectedValue().isValid());
    }
};

TW_TEST_MAIN_GUI(TestFrmModify)
#include "tst_frmmodify.moc"
