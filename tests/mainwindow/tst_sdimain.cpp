// The main window: what each role sees of the menus, toolbar and navigation (and that what
// it does not see cannot be reached by shortcut), the layout after load, the folder
// navigation, Receive, Exit, the log switch, the orderly shutdown and the single instance.

#include "capslockpanel.h"
#include "currentuser.h"
#include "followupspane.h"
#include "jobrunner.h"
#include "frmtechsupport.h"
#include "leadgrid.h"
#include "leadgridmodel.h"
#include "leads.h"
#include "installsettings.h"
#include "messageservice.h"
#include "modconnection.h"
#include "modsharedobject.h"
#include "recordstore.h"
#include "rep.h"
#include "roles.h"
#include "sdimain.h"
#include "singleinstance.h"
#include "statuss.h"
#include "testsupport.h"
#include "usersettings.h"
#include "windowsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QToolButton>
#include <QListWidget>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStackedWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

namespace {

// Designed hidden: no role shows them.
const QStringList kDesignedHidden = {QStringLiteral("mnuLeadTypes"), QStringLiteral("mnuWorkflow"),
                                     QStringLiteral("mnuCompact"), QStringLiteral("mnuMonitor"),
                                     QStringLiteral("mnuUpdateAuto")};

// Object names of the entries a manager loses; roleCuts_data() adds one more for the sales rep.
// Some names also stand in kDesignedHidden, which does no harm, since roleCuts() asks whether an
// entry is in either list.
const QStringList kManagerHidden = {
    QStringLiteral("mnuAssign"),       QStringLiteral("mnuAssignments"), QStringLiteral("mnuAssignSend"),
    QStringLiteral("mnuEditRegionCodes"), QStringLiteral("mnuEnableLog"), QStringLiteral("mnuImport"),
    QStringLiteral("mnuLeadCampaigns"), QStringLiteral("mnuLeadTypes"),  QStringLiteral("mnuRegion"),
    QStringLiteral("mnuReports"),      QStringLiteral("mnuReps"),        QStringLiteral("mnuSendLogFile"),
    QStringLiteral("mnuSendOnly"),     QStringLiteral("mnuSettings"),    QStringLiteral("mnuStatus"),
    QStringLiteral("mnuWorkflow")};

// Gives the count as text. COUNT(*) returns a row for an empty table too, so an empty log reads
// "0" and not an empty string.
QString CountMailLog()
{
    QSqlQuery q = RecordStore::Select(GetConnection(), QStringLiteral("SELECT COUNT(*) FROM maillog"), {},
                                      QStringLiteral("test"));
    q.next();
    return q.value(0).toString();
}

// Ordered by id, so the first element is the oldest entry; an empty log gives an empty list.
QStringList MailLogActions()
{
    QStringList rows;
    QSqlQuery q = RecordStore::Select(GetConnection(), QStringLiteral("SELECT action FROM maillog ORDER BY maillogid"),
                                      {}, QStringLiteral("test"));
    while (q.next())
        rows << q.value(0).toString();
    return rows;
}

// Runs act and closes whatever modal dialog it opens; returns that dialog's object name.
QString ModalOpenedBy(const std::function<void()> &act)
{
    auto opened = std::make_shared<QString>();
    QTimer timer;
    timer.setInterval(10);
    // A modal dialog blocks act() in its own event loop, but timers go on firing there, and that
    // is how the dialog is found and closed from outside. If several dialogs open one after
    // another, the name of the last one remains.
    QObject::connect(&timer, &QTimer::timeout, [opened] {
        if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            *opened = dlg->objectName();
            dlg->reject();
        }
    });
    // Must run before act(), which may not return until the timer has closed its dialog.
    timer.start();
    act();
    // Lets a dialog that is opened by a queued event, after act() has returned, still appear and
    // be closed. The timer is alive during this wait. If nothing opens, the result is an empty
    // string, which callers use to check for exactly that.
    QTest::qWait(100);
    return *opened;
}

} // namespace

// Opens the real main window against a new database for each test and works it through its
// actions, lists and labels, found by object name. Three things replace the user: the box
// responder answers each message with m_answer and records it in m_boxes, ModalOpenedBy() names
// and closes modal dialogs, and JobRunner::WaitForStop() waits for background work. Rows a window
// should show at its start must be inserted before OpenWindow(); rows inserted later serve to
// prove whether something was read again. Role, installation kind and user settings belong to the
// process and are reset in init() and cleanup().
class TestSDIMain : public QObject
{
    Q_OBJECT

private:
    // The recorded boxes in the order they came. Tests count them to prove that a question was
    // asked once, or that no box came up.
    QList<MessageRequest> m_boxes;
    // The responder is given the address of this field, so a test can change the answer between
    // two steps and the next box already gets the new one.
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;

    // Sets the user first and then builds and loads the window, so the window meets the role from
    // its first step on. The window is not shown: tests that need focus, mouse events or a visible
    // state call show() themselves. The caller owns it, and it goes away at the end of the test.
    std::unique_ptr<SDIMain> OpenWindow(long role)
    {
        CurrentUser().setRole(role);
        CurrentUser().setRepID(1);
        auto w = std::make_unique<SDIMain>();
        w->Load();
        return w;
    }

    // Keeps the list's order and leaves out hidden items, so a comparison with the result checks
    // the order of the entries too.
    static QStringList VisibleNavigation(SDIMain &w)
    {
        QStringList items;
        auto *nav = w.findChild<QListWidget *>(QStringLiteral("suiNav"));
        for (int i = 0; i < nav->count(); ++i) {
            if (!nav->item(i)->isHidden())
                items << nav->item(i)->text();
        }
        return items;
    }

