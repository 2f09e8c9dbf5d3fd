// The follow-ups pane: a month's names on the calendar in clock order, refreshed without
// leftovers, a picked day read again only when the database changed, the scheduler's times, unreadable times, overdue and completed rows, the read-only check box, the
// role's scope, the popup's Open Lead over several selection ranges, and columns wide
// enough for what they hold.

#include "currentuser.h"
#include "followupcalendar.h"
#include "followupmonth.h"
#include "followupspane.h"
#include "followuptaskmodel.h"
#include "leadfollowups.h"
#include "rep.h"
#include "roles.h"
#include "testsupport.h"

#include <QAction>
#include <QFont>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

namespace {
const QDate kDay(2024, 3, 12);

qint64 followup(const QString &name, const QString &date, const QString &time, qint64 leadId, bool done = false)
{
    TestSupport::Exec(QStringLiteral("INSERT INTO LeadFollowups (contactname, followupdate, followuptime, leadid, "
                                     "completed, followuptype) VALUES (?, ?, ?, ?, ?, 'Call')"),
                      {name, date, time, leadId, done ? 1 : 0});
    return TestSupport::Scalar(QStringLiteral("SELECT MAX(leadfollowupid) FROM LeadFollowups"));
}
// A task list that tells how wide its content wants each column.
class TaskTable : public QTableView
{
public:
    using QTableView::QTableView;
    using QTableView::sizeHintForColumn;
};
} // namespace

class TestFollowupsPane : public QObject
{
    Q_OBJECT

    QWidget *m_owner = nullptr;
    FollowupCalendar *m_calendar = nullptr;
    TaskTable *m_grid = nullptr;
    QAction *m_view = nullptr;
    QAction *m_open = nullptr;
    std::unique_ptr<Leadfollowups> m_list;
    FollowupsPane *m_pane = nullptr;
    QList<qint64> m_opened;
    qint64 m_ann = 0, m_bob = 0, m_annLead = 0, m_bobLead = 0;
    QString m_file;

private slots:
    void init()
    {
        m_file = TestSupport::FreshDatabase();
        TestSupport::Exec(QStringLiteral("INSERT INTO Rep (repid, firstname, lastname, srvrole) VALUES "
                                         "(2, 'Ann', 'Ames', 3), (3, 'Bob', 'Burr', 3)"));
        m_ann = 2;
        m_bob = 3;
        TestSupport::Exec(QStringLiteral("INSERT INTO Lead (leadid, lname, repid) VALUES (10, 'a', 2), (20, 'b', 3)"));
        m_annLead = 10;
        m_bobLead = 20;
        CurrentUser().setRole(RoleAdministrator);
        CurrentUser().setRepID(m_ann);

        m_owner = new QWidget;
        m_calendar = new FollowupCalendar(m_owner);
        m_grid = new TaskTable(m_owner);
        auto *menu = new QMenu(m_owner);
        m_view = menu->addAction(QStringLiteral("&View Followup"));
        m_open = menu->addAction(QStringLiteral("&Open Lead"));
        m_list = std::make_unique<Leadfollowups>();
        m_opened.clear();
        m_pane = new FollowupsPane({m_owner, m_calendar, m_grid, menu, m_view, m_open}, *m_list,
                                   [this](qint64 id) { m_opened << id; }, {});
    }
    void cleanup()
    {
        delete m_owner;
        m_list.reset();
    }

    // Two on a day stand in clock order (1:00 PM after 9:00 AM, the untimed first); a
    // second refresh shows them once; a follow-up moved to another day leaves its old day.
    void dayNamesInClockOrderAndRefreshedWhole()
    {
        followup(QStringLiteral("Afternoon"), QStringLiteral("2024-03-12 00:00:00"), QStringLiteral("1:00 PM"), m_annLead);
        followup(QStringLiteral("Morning"), QStringLiteral("2024-03-12 00:00:00"), QStringLiteral("9:00 AM"), m_annLead);
        const qint64 moving = followup(QStringLiteral("Untimed"), QStringLiteral("2024-03-12 00:00:00"),
                                       QStringLiteral(" -"), m_bobLead);
        m_pane->DisplayFollowups(kDay);
        m_pane->DisplayFollowups(kDay);
        QCOMPARE(m_calendar->DayNames(kDay), (QStringList{"Untimed", "Morning", "Afternoon"}));
        QCOMPARE(m_pane->Model()->rowCount(), 3);

        TestSupport::Exec(QStringLiteral("UPDATE LeadFollowups SET followupdate = '2024-03-20 00:00:00' "
                                         "WHERE leadfollowupid = ?"), {moving});
        m_pane->DisplayFollowups(kDay);
        QCOMPARE(m_calendar->DayNames(kDay), (QStringList{"Morning", "Afternoon"}));
        QCOMPARE(m_calendar->DayNames(QDate(2024, 3, 20)), QStringList{"Untimed"});
    }

