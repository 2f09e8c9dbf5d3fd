// The main window's commands through the lead dialogs: a picked rep, status or region
// reaches every selected lead (or none when one fails) and the grid shows it, Assign
// needs a lead in the detail panel, Find opens its dialog, the grouping choice regroups
// the grid, and the mail report window goes at shutdown.

#include "dialoganswer.h"
#include "currentuser.h"
#include "frmmailreport.h"
#include "frmmodify.h"
#include "frmsearch.h"
#include "frmsort.h"
#include "groupingmodel.h"
#include "installsettings.h"
#include "leadgrid.h"
#include "leadgridmodel.h"
#include "messageservice.h"
#include "rep.h"
#include "roles.h"
#include "jobrunner.h"
#include "sdimain.h"
#include "testsupport.h"
#include "usersettings.h"
#include "windowsupport.h"

#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

using TestSupport::Scalar;
using TestSupport::Text;

// Drives the lead commands through a real main window and checks both the database and what the
// grid displays. Each test gets the three leads that init stores, opens the window with open,
// queues a dialog's answer in m_dialog and then fires the action by name. That order matters: the
// answer has to be waiting when the command brings its dialog up. Message boxes land in m_boxes,
// so a test can tell a reported failure from a silent one.
class TestDialogCommands : public QObject
{
    Q_OBJECT
    QList<MessageRequest> m_boxes;
    DialogAnswer m_dialog;

    // Role and rep are set before the window is built and loaded, and rep 2 is the owner of every
    // lead init stores. The caller owns the window, which goes at the end of its test.
    std::unique_ptr<SDIMain> open()
    {
        CurrentUser().setRole(RoleAdministrator);
        CurrentUser().setRepID(2);
        auto w = std::make_unique<SDIMain>();
        w->Load();
        return w;
    }