    // Emits the list's signal itself in place of a mouse click, so it also works on a window that
    // is not shown. A failing QVERIFY returns from this helper only; the test is marked as failed
    // but its next lines still run.
    static void ClickNavigation(SDIMain &w, const QString &caption)
    {
        auto *nav = w.findChild<QListWidget *>(QStringLiteral("suiNav"));
        const auto found = nav->findItems(caption, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        emit nav->itemClicked(found.first());
    }

    // Receive runs as a job: the test waits for it, the window live meanwhile.
    static void Receive(SDIMain &w)
    {
        // The question box is answered inside trigger(). If the answer was No, no job has started
        // and the wait has nothing to wait for, which receiveAnsweredNo() relies on.
        w.findChild<QAction *>(QStringLiteral("tbrRCV"))->trigger();
        JobRunner::Instance().WaitForStop();
    }

    // Three leads of the system rep in a state whose rule names Ann; with fails, the second
    // one's assignment is refused. Returns the system rep.
    static qint64 SeedAutoAssignment(bool fails)
    {
        auto run = [](const QString &sql, const QVariantList &binds = {}) {
            RecordStore::Execute(GetConnection(), sql, binds, QStringLiteral("test"));
        };
        run("INSERT INTO GeneralInfo (accesscode, userfromaddress, AutoAssign) "
            "VALUES ('00112233445566778899AABBCCDDEEFF', 'me@example.org', 2)");
        run("INSERT INTO Rep (firstname, lastname, srvrole, email) VALUES ('Ann', 'Archer', 3, 'ann@example.com')");
        // The rule matches leads whose State equals CA. The three leads below are in CA, while the
        // one of AddLateLead() is in NV and stays out of it.
        run("INSERT INTO AutoAssignments (description, tablename, columnname, operator, columnvalue) "
            "VALUES ('West', 'Lead', 'State', 'Equals', 'CA')");
        // Ties Ann to the rule. Both ids are looked up because the database hands them out on
        // insert.
        run("INSERT INTO Autoreps (autoassignid, repid, noassigns) VALUES ((SELECT MAX(autoassignid) FROM AutoAssignments), "
            "(SELECT repid FROM Rep WHERE firstname = 'Ann'), 0)");
        // The run deals only with leads of the system rep, so the new leads are given to it here.
        const qint64 sys = GetSystemRepId();
        for (const char *name : {"One", "Two", "Three"})
            run("INSERT INTO Lead (lname, repid, state) VALUES (?, ?, 'CA')", {QString::fromLatin1(name), sys});
        // The trigger fires only when the repid of Two is updated, so inserting the leads still
        // works and One can be assigned. Two is then refused with the text "disk full", which the
        // test looks for in the box, and Three is never reached.
        if (fails)
            run("CREATE TRIGGER refuse BEFORE UPDATE OF repid ON Lead WHEN NEW.lname = 'Two' "
                "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        return sys;
    }

    // Adds a lead that already belongs to Ann, so the run itself leaves it alone. Its only use is
    // to show whether the folder was read again: it is in the table, but the grid has it only
    // after a new read. Call it after SeedAutoAssignment(), which creates Ann, and after the
    // window is open.
    static void AddLateLead()
    {
        RecordStore::Execute(GetConnection(),
                             QStringLiteral("INSERT INTO Lead (lname, repid, state) "
                                            "VALUES ('Late', (SELECT repid FROM Rep WHERE firstname = 'Ann'), 'NV')"),
                             {}, QStringLiteral("test"));
    }

    // The number is part of the label's object name, so 6 finds sb1Panel6, the mail panel. It must
    // belong to an existing label, as the pointer found is used at once.
    static QString Panel(SDIMain &w, int n)
    {
        return w.findChild<QLabel *>(QStringLiteral("sb1Panel%1").arg(n))->text();
    }

private slots:
    void init()
    {
        TestSupport::FreshDatabase();
        // The kind is shared by the process, and some tests change it. Setting it here covers a
        // test that a failed check ended before it could set the kind back.
        InstallSettings::setAppType(InstallSettings::AppKind::Manager);
        m_boxes.clear();
        m_answer = QMessageBox::Yes;
        TestSupport::RecordBoxes(m_boxes, &m_answer);
    }

    void cleanup()
    {
        // receiveRefused() stores limits of one second in the user settings, which outlive the
        // test and the process. They are deleted here and not in that test because it has several
        // early exits.
        for (const char *key : {"ConnectSeconds", "StallSeconds"})
            UserSettings::DeleteSetting(QStringLiteral("TW"), QStringLiteral("Mail"), QLatin1String(key));
        MessageService::SetResponder({});
        CurrentUser().setRole(RoleAdministrator);
    }

    // One row for each role, and one for a user without any. The hidden column holds object names;
    // menus, toolbar and navigation hold the visible captions in their order; poll tells whether
    // the timer that looks for new leads runs.
    void roleCuts_data()
    {
        QTest::addColumn<long>("role");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("menus");
        QTest::addColumn<QStringList>("toolbar");
        QTest::addColumn<int>("separators");
        QTest::addColumn<QStringList>("navigation");
        QTest::addColumn<bool>("poll");
        QTest::addColumn<QString>("edition");

        const QStringList allMenus = {"&File", "&Edit", "&View", "&Tools", "&Help"};
        const QStringList cutMenus = {"&File", "&View", "&Help"};
        const QStringList allButtons = {"Add New", "Remove", "Search", "Open", "Assign", "Edit", "Print", "Receive"};
        const QStringList allNav = {"Active", "Deleted", "Archive", "Followups", "Reports", "Settings", "Mail Log"};
        const QStringList adminNav = {"Active", "Deleted", "Archive", "Outbox", "Followups", "Reports", "Settings", "Mail Log"};
        // A copy of the manager's list with one more entry, so the shared constant stays as it is.
        QStringList repHidden = kManagerHidden;
        repHidden << QStringLiteral("mnuCustomData");

        // The Outbox appears for the administrator only. The edition titles of administrator and
        // manager differ by an apostrophe and an s, and the test compares them exactly.
        QTest::newRow("Administrator") << RoleAdministrator << QStringList() << allMenus << allButtons << 2 << adminNav
                                       << false << "Manager's Edition";
        QTest::newRow("Manager") << RoleManager << kManagerHidden << cutMenus << allButtons << 2
                                 << QStringList{"Active", "Deleted", "Archive", "Followups", "Reports", "Mail Log"} << true
                                 << "Manager Edition";
        QTest::newRow("Sales Rep") << RoleSalesRep << repHidden << cutMenus
                                   << QStringList{"Add New", "Remove", "Search", "Open", "Print", "Receive"} << 0
                                   << QStringList{"Active", "Deleted", "Followups", "Mail Log"} << true << "Sales Edition";
        // Without a role nothing is cut from the menus or the toolbar, yet there is no Outbox, no
        // poll and no edition title. The literal is 0L because the column is of type long and
        // QTest checks the type of the value put into it.
        QTest::newRow("no role") << 0L << QStringList() << allMenus << allButtons << 2 << allNav << false << "";
    }

    void roleCuts()
    {
        QFETCH(long, role);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, menus);
        QFETCH(QStringList, toolbar);
        QFETCH(int, separators);
        QFETCH(QStringList, navigation);
        QFETCH(bool, poll);
        QFETCH(QString, edition);

        auto w = OpenWindow(role);

        QStringList shownMenus;
        // Only the top-level titles are read here; their entries are checked one by one further
        // down.
        for (QAction *a : w->menuBar()->actions()) {
            if (a->isVisible())
                shownMenus << a->text();
        }
        QCOMPARE(shownMenus, menus);

        // Every entry the role loses is hidden and disabled; the rest keep their design.
        const bool menusCut = role == RoleManager || role == RoleSalesRep;
        for (QAction *a : w->findChildren<QAction *>()) {
            // Actions without the mnu prefix, such as toolbar buttons, are not menu entries, and
            // an action that has a menu is only the title of one.
            const QString name = a->objectName();
            if (!name.startsWith(QLatin1String("mnu")) || a->menu())
                continue;
            // The grid's popup entries keep the grid's own design; only the cuts are ours.
            const bool popup = a->parent() == w->Grid();
            // Both states are asked for, as an entry that is merely out of sight could still be
            // enabled. Names from either list count as hidden, whatever the role.
            if (hidden.contains(name) || kDesignedHidden.contains(name)) {
                QVERIFY2(!a->isVisible() && !a->isEnabled(), qPrintable(name));
            } else if (!popup) {
                // Only visibility is checked here, because a visible entry may well be disabled by
                // its own design.
                QVERIFY2(a->isVisible(), qPrintable(name));
            }
        }
        // Hiding the title of a menu does not change the enabled state of its entries, so each
        // entry of the cut Edit and Tools menus must be disabled by itself.
        for (const char *menu : {"mnuEdit", "mnuTools"}) {
            if (!menusCut)
                continue;
            for (QAction *a : w->findChild<QMenu *>(QString::fromLatin1(menu))->actions())
                QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        }

        auto *bar = w->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
        QStringList buttons;
        int seps = 0;
        // Hidden buttons do not count. Separators are counted apart from the captions, as they
        // have no text to compare.
        for (QAction *a : bar->actions()) {
            if (!a->isVisible())
                continue;
            if (a->isSeparator())
                ++seps;
            else
                buttons << a->text();
        }
        QCOMPARE(buttons, toolbar);
        QCOMPARE(seps, separators);
        // For the sales rep the Assign button has to be gone from the bar, not just hidden on it.
        if (role == RoleSalesRep)
            QVERIFY(!bar->actions().contains(w->findChild<QAction *>(QStringLiteral("tbrAssign"))));

        QCOMPARE(VisibleNavigation(*w), navigation);

        auto *timer = w->findChild<QTimer *>(QStringLiteral("Timer2"));
        // The poll runs every 40 seconds for managers and sales reps. The interval is looked at
        // only when the timer should be running.
        QCOMPARE(timer->isActive(), poll);
        if (poll)
            QCOMPARE(timer->interval(), 40000);
        QCOMPARE(w->EditionTitle(), edition);
    }

    // A shortcut whose entry the role does not see must not open its window.
    void hiddenShortcutDoesNothing_data()
    {
        QTest::addColumn<long>("role");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("opens");
        QTest::newRow("admin Ctrl+D") << RoleAdministrator << "Ctrl+D" << "frmStatus";
        QTest::newRow("manager Ctrl+D") << RoleManager << "Ctrl+D" << "";
        QTest::newRow("admin Ctrl+F") << RoleAdministrator << "Ctrl+F" << "frmCustomColumn";
        QTest::newRow("manager Ctrl+F") << RoleManager << "Ctrl+F" << "";
        QTest::newRow("rep Ctrl+R") << RoleSalesRep << "Ctrl+R" << "";
        QTest::newRow("admin Ctrl+M") << RoleAdministrator << "Ctrl+M" << "frmSettings";
        QTest::newRow("manager Ctrl+M") << RoleManager << "Ctrl+M" << "";
        QTest::newRow("admin Ctrl+I") << RoleAdministrator << "Ctrl+I" << "frmImport";
        QTest::newRow("manager Ctrl+I") << RoleManager << "Ctrl+I" << "";
        QTest::newRow("admin Ctrl+S") << RoleAdministrator << "Ctrl+S" << "frmRep";
        QTest::newRow("manager Ctrl+S") << RoleManager << "Ctrl+S" << "";
    }

    void hiddenShortcutDoesNothing()
    {
        QFETCH(long, role);
        QFETCH(QString, shortcut);
        QFETCH(QString, opens);
        auto w = OpenWindow(role);
        w->show();
        // Qt delivers a shortcut only to an active window, so the test makes the window active and
        // waits for it before sending keys.
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        const QString opened = ModalOpenedBy([&] { QTest::keySequence(w.get(), QKeySequence(shortcut)); });
        QCOMPARE(opened, opens);
    }

    // The job runner's table names the commands a job keeps waiting: each must be a command
    // (action or control) of the main window, or the rule would guard nothing.
    void disabledCommandsAreCommandsOfTheWindow()
    {
        auto w = OpenWindow(RoleAdministrator);
        // Holds the names of actions and widgets at every depth below the window, since
        // findChildren() goes down the whole tree.
        QSet<QString> names;
        for (const QObject *child : w->findChildren<QObject *>())
            if (qobject_cast<const QAction *>(child) || qobject_cast<const QWidget *>(child))
                names.insert(child->objectName());
        // The failure text joins the job's caption and the command, as the name alone would not
        // tell which job's list is wrong.
        for (JobRunner::Job job : JobRunner::Jobs())
            for (const QString &command : JobRunner::DisabledCommands(job))
                QVERIFY2(names.contains(command), qPrintable(JobRunner::Caption(job) + QLatin1Char(' ') + command));
    }

    void layoutAfterLoad()
    {
        // The flag belongs to the process and an earlier window may have set it. Cleared first, it
        // can be true afterwards only through this window.
        SetMainWindowReady(false);
        auto w = OpenWindow(RoleAdministrator);
        QVERIFY(IsMainWindowReady());
        QCOMPARE(w->windowTitle(), QStringLiteral("Tarnwick"));
        QCOMPARE(w->ContentTitle(), QStringLiteral("Leads (ALL)"));
        QCOMPARE(w->CurrentFolder(), 0);
        // The offscreen platform gives no Caps Lock reading: its panel stays empty.
        QCOMPARE(Panel(*w, 3), QString());
        QCOMPARE(Panel(*w, 5), QString());
        QCOMPARE(Panel(*w, 6), QString());
        QVERIFY(w->findChild<QToolBar *>(QStringLiteral("Toolbar1"))->isEnabled());
        // In the first stack the lead grid's page must lie in front, in the second one Picture1.
        QCOMPARE(w->findChild<QStackedWidget *>(QStringLiteral("asLeadsStack0"))->currentWidget()->objectName(),
                 QStringLiteral("picGridEXMain"));
        QCOMPARE(w->findChild<QStackedWidget *>(QStringLiteral("asLeadsStack1"))->currentWidget()->objectName(),
                 QStringLiteral("Picture1"));
        QVERIFY(w->mailEngine());
        // The window's statuses are compared with a collection loaded here, so the check does not
        // depend on how many statuses a new database holds.
        Statuss all;
        all.Load(Statuss::All);
        QCOMPARE(w->statuses().Count(), all.Count());
        QVERIFY(m_boxes.isEmpty());
    }

    // "Off" and "no reading" both leave the panel disabled; they differ in the text, which stays
    // CAPS for the first and is empty for the second.
    void capsLockPanel_data()
    {
        QTest::addColumn<int>("reading");   // -1 none, 0 off, 1 on
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("on") << 1 << "CAPS" << true;
        QTest::newRow("off") << 0 << "CAPS" << false;
        QTest::newRow("no reading") << -1 << "" << false;
    }

    // Works on a bare label without a window, because all three readings have to be given by hand.
    void capsLockPanel()
    {
        QFETCH(int, reading);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QLabel panel;
        // Turns the column's number into what the panel takes: 1 becomes true, 0 becomes false,
        // and -1 becomes an empty optional.
        CapsLockPanel::Show(&panel, reading < 0 ? std::nullopt : std::optional<bool>(reading == 1));
        QCOMPARE(panel.text(), text);
        QCOMPARE(panel.isEnabled(), enabled);
    }

    // Update Auto Assignments gives every lead of the system rep to the rep its rule names
    // and shows the folder again; a failing lead stops the run, is told, and nothing is
    // shown again.
    void updateAutoAssignments_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("all assigned") << false;
        QTest::newRow("a lead fails") << true;
    }