    // A day of the month shown is answered from what the pane holds while nothing was stored
    // since it was read; a follow-up stored meanwhile, on this connection or through
    // another one (the mail engine's, another process), shows at the next pick, as does
    // another month. The list keeps the month and shows the picked day's first row.
    void pickedDayReadsAgainOnlyWhenNeeded()
    {
        for (int day = 1; day <= 28; ++day)
            followup(QStringLiteral("Day %1").arg(day), QStringLiteral("2024-03-%1 00:00:00").arg(day, 2, 10, QLatin1Char('0')),
                     QStringLiteral(" -"), m_annLead);
        m_owner->resize(800, 300);
        m_grid->setGeometry(0, 0, 800, 200);
        m_owner->show();
        m_pane->DisplayFollowups(kDay);
        QCoreApplication::processEvents();   // the list laid out, as before any click
        QSignalSpy reloads(m_pane->Model(), &QAbstractItemModel::modelReset);
        const auto pick = [this](const QDate &day) {
            m_calendar->setSelectedDate(day);
            emit m_calendar->clicked(day);
        };
        pick(QDate(2024, 3, 20));
        QCOMPARE(reloads.count(), 0);
        QCOMPARE(m_pane->Model()->rowCount(), 28);
        QCOMPARE(m_grid->rowAt(0), 19);

        followup(QStringLiteral("Stored here"), QStringLiteral("2024-03-03 00:00:00"), QStringLiteral(" -"), m_bobLead);
        pick(QDate(2024, 3, 3));
        QVERIFY(reloads.count() > 0);
        QCOMPARE(m_calendar->DayNames(QDate(2024, 3, 3)), (QStringList{"Day 3", "Stored here"}));
        QCOMPARE(m_grid->rowAt(0), 2);

        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(m_file);
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("INSERT INTO LeadFollowups (contactname, followupdate, followuptime, leadid) "
                                          "VALUES ('Stored elsewhere', '2024-03-04 00:00:00', ' -', 10)")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        reloads.clear();
        pick(QDate(2024, 3, 5));
        QVERIFY(reloads.count() > 0);
        QCOMPARE(m_calendar->DayNames(QDate(2024, 3, 4)), (QStringList{"Day 4", "Stored elsewhere"}));

        reloads.clear();
        pick(QDate(2024, 4, 2));
        QVERIFY(reloads.count() > 0);
        QCOMPARE(m_pane->Model()->rowCount(), 0);
    }

    // Each shown column is at least as wide as its caption and its widest value (a memo
    // up to a readable line), and never narrower than the list's own width.
    void columnsFitTheirContent()
    {
        followup(QStringLiteral("Maximiliana Featherstonehaugh"), QStringLiteral("2024-03-12 00:00:00"),
                 QStringLiteral("11:45 AM"), m_annLead);
        TestSupport::Exec(QStringLiteral("UPDATE LeadFollowups SET followuptype = 'Personal Meeting', "
                                         "followupmemo = 'Bring the signed quotation'"));
        m_owner->resize(1366, 768);
        m_owner->show();
        m_pane->DisplayFollowups(kDay);
        QCOMPARE(m_pane->Model()->rowCount(), 1);
        for (int c = 0; c < FollowupTaskModel::ColumnCount; ++c) {
            if (m_grid->isColumnHidden(c))
                continue;
            const int width = m_grid->columnWidth(c);
            QVERIFY2(width >= FollowupTaskModel::Width(c), qPrintable(QString::number(c)));
            QVERIFY2(width >= m_grid->horizontalHeader()->sectionSizeHint(c), qPrintable(QString::number(c)));
            QVERIFY2(width >= m_grid->sizeHintForColumn(c), qPrintable(QString::number(c)));
        }
    }

