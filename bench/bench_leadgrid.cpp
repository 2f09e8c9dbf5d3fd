// bench_leadgrid — fills a database with leads over 20 users (every status, region and
// folder) and times the Administrator's Active folder in the lead grid, each figure in a
// fresh process: the first load and a warm reload, each until its first screen is painted
// and until the whole folder is browsable (its index read to the end), a reload grouped
// by rep, scrolling to the end once the folder is whole; beside them the floor, the
// product's own statements run bare on a warm connection (the folder's index as the grid
// reads it, then the rows of one screen by their ids), their
// ratio and the heap the grid holds for the folder. Then Find Lead by a common first name
// (a sixteenth of the leads): its first rows painted and every match listed, beside the bare
// query of one screen of matches.
//
//   build/bench/bench_leadgrid [leads...]      (default 100000 1000000)

#include "systemhelpers.h"
#include "currentuser.h"
#include "benchdatabase.h"
#include "benchprocess.h"
#include "installsettings.h"
#include "leadgrid.h"
#include "leadfolderpages.h"
#include "leadgridmodel.h"
#include "leads.h"
#include "modconnection.h"
#include "recordstore.h"
#include "rep.h"
#include "roles.h"
#include "transaction.h"

#include "frmsearch.h"
#include "gridsettings.h"
#include "groupingmodel.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QScrollBar>
#include <QTreeView>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>
#include <vector>

namespace {

// Rows the bare query reads for one screen: more than a 700-pixel grid shows.
constexpr int kScreenRows = 40;

// The Administrator's Active folder: the rows of one screen, and the ids in folder order.
// The rows of one screen as the grid reads them, by the ids the folder's index put first.
const char *const kScreenSql =
    "SELECT l.hasnotes, l.hasfollowups, s.statusdescription, l.regioncode, "
    "r.firstname || ' ' || r.lastname AS RepName, RTRIM(l.lname) AS lname, RTRIM(l.fname) AS fname, "
    "l.datein, l.leadid, l.readlead, l.deleted, l.owneremail, l.repid "
    "FROM (Lead l INNER JOIN Rep r ON l.repid = r.repid) "
    "INNER JOIN Status s ON l.statusid = s.statusdescription "
    "WHERE l.leadid IN (%1)";

// Find Lead's search for a first name common to a sixteenth of the leads, one screen of it.
const char *const kFindName = "Anna";
const char *const kFindSql =
    "SELECT l.leadid, l.regioncode, l.lname, l.fname, l.address1, l.city, l.state, l.zip, l.owneremail "
    "FROM Lead l WHERE l.fname LIKE 'Anna%' ORDER BY l.lname LIMIT 40";

// The median of three runs of `run` after one that warms the caches.
template <class Run> double warmMedian(Run &run)
{
    run();
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        times.push_back(t.nsecsElapsed() / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

// The floor of the find: one screen of its matches on a connection that has run it once.
double bareFind(const QString &path, int &rows)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    qint64 sink = 0;
    auto run = [&] {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, kFindSql, -1, &st, nullptr);
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sink += sqlite3_column_int64(st, 0);
            for (int c = 1; c < 9; ++c)
                sink += sqlite3_column_bytes(st, c) + (sqlite3_column_text(st, c) ? 1 : 0);
            ++rows;
        }
        sqlite3_finalize(st);
    };
    const double median = warmMedian(run);
    sqlite3_close(db);
    if (sink == 42)
        std::printf(" ");
    return median;
}

// The floor: on a connection that has run them once, the product's own statements: the
// folder's index (the Administrator's, read without joins, as the grid reads it) and the
// rows of its first screen by their ids, every value read by its type.
double bareQuery(const QString &path, int &ids)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const LeadFolderPages::IndexQuery index = LeadFolderPages::IndexQueryFor(RoleAdministrator, Leads::FolderActive);
    qint64 sink = 0;
    auto run = [&] {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, index.sql.constData(), int(index.sql.size()), &st, nullptr);
        for (size_t i = 0; i < index.binds.size(); ++i)
            sqlite3_bind_int64(st, int(i) + 1, index.binds[i]);
        ids = 0;
        QByteArray screen;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(st, 0);
            sink += id + sqlite3_column_bytes(st, 1) + sqlite3_column_bytes(st, 2) + sqlite3_column_int64(st, 3);
            if (ids++ < kScreenRows)
                screen += (screen.isEmpty() ? "" : ",") + QByteArray::number(id);
        }
        sqlite3_finalize(st);
        const QByteArray rows = QByteArray(kScreenSql).replace("%1", screen);
        sqlite3_prepare_v2(db, rows.constData(), int(rows.size()), &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c : {0, 1, 9, 10, 12, 8})
                sink += sqlite3_column_int64(st, c);
            for (int c : {2, 3, 4, 5, 6, 7, 11})
                sink += sqlite3_column_bytes(st, c) + (sqlite3_column_text(st, c) ? 1 : 0);
        }
        sqlite3_finalize(st);
    };
    const double median = warmMedian(run);
    sqlite3_close(db);
    if (sink == 42)
        std::printf(" ");
    return median;
}