    void updateAutoAssignments()
    {
        QFETCH(bool, fails);
        // Seeded before the window opens, so the grid starts with these three leads.
        const qint64 sys = SeedAutoAssignment(fails);
        auto w = OpenWindow(RoleAdministrator);
        QCOMPARE(w->Grid()->Model()->rowCount(), 3);
        // A lead stored meanwhile shows only when the folder is shown again.
        AddLateLead();
        // No role sees this entry, so the test reaches the command through its action.
        w->findChild<QAction *>(QStringLiteral("mnuUpdateAuto"))->trigger();
        JobRunner::Instance().WaitForStop();

        // Late already belongs to Ann and is left out by name; otherwise it would count as
        // assigned by the run. The order by id is the order in which the leads were added.
        const auto assigned = TestSupport::Rows(
            GetConnection(), "SELECT lname FROM Lead WHERE repid <> ? AND lname <> 'Late' ORDER BY leadid", {sys});
        // In the failing case One was assigned before Two was refused, and that change stays: the
        // run is not taken back as a whole.
        QCOMPARE(assigned, fails ? QStringList{"One"} : (QStringList{"One", "Two", "Three"}));
        // Three rows mean that the grid still shows its first read; four mean that it was read
        // again and found Late.
        QCOMPARE(w->Grid()->Model()->rowCount(), fails ? 3 : 4);
        QCOMPARE(m_boxes.size(), fails ? 1 : 0);
        if (fails) {
            QCOMPARE(m_boxes.first().icon, QMessageBox::Critical);
            QCOMPARE(m_boxes.first().title, QStringLiteral("Tarnwick"));
            QVERIFY(m_boxes.first().text.contains(QLatin1String("disk full")));
        }
        // The wait cursor must be gone after a run that failed as well as after one that
        // succeeded.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // A stop asked for while the run shows a lead ends it before that lead: the leads before
    // it keep their new rep, the rest stay with the system rep, and the folder is shown again.
    void updateAutoAssignmentsStops()
    {
        const qint64 sys = SeedAutoAssignment(false);
        auto w = OpenWindow(RoleAdministrator);
        AddLateLead();
        JobRunner &runner = JobRunner::Instance();
        QList<int> shown;
        // Progress for a lead is reported before that lead is assigned. The stop at 2 therefore
        // finds One done and Two untouched. The total is 3, as Late does not belong to the system
        // rep.
        const auto stop = connect(&runner, &JobRunner::Progressed, this, [&](JobRunner::Job job, int done, int total) {
            QCOMPARE(job, JobRunner::Job::UpdateAutoAssignments);
            QCOMPARE(total, 3);
            shown << done;
            if (done == 2)
                runner.Cancel();
        });
        w->findChild<QAction *>(QStringLiteral("mnuUpdateAuto"))->trigger();
        runner.WaitForStop();
        // The runner lives longer than this test, and the connected function refers to local
        // variables, so the connection has to end here.
        disconnect(stop);
        // There is no report for the third lead, which proves that the run ended at the stop and
        // did not just skip an assignment.
        QCOMPARE(shown, (QList<int>{1, 2}));
        QCOMPARE(TestSupport::Rows(GetConnection(), "SELECT lname FROM Lead WHERE repid = ? ORDER BY leadid", {sys}),
                 (QStringList{"Two", "Three"}));
        // Four rows, because a stopped run shows the folder again and so finds Late; a failed run
        // does not.
        QCOMPARE(w->Grid()->Model()->rowCount(), 4);
        QVERIFY(m_boxes.isEmpty());
    }

    // Open Lead of the follow-ups pane opens nothing while a job runs that keeps lead opening
    // out (a command over the selected leads), as the grid's Open entry; after it, the lead.
    void followupOpenLeadWaitsForJob()
    {
        RecordStore::Execute(GetConnection(), QStringLiteral("INSERT INTO Lead (lname, repid) VALUES ('Fay', 1)"), {},
                             QStringLiteral("test"));
        // The follow-up is tied to Fay's lead through the highest id, which is the lead inserted
        // just before.
        RecordStore::Execute(GetConnection(),
                             QStringLiteral("INSERT INTO LeadFollowups (contactname, followupdate, followuptime, leadid, "
                                            "completed, followuptype) VALUES ('Fay', '2024-03-01 00:00:00', ' -', "
                                            "(SELECT MAX(leadid) FROM Lead), 0, 'Call')"),
                             {}, QStringLiteral("test"));
        auto w = OpenWindow(RoleAdministrator);
        // The follow-up is dated 1 March and not completed, and it is listed when the pane
        // displays 12 March.
        w->followupsPane()->DisplayFollowups(QDate(2024, 3, 12));
        auto *tasks = w->findChild<QTableView *>(QStringLiteral("SGGrid1"));
        QCOMPARE(tasks->model()->rowCount(), 1);
        // Open Lead works on the selected row. Without a selection, the first check below would
        // pass for the wrong reason.
        tasks->selectRow(0);
        QAction *open = w->findChild<QAction *>(QStringLiteral("mnuFollowupOpen"));

        // Starts with no permits, so the job blocks in acquire() until the test releases it. The
        // job is thus certain to be running during the first attempt, without any timing.
        QSemaphore go;
        QVERIFY(JobRunner::Instance().Start(JobRunner::Job::MassCommand, [&go](JobContext &) { go.acquire(); }));
        // A failed check still ends the job, so the run goes on.
        const auto end = qScopeGuard([&] {
            // On the normal path the job is over by now and nothing is left to do. After a failed
            // check, the job must be released and waited for here, because it still uses the
            // semaphore, which is destroyed right after this guard.
            if (JobRunner::Instance().IsRunning()) {
                go.release();
                JobRunner::Instance().WaitForStop();
            }
        });
        QCOMPARE(ModalOpenedBy([&] { open->trigger(); }), QString());
        go.release();
        JobRunner::Instance().WaitForStop();
        // The same action with the same selection opens the lead once the job is over, so it was
        // the job that held it back before.
        QCOMPARE(ModalOpenedBy([&] { open->trigger(); }), QStringLiteral("frmLead"));
        QVERIFY(m_boxes.isEmpty());
    }

    // The rows column follows from the four leads the test inserts: Ant and Bee are active, Cow
    // has deleted set and Dog has substate set. That makes 2 in Active, 1 in Deleted and 1 in
    // Archive.
    void navigation_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("folder");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("toolbar");
        QTest::newRow("Deleted") << "Deleted" << "Leads (Deleted)" << 1 << 1 << true;
        QTest::newRow("Archive") << "Archive" << "Archive" << 3 << 1 << true;
        QTest::newRow("Active") << "Active" << "Leads (ALL)" << 0 << 2 << true;
        // The other panes keep the folder, empty the lead list and disable the toolbar.
        QTest::newRow("Followups") << "Followups" << "Followups" << 1 << 0 << false;
        QTest::newRow("Reports") << "Reports" << "Reports" << 1 << 0 << false;
    }