    // Another month's marks stay; a month without follow-ups lists nothing; a follow-up
    // of a lead that is gone is neither listed nor marked.
    void otherMonthsAndGoneLeads()
    {
        followup(QStringLiteral("March"), QStringLiteral("2024-03-05 00:00:00"), QStringLiteral(" -"), m_annLead);
        followup(QStringLiteral("Gone"), QStringLiteral("2024-04-05 00:00:00"), QStringLiteral(" -"), 999);
        m_pane->DisplayFollowups(kDay);
        m_pane->DisplayFollowups(QDate(2024, 4, 1));
        QCOMPARE(m_pane->Model()->rowCount(), 0);
        QVERIFY(!m_calendar->IsMarked(QDate(2024, 4, 5)));
        QCOMPARE(m_calendar->DayNames(QDate(2024, 3, 5)), QStringList{"March"});
    }

    // The tasks worked out while the month is read stand as the follow-ups do once sorted,
    // each the task Tasks makes of its follow-up: days and times come out of text order,
    // so the sort moves rows across long cycles.
    void loadedTasksFollowTheSortedMonth()
    {
        static const char *const times[] = {"4:30 PM", " -", "10:15 AM", "1:00 PM", "soon", "9:00 AM", "11:45 AM"};
        for (int i = 0; i < 60; ++i)
            followup(QStringLiteral("Lead %1").arg(i),
                     QStringLiteral("2024-03-%1 00:00:00").arg(1 + (i * 7) % 28, 2, 10, QLatin1Char('0')),
                     QString::fromLatin1(times[i % 7]), i % 3 ? m_annLead : m_bobLead, i % 4 == 0);
        const QDateTime now(kDay, QTime(8, 0));
        const QList<FollowupMonth::Task> loaded = FollowupMonth::LoadTasks(*m_list, kDay, now);
        const QList<FollowupMonth::Task> made = FollowupMonth::Tasks(*m_list, now);
        QCOMPARE(loaded.size(), 60);
        const auto text = [](const FollowupMonth::Task &t) {
            return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                .arg(t.id)
                .arg(t.start.toString(Qt::ISODate))
                .arg(t.dateOnly)
                .arg(t.completed)
                .arg(t.overdue)
                .arg(t.leadId)
                .arg(t.type, t.prospect, t.memo);
        };
        for (int i = 0; i < loaded.size(); ++i)
            QCOMPARE(text(loaded[i]), text(made[i]));
        // Within a day the untimed (and unreadable) ones first, then by the clock.
        for (int i = 1; i < loaded.size(); ++i) {
            const FollowupMonth::Task &a = loaded[i - 1], &b = loaded[i];
            QVERIFY(a.start.date() < b.start.date()
                    || (a.start.date() == b.start.date() && (a.dateOnly || (!b.dateOnly && a.start <= b.start))));
        }
    }

    // The scheduler's times are read as the general parser reads them; anything else is
    // left to it.
    void startTimes_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text : {"9:00 AM", "09:05 pm", "12:30 AM", "12:15 PM", "11:59 PM", " 1:00 PM ", "1:00PM",
                                 "13:00 PM", "0:30 AM", "9:60 AM", "9:5 AM", "9.00 AM", "9:00 XM", "10:30", "-", "",
                                 "soon"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }

    void startTimes()
    {
        QFETCH(QString, text);
        Leadfollowup f;
        f.setFollowupdate(QDateTime(kDay, QTime(0, 0)));
        f.setFollowupTime(text);
        const QString trimmed = text.trimmed();
        const QTime expected = trimmed.isEmpty() || trimmed == QLatin1String("-")
            ? QTime()
            : QTime::fromString(trimmed, QStringLiteral("h:mm AP"));
        QCOMPARE(FollowupMonth::StartTime(f), expected);
    }

    // A time text that is no time shows the date alone instead of stopping the refresh.
    void unreadableTimeShowsTheDate()
    {
        followup(QStringLiteral("Odd"), QStringLiteral("2024-03-12 00:00:00"), QStringLiteral("soon"), m_annLead);
        followup(QStringLiteral("After"), QStringLiteral("2024-03-13 00:00:00"), QStringLiteral("10:15 AM"), m_annLead);
        m_pane->DisplayFollowups(kDay);
        QCOMPARE(m_pane->Model()->rowCount(), 2);
        QVERIFY(m_pane->Model()->Task(0).dateOnly);
        QCOMPARE(m_pane->Model()->Task(0).start, QDateTime(kDay, QTime(0, 0)));
        QCOMPARE(m_pane->Model()->Task(1).start, QDateTime(QDate(2024, 3, 13), QTime(10, 15)));
    }