// Shows the folder and waits until the grid's visible rows are painted.
void paint(LeadGrid &grid)
{
    grid.View()->viewport()->grab();
}

// Waits until the grid holds the whole folder (its index read to the end).
void waitForWholeFolder(LeadGrid &grid)
{
    if (grid.Model()->IsComplete())
        return;
    QEventLoop loop;
    QObject::connect(grid.Model(), &LeadGridModel::indexCompleted, &loop, &QEventLoop::quit);
    QObject::connect(grid.Model(), &LeadGridModel::indexFailed, &loop, &QEventLoop::quit);
    loop.exec();
}

// One figure in this process: prints "seconds browsable-seconds model-MB rows grid-MB".
// For the first load and the warm reload the first figure is the first screen painted and
// the second the whole folder browsable (its index complete and the screen painted again);
// for the others both are the same.
int child(const QString &kind, const QString &root)
{
    OpenBenchDatabase(root);
    CurrentUser().setRole(RoleAdministrator);
    CurrentUser().setRepID(2);
    GridSettings::Save(kind == QLatin1String("grouped") ? GridSettings::ByRep : GridSettings::NoGrouping);
    if (kind == QLatin1String("bare")) {
        int ids = 0;
        const double s = bareQuery(InstallSettings::DatabasePath(), ids);
        std::printf("%.4f %.4f 0 %d\n", s, s, ids);
        return 0;
    }
    if (kind == QLatin1String("findbare")) {
        int rows = 0;
        const double s = bareFind(InstallSettings::DatabasePath(), rows);
        std::printf("%.4f %.4f 0 %d\n", s, s, rows);
        return 0;
    }
    const size_t heapBefore = HeapInUse();
    QElapsedTimer t;
    if (kind == QLatin1String("find")) {
        frmSearch dlg;
        dlg.show();
        dlg.findChild<QLineEdit *>(QStringLiteral("txtFName"))->setText(QString::fromLatin1(kFindName));
        t.start();
        dlg.findChild<QPushButton *>(QStringLiteral("cmdSearch"))->click();
        dlg.SGGrid1()->viewport()->grab();
        const double first = t.nsecsElapsed() / 1e9;
        while (!dlg.IsComplete())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        dlg.SGGrid1()->viewport()->grab();
        const double whole = t.nsecsElapsed() / 1e9;
        const double heapMb = (double(HeapInUse()) - double(heapBefore)) / (1024.0 * 1024.0);
        std::printf("%.4f %.4f %.1f %d %.1f\n", first, whole, heapMb, dlg.SGGrid1()->rowCount(), heapMb);
        CloseConnection();
        return 0;
    }
    t.start();
    LeadGrid grid;
    grid.resize(1000, 700);
    grid.show();
    grid.LoadFolder(Leads::FolderActive);
    paint(grid);
    double seconds = t.nsecsElapsed() / 1e9;
    waitForWholeFolder(grid);
    // The view lays its rows out when it paints: what is held now is the models'.
    const double modelMb = (double(HeapInUse()) - double(heapBefore)) / (1024.0 * 1024.0);
    paint(grid);
    double browsable = t.nsecsElapsed() / 1e9;
    if (kind == QLatin1String("warm") || kind == QLatin1String("grouped")) {
        t.restart();
        grid.LoadLeads();
        paint(grid);
        seconds = t.nsecsElapsed() / 1e9;
        waitForWholeFolder(grid);
        paint(grid);
        browsable = t.nsecsElapsed() / 1e9;
    } else if (kind == QLatin1String("scroll")) {
        t.restart();
        grid.View()->scrollToBottom();
        paint(grid);
        seconds = browsable = t.nsecsElapsed() / 1e9;
    }
    const double heapMb = (double(HeapInUse()) - double(heapBefore)) / (1024.0 * 1024.0);
    std::printf("%.4f %.4f %.1f %d %.1f\n", seconds, browsable, modelMb, grid.Model()->rowCount(), heapMb);
    CloseConnection();
    return 0;
}

struct Figure
{
    double seconds = -1, browsable = -1, heapMb = 0, gridMb = 0;
    int rows = 0;
};

Figure runChild(const QString &kind, const QString &root)
{
    const QStringList parts = RunBenchChild({QStringLiteral("--child"), kind, root});
    Figure f;
    if (parts.size() >= 4) {
        f.seconds = parts[0].toDouble();
        f.browsable = parts[1].toDouble();
        f.heapMb = parts[2].toDouble();
        f.rows = parts[3].toInt();
        f.gridMb = parts.value(4).toDouble();
    }
    return f;
}

