// bench_panes — the main window's follow-ups and Outbox panes over a large database: a
// database of leads over 20 users (by default 1,000,000) with 10,000 follow-ups in one month
// and 10,000 rows waiting in the outbound lead queue. Each figure in a fresh process, the
// window loaded and shown as the Administrator with its lead grid whole, then:
//   - the follow-ups pane shown (navigation "Followups"), until its calendar and task list are
//     painted, beside the floor: one SELECT of the month's follow-ups with their leads, every
//     value read (goal: within 1.5 times it);
//   - another day of that month picked on the calendar, until both are painted again (goal:
//     under 0.05 s; the median of three days);
//   - the Outbox shown (navigation "Outbox") until its list is painted, and the heap it
//     holds, beside the floor: one SELECT of the waiting rows with their leads (goal: within
//     1.5 times it).
// The floors run on a bare SQLite connection opened for them, as the window meets the rows
// when it shows a pane (the median of three connections). Each figure is the median of three
// processes, a floor's and a pane's taken in turn.
//
//   build/bench/bench_panes [leads] [follow-ups] [queued rows]   (default 1000000 10000 10000)
//   build/bench/bench_panes --child followups|outbox|monthsql|outboxsql FOLDER
// With TW_BENCH_ROOT=FOLDER the filled database is kept in FOLDER/LEADS-panes.

#include "benchdatabase.h"
#include "benchprocess.h"
#include "currentuser.h"
#include "followupcalendar.h"
#include "installsettings.h"
#include "leadgrid.h"
#include "leadgridmodel.h"
#include "modconnection.h"
#include "rep.h"
#include "roles.h"
#include "sdimain.h"
#include "systemhelpers.h"
#include "transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr double kMonthGoal = 1.5;    // times the month's SELECT
constexpr double kDayGoal = 0.05;     // seconds
constexpr double kOutboxGoal = 1.5;   // times the queue's SELECT

// The month the follow-ups fall in, and the days picked in it.
const QDate kMonth(2026, 3, 1);
const QDate kShownDay(2026, 3, 12);
const QDate kPickedDays[] = {QDate(2026, 3, 5), QDate(2026, 3, 17), QDate(2026, 3, 23)};

// The month's follow-ups with their leads, as the Administrator's month load asks them.
const char *const kMonthSql =
    "SELECT a.leadfollowupid, a.leadid, a.followuptype, a.followupmemo, a.contactname, a.followupdate, "
    "a.followuptime, a.followupdateend, a.followuptimeend, a.istask, a.completed, a.reminderset, "
    "a.reminderinterval, a.reminderdatetime FROM LeadFollowups a, Lead l "
    "WHERE a.followupdate >= '2026-03-01 00:00:00' AND a.followupdate < '2026-04-01 00:00:00' "
    "AND a.leadid = l.leadid ORDER BY a.followupdate, a.followuptime";
// The waiting rows with their leads.
const char *const kOutboxSql =
    "SELECT l.lname, l.fname, q.origdate, q.attempts, q.recipientsemail, q.status, q.lastsubmission "
    "FROM OutboundLeadQueue q INNER JOIN Lead l ON q.leadid = l.leadid";