    void overdueAndCompleted_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("overdue");
        // "now" is 08:00 on the 12th.
        QTest::newRow("open, the day before") << "2024-03-11 00:00:00" << false << true;
        QTest::newRow("open, today: overdue from midnight") << "2024-03-12 00:00:00" << false << true;
        QTest::newRow("open, tomorrow") << "2024-03-13 00:00:00" << false << false;
        QTest::newRow("completed, the day before") << "2024-03-11 00:00:00" << true << false;
    }

    void overdueAndCompleted()
    {
        QFETCH(QString, date);
        QFETCH(bool, done);
        QFETCH(bool, overdue);
        followup(QStringLiteral("X"), date, QStringLiteral("9:00 AM"), m_annLead, done);
        FollowupMonth::Load(*m_list, kDay);
        FollowupTaskModel model;
        model.SetTasks(FollowupMonth::Tasks(*m_list, QDateTime(kDay, QTime(8, 0))));
        const QModelIndex cell = model.index(0, FollowupTaskModel::Prospect);
        QCOMPARE(model.Task(0).overdue, overdue);
        QCOMPARE(model.data(cell, Qt::ForegroundRole).isValid(), overdue);
        const QFont font = model.data(cell, Qt::FontRole).value<QFont>();
        QCOMPARE(font.strikeOut(), done);
        QCOMPARE(font.italic(), done);
        QCOMPARE(font.bold(), overdue);
        // The check box shows the stored state and takes no tick.
        const QModelIndex status = model.index(0, FollowupTaskModel::Status);
        QCOMPARE(model.data(status, Qt::CheckStateRole).toInt(), int(done ? Qt::Checked : Qt::Unchecked));
        QVERIFY(!(model.flags(status) & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable)));
        QVERIFY(!model.setData(status, Qt::Checked, Qt::CheckStateRole));
    }

    // A Sales Rep's month holds his leads' follow-ups only.
    void salesRepSeesHisOwn()
    {
        followup(QStringLiteral("Ann's"), QStringLiteral("2024-03-05 00:00:00"), QStringLiteral(" -"), m_annLead);
        followup(QStringLiteral("Bob's"), QStringLiteral("2024-03-06 00:00:00"), QStringLiteral(" -"), m_bobLead);
        CurrentUser().setRole(RoleSalesRep);
        m_pane->DisplayFollowups(kDay);
        QCOMPARE(m_pane->Model()->rowCount(), 1);
        QCOMPARE(m_pane->Model()->Task(0).prospect, QStringLiteral("Ann's"));
        QVERIFY(!m_calendar->IsMarked(QDate(2024, 3, 6)));
    }

    // Open Lead with two selection ranges opens the lead of the last range's first row; a
    // row without a lead opens nothing.
    void openLeadOfTheLastRange()
    {
        followup(QStringLiteral("A1"), QStringLiteral("2024-03-01 00:00:00"), QStringLiteral(" -"), m_annLead);
        followup(QStringLiteral("A2"), QStringLiteral("2024-03-02 00:00:00"), QStringLiteral(" -"), m_annLead);
        followup(QStringLiteral("B1"), QStringLiteral("2024-03-03 00:00:00"), QStringLiteral(" -"), m_bobLead);
        followup(QStringLiteral("B2"), QStringLiteral("2024-03-04 00:00:00"), QStringLiteral(" -"), m_bobLead);
        m_pane->DisplayFollowups(kDay);
        QItemSelection selection;
        selection.select(m_grid->model()->index(0, 0), m_grid->model()->index(0, 4));
        selection.select(m_grid->model()->index(2, 0), m_grid->model()->index(3, 4));
        m_grid->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        m_open->trigger();
        QCOMPARE(m_opened, QList<qint64>{m_bobLead});

        m_grid->clearSelection();
        m_open->trigger();
        QCOMPARE(m_opened.size(), 1);
    }
};

TW_TEST_MAIN_GUI(TestFollowupsPane)
#include "tst_followupspane.moc"