// Fills a database in its own folder and prints every figure; false when an aim is missed.
bool benchmark(int leadCount)
{
    const BenchLeadFolder folder(leadCount);
    const QString &root = folder.root;
    std::printf("\n%d leads over %d users, %s in %.1f s\n", leadCount, kBenchReps, folder.kept ? "kept" : "filled",
                folder.seconds);

    const Figure bare = runChild(QStringLiteral("bare"), root);
    std::printf("  floor: the grid's own index query (%d ids, no joins) plus its %d rows on screen, bare  %.4f s\n", bare.rows, kScreenRows,
                bare.seconds);
    bool met = true;
    const bool large = leadCount >= 1000000;
    // Each aim with whether it was met; the aims hold at 1,000,000 leads, so at other counts
    // they are shown for scale.
    const auto verdict = [&](bool aimMet) {
        if (!large)
            return "";
        met = met && aimMet;
        return aimMet ? " met" : " MISSED";
    };
    auto line = [&](const char *label, double seconds, const Figure &f, double aimSeconds, double aimRatio,
                    bool aimMemory) {
        const double ratio = bare.seconds > 0 ? seconds / bare.seconds : 0;
        std::printf("  %-38s %.4f s  ratio %5.1f  model %6.1f MB  grid and view %6.1f MB  rows %d", label, seconds,
                    ratio, f.heapMb, f.gridMb, f.rows);
        QStringList aims;
        if (aimSeconds > 0)
            aims << QStringLiteral("< %1 s%2").arg(aimSeconds).arg(QString::fromLatin1(verdict(seconds >= 0 && seconds <= aimSeconds)));
        if (aimRatio > 0)
            aims << QStringLiteral("ratio <= %1%2").arg(aimRatio).arg(QString::fromLatin1(verdict(seconds >= 0 && ratio <= aimRatio)));
        if (aimMemory && large)
            aims << QStringLiteral("model < 30 MB%1").arg(QString::fromLatin1(verdict(f.heapMb <= 30)));
        std::printf("   aim: %s%s", aims.isEmpty() ? "-" : qPrintable(aims.join(QStringLiteral(", "))),
                    !aims.isEmpty() && !large ? " (at 1,000,000 leads)" : "");
        if (f.rows != bare.rows) {
            met = false;
            std::printf("   ROWS DIFFER from the floor's %d", bare.rows);
        }
        std::printf("\n");
    };
    const Figure first = runChild(QStringLiteral("first"), root);
    line("first load: first screen painted", first.seconds, first, 0.1, 2.0, true);
    line("first load: whole folder browsable", first.browsable, first, 0, 2.0, false);
    const Figure warm = runChild(QStringLiteral("warm"), root);
    line("warm reload: first screen painted", warm.seconds, warm, 0.1, 2.0, false);
    line("warm reload: whole folder browsable", warm.browsable, warm, 0, 2.0, false);
    const Figure grouped = runChild(QStringLiteral("grouped"), root);
    line("warm reload grouped by rep", grouped.seconds, grouped, 0, 0, false);
    const Figure scroll = runChild(QStringLiteral("scroll"), root);
    line("scroll to the end, repainted", scroll.seconds, scroll, 0.05, 0, false);

    const Figure findBare = runChild(QStringLiteral("findbare"), root);
    const Figure find = runChild(QStringLiteral("find"), root);
    std::printf("  find by first name \"%s\": floor, bare SQLite query of %d matches on screen  %.4f s\n", kFindName,
                findBare.rows, findBare.seconds);
    const double findRatio = findBare.seconds > 0 ? find.seconds / findBare.seconds : 0;
    std::printf("  %-38s %.4f s  ratio %5.1f   aim: < 0.1 s%s%s\n", "find: first rows painted", find.seconds, findRatio,
                verdict(find.seconds > 0 && find.seconds <= 0.1), large ? "" : " (at 1,000,000 leads)");
    std::printf("  %-38s %.4f s  heap %6.1f MB  rows %d   aim: -\n", "find: every match listed", find.browsable,
                find.heapMb, find.rows);
    return met;
}

} // namespace

int main(int argc, char *argv[])
{
    PrepareBenchProcess();
    if (argc == 4 && QByteArray(argv[1]) == "--child") {
        const QString kind = QString::fromLocal8Bit(argv[2]);
        const QString root = QString::fromLocal8Bit(argv[3]);
        QApplication app(argc, argv);
        return child(kind, root);
    }
    QApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts << std::max(1, atoi(argv[i]));
    if (counts.isEmpty())
        counts = {100000, 1000000};
    bool met = true;
    for (int count : counts)
        met = benchmark(count) && met;
    std::printf("\naims at 1,000,000 leads (first screen of the first load and of a warm reload painted within 2x "
                "the floor and under 0.1 s, the whole folder browsable within 2x the floor, scrolling to the end "
                "after it under 0.05 s, model under 30 MB; Find Lead's first rows painted under 0.1 s): %s\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}