    // Selects the leads in the grid, the first one current (so the detail panel shows it).
    static void select(SDIMain &w, const QList<qint64> &leadIds)
    {
        QTreeView *view = w.Grid()->View();
        view->clearSelection();
        for (qint64 id : leadIds) {
            // The view shows the grouping model, so a lead id is first turned into a row of the
            // grid model and then into an index of the grouping model.
            const QModelIndex index =
                w.Grid()->Grouping()->IndexOfSourceRow(w.Grid()->Model()->RowOfLead(id), LeadGridModel::ColLastName);
            // Setting the current index may change the selection too, so it happens on the first
            // lead, before any row is added. The later calls use Select without Clear: for leads 1
            // and 3, both rows end up selected and lead 1 stays current.
            if (id == leadIds.first())
                view->setCurrentIndex(index);
            view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    static void trigger(SDIMain &w, const char *name, bool popup = false)
    {
        QAction *a = popup ? w.Grid()->Action(QString::fromLatin1(name)) : w.findChild<QAction *>(QString::fromLatin1(name));
        // A missing or disabled action is reported under its name here, before the pointer is
        // used.
        QVERIFY2(a && a->isEnabled(), name);
        a->trigger();
        // Waits for the job runner, so that the checks after a trigger don't run ahead of work the
        // command started.
        JobRunner::Instance().WaitForStop();
    }

    // Answers the next pick-a-value dialog with the entry of that text (Cancel when empty).
    void pick(const QString &entry, QString *caption = nullptr)
    {
        // The lambda runs only when the dialog appears, after pick has returned. The entry is
        // therefore captured by value, and the caption pointer must stay valid until the command
        // has been triggered.
        m_dialog.Next<frmModify>([entry, caption](frmModify *dlg) {
            if (caption)
                *caption = dlg->windowTitle();
            const auto items = dlg->lstMod()->findItems(entry, Qt::MatchExactly);
            // An entry absent from the list cancels as well, so the dialog is closed either way
            // and the test fails on its later checks.
            if (entry.isEmpty() || items.isEmpty()) {
                dlg->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
                return;
            }
            dlg->lstMod()->setCurrentItem(items.first());
            dlg->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
        });
    }

    // Reads the cell through the grouping model, so it tells what the grid displays, not what the
    // database holds.
    static QString statusShown(SDIMain &w, qint64 leadId)
    {
        const QModelIndex index =
            w.Grid()->Grouping()->IndexOfSourceRow(w.Grid()->Model()->RowOfLead(leadId), LeadGridModel::ColStatus);
        return index.data().toString();
    }

private slots:
    void init()
    {
        TestSupport::FreshDatabase();
        InstallSettings::setAppType(InstallSettings::AppKind::Manager);
        // The grouping test stores its choice in these settings; removing them lets each test
        // start without a choice left by another.
        for (const char *key : {"Region", "Rep", "Status"})
            UserSettings::DeleteSetting(QStringLiteral("TWNAGENT"), QStringLiteral("Grid Settings"), QString::fromLatin1(key));
        const QString rep = QStringLiteral("INSERT INTO Rep (repid, firstname, lastname, srvrole) VALUES (?, ?, ?, ?)");
        TestSupport::Exec(rep, {2, "Olga", "Owner", qint64(RoleAdministrator)});
        TestSupport::Exec(rep, {3, "Sam", "Seller", qint64(RoleSalesRep)});
        TestSupport::Exec(QStringLiteral("INSERT INTO Status (statusdescription) VALUES ('Hot')"));
        TestSupport::Exec(QStringLiteral("INSERT INTO RegionCode (regioncode) VALUES ('North')"));
        // Every lead starts with rep 2 and no explicit status, so a repid of 3 can only come from
        // an assignment made by the test.
        const QString lead = QStringLiteral("INSERT INTO Lead (leadid, lname, fname, repid, datein) VALUES (?, ?, 'A', 2, ?)");
        TestSupport::Exec(lead, {1, "Adams", "2024-05-01 09:00:00"});
        TestSupport::Exec(lead, {2, "Baker", "2024-05-02 09:00:00"});
        TestSupport::Exec(lead, {3, "Clark", "2024-05-03 09:00:00"});
        m_boxes.clear();
        // The list is emptied first, so whatever it holds later was raised during the current
        // test.
        TestSupport::RecordBoxes(m_boxes, QMessageBox::Yes);
    }

    void cleanup() { MessageService::SetResponder({}); }

    void aPickedValueReachesEverySelectedLead_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("popup");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::newRow("status") << "tbrSS" << false << "Hot" << "Select a new Status Code" << "statusid" << "Hot";
        QTest::newRow("status from the popup") << "mnuStatus" << true << "Hot" << "Select a new Status Code"
                                               << "statusid" << "Hot";
        QTest::newRow("region") << "mnuRegion" << true << "North" << "Select a new Region Code" << "regioncode"
                                << "North";
        // The list shows the rep's name but the lead stores the id, hence "Sam Seller" picked and
        // "3" expected. Status and region are stored as the text picked.
        QTest::newRow("rep") << "tbrAssign" << false << "Sam Seller" << "Select a new Sales Rep" << "repid" << "3";
        // The empty entry makes pick press Cancel, so the leads must keep the status they were
        // inserted with.
        QTest::newRow("cancelled") << "tbrSS" << false << "" << "Select a new Status Code" << "statusid" << "- New -";
    }

    void aPickedValueReachesEverySelectedLead()
    {
        QFETCH(QString, command);
        QFETCH(bool, popup);
        QFETCH(QString, entry);
        QFETCH(QString, caption);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        auto w = open();
        // Lead 2 is left out on purpose: it shows whether the command touches a lead that isn't
        // selected.
        select(*w, {1, 3});
        QString shownCaption;
        pick(entry, &shownCaption);
        trigger(*w, qPrintable(command), popup);
        QVERIFY(m_dialog.Answered());
        QCOMPARE(shownCaption, caption);
        // A column name can't be a bound parameter, so it is put into the text; the lead id is
        // bound.
        const QString sql = QStringLiteral("SELECT %1 FROM Lead WHERE leadid = ?").arg(column);
        QCOMPARE(Text(sql, {1}), stored);
        QCOMPARE(Text(sql, {3}), stored);
        // After a cancel all three leads still hold "- New -", so lead 2 can differ from the
        // expected value only when something was picked.
        QVERIFY(Text(sql, {2}) != stored || entry.isEmpty());
        if (column == QLatin1String("statusid"))
            QCOMPARE(statusShown(*w, 3), stored);
        // One note is expected for each of the two selected leads.
        if (column == QLatin1String("repid") && !entry.isEmpty())
            QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadNotes WHERE notes = 'Lead Manually Assigned to Sam Seller'")), 2);
    }

    void oneFailingLeadChangesNone()
    {
        // ABORT undoes the failing statement but keeps earlier ones of the same transaction. Lead
        // 1, which the trigger lets through, is thus the one that shows whether a partial change
        // was kept.
        TestSupport::Exec(QStringLiteral("CREATE TRIGGER refuse_status BEFORE UPDATE OF statusid ON Lead "
                                         "WHEN new.leadid = 3 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        auto w = open();
        select(*w, {1, 3});
        pick(QStringLiteral("Hot"));
        trigger(*w, "tbrSS");
        QVERIFY(m_dialog.Answered());
        QCOMPARE(m_boxes.last().title, QStringLiteral("Error in Tarnwick"));
        QVERIFY(m_boxes.last().text.contains(QStringLiteral("ModifyLeads")));
        QCOMPARE(Text(QStringLiteral("SELECT statusid FROM Lead WHERE leadid = 1")), QStringLiteral("- New -"));
        QCOMPARE(statusShown(*w, 1), QStringLiteral("- New -"));
    }

    void assignNeedsALeadInTheDetailPanel()
    {
        auto w = open();
        w->Grid()->View()->clearSelection();
        // An answer is queued although no dialog is expected: if one did open, Sam Seller would be
        // assigned and both checks below would fail.
        pick(QStringLiteral("Sam Seller"));
        trigger(*w, "tbrAssign");
        // Gives the event loop time, so a dialog opened with a delay would still be noticed.
        QTest::qWait(50);
        QVERIFY(!m_dialog.Answered());
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Lead WHERE repid = 3")), 0);
    }

    void findOpensTheSearch()
    {
        auto w = open();
        m_dialog.Next<frmSearch>([](frmSearch *dlg) { QTest::keyClick(dlg, Qt::Key_Escape); });
        trigger(*w, "tbrSH");
        QVERIFY(m_dialog.Answered());
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void groupingRegroupsTheGrid()
    {
        auto w = open();
        // Queues one answer that picks the given row and saves; it must be called again before
        // each trigger.
        const auto choose = [this](int row) {
            m_dialog.Next<frmSort>([row](frmSort *dlg) {
                dlg->lstColumns()->setCurrentRow(row);
                dlg->findChild<QPushButton *>(QStringLiteral("cmdSave"))->click();
            });
        };
        // Row 2 groups by rep and is stored as "1" under Rep. Row 0 afterwards takes the grouping
        // away in the same window.
        choose(2);
        trigger(*w, "mnuInsertButton");
        QVERIFY(m_dialog.Answered());
        QCOMPARE(UserSettings::GetSetting(QStringLiteral("TWNAGENT"), QStringLiteral("Grid Settings"), QStringLiteral("Rep")),
                 QStringLiteral("1"));
        QCOMPARE(w->Grid()->Grouping()->GroupColumn(), int(LeadGridModel::ColRepName));
        choose(0);
        trigger(*w, "mnuInsertButton");
        QVERIFY(m_dialog.Answered());
        QCOMPARE(w->Grid()->Grouping()->GroupColumn(), int(GroupingModel::NoGroup));
    }

    void theMailReportClosesAtShutdown()
    {
        auto w = open();
        // The report has no parent, so closing the main window doesn't hide it through ownership;
        // the shutdown itself has to reach it.
        frmMailReport report;
        report.show();
        w->close();
        QVERIFY(!report.isVisible());
    }
};

TW_TEST_MAIN_GUI(TestDialogCommands)
#include "tst_dialogcommands.moc"
