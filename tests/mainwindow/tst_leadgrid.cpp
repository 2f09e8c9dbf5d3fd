// The lead grid: each role's folders on a fixture database, the row styles, the poll that
// appends exactly the new leads, grouping with its heading captions, selection and the
// popup menu of each folder and role.

#include "leadfixture.h"
#include "groupingmodel.h"
#include "installsettings.h"
#include "leaddetailpanel.h"
#include "leadgrid.h"
#include "leadentry.h"
#include "leadgridmodel.h"
#include "leads.h"
#include "messageservice.h"
#include "roles.h"
#include "testsupport.h"
#include "modconnection.h"
#include "transaction.h"
#include "usersettings.h"
#include "lead.h"
#include "databaseconnection.h"
#include "windowsupport.h"

#include <sqlite3.h>

#include <QAction>
#include <QColor>
#include <QFont>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QSignalSpy>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTreeView>
#include <QtTest>

using namespace LeadFixture;

namespace {
// These are user ids, not lead ids. Sam (rep1) is created under Max, while Tia (rep2) has no
// manager, and the manager rows of the role tests depend on that difference.
struct Fixture
{
    qint64 admin = 0, manager = 0, rep1 = 0, rep2 = 0;
};

// Every user holds one active, one marked and one archived lead, named after him.
Fixture makeFixture()
{
    // The users must be added before the leads, because each lead is stored with its owner's id.
    // Max must also exist before Sam, whose record takes f.manager.
    Fixture f;
    f.admin = addRep(QStringLiteral("Ada"), QStringLiteral("Admin"), RoleAdministrator);
    f.manager = addRep(QStringLiteral("Max"), QStringLiteral("Manager"), RoleManager);
    f.rep1 = addRep(QStringLiteral("Sam"), QStringLiteral("Seller"), RoleSalesRep, f.manager);
    f.rep2 = addRep(QStringLiteral("Tia"), QStringLiteral("Trader"), RoleSalesRep);
    const QList<std::pair<QString, qint64>> owners{
        {QStringLiteral("admin"), f.admin}, {QStringLiteral("manager"), f.manager},
        {QStringLiteral("rep1"), f.rep1}, {QStringLiteral("rep2"), f.rep2}};
    // One day per owner, in list order: admin gets 2024-03-01, manager 03-02, rep1 03-03 and rep2
    // 03-04. A folder listed newest first therefore reads rep2, rep1, manager, admin, which is the
    // order the expected lists use.
    int day = 1;
    for (const auto &[name, rep] : owners) {
        // day++ runs once per owner, so an owner's three leads share one date and differ only in
        // the deleted and substate fields that decide their folder.
        const QString date = QStringLiteral("2024-03-%1 10:00:00").arg(day++, 2, 10, QLatin1Char('0'));
        addLead(name + QStringLiteral("-active"), rep, {{QStringLiteral("datein"), date}});
        addLead(name + QStringLiteral("-deleted"), rep, {{QStringLiteral("datein"), date}, {QStringLiteral("deleted"), 1}});
        addLead(name + QStringLiteral("-archived"), rep, {{QStringLiteral("datein"), date}, {QStringLiteral("substate"), 1}});
    }
    return f;
}

qint64 signInAs(const Fixture &f, long role)
{
    // A role other than administrator or manager signs in as rep1, so the caller need not name the
    // user.
    const qint64 id = role == RoleAdministrator ? f.admin : role == RoleManager ? f.manager : f.rep1;
    signIn(role, id);
    return id;
}

QStringList lastNames(const LeadGridModel &model)
{
    // Names are collected in row order, so comparing the list checks the sorting as well as the
    // content.
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.Value(row, LeadGridModel::ColLastName).toString();
    return names;
}

void setGridSettings(const QString &region, const QString &rep, const QString &status)
{
    // "1" switches grouping by that field on and "0" switches it off. The values are user settings
    // rather than database rows, so a fresh database does not reset them; init() writes them back
    // to "0" before each test.
    const QString app = QStringLiteral("TWNAGENT");
    UserSettings::SaveSetting(app, QStringLiteral("Grid Settings"), QStringLiteral("Region"), region);
    UserSettings::SaveSetting(app, QStringLiteral("Grid Settings"), QStringLiteral("Rep"), rep);
    UserSettings::SaveSetting(app, QStringLiteral("Grid Settings"), QStringLiteral("Status"), status);
}
// A folder larger than the grid's first part: `active` active leads of the rep, named n0000
// upwards, two to a date, newest last; and `archived` archived ones.
void addManyLeads(qint64 rep, int active, int archived)
{
    // One transaction around the whole batch spares SQLite a separate commit for each of many
    // inserts. The date uses i / 2, so n0000 and n0001 share 00:00 and n0002 and n0003 share
    // 00:01, which makes the order among equal dates matter too.
    Transaction tx(GetConnection());
    for (int i = 0; i < active + archived; ++i)
        addLead(QStringLiteral("n%1").arg(i, 4, 10, QLatin1Char('0')), rep,
                {{QStringLiteral("substate"), i < active ? 0 : 1},
                 {QStringLiteral("datein"), QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(60 * (i / 2))
                                                .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
    tx.commit();
}

QList<qint64> folderIds(long role, int folder)
{
    // The ids come straight from the Leads call for the role, without passing through
    // LeadGridModel, so they serve as an independent yardstick for what the grid shows. Note the
    // argument order: RowArray::Value takes column then row, LeadGridModel::Value takes row then
    // column.
    Leads leads;
    bool hasData = false;
    const RowArray rows = role == RoleAdministrator ? leads.LoadArrayA(folder, hasData)
                        : role == RoleManager       ? leads.LoadArrayM(folder, hasData)
                                                    : leads.LoadArrayS(folder, hasData);
    QList<qint64> ids;
    for (int r = 0; r < rows.RowCount(); ++r)
        ids << rows.Value(LeadGridModel::ColLeadId, r).toLongLong();
    return ids;
}

// An SQL function `poll_tick()` on this thread's connection that fires the grid's poll timer
// there and then, so a trigger can make the tick happen in the middle of a write.
void addPollTickFunction(QTimer *timer)
{
    // The Qt driver hands out its native connection inside a QVariant. The type name is compared
    // first because the cast below would be meaningless for another driver's handle.
    const QVariant v = GetConnection().driver()->handle();
    QVERIFY(v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0);
    // v.data() points at the stored pointer, not at the database itself, hence the extra
    // dereference.
    sqlite3 *handle = *static_cast<sqlite3 *const *>(v.data());
    // The lambda captures nothing, so it converts to the plain C function pointer SQLite expects.
    // The timer travels as the user data of the registration instead, and has to be alive whenever
    // a statement calls poll_tick().
    const auto tick = [](sqlite3_context *context, int, sqlite3_value **) {
        // QTimer::timeout is a private signal that outside code cannot emit, so it is invoked by
        // name. Timer and caller are on the same thread, so directly connected slots have finished
        // before SQLite gets its result.
        QMetaObject::invokeMethod(static_cast<QTimer *>(sqlite3_user_data(context)), "timeout");
        sqlite3_result_null(context);
    };
    QCOMPARE(sqlite3_create_function(handle, "poll_tick", 0, SQLITE_UTF8, timer, tick, nullptr, nullptr), SQLITE_OK);
}

QList<qint64> gridIds(const LeadGridModel &model)
{
    // Ids follow the model's source rows, so neither grouping nor sorting in the GroupingModel
    // changes this list.
    QList<qint64> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.LeadId(row);
    return ids;
}
} // namespace

// Qt Test runs each private slot as a test and pairs it with the slot of the same name ending in
// _data, whose rows it runs one by one. m_boxes is the state the tests share: the message boxes
// raised during the current run, which a test either expects or requires to be absent.
class TestLeadGrid : public QObject
{
    Q_OBJECT
    QList<MessageRequest> m_boxes;

private slots:
    void init()
    {
        // Qt Test calls init() before each test function and again before each data row, so no row
        // sees leads, grouping settings or message boxes left by the one before.
        TestSupport::FreshDatabase();
        setGridSettings(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
        m_boxes.clear();
        TestSupport::RecordBoxes(m_boxes);
    }

    void foldersByRole_data()
    {
        QTest::addColumn<long>("role");
        QTest::addColumn<int>("folder");
        QTest::addColumn<QStringList>("expected");
        // The suffix picks the folder and the order is that of makeFixture()'s dates, newest
        // first. With "-active" this gives rep2-active, rep1-active, manager-active, admin-active.
        const auto all = [](const QString &suffix) {
            return QStringList{"rep2" + suffix, "rep1" + suffix, "manager" + suffix, "admin" + suffix};
        };
        QTest::newRow("admin active") << RoleAdministrator << 0 << all("-active");
        QTest::newRow("admin deleted") << RoleAdministrator << 1 << all("-deleted");
        QTest::newRow("admin archive") << RoleAdministrator << 3 << all("-archived");
        // A manager sees his own leads and those of the reps under him. Tia has no manager, so
        // rep2's leads must not turn up here although they are the newest of all.
        QTest::newRow("manager active") << RoleManager << 0 << QStringList{"rep1-active", "manager-active"};
        QTest::newRow("manager deleted") << RoleManager << 1 << QStringList{"rep1-deleted", "manager-deleted"};
        QTest::newRow("manager archive") << RoleManager << 3 << QStringList{"rep1-archived", "manager-archived"};
        QTest::newRow("rep active") << RoleSalesRep << 0 << QStringList{"rep1-active"};
        QTest::newRow("rep deleted") << RoleSalesRep << 1 << QStringList{"rep1-deleted"};
        QTest::newRow("rep archive") << RoleSalesRep << 3 << QStringList{"rep1-archived"};
    }

    void foldersByRole()
    {
        QFETCH(long, role);
        QFETCH(int, folder);
        QFETCH(QStringList, expected);
        // The fixture is rebuilt for each data row, since init() has just replaced the database.
        const Fixture f = makeFixture();
        signInAs(f, role);
        LeadGridModel model;
        Leads leads;
        model.Load(leads, role, folder);
        QCOMPARE(lastNames(model), expected);   // newest first
        // The caption counts the loaded rows, for example "4 item(s)" for an administrator and "1
        // item(s)" for a rep.
        QCOMPARE(model.ItemCaption(), QString::number(expected.size()) + QStringLiteral(" item(s)"));
    }

    void rowContentsAndStyles()
    {
        // Three leads with falling dates: Smith becomes row 0 and Read row 1 of the active folder,
        // while Marked belongs to the deleted folder. The row numbers in the checks below rest on
        // these dates.
        const qint64 rep = addRep(QStringLiteral("Sam"), QStringLiteral("Seller"), RoleSalesRep);
        exec(QStringLiteral("INSERT INTO RegionCode (regioncode) VALUES ('North')"));
        // The names are stored with trailing blanks on purpose: "Smith  " and "Jo " must reach the
        // grid as "Smith" and "Jo".
        const qint64 id = addLead(QStringLiteral("Smith  "), rep,
                                  {{QStringLiteral("fname"), QStringLiteral("Jo ")},
                                   {QStringLiteral("regioncode"), QStringLiteral("North")},
                                   {QStringLiteral("datein"), QStringLiteral("2024-03-05 09:30:00")},
                                   {QStringLiteral("hasnotes"), 1},
                                   {QStringLiteral("owneremail"), QStringLiteral("owner@example.com")}});
        addLead(QStringLiteral("Read"), rep, {{QStringLiteral("readlead"), 1}, {QStringLiteral("hasnotes"), 1},
                                              {QStringLiteral("hasfollowups"), 1}, {QStringLiteral("datein"), QStringLiteral("2024-03-04 09:00:00")}});
        addLead(QStringLiteral("Marked"), rep, {{QStringLiteral("deleted"), 1}, {QStringLiteral("datein"), QStringLiteral("2024-03-03 09:00:00")}});
        signIn(RoleAdministrator, rep);
        LeadGridModel model;
        Leads leads;
        model.Load(leads, RoleAdministrator, Leads::FolderActive);
        QCOMPARE(model.rowCount(), 2);
        // The positions in the caption list below explain the bare column numbers used with
        // index() in these tests: 2 is Status, 3 is Lead Type and 5 is Last Name. Moving a column
        // means revisiting those calls.
        QCOMPARE(model.columnCount(), 13);
        const QStringList captions{"", "", "Status", "Lead Type", "Sales Rep", "Last Name", "First Name", "Date",
                                   "ID", "Read", "Deleted", "OwnerEmail", "HasFollowups"};
        for (int c = 0; c < 13; ++c)
            QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), captions[c]);
        QCOMPARE(model.Value(0, LeadGridModel::ColStatus).toString(), QStringLiteral("- New -"));
        QCOMPARE(model.Value(0, LeadGridModel::ColRegion).toString(), QStringLiteral("North"));
        QCOMPARE(model.Value(0, LeadGridModel::ColRepName).toString(), QStringLiteral("Sam Seller"));
        QCOMPARE(model.Value(0, LeadGridModel::ColLastName).toString(), QStringLiteral("Smith"));
        QCOMPARE(model.Value(0, LeadGridModel::ColFirstName).toString(), QStringLiteral("Jo"));
        QCOMPARE(model.Value(0, LeadGridModel::ColDateIn).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        QCOMPARE(model.LeadId(0), id);
        QCOMPARE(model.Value(0, LeadGridModel::ColOwnerEmail).toString(), QStringLiteral("owner@example.com"));
        QCOMPARE(model.Value(0, LeadGridModel::ColRepId).toLongLong(), rep);

        // Unread: bold; notes image; read with notes and follow-ups: the follow-ups image.
        QVERIFY(model.data(model.index(0, 2), Qt::FontRole).value<QFont>().bold());
        QCOMPARE(model.data(model.index(0, 2), LeadGridModel::ImageRole).toInt(), LeadGridModel::ImageNotes);
        // An invalid variant for the font role means the model has no wish of its own, so the view
        // draws the row in its default font.
        QVERIFY(!model.data(model.index(1, 2), Qt::FontRole).isValid());
        // This lead has both hasnotes and hasfollowups set, but a cell carries one image, so the
        // follow-ups must take precedence over the notes.
        QCOMPARE(model.data(model.index(1, 2), LeadGridModel::ImageRole).toInt(), LeadGridModel::ImageFollowups);

        // Marked and unread: the "Deleted" look wins, italic dark red and not bold.
        model.Load(leads, RoleAdministrator, Leads::FolderDeleted);
        // The marked lead was absent from the two active rows and is the only one here, so the
        // deleted flag moves a lead from one folder to the other.
        QCOMPARE(model.rowCount(), 1);
        const QFont font = model.data(model.index(0, 5), Qt::FontRole).value<QFont>();
        QVERIFY(font.italic());
        QVERIFY(!font.bold());
        QCOMPARE(model.data(model.index(0, 5), Qt::ForegroundRole).value<QColor>(), QColor(128, 0, 0));
    }

    void emptyFolderAndUnknownRole()
    {
        const Fixture f = makeFixture();
        // In this fixture substate 1 means archived, so the delete empties the archive folder and
        // leaves the active one filled.
        exec(QStringLiteral("DELETE FROM Lead WHERE substate = 1"));
        signInAs(f, RoleSalesRep);
        LeadGrid grid;
        LeadDetailPanel panel;
        grid.SetDetailPanel(&panel);
        QSignalSpy caption(&grid, &LeadGrid::captionChanged);
        grid.LoadFolder(Leads::FolderActive);
        // Selecting the lead fills the panel first. Without the 13 items checked next, the later
        // count of 0 would hold even if loading an empty folder did not clear the panel.
        grid.View()->setCurrentIndex(grid.Grouping()->index(0, 2));
        QCOMPARE(panel.ItemCount(), 13);
        grid.LoadFolder(Leads::FolderArchive);
        QCOMPARE(grid.Model()->rowCount(), 0);
        // An empty folder must still announce its caption, otherwise the count of the previous
        // folder would stay on screen.
        QCOMPARE(caption.last().at(0).toString(), QStringLiteral("0 item(s)"));
        QCOMPARE(panel.ItemCount(), 0);

        // Role 0 is none of the three known roles. Sam still has an active lead at this point, so
        // the zero rows below come from the role and not from an empty table.
        signIn(0, f.rep1);
        LeadGridModel model;
        Leads leads;
        model.Load(leads, 0, Leads::FolderActive);
        QCOMPARE(model.rowCount(), 0);
    }

    void pollAppendsExactlyTheNewLeads()
    {
        const Fixture f = makeFixture();
        signInAs(f, RoleSalesRep);
        LeadGrid grid;
        grid.LoadFolder(Leads::FolderActive);
        QCOMPARE(grid.Model()->rowCount(), 1);
        QSignalSpy offered(&grid, &LeadGrid::leadOffered);
        QSignalSpy caption(&grid, &LeadGrid::captionChanged);

        // The lead that LoadFolder has just shown counts as known, so a first check right after a
        // load offers nothing.
        grid.CheckforLeads();
        QCOMPARE(offered.size(), 0);

        // The newer lead is stored first, so its id and its date disagree in order. The poll must
        // offer by date, oldest first, as the two comparisons after the check show.
        const qint64 newer = addLead(QStringLiteral("new-2"), f.rep1, {{QStringLiteral("datein"), QStringLiteral("2024-05-02 10:00:00")}});
        const qint64 older = addLead(QStringLiteral("new-1"), f.rep1, {{QStringLiteral("datein"), QStringLiteral("2024-05-01 10:00:00")}});
        // Neither of these two may be offered: one belongs to another rep, the other is already
        // marked as deleted. With both present, the check below must still count exactly 2.
        addLead(QStringLiteral("other-rep"), f.rep2);
        addLead(QStringLiteral("new-marked"), f.rep1, {{QStringLiteral("deleted"), 1}});
        grid.CheckforLeads();
        QCOMPARE(offered.size(), 2);
        QCOMPARE(offered[0].at(0).toLongLong(), older);
        QCOMPARE(offered[1].at(0).toLongLong(), newer);
        // Polled leads go to the end in the order they were offered. The grid is therefore not
        // newest first again until the folder is reloaded.
        QCOMPARE(lastNames(*grid.Model()), (QStringList{"rep1-active", "new-1", "new-2"}));
        QCOMPARE(caption.last().at(0).toString(), QStringLiteral("3 item(s)"));
        // An appended row needs the same display texts as a loaded one, including the default
        // status and the rep's full name.
        QCOMPARE(grid.Model()->Value(1, LeadGridModel::ColStatus).toString(), QStringLiteral("- New -"));
        QCOMPARE(grid.Model()->Value(1, LeadGridModel::ColRepName).toString(), QStringLiteral("Sam Seller"));

        // Nothing new: nothing offered again.
        grid.CheckforLeads();
        QCOMPARE(offered.size(), 2);

        // A lead a reload already shows is offered but not appended twice.
        const qint64 shown = addLead(QStringLiteral("reloaded"), f.rep1, {{QStringLiteral("datein"), QStringLiteral("2024-06-01 10:00:00")}});
        // The reload brings the lead into the grid but does not mark it as offered. The next check
        // still emits leadOffered for it, with false as the second argument because no row was
        // added.
        grid.UpdateView();
        const int rows = grid.Model()->rowCount();
        grid.CheckforLeads();
        QCOMPARE(offered.size(), 3);
        QCOMPARE(offered.last().at(0).toLongLong(), shown);
        QCOMPARE(offered.last().at(1).toBool(), false);
        QCOMPARE(grid.Model()->rowCount(), rows);
    }

    void pollTimerPausesAndStopsOnFailure()
    {
        const Fixture f = makeFixture();
        signInAs(f, RoleSalesRep);
        LeadGrid grid;
        grid.LoadFolder(Leads::FolderActive);
        // The timer is looked up by object name, so renaming "Timer2" in the grid would give a
        // null pointer here and in the other poll tests.
        auto *timer = grid.findChild<QTimer *>(QStringLiteral("Timer2"));
        grid.StartPoll();
        // StartPoll() without an argument polls every 40000 ms, that is 40 seconds. That is far
        // longer than these tests take, so they trigger the ticks they need themselves.
        QCOMPARE(timer->interval(), 40000);
        QVERIFY(timer->isActive());
        {
            // Both guards end at the closing brace, the nested one first. Polling has to be
            // running again once the outer guard is gone, so a pause inside a pause must not lose
            // the restart.
            LeadGrid::PollPause pause(&grid);
            QVERIFY(!timer->isActive());
            LeadGrid::PollPause nested(&grid);
        }
        QVERIFY(timer->isActive());

        // A failing check shows the error box once and ends the polling.
        signIn(0, f.rep1);
        grid.StartPoll(1);
        // QTRY_VERIFY keeps the event loop running until the condition holds, which the timer
        // needs in order to fire at all.
        QTRY_VERIFY(!grid.IsPolling());
        // At 1 ms per tick, 20 ms would leave room for many more failures. The single box counted
        // below shows that the first one really ended the polling.
        QTest::qWait(20);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Error in Tarnwick"));
        QVERIFY(m_boxes[0].text.contains(QStringLiteral("CheckforLeads")));
        QVERIFY(!timer->isActive());
        QVERIFY(!grid.IsPolling());
    }

    // A tick while this thread's connection is inside a transaction checks nothing and
    // leaves the poll running; the next tick after the transaction ends finds the lead.
    void pollSkipsTickInsideTransaction()
    {
        const Fixture f = makeFixture();
        signInAs(f, RoleSalesRep);
        LeadGrid grid;
        grid.LoadFolder(Leads::FolderActive);
        auto *timer = grid.findChild<QTimer *>(QStringLiteral("Timer2"));
        grid.StartPoll();
        const qint64 id = addLead(QStringLiteral("new"), f.rep1, {{QStringLiteral("datein"), QStringLiteral("2024-05-01 10:00:00")}});
        QSignalSpy offered(&grid, &LeadGrid::leadOffered);
        {
            // This transaction is never committed and holds no writes; its only purpose is to keep
            // the connection inside a transaction until the block ends.
            Transaction open(GetConnection());
            // The signal is fired directly rather than waited for, so the grid has handled the
            // tick by the time the next line looks at the spy.
            QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
            QCOMPARE(offered.size(), 0);
            // Skipping a tick is not a failure: the poll must not stop or show a box as it does
            // when a check fails, or no later tick would find the lead.
            QVERIFY(grid.IsPolling());
            QVERIFY(timer->isActive());
        }
        // The lead was stored before the transaction began and is still waiting, so this tick
        // offers it once.
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered[0].at(0).toLongLong(), id);
        QVERIFY(m_boxes.isEmpty());
    }

    // A save that fails at its last write leaves no lead behind, and the poll never offers
    // it: neither a tick that comes in the middle of the save nor one that comes after.
    void pollNeverShowsRolledBackLead()
    {
        const Fixture f = makeFixture();
        signInAs(f, RoleSalesRep);
        LeadGrid grid;
        grid.LoadFolder(Leads::FolderActive);
        auto *timer = grid.findChild<QTimer *>(QStringLiteral("Timer2"));
        grid.StartPoll();
        // This check settles what the poll already knows, so whatever is offered later can only
        // come from the save. The ids in shown are the state the grid must still have at the end.
        grid.CheckforLeads();
        const QList<qint64> shown = gridIds(*grid.Model());
        QSignalSpy offered(&grid, &LeadGrid::leadOffered);

        addPollTickFunction(timer);
        QSqlQuery q(GetConnection());
        // The trigger fires when the save inserts its note, with the lead row already written but
        // not committed. A query on the same connection could see that row, so poll_tick() tests
        // the dangerous moment. RAISE(ABORT) then fails the insert but leaves the transaction
        // open, so undoing the lead is up to the save itself.
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER refuse_note BEFORE INSERT ON LeadNotes BEGIN "
                                      "SELECT poll_tick(); SELECT RAISE(ABORT, 'note refused'); END")));