    void navigation()
    {
        QFETCH(QString, item);
        QFETCH(QString, title);
        QFETCH(int, folder);
        QFETCH(int, rows);
        QFETCH(bool, toolbar);
        // The values are in the order lname, repid, deleted, substate.
        for (const char *values : {"('Ant', 1, 0, 0)", "('Bee', 1, 0, 0)", "('Cow', 1, 1, 0)", "('Dog', 1, 0, 1)"})
            RecordStore::Execute(GetConnection(),
                                 QStringLiteral("INSERT INTO Lead (lname, repid, deleted, substate) VALUES ")
                                     + QLatin1String(values),
                                 {}, QStringLiteral("test"));
        auto w = OpenWindow(RoleAdministrator);
        QCOMPARE(w->Grid()->Model()->rowCount(), 2);
        // Goes to the deleted leads first, so that each click starts from folder 1. Only then does
        // a folder of 1 after Followups or Reports show that it was kept, and the Active row has a
        // real change to make.
        w->findChild<QAction *>(QStringLiteral("mnuInactive"))->trigger();
        QCOMPARE(w->ContentTitle(), QStringLiteral("Leads (Deleted)"));
        ClickNavigation(*w, item);
        QCOMPARE(w->ContentTitle(), title);
        QCOMPARE(w->CurrentFolder(), folder);
        QCOMPARE(w->Grid()->Model()->rowCount(), rows);
        QCOMPARE(w->findChild<QToolBar *>(QStringLiteral("Toolbar1"))->isEnabled(), toolbar);
        QVERIFY(!QApplication::overrideCursor());
    }