// The follow-ups and queue rows the panes show, added once to the database of leads.
void fillPanes(int leadCount, int followups, int queued)
{
    static const char *const times[] = {" -", "9:00 AM", "10:30 AM", "11:15 AM", "1:00 PM", "3:45 PM", "4:30 PM"};
    static const char *const types[] = {"Phone Call", "Email", "Meeting", "Quote due"};
    static const char *const reasons[] = {"", "Sending", "Mailbox unavailable: 550 5.1.1 user unknown",
                                          "Connection to the mail server failed"};
    Transaction tx(GetConnection());
    QRandomGenerator rng(20260301);
    QSqlQuery lead(GetConnection());
    lead.prepare(QStringLiteral("SELECT fname, lname FROM Lead WHERE leadid = ?"));
    QSqlQuery f(GetConnection());
    f.prepare(QStringLiteral("INSERT INTO LeadFollowups (leadid, followuptype, followupmemo, contactname, "
                             "followupdate, followuptime, completed, istask) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    const auto name = [&](qint64 id) {
        lead.bindValue(0, id);
        lead.exec();
        return lead.next() ? lead.value(0).toString() + QLatin1Char(' ') + lead.value(1).toString() : QString();
    };
    for (int i = 0; i < followups; ++i) {
        const qint64 id = 1 + rng.bounded(leadCount);
        const QDate day = kMonth.addDays(rng.bounded(kMonth.daysInMonth()));
        f.bindValue(0, id);
        f.bindValue(1, QString::fromLatin1(types[rng.bounded(4)]));
        f.bindValue(2, QStringLiteral("Call back about the quote of %1").arg(i));
        f.bindValue(3, name(id));
        f.bindValue(4, day.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
        f.bindValue(5, QString::fromLatin1(times[rng.bounded(7)]));
        f.bindValue(6, rng.bounded(3) == 0 ? 1 : 0);
        f.bindValue(7, rng.bounded(2));
        if (!f.exec()) {
            std::fprintf(stderr, "follow-up insert failed\n");
            std::exit(1);
        }
    }
    QSqlQuery q(GetConnection());
    q.prepare(QStringLiteral("INSERT INTO OutboundLeadQueue (leadid, origdate, repid, attempts, recipientsemail, "
                             "lastsubmission, status) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    const QDateTime start(QDate(2026, 11, 1), QTime(8, 0));
    for (int i = 0; i < queued; ++i) {
        const qint64 id = 1 + rng.bounded(leadCount);
        const int rep = 2 + int(rng.bounded(kBenchReps));
        const QDateTime at = start.addSecs(qint64(i) * 97);
        q.bindValue(0, id);
        q.bindValue(1, at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        q.bindValue(2, rep);
        q.bindValue(3, int(rng.bounded(4)));
        q.bindValue(4, QStringLiteral("user%1@example.com").arg(rep - 1));
        q.bindValue(5, at.addSecs(600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        q.bindValue(6, QString::fromLatin1(reasons[rng.bounded(4)]));
        if (!q.exec()) {
            std::fprintf(stderr, "queue insert failed\n");
            std::exit(1);
        }
    }
    tx.commit();
}

// A statement on a bare connection opened for it, every value read by its type: as the pane
// meets it, the file in the system's cache and the connection's own cache empty (the
// median of three connections).
double bareSelect(const QString &path, const char *sql, int &rows)
{
    qint64 sink = 0;
    std::vector<double> times;
    for (int i = 0; i < 4; ++i) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        QElapsedTimer t;
        t.start();
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        const int columns = sqlite3_column_count(st);
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_INTEGER)
                    sink += sqlite3_column_int64(st, c);
                else
                    sink += sqlite3_column_bytes(st, c) + (sqlite3_column_text(st, c) ? 1 : 0);
            }
            ++rows;
        }
        sqlite3_finalize(st);
        // The first run brings the file into the system's cache.
        if (i > 0)
            times.push_back(t.nsecsElapsed() / 1e9);
        sqlite3_close(db);
    }
    std::sort(times.begin(), times.end());
    if (sink == 42)
        std::printf(" ");
    return times[1];
}

void clickNavigation(SDIMain &w, const QString &caption)
{
    auto *nav = w.findChild<QListWidget *>(QStringLiteral("suiNav"));
    const auto found = nav->findItems(caption, Qt::MatchExactly);
    if (found.isEmpty()) {
        std::fprintf(stderr, "no navigation item %s\n", qPrintable(caption));
        std::exit(1);
    }
    emit nav->itemClicked(found.first());
}

// The window as the Administrator finds it: loaded, shown, its lead grid whole.
std::unique_ptr<SDIMain> openWindow()
{
    CurrentUser().setRole(RoleAdministrator);
    CurrentUser().setRepID(2);
    auto w = std::make_unique<SDIMain>();
    w->Load();
    w->resize(1400, 900);
    w->show();
    LeadGridModel *model = w->Grid()->Model();
    if (!model->IsComplete()) {
        QEventLoop loop;
        QObject::connect(model, &LeadGridModel::indexCompleted, &loop, &QEventLoop::quit);
        QObject::connect(model, &LeadGridModel::indexFailed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    w->grab();
    return w;
}

// Prints "first-seconds second-seconds heap-MB rows".
int child(const QString &kind, const QString &root)
{
    OpenBenchDatabase(root);
    if (kind == QLatin1String("monthsql") || kind == QLatin1String("outboxsql")) {
        int rows = 0;
        const double s = bareSelect(InstallSettings::DatabasePath(),
                                    kind == QLatin1String("monthsql") ? kMonthSql : kOutboxSql, rows);
        std::printf("%.4f %.4f 0 %d\n", s, s, rows);
        return 0;
    }
    std::unique_ptr<SDIMain> w = openWindow();
    QElapsedTimer t;
    if (kind == QLatin1String("followups")) {
        auto *calendar = w->findChild<FollowupCalendar *>(QStringLiteral("pvCal"));
        auto *tasks = w->findChild<QTableView *>(QStringLiteral("SGGrid1"));
        calendar->setSelectedDate(kShownDay);
        const auto paint = [&] {
            calendar->grab();
            tasks->viewport()->grab();
        };
        t.start();
        clickNavigation(*w, QStringLiteral("Followups"));
        paint();
        const double shown = t.nsecsElapsed() / 1e9;
        std::vector<double> clicks;
        for (const QDate &day : kPickedDays) {
            t.restart();
            // What a click on the day's cell does: the calendar selects it and says so.
            calendar->setSelectedDate(day);
            emit calendar->clicked(day);
            paint();
            clicks.push_back(t.nsecsElapsed() / 1e9);
        }
        std::sort(clicks.begin(), clicks.end());
        std::printf("%.4f %.4f 0 %d\n", shown, clicks[1], int(tasks->model()->rowCount()));
    } else if (kind == QLatin1String("outbox")) {
        auto *list = w->findChild<QTableView *>(QStringLiteral("sgOB"));
        const size_t heapBefore = HeapInUse();
        t.start();
        clickNavigation(*w, QStringLiteral("Outbox"));
        list->viewport()->grab();
        const double shown = t.nsecsElapsed() / 1e9;
        const double heapMb = (double(HeapInUse()) - double(heapBefore)) / (1024.0 * 1024.0);
        std::printf("%.4f %.4f %.1f %d\n", shown, shown, heapMb, int(list->model()->rowCount()));
    } else {
        return 2;
    }
    w.reset();
    CloseConnection();
    return 0;
}

struct Figure
{
    double first = -1, second = -1, heapMb = 0;
    int rows = 0;
};

Figure runChild(const QString &kind, const QString &root)
{
    const QStringList parts = RunBenchChild({QStringLiteral("--child"), kind, root});
    Figure f;
    if (parts.size() >= 4) {
        f.first = parts[0].toDouble();
        f.second = parts[1].toDouble();
        f.heapMb = parts[2].toDouble();
        f.rows = parts[3].toInt();
    }
    return f;
}

// The median of three children of each kind, the floor's and the pane's taken in turn, so
// that a busy moment of the machine falls on both; a child that failed makes its figure
// fail.
std::pair<Figure, Figure> runInTurn(const QString &floorKind, const QString &paneKind, const QString &root)
{
    std::vector<Figure> floors, panes;
    for (int i = 0; i < 3; ++i) {
        floors.push_back(runChild(floorKind, root));
        panes.push_back(runChild(paneKind, root));
    }
    const auto median = [](std::vector<Figure> figures) {
        for (const Figure &f : figures) {
            if (f.first < 0)
                return f;
        }
        const auto byFirst = [](const Figure &a, const Figure &b) { return a.first < b.first; };
        std::sort(figures.begin(), figures.end(), byFirst);
        Figure m = figures[1];
        std::vector<double> seconds;
        for (const Figure &f : figures)
            seconds.push_back(f.second);
        std::sort(seconds.begin(), seconds.end());
        m.second = seconds[1];
        return m;
    };
    return {median(floors), median(panes)};
}

} // namespace

int main(int argc, char *argv[])
{
    PrepareBenchProcess();
    if (argc == 4 && QByteArray(argv[1]) == "--child") {
        QApplication app(argc, argv);
        QApplication::setOrganizationName(QStringLiteral("Velmora"));
        QApplication::setApplicationName(QStringLiteral("Tarnwick"));
        try {
            return child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        } catch (const TwError &e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(e.source()), qPrintable(e.description()));
            return 1;
        }
    }
    QApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const int leadCount = argc > 1 ? std::max(1, atoi(argv[1])) : 1000000;
    const int followups = argc > 2 ? std::max(1, atoi(argv[2])) : 10000;
    const int queued = argc > 3 ? std::max(1, atoi(argv[3])) : 10000;

    const BenchLeadFolder folder(leadCount, QStringLiteral("-panes"));
    const QString &root = folder.root;
    QElapsedTimer t;
    t.start();
    if (!QFile::exists(root + QStringLiteral("/panes"))) {
        OpenBenchDatabase(root);
        fillPanes(leadCount, followups, queued);
        CloseConnection();
        QFile(root + QStringLiteral("/panes")).open(QIODevice::WriteOnly);
    }
    std::printf("%d leads over %d users, %s in %.1f s; %d follow-ups in %s, %d rows waiting in the Outbox "
                "(added in %.1f s)\n",
                leadCount, kBenchReps, folder.kept ? "kept" : "filled", folder.seconds, followups,
                qPrintable(kMonth.toString(QStringLiteral("MMMM yyyy"))), queued, t.nsecsElapsed() / 1e9);

    bool met = true;
    const auto [monthSql, pane] = runInTurn(QStringLiteral("monthsql"), QStringLiteral("followups"), root);
    const double monthRatio = monthSql.first > 0 ? pane.first / monthSql.first : 0;
    const bool monthMet = pane.first >= 0 && monthRatio <= kMonthGoal;
    const bool dayMet = pane.second >= 0 && pane.second < kDayGoal;
    std::printf("  floor: one SELECT of the month's %d follow-ups with their leads  %.4f s\n", monthSql.rows,
                monthSql.first);
    std::printf("  follow-ups: the month shown, painted           %.4f s  ratio %5.2f  rows %d                 "
                "goal: ratio <= %.1f  %s\n",
                pane.first, monthRatio, pane.rows, kMonthGoal, monthMet ? "met" : "MISSED");
    std::printf("  follow-ups: another day of it picked, painted  %.4f s  ratio %5.2f                      "
                "goal: < %.2f s     %s\n",
                pane.second, pane.second / kDayGoal, kDayGoal, dayMet ? "met" : "MISSED");
    met = met && monthMet && dayMet && pane.rows == monthSql.rows;

    const auto [outboxSql, outbox] = runInTurn(QStringLiteral("outboxsql"), QStringLiteral("outbox"), root);
    const double outboxRatio = outboxSql.first > 0 ? outbox.first / outboxSql.first : 0;
    const bool outboxMet = outbox.first >= 0 && outboxRatio <= kOutboxGoal;
    std::printf("  floor: one SELECT of the %d waiting rows with their leads  %.4f s\n", outboxSql.rows,
                outboxSql.first);
    std::printf("  Outbox: shown, painted                         %.4f s  ratio %5.2f  rows %d  heap %.1f MB   "
                "goal: ratio <= %.1f  %s\n",
                outbox.first, outboxRatio, outbox.rows, outbox.heapMb, kOutboxGoal, outboxMet ? "met" : "MISSED");
    met = met && outboxMet && outbox.rows == outboxSql.rows;

    std::printf("\ngoals (the month within %.1fx its SELECT, a day picked under %.2f s, the Outbox within %.1fx its "
                "SELECT): %s\n", kMonthGoal, kDayGoal, kOutboxGoal, met ? "met" : "missed");
    return met ? 0 : 1;
}