        // The save never runs the event loop: this tick comes only once the save is over.
        bool queuedTickRan = false, queuedTickInTransaction = false;
        // A zero timer runs on the next pass of the event loop. The flag therefore tells whether
        // the save let events through, and the second flag records whether a transaction was still
        // open at that time.
        QTimer::singleShot(0, &grid, [&] {
            queuedTickRan = true;
            queuedTickInTransaction = DatabaseConnection::InTransaction(GetConnection());
            QMetaObject::invokeMethod(timer, "timeout");
        });

        // This spy proves that the trigger was reached: exactly one timeout during the save.
        // Without it, an offered count of 0 could also mean that no tick ever happened.
        QSignalSpy ticks(timer, &QTimer::timeout);
        Lead lead;
        LeadEntry::Form form;
        form.lname = QStringLiteral("rolled-back");
        form.status = QStringLiteral("- New -");
        form.repId = f.rep1;
        // The save has to report the refused note as a TwError and not swallow it. The lines after
        // this one then check that the transaction was closed and not only that the error came
        // through.
        QVERIFY_THROWS_EXCEPTION(TwError, LeadEntry::Save(lead, form, form.status));
        QCOMPARE(ticks.size(), 1);
        QCOMPARE(offered.size(), 0);
        QVERIFY(!queuedTickRan);
        QVERIFY(!DatabaseConnection::InTransaction(GetConnection()));