    // The mail log opens from its navigation item and from a double-click on the mail panel,
    // for every role.
    void mailLogOpeners_data()
    {
        // The second column is either the word "item", for the navigation list, or the object name
        // of the label to double-click.
        QTest::addColumn<long>("role");
        QTest::addColumn<QString>("how");
        QTest::newRow("admin, item") << RoleAdministrator << "item";
        QTest::newRow("rep, item") << RoleSalesRep << "item";
        QTest::newRow("manager, panel text") << RoleManager << "sb1Panel6";
        QTest::newRow("admin, panel picture") << RoleAdministrator << "sb1Panel6Picture";
    }

    void mailLogOpeners()
    {
        QFETCH(long, role);
        QFETCH(QString, how);
        auto w = OpenWindow(role);
        w->show();
        const QString opened = ModalOpenedBy([&] {
            if (how == QLatin1String("item"))
                ClickNavigation(*w, QStringLiteral("Mail Log"));
            else
                QTest::mouseDClick(w->findChild<QLabel *>(how), Qt::LeftButton);
        });
        QCOMPARE(opened, QStringLiteral("frmLog"));
        // The log is a dialog over the window, so the lead folder and its title stay as they were.
        QCOMPARE(w->ContentTitle(), QStringLiteral("Leads (ALL)"));
    }