        // Only now does the event loop run, so the queued tick comes after the rollback, outside a
        // transaction, and performs a real check that must find nothing.
        QTRY_VERIFY(queuedTickRan);
        QVERIFY(!queuedTickInTransaction);
        QCOMPARE(offered.size(), 0);
        QCOMPARE(gridIds(*grid.Model()), shown);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Lead WHERE lname = 'rolled-back'")) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QVERIFY(grid.IsPolling());
        QVERIFY(m_boxes.isEmpty());

        // The poll still offers the next lead that is really stored.
        QVERIFY(q.exec(QStringLiteral("DROP TRIGGER refuse_note")));
        // The same lead and form go through once the trigger is gone. This shows that the failed
        // attempt left neither the objects nor the poll in a state that blocks a later save.
        const qint64 kept = LeadEntry::Save(lead, form, form.status).leadId;
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered[0].at(0).toLongLong(), kept);
    }

    void grouping_data()
    {
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("rep");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("column");
        // The row with "1" in all three settings shows the precedence: region wins over rep, and
        // the next row shows that rep wins over status. The grid groups by one column at a time.
        QTest::newRow("none") << "0" << "0" << "0" << int(GroupingModel::NoGroup);
        QTest::newRow("region first") << "1" << "1" << "1" << int(LeadGridModel::ColRegion);
        QTest::newRow("rep before status") << "0" << "1" << "1" << int(LeadGridModel::ColRepName);
        QTest::newRow("status") << "0" << "0" << "1" << int(LeadGridModel::ColStatus);
    }

    void grouping()
    {
        QFETCH(QString, region);
        QFETCH(QString, rep);
        QFETCH(QString, status);
        QFETCH(int, column);
        const Fixture f = makeFixture();
        signInAs(f, RoleAdministrator);
        // The settings are written before the grid exists and its folder is loaded, since the load
        // is expected to pick up the grouping from them.
        setGridSettings(region, rep, status);
        LeadGrid grid;
        grid.LoadFolder(Leads::FolderActive);
        QCOMPARE(grid.Grouping()->GroupColumn(), column);
    }

    void groupHeadingsAndAppends()
    {
        const Fixture f = makeFixture();
        exec(QStringLiteral("INSERT INTO Status (statusdescription) VALUES ('Hot')"));
        // Twelve Hot leads join the fixture's four active ones, which have no status of their own
        // and fall under "- New -". That gives two groups of 4 and 12.
        for (int i = 0; i < 12; ++i)
            addLead(QStringLiteral("hot%1").arg(i), f.rep2, {{QStringLiteral("statusid"), QStringLiteral("Hot")},
                                                            {QStringLiteral("datein"), QStringLiteral("2024-01-01 10:00:00")}});
        signInAs(f, RoleAdministrator);
        setGridSettings(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"));
        LeadGrid grid;
        grid.LoadFolder(Leads::FolderActive);
        GroupingModel *g = grid.Grouping();
        QCOMPARE(g->rowCount(), 2);
        // A heading is a top-level row with its text in column 2, and the leads are its children.
        // The caption text ends in a blank, which belongs to the comparison.
        QCOMPARE(g->data(g->index(0, 2)).toString(), QStringLiteral("- New -  (4 leads) "));
        QCOMPARE(g->data(g->index(1, 2)).toString(), QStringLiteral("Hot  (12 leads) "));
        QVERIFY(g->IsGroupHeading(g->index(1, 0)));
        QCOMPARE(g->rowCount(g->index(1, 0)), 12);
        // Each heading is drawn across the whole row: on a narrow grid its text runs on past
        // the Status column, so the count can be read.
        grid.resize(420, 260);
        grid.show();
        // The view lays itself out and paints in response to events, so these must be handled
        // before column positions and pixels mean anything.
        QApplication::processEvents();
        QTreeView *view = grid.View();
        const QImage shot = view->viewport()->grab().toImage();
        const int statusRight = view->columnViewportPosition(LeadGridModel::ColStatus)
                                + view->columnWidth(LeadGridModel::ColStatus);
        // This guards the pixel check: the text must be wide enough to reach the strip examined
        // below, otherwise finding nothing there would say nothing about the drawing.
        QVERIFY(QFontMetrics(view->font()).horizontalAdvance(g->data(g->index(1, 2)).toString()) > statusRight + 20);
        for (int h = 0; h < g->rowCount(); ++h) {
            QVERIFY(view->isFirstColumnSpanned(h, QModelIndex()));
            const QRect row = view->visualRect(g->index(h, LeadGridModel::ColStatus));
            int dark = 0, light = 0;
            // The strip runs from 2 to 19 pixels right of the Status column. Text on a background
            // yields both dark and light pixels, whereas a blank or evenly filled area yields only
            // one kind, so both counts must be above zero.
            for (int x = statusRight + 2; x < statusRight + 20; ++x) {
                for (int y = row.top(); y <= row.bottom(); ++y)
                    (qGray(shot.pixel(x, y)) < 110 ? dark : light)++;
            }
            QVERIFY2(dark > 0 && light > 0, qPrintable(QStringLiteral("heading %1: no text past Status").arg(h)));
        }
        // Spanning is meant for headings alone; a lead row inside the group still shows its
        // separate cells.
        QVERIFY(!view->isFirstColumnSpanned(0, g->index(1, 0)));

        // All settings "0": the grouping by status stays.
        setGridSettings(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
        grid.UpdateView();
        QCOMPARE(g->GroupColumn(), int(LeadGridModel::ColStatus));

        // A polled lead joins its group and the heading counts it.
        const qint64 id = addLead(QStringLiteral("hot-new"), f.rep2, {{QStringLiteral("statusid"), QStringLiteral("Hot")}});
        grid.CheckforLeads();
        QCOMPARE(g->data(g->index(1, 2)).toString(), QStringLiteral("Hot  (13 leads) "));
        QVERIFY(view->isFirstColumnSpanned(1, QModelIndex()));
        // Rows count from 0, so the thirteenth lead of the group is row 12. The polled lead must
        // land there, at the end of its group.
        const QModelIndex last = g->index(12, 5, g->index(1, 0));
        QCOMPARE(grid.Model()->LeadId(g->SourceRow(last)), id);
        // SourceRow() and IndexOfSourceRow() have to be inverse to each other, because selection
        // and double clicks move between view rows and model rows.
        QCOMPARE(g->IndexOfSourceRow(g->SourceRow(last), 5), last);

        // Sorting by a heading sorts inside the groups.
        g->sort(LeadGridModel::ColLastName, Qt::DescendingOrder);
        QCOMPARE(g->data(g->index(0, 5, g->index(0, 0))).toString(), QStringLiteral("rep2-active"));
        // Names sort as text, so in descending order "hot9" comes before "hot11" and "hot10". The
        // groups themselves keep their places, with "- New -" still first.
        QCOMPARE(g->data(g->index(0, 5, g->index(1, 0))).toString(), QStringLiteral("hot9"));
        // Column -1 takes the sorting off and returns to the model's own order, where rep2-active
        // is first because it is the newest.
        g->sort(-1);
        QCOMPARE(g->data(g->index(0, 5, g->index(0, 0))).toString(), QStringLiteral("rep2-active"));
        // Sorting rearranges the rows under the view, so the spans must still sit on both headings
        // afterwards.
        QVERIFY(view->isFirstColumnSpanned(0, QModelIndex()) && view->isFirstColumnSpanned(1, QModelIndex()));

        // Without grouping the lead rows keep their columns.
        g->SetGroupColumn(GroupingModel::NoGroup);
        QVERIFY(!view->isFirstColumnSpanned(0, QModelIndex()) && !view->isFirstColumnSpanned(1, QModelIndex()));
    }

    // A folder larger than the pages the model keeps: nothing but ids at the load, every
    // row as the folder list gives it when walked, far pages dropped, a read mark kept
    // across a dropped page, and group counts from the index equal to the rows' texts.
    void largeFolderIsReadInPages()
    {
        const qint64 rep = addRep(QStringLiteral("Sam"), QStringLiteral("Seller"), RoleSalesRep);
        exec(QStringLiteral("INSERT INTO Status (statusdescription) VALUES ('Hot')"));
        // The model keeps at most MaxPages pages of PageRows rows each. With 150 rows beyond that,
        // a walk through the whole folder has to drop pages.
        const int leads = LeadGridModel::PageRows * LeadGridModel::MaxPages + 150;
        {
            Transaction tx(GetConnection());
            for (int i = 0; i < leads; ++i)
                addLead(QStringLiteral("n%1").arg(i), i % 3 ? rep : 1,
                        {{QStringLiteral("statusid"), i % 2 ? QStringLiteral("Hot") : QStringLiteral("- New -")},
                         {QStringLiteral("datein"), QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(60 * (i / 2))
                                                        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
            tx.commit();
        }
        signIn(RoleAdministrator, rep);
        Leads list;
        bool hasData = false;
        // The complete folder list is the reference for the paged model. It is read from the same
        // Leads object before the model loads.
        const RowArray expected = list.LoadArrayA(Leads::FolderActive, hasData);
        LeadGridModel model;
        model.Load(list, RoleAdministrator, Leads::FolderActive);
        QCOMPARE(model.rowCount(), leads);
        // The row count is known although no page has been read, so the load itself fetched no row
        // contents.
        QCOMPARE(model.CachedPageCount(), 0);
        QHash<QString, int> perStatus;
        // Walking from top to bottom reads the pages one after another. The statuses are counted
        // along the way from the reference list, for comparison with the group headings later.
        for (int row = 0; row < leads; ++row) {
            for (int c : {int(LeadGridModel::ColLeadId), int(LeadGridModel::ColLastName), int(LeadGridModel::ColStatus),
                          int(LeadGridModel::ColRepName), int(LeadGridModel::ColDateIn)})
                QCOMPARE(model.Value(row, c), expected.Value(c, row));
            ++perStatus[expected.Value(LeadGridModel::ColStatus, row).toString()];
        }
        QVERIFY(model.CachedPageCount() <= LeadGridModel::MaxPages);
        // Row 0 and the last row lie at least MaxPages pages apart. The mark must not depend on
        // row 0's page staying in memory while the other one is read.
        model.SetRead(0);
        model.Value(leads - 1, LeadGridModel::ColRead);
        QVERIFY(model.IsRead(0));
        QCOMPARE(model.RowOfLead(expected.Value(LeadGridModel::ColLeadId, leads - 1).toLongLong()), leads - 1);

        GroupingModel grouping;
        grouping.SetSourceModel(&model);
        grouping.SetGroupColumn(LeadGridModel::ColStatus);
        QCOMPARE(grouping.rowCount(), 2);
        QCOMPARE(grouping.data(grouping.index(0, 2)).toString(), GroupingModel::GroupCaption(QStringLiteral("- New -"), perStatus.value(QStringLiteral("- New -"))));
        QCOMPARE(grouping.data(grouping.index(1, 2)).toString(), GroupingModel::GroupCaption(QStringLiteral("Hot"), perStatus.value(QStringLiteral("Hot"))));
        // The last Hot lead is child number count - 1 of the second heading. A wrong count or a
        // wrong mapping in the index would show up at this end of the group.
        const QModelIndex lastHot = grouping.index(perStatus.value(QStringLiteral("Hot")) - 1, 5, grouping.index(1, 0));
        QCOMPARE(grouping.IndexOfSourceRow(grouping.SourceRow(lastHot), 5), lastHot);
    }

    // A large folder shows its first part at once; the rest arrives from the reader's
    // thread and is added after it: every lead in the folder list's order, the caption
    // counting them all, the selection still on its lead. A grid closed while the rest is
    // read goes without waiting for it to be used.
    void largeFolderArrivesInParts()
    {
        const qint64 rep = addRep(QStringLiteral("Sam"), QStringLiteral("Seller"), RoleSalesRep);
        // 250 rows more than the first part leave a remainder that has to come from the reader's
        // thread.
        const int total = LeadGridModel::FirstPartRows + 250;
        addManyLeads(rep, total, 0);
        signIn(RoleAdministrator, rep);
        const QList<qint64> expected = folderIds(RoleAdministrator, Leads::FolderActive);
        QCOMPARE(expected.size(), total);
        {
            // The grid is destroyed directly after the load, while its remainder may still be on
            // the way. The second grid below must then load as if the first had never existed.
            LeadGrid closed;
            closed.LoadFolder(Leads::FolderActive);
        }
        LeadGrid grid;
        QSignalSpy caption(&grid, &LeadGrid::captionChanged);
        // The spies are in place before the load, so neither an early caption nor the completion
        // signal can be missed.
        QSignalSpy completed(grid.Model(), &LeadGridModel::indexCompleted);
        grid.LoadFolder(Leads::FolderActive);
        // The test has not returned to the event loop since the load, so the grid still shows
        // exactly the first part.
        QVERIFY(!grid.Model()->IsComplete());
        QCOMPARE(gridIds(*grid.Model()), expected.mid(0, LeadGridModel::FirstPartRows));
        grid.View()->setCurrentIndex(grid.Grouping()->index(2, LeadGridModel::ColLastName));
        QCOMPARE(grid.SelectedLeadId(), expected[2]);

        // wait() runs the event loop, through which the reader's result reaches the model, and
        // gives up after 30 seconds.
        QVERIFY(completed.wait(30000));
        QVERIFY(grid.Model()->IsComplete());
        QCOMPARE(gridIds(*grid.Model()), expected);
        QCOMPARE(grid.Grouping()->rowCount(), total);
        // n0000 has the oldest date and shares it with n0001. Its place in the very last row shows
        // that equal dates are ordered with the later lead first.
        QCOMPARE(grid.Model()->Value(total - 1, LeadGridModel::ColLastName).toString(), QStringLiteral("n0000"));
        QCOMPARE(caption.last().at(0).toString(), LeadGridModel::ItemCaption(total));
        // The remainder goes in behind the rows already shown, so row 2 and the selection on it
        // stay where they were.
        QCOMPARE(grid.SelectedLeadId(), expected[2]);
        QCOMPARE(completed.size(), 1);
        QVERIFY(m_boxes.isEmpty());
    }

    // What needs every row of a large folder waits for the rest of it: sorting by a
    // heading, grouping, the poll (which meanwhile stands still); another folder chosen
    // meanwhile shows only that folder.
    void whileTheRestIsReadEachNeedWaits_data()
    {
        QTest::addColumn<long>("role");
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("sort") << RoleAdministrator << "sort";
        QTest::newRow("group") << RoleAdministrator << "group";
        QTest::newRow("poll") << RoleSalesRep << "poll";
        QTest::newRow("other folder") << RoleAdministrator << "folder";
        QTest::newRow("other folder of a rep") << RoleSalesRep << "folder";
    }

    void whileTheRestIsReadEachNeedWaits()
    {
        QFETCH(long, role);
        QFETCH(QString, meanwhile);
        const qint64 rep = addRep(QStringLiteral("Sam"), QStringLiteral("Seller"), RoleSalesRep);
        const int total = LeadGridModel::FirstPartRows + 150;
        // The active folder exceeds the first part by 150 rows, while the 30 archived leads form a
        // small second folder that is complete as soon as it is loaded.
        addManyLeads(rep, total, 30);
        signIn(role, rep);
        QList<qint64> expected = folderIds(role, Leads::FolderActive);
        LeadGrid grid;
        auto *timer = grid.findChild<QTimer *>(QStringLiteral("Timer2"));
        grid.StartPoll();
        grid.LoadFolder(Leads::FolderActive);
        QVERIFY(!grid.Model()->IsComplete());
        // The poll was started before the load, yet its timer rests while the remainder is
        // missing, as a check against an incomplete list could take old leads for new ones.
        QVERIFY(!timer->isActive());
        GroupingModel *g = grid.Grouping();
        if (meanwhile == "sort") {
            // Sorting needs every name, so the call must bring in the remainder before it returns.
            // No event loop runs here, and the count and the first name are right at once.
            g->sort(LeadGridModel::ColLastName, Qt::AscendingOrder);
            QCOMPARE(g->rowCount(), total);
            QCOMPARE(g->data(g->index(0, LeadGridModel::ColLastName)).toString(), QStringLiteral("n0000"));
        } else if (meanwhile == "group") {
            g->SetGroupColumn(LeadGridModel::ColStatus);
            // None of the leads was given a status, so a single "- New -" group must hold all of
            // them and not just those of the first part.
            QCOMPARE(g->rowCount(), 1);
            QCOMPARE(g->data(g->index(0, LeadGridModel::ColStatus)).toString(), GroupingModel::GroupCaption(QStringLiteral("- New -"), total));
        } else if (meanwhile == "poll") {
            const qint64 id = addLead(QStringLiteral("new"), rep, {{QStringLiteral("datein"), QStringLiteral("2025-01-01 10:00:00")}});
            QSignalSpy offered(&grid, &LeadGrid::leadOffered);
            // Called directly, the check first completes the folder and then looks for new leads.
            // The one dated 2025 must be offered once and appear in one row, not once from the
            // remainder and once from the poll.
            grid.CheckforLeads();
            QCOMPARE(offered.size(), 1);
            QCOMPARE(offered[0].at(0).toLongLong(), id);
            QCOMPARE(gridIds(*grid.Model()).count(id), 1);
            QCOMPARE(grid.Model()->rowCount(), total + 1);
            QVERIFY(timer->isActive());
            // The grid's own ids become the expectation here, since the new lead's place depends
            // on the poll. The comparison further down then only asks whether a late result
            // changes anything.
            expected = gridIds(*grid.Model());
        } else {
            grid.LoadFolder(Leads::FolderArchive);
            expected = folderIds(role, Leads::FolderArchive);
            QCOMPARE(expected.size(), 30);
        }
        QVERIFY(grid.Model()->IsComplete());
        // A result the reader had sent meanwhile changes nothing.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // For sorting and grouping only the counts are compared, as those cases have checked their
        // content through the GroupingModel.
        if (meanwhile != "sort" && meanwhile != "group")
            QCOMPARE(gridIds(*grid.Model()), expected);
        QCOMPARE(grid.Model()->rowCount(), int(expected.size()));
        QCOMPARE(grid.Caption(), LeadGridModel::ItemCaption(int(expected.size())));
        QVERIFY(m_boxes.isEmpty());
    }

    void selectionMarksReadAndShowsTheLead()
    {
        const Fixture f = makeFixture();
        signInAs(f, RoleSalesRep);
        LeadGrid grid;
        LeadDetailPanel panel;
        grid.SetDetailPanel(&panel);
        grid.LoadFolder(Leads::FolderActive);
        const qint64 id = grid.Model()->LeadId(0);
        QSignalSpy selected(&grid, &LeadGrid::leadSelected);
        grid.View()->setCurrentIndex(grid.Grouping()->index(0, 2));
        QCOMPARE(selected.size(), 1);
        // Selecting a lead writes the read mark to the database as well as to the model, so the
        // mark survives a reload.
        QCOMPARE(count(QStringLiteral("SELECT readlead FROM Lead WHERE leadid = ?"), {id}), 1);
        QVERIFY(grid.Model()->IsRead(0));
        // The bold font of an unread lead is gone at once, without the folder being loaded again.
        QVERIFY(!grid.Grouping()->data(grid.Grouping()->index(0, 2), Qt::FontRole).isValid());
        QCOMPARE(panel.Lines().at(1).value, QStringLiteral("rep1-active"));
        QCOMPARE(grid.SelectedLeadId(), id);

        // The lead was deleted meanwhile: the description alone, titled "Application Error".
        grid.View()->clearSelection();
        exec(QStringLiteral("DELETE FROM Lead WHERE leadid = ?"), {id});
        grid.View()->setCurrentIndex(grid.Grouping()->index(0, 3));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Application Error"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("No lead found"));
        // The panel must be emptied too, or it would go on showing a lead that no longer exists.
        QCOMPARE(panel.ItemCount(), 0);
    }

    void headingsOpenNothing()
    {
        const Fixture f = makeFixture();
        signInAs(f, RoleAdministrator);
        // Grouping by rep makes the first top-level row a heading, with its leads as children.
        setGridSettings(QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"));
        LeadGrid grid;
        grid.LoadFolder(Leads::FolderActive);
        QSignalSpy selected(&grid, &LeadGrid::leadSelected);
        QSignalSpy open(&grid, &LeadGrid::openRequested);
        const QModelIndex heading = grid.Grouping()->index(0, 2);
        grid.View()->setCurrentIndex(heading);
        // Emitting the view's signal stands in for a mouse double click and needs no visible
        // window.
        emit grid.View()->doubleClicked(heading);
        QCOMPARE(selected.size(), 0);
        QCOMPARE(open.size(), 0);
        // 0 is the value for no selected lead, and a heading counts as none although it is the
        // current row.
        QCOMPARE(grid.SelectedLeadId(), 0);
        const QModelIndex row = grid.Grouping()->index(0, 2, heading);
        emit grid.View()->doubleClicked(row);
        QCOMPARE(open.size(), 1);
        QCOMPARE(open[0].at(0).toLongLong(), grid.Model()->LeadId(grid.Grouping()->SourceRow(row)));
    }

    void popupMenus_data()
    {
        QTest::addColumn<long>("role");
        QTest::addColumn<int>("folder");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("shown");
        const QStringList action{"Open", "Assign", "Edit Region/Customer Type", "Edit Status", "Forward to Sales Rep",
                                 "Mark for Deletion", "Move to Archive Folder", "Print"};
        // The lists are cut down step by step: a manager has the administrator's menu without
        // Print, and a rep lacks the move to the archive as well, which leaves six entries.
        QStringList manager = action;
        manager.removeAll("Print");
        QStringList rep = manager;
        rep.removeAll("Move to Archive Folder");
        const QStringList archive{"Mark for Deletion", "Move to Active Folder"};
        QTest::newRow("admin active") << RoleAdministrator << 0 << "mnuAction" << action;
        QTest::newRow("manager active") << RoleManager << 0 << "mnuAction" << manager;
        QTest::newRow("rep active") << RoleSalesRep << 0 << "mnuAction" << rep;
        QTest::newRow("admin deleted") << RoleAdministrator << 1 << "mnuActionDelete"
                                       << QStringList{"Delete Permanently", "Un Mark for Deletion"};
        QTest::newRow("manager deleted") << RoleManager << 1 << "mnuActionDelete"
                                         << QStringList{"Delete Permanently", "Un Mark for Deletion"};
        // An empty menu name stands for no popup at all: a rep has none in the deleted folder, and
        // without a role there is none in the active folder.
        QTest::newRow("rep deleted") << RoleSalesRep << 1 << "" << QStringList{};
        QTest::newRow("rep archive") << RoleSalesRep << 3 << "mnuNoneArchive" << archive;
        QTest::newRow("no role archive") << 0L << 3 << "mnuNoneArchive" << archive;
        QTest::newRow("no role active") << 0L << 0 << "" << QStringList{};
    }

    void popupMenus()
    {
        QFETCH(long, role);
        QFETCH(int, folder);
        QFETCH(QString, menu);
        QFETCH(QStringList, shown);
        signIn(role, 0);
        LeadGrid grid;
        // Setting the folder without loading it is enough, since the menu is chosen by role and
        // folder and not by the leads on display.
        grid.SetCurrentFolder(folder);
        QMenu *popup = grid.PopupMenu();
        // A null popup is turned into an empty name, so rows that expect no menu go through the
        // same comparison and then leave the test.
        QCOMPARE(popup ? popup->objectName() : QString(), menu);
        if (!popup)
            return;
        QStringList visible;
        // Entries not meant for the role are hidden rather than removed, so only the visible texts
        // are collected, while the check on the enabled state includes the hidden ones.
        for (QAction *a : popup->actions()) {
            if (a->isVisible())
                visible << a->text();
            QVERIFY(!a->isEnabled());   // their commands enable them
        }
        QCOMPARE(visible, shown);
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// moc code has to be included at the end, where the class is fully known.
TW_TEST_MAIN_GUI(TestLeadGrid)
#include "tst_leadgrid.moc"