    // The rep collection is read again after the Users window unless its close box closed it.
    void usersReloadReps_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Esc") << false;
        QTest::newRow("close box") << true;
    }

    void usersReloadReps()
    {
        // The window cannot know of the rep inserted here, so its count grows by one only if it
        // reads the collection again.
        QFETCH(bool, closeBox);
        auto w = OpenWindow(RoleAdministrator);
        const int before = w->reps().Count();
        RecordStore::Execute(GetConnection(), QStringLiteral("INSERT INTO Rep (firstname, lastname) VALUES ('Nia', 'New')"),
                             {}, QStringLiteral("test"));
        // A timer of its own and not ModalOpenedBy(), because that helper can only reject a
        // dialog, and here the way of closing is what matters.
        QTimer timer;
        timer.setInterval(10);
        QString opened;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                opened = dlg->objectName();
                // close() goes through a close event, as the window's close box does, while
                // reject() is what Esc calls. After the first the count stays at before; after the
                // second it is before + 1.
                if (closeBox)
                    dlg->close();
                else
                    dlg->reject();
            }
        });
        timer.start();
        w->findChild<QAction *>(QStringLiteral("mnuReps"))->trigger();
        QCOMPARE(opened, QStringLiteral("frmRep"));
        QCOMPARE(w->reps().Count(), closeBox ? before : before + 1);
        QVERIFY(m_boxes.isEmpty());
    }

    // A No must end the matter at the question: one box, no entry in the mail log and an unchanged
    // mail panel.
    void receiveAnsweredNo()
    {
        auto w = OpenWindow(RoleAdministrator);
        // Changed only after the window has loaded; the responder reads the new answer when the
        // question comes.
        m_answer = QMessageBox::No;
        Receive(*w);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Search for Incoming Leads"));
        QCOMPARE(m_boxes[0].text,
                 QStringLiteral("Are you sure you want to check your Email Inbox for New/Updated Leads?"));
        QCOMPARE(m_boxes[0].icon, QMessageBox::Information);
        QCOMPARE(CountMailLog(), QStringLiteral("0"));
        QCOMPARE(Panel(*w, 6), QString());
    }

    // Without a mail account the mailbox cannot be read: the window says so with the mail
    // log's reason, shows the error state, and still moves what was staged before.
    void receiveFailureReported()
    {
        // A lead staged by an earlier receive. It has to reach the Active folder although this
        // receive cannot read any mailbox. No general info is inserted, so there is no mail
        // account.
        RecordStore::Execute(GetConnection(),
                             QStringLiteral("INSERT INTO LEADTemp (fname, lname, address1, email, repid) "
                                            "VALUES ('Cy', 'Gale', '3 Hill St', 'cy@example.com', 1)"),
                             {}, QStringLiteral("test"));
        auto w = OpenWindow(RoleAdministrator);
        // Yes to the question and to the offer of the mail log, which then opens.
        const QString opened = ModalOpenedBy([&] { Receive(*w); });
        QCOMPARE(opened, QStringLiteral("frmLog"));
        // The first box is the question, the second the failure with its offer of the mail log.
        // Both are answered Yes, which is why frmLog opens.
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes[1].title, QStringLiteral("Search for Incoming Leads"));
        QVERIFY2(m_boxes[1].text.contains(QLatin1String("no mail account is set up")), qPrintable(m_boxes[1].text));
        QVERIFY(m_boxes[1].text.contains(QLatin1String("mail log")));
        QCOMPARE(m_boxes[1].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(Panel(*w, 6), QStringLiteral("Error/Warning"));
        const QStringList log = MailLogActions();
        // The oldest log entry must come from the search itself, so that the reason in the box can
        // be found there.
        QVERIFY2(!log.isEmpty() && log.first().contains(QLatin1String("FindLeads")), qPrintable(log.join('|')));
        // The staged lead was moved although the search failed: the two steps do not depend on
        // each other.
        QCOMPARE(TestSupport::FolderLastNames(Leads::FolderActive, RoleAdministrator), QStringList{QStringLiteral("Gale")});
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!w->IsBusy());
    }

    // A web lead waiting in the mailbox reaches the Active folder, once, and the status bar
    // counts the messages meanwhile. A receive stopped at its first message leaves the mail
    // panel searching no more.
    void receiveWebLead_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("to its end") << false;
        QTest::newRow("stopped") << true;
    }

    void receiveWebLead()
    {
        QFETCH(bool, stop);
        // An empty port means that the mail server of the test setup is not running; the test is
        // then skipped and not failed.
        const QString port = TestSupport::MailFixture(QStringLiteral("servers/pop3"));
        if (port.isEmpty())
            QSKIP("the mail fixture is not running");
        const QString maildir = TestSupport::MailFixture(QStringLiteral("paths/maildir")) + QStringLiteral("/mainwindow");
        // Messages left by an earlier run would be received too and would spoil the expected "1 of
        // 1".
        for (const char *sub : {"/new", "/cur"}) {
            QDir d(maildir + QLatin1String(sub));
            for (const QString &f : d.entryList(QDir::Files))
                d.remove(f);
        }
        const auto exec = [](const QString &sql, const QVariantList &binds) {
            RecordStore::Execute(GetConnection(), sql, binds, QStringLiteral("test"));
        };
        exec(QStringLiteral("INSERT INTO GeneralInfo (mailset, userpopserver, username, password, userfromaddress, "
                            "accesscode) VALUES (2, ?, 'mainwindow', 'mainwindowpw', 'owner@us.example', ?)"),
             {QStringLiteral("127.0.0.1:") + port, QStringLiteral("11111111111111111111111111111111")});
        // The message below is recognised by its subject, "Web Lead from site". Its lines are then
        // split by the labels mapped next, so "City: dover" fills the city column.
        exec(QStringLiteral("INSERT INTO ImportMap (searchon, searchfortext, leadformat, leadcode, maptype, olfolder) "
                            "VALUES ('Subject:', 'Web Lead;', 1, 'Web', 1, ' ')"),
             {});
        for (const auto &[source, dest] : {std::pair{"First Name", "fname"}, {"Last Name", "lname"}, {"City", "city"}})
            exec(QStringLiteral("INSERT INTO ImportMapColumns (importmapid, sourcecolname, destcolname) "
                                "VALUES ((SELECT MAX(mapid) FROM ImportMap), ?, ?)"),
                 {QString::fromLatin1(source), QString::fromLatin1(dest)});

        // Written in tmp and then renamed into new, the way a Maildir delivery works, so the
        // server can never pick up a message that is only half written.
        QFile msg(maildir + QStringLiteral("/tmp/1.mainwindow"));
        QVERIFY(msg.open(QIODevice::WriteOnly));
        msg.write("From: Web Site <forms@site.example>\r\nTo: leads@us.example\r\nSubject: Web Lead from site\r\n"
                  "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
                  "First Name: john\r\nLast Name: walker\r\nCity: dover\r\n");
        msg.close();
        // Lets a mail server that runs under another account read and move the file.
        QFile::setPermissions(msg.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                  | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
        QVERIFY(QFile::rename(msg.fileName(), maildir + QStringLiteral("/new/1.mainwindow")));

        auto w = OpenWindow(RoleAdministrator);
        QStringList counted;
        // The window is the context object, so the connection ends with it. The function notes the
        // text of the job label at each report of progress and, in the stopped case, presses the
        // stop button from there, while the receive is still running.
        connect(&JobRunner::Instance(), &JobRunner::Progressed, w.get(), [&] {
            counted << w->findChild<QLabel *>(QStringLiteral("sb1Job"))->text();
            if (stop)
                w->findChild<QToolButton *>(QStringLiteral("sb1JobStop"))->click();
        });
        Receive(*w);
        // Holds for both rows: neither a complete receive nor a stopped one leaves an entry in the
        // mail log.
        QCOMPARE(MailLogActions(), QStringList());
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(Panel(*w, 6), QString());
        if (stop) {
            QVERIFY(!counted.isEmpty());
            // The stop comes while the first message is being handled, so that lead may or may not
            // have been stored; both are accepted, but not more than one.
            QVERIFY(TestSupport::FolderLastNames(Leads::FolderActive, RoleAdministrator).size() <= 1);
            return;
        }
        QVERIFY2(counted.contains(QStringLiteral("Searching for leads.. 1 of 1")), qPrintable(counted.join('|')));
        // The message says "walker" in small letters and the lead is stored as "Walker".
        QCOMPARE(TestSupport::FolderLastNames(Leads::FolderActive, RoleAdministrator), QStringList{QStringLiteral("Walker")});
        // The grid shows it without waiting for the poll.
        LeadGridModel *grid = w->Grid()->Model();
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->Value(0, LeadGridModel::ColLastName).toString(), QStringLiteral("Walker"));
        // The mailbox is empty now: nothing recognised is no failure, and no mail log is
        // offered.
        QCOMPARE(ModalOpenedBy([&] { Receive(*w); }), QString());
        QCOMPARE(TestSupport::FolderLastNames(Leads::FolderActive, RoleAdministrator), QStringList{QStringLiteral("Walker")});
        QCOMPARE(grid->rowCount(), 1);
        // Two boxes after two receives: each asked its question, and neither added a failure box.
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(Panel(*w, 6), QString());
    }

    // A server that does not let the receive through: the window stays live while the engine
    // waits (its events run, the status bar says what runs, nothing else starts), and the
    // failure box gives the reason. A close that comes in meanwhile is carried out after.
    void receiveRefused_data()
    {
        // A silent server stands for one that accepts the connection and says nothing; the other
        // kind is the mail fixture, which turns down the password. The reason is empty for the
        // closing row because no failure box is expected there.
        QTest::addColumn<bool>("silentServer");
        QTest::addColumn<bool>("closeDuring");
        QTest::addColumn<QString>("reason");
        // Reached but silent: not blamed on the Internet connection.
        QTest::newRow("server that never answers")
            << true << false << QStringLiteral("was reached but did not answer. Please check the server name and port");
        QTest::newRow("closed while waiting") << true << true << QString();
        QTest::newRow("wrong password") << false << false << QStringLiteral("Bad user name or password");
    }

    void receiveRefused()
    {
        QFETCH(bool, silentServer);
        QFETCH(bool, closeDuring);
        QFETCH(QString, reason);
        QTcpServer silent; // listens and never accepts: the connection opens, no greeting comes
        QString server;
        if (silentServer) {
            // No port is given, so the system picks a free one, which is read back for the
            // account's server name.
            QVERIFY(silent.listen(QHostAddress::LocalHost));
            server = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
        } else {
            const QString port = TestSupport::MailFixture(QStringLiteral("servers/pop3"));
            if (port.isEmpty())
                QSKIP("the mail fixture is not running");
            server = QStringLiteral("127.0.0.1:") + port;
        }
        // Short limits keep the silent server's case quick; the program's own are some
        // seconds, which a real server's refusal needs under load.
        if (silentServer)
            for (const char *key : {"ConnectSeconds", "StallSeconds"})
                UserSettings::SaveSetting(QStringLiteral("TW"), QStringLiteral("Mail"), QLatin1String(key),
                                          QStringLiteral("1"));
        // The user name is the one receiveWebLead() uses, but the password is wrong, so the
        // fixture refuses the login.
        RecordStore::Execute(GetConnection(),
                             QStringLiteral("INSERT INTO GeneralInfo (mailset, userpopserver, username, password, "
                                            "userfromaddress, accesscode) VALUES (2, ?, 'mainwindow', 'wrong', "
                                            "'owner@us.example', '11111111111111111111111111111111')"),
                             {server}, QStringLiteral("test"));
        auto w = OpenWindow(RoleAdministrator);
        w->show();
        int ticks = 0;
        QStringList panelsSeen;
        QTimer during;
        during.setInterval(20);
        // This timer can fire during the receive only if the window's events are still being
        // handled, so the number of ticks is the proof that the window stayed live. Ticks outside
        // the receive are not counted.
        connect(&during, &QTimer::timeout, [&] {
            if (!w->IsBusy())
                return;
            ++ticks;
            panelsSeen << Panel(*w, 6);
            // Closes once only; each further call would ask its question again and add to the
            // boxes.
            if (closeDuring && ticks == 1)
                w->close();
        });
        during.start();
        // Yes to the question and to the offer of the mail log, which is closed again.
        const QString opened = ModalOpenedBy([&] { Receive(*w); });
        // Stopped before the checks so that no later tick changes what they look at.
        during.stop();

        QVERIFY(ticks > 0);
        QVERIFY2(panelsSeen.contains(QStringLiteral("Searching for leads..")), qPrintable(panelsSeen.join('|')));
        QVERIFY(!w->IsBusy());
        QVERIFY(!QApplication::overrideCursor());
        if (closeDuring) {
            // The close asked whether to stop the receive, then waited for it.
            QVERIFY(!w->isVisible());
            // The question of the receive and the one of the close. No failure box and no mail log
            // follow, since the user has ended the receive.
            QCOMPARE(m_boxes.size(), 2);
            QCOMPARE(m_boxes[1].title, QStringLiteral("Confirmation"));
            QCOMPARE(opened, QString());
            return;
        }
        // A refused receive leaves the window open, in contrast to the case above.
        QVERIFY(w->isVisible());
        QCOMPARE(opened, QStringLiteral("frmLog"));
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes[1].title, QStringLiteral("Search for Incoming Leads"));
        QVERIFY2(m_boxes[1].text.contains(reason), qPrintable(m_boxes[1].text));
        QCOMPARE(Panel(*w, 6), QStringLiteral("Error/Warning"));
    }

    void forwardLogWithoutLog()
    {
        auto w = OpenWindow(RoleAdministrator);
        // The log lies outside the test database, so a file from an earlier run could still be
        // there.
        QFile::remove(InstallSettings::DebugLogPath());
        const QString opened = ModalOpenedBy([&] { w->findChild<QAction *>(QStringLiteral("mnuSendLogFile"))->trigger(); });
        QCOMPARE(opened, QString());
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Debug Log does not exist. \nPlease check the Enable Log File menu "
                                                 "prior to setting this option."));
        QCOMPARE(m_boxes[0].icon, QMessageBox::NoIcon);

        // QFile does not create missing folders, so the path is made first.
        QDir().mkpath(QFileInfo(InstallSettings::DebugLogPath()).absolutePath());
        QFile log(InstallSettings::DebugLogPath());
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("engine started\n");
        // Closed before the action runs, so that the text has been written to the disk by then.
        log.close();
        const QString shown =
            ModalOpenedBy([&] { w->findChild<QAction *>(QStringLiteral("mnuSendLogFile"))->trigger(); });
        QCOMPARE(shown, QStringLiteral("frmTechSupport"));
        QFile::remove(InstallSettings::DebugLogPath());
    }

    // Two different actions are used: mnuExit is answered No and must leave the window open,
    // mnuExitApp is answered Yes and must close it.
    void exitAsks()
    {
        auto w = OpenWindow(RoleSalesRep);
        w->show();
        m_answer = QMessageBox::No;
        w->findChild<QAction *>(QStringLiteral("mnuExit"))->trigger();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Confirmation"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("Are you sure you wish to close Tarnwick"));
        QVERIFY(w->isVisible());
        m_answer = QMessageBox::Yes;
        w->findChild<QAction *>(QStringLiteral("mnuExitApp"))->trigger();
        QVERIFY(!w->isVisible());
    }

    // The kind of installation is carried as an int and cast back where it is used. The app column
    // is the name under which that installation keeps its settings.
    void shutdown_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("app");
        QTest::newRow("manager installation") << int(InstallSettings::AppKind::Manager) << "TWAGENT";
        QTest::newRow("sales installation") << int(InstallSettings::AppKind::Sales) << "TWAGENTS";
    }

    void shutdown()
    {
        QFETCH(int, kind);
        QFETCH(QString, app);
        // Stored as 0 first, so that the 1 found later can only come from the shutdown.
        UserSettings::SaveSetting(app, QStringLiteral("Settings"), QStringLiteral("Quit"), QStringLiteral("0"));
        // Needs to hold an object beforehand, or the check that the shutdown clears it would prove
        // nothing.
        CurrentGeneralinfo = std::make_shared<Generalinfo>();
        // The manager is chosen because the poll timer runs for that role; its being stopped later
        // is then a real change.
        auto w = OpenWindow(RoleManager);
        // An error entry in the mail log, which the shutdown is expected to remove.
        RecordStore::Execute(GetConnection(), QStringLiteral("INSERT INTO maillog (action, iserr) VALUES ('x', 1)"), {},
                             QStringLiteral("test"));
        w->show();
        // The fixture's database belongs to the manager installation; the kind only picks
        // the settings name here, and the connection is already open.
        InstallSettings::setAppType(InstallSettings::AppKind(kind));
        // A close from outside, without a job running, asks nothing, as the empty box list at the
        // end shows; the question belongs to the exit entries.
        w->close();
        // Set back before the checks, as the first one to fail would leave the function with the
        // other kind still set.
        InstallSettings::setAppType(InstallSettings::AppKind::Manager);
        QCOMPARE(UserSettings::GetSetting(app, QStringLiteral("Settings"), QStringLiteral("Quit")), QStringLiteral("1"));
        QVERIFY(!GetCurrentGeneralinfo());
        QVERIFY(!w->mailEngine());
        QVERIFY(!w->findChild<QTimer *>(QStringLiteral("Timer2"))->isActive());
        QCOMPARE(CountMailLog(), QStringLiteral("0"));
        QVERIFY(m_boxes.isEmpty());
    }

    void enableLogFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("app");
        QTest::newRow("manager installation") << int(InstallSettings::AppKind::Manager) << "TWAGENT";
        QTest::newRow("sales installation") << int(InstallSettings::AppKind::Sales) << "TWAGENTS";
    }

    // Each trigger flips the check mark and stores the new state under the installation's own
    // name: 1 after the first, 0 after the second. The third one leaves it switched on, so the new
    // window at the end has a stored state to disregard.
    void enableLogFile()
    {
        QFETCH(int, kind);
        QFETCH(QString, app);
        auto w = OpenWindow(RoleAdministrator);
        InstallSettings::setAppType(InstallSettings::AppKind(kind));
        QAction *log = w->findChild<QAction *>(QStringLiteral("mnuEnableLog"));
        QVERIFY(!log->isChecked());
        log->trigger();
        QCOMPARE(UserSettings::GetSetting(app, QStringLiteral("Settings"), QStringLiteral("Debug")), QStringLiteral("1"));
        log->trigger();
        QCOMPARE(UserSettings::GetSetting(app, QStringLiteral("Settings"), QStringLiteral("Debug")), QStringLiteral("0"));
        // A new window starts unchecked whatever was stored.
        log->trigger();
        InstallSettings::setAppType(InstallSettings::AppKind::Manager);
        auto again = OpenWindow(RoleAdministrator);
        QVERIFY(!again->findChild<QAction *>(QStringLiteral("mnuEnableLog"))->isChecked());
    }

    void secondInstanceRefused()
    {
        QTemporaryDir dir;
        // The folder "sub" does not exist yet, so the lock has to create it before it can succeed.
        const QString path = dir.filePath(QStringLiteral("sub/Tarnwick.lock"));
        // Held by a pointer so that the test can end this instance halfway. Two objects in one
        // process stand for two running programs.
        auto first = std::make_unique<SingleInstance>(path);
        QVERIFY(first->TryLock());
        SingleInstance second(path);
        QVERIFY(!second.TryLock());
        // Destroying the first instance gives up the lock, after which the second object, refused
        // a moment ago, can take it on a new try.
        first.reset();
        QVERIFY(second.TryLock());
    }
};

TW_TEST_MAIN_GUI(TestSDIMain)
#include "tst_sdimain.moc"
