// bench_commands — fills a database with leads over 20 users, their dates rising with their
// ids as in a database whose leads came in over the years, and times each command of the
// main window on selected leads (Mark and Un Mark for Deletion, Move to Archive and back,
// Delete Permanently, Edit Status, Edit Region, Assign) on 10,000 leads, beside the floor:
// the same leads changed by one set statement per table the command changes
// (`... WHERE leadid IN (...)`), in one transaction on a bare SQLite connection, on a copy
// of the database that has gone through the same changes. It does so twice, each time on
// fresh copies of the database: with the leads as a
// user selects them in the grid (10,000 consecutive rows of the Active folder, newest
// first), which the goal is for, and, for scale, with every hundredth lead of the table,
// the most a selection can spread (each lead on a page of its own, in the table and in
// every index the command changes). Then the re-assignment window over 32,000 leads of
// the system rep: its first step shown, and the count of what is left; and a keyed
// collection of that many leads filled.
//
//   build/bench/bench_commands [--per-lead] [--grid] [leads] [selected] [system-rep leads]
//                                             (default 1000000 10000 32000)
//
// --grid times the grid's selection only (for a profiler), without the spread pass and the
// re-assignment window.
// --per-lead also times each command as one single-lead change after another through the
// lead collection's own calls, as the commands ran before they were set-based.
// TW_BENCH_ROOT=FOLDER keeps the filled database there for the next run (as bench_leadgrid).

#include "benchdatabase.h"
#include "benchprocess.h"
#include "currentuser.h"
#include "frmassignprogress.h"
#include "installsettings.h"
#include "keyedcollection.h"
#include "leadcommands.h"
#include "leadmodify.h"
#include "leads.h"
#include "messageservice.h"
#include "modconnection.h"
#include "recordstore.h"
#include "rep.h"
#include "roles.h"
#include "systemhelpers.h"
#include "transaction.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sqlite3.h>

namespace {

constexpr double kGoalRatio = 1.5;         // each command beside its floor, leads selected in the grid
constexpr double kFirstStepSeconds = 0.2;  // the re-assignment window's first step

// Leads set apart for one use each, so that no two uses share a lead. Spread: every
// stride-th lead from an offset of its own, over the whole table. Grid: consecutive rows of
// the Active folder in the grid's order, one block after another.
struct Sets
{
    int leadCount = 0, selected = 0, stride = 1, next = 0;
    bool grid = false;
    QList<qint64> gridOrder; // the Active folder's leads as the grid lists them, read once
    QList<qint64> take()
    {
        QList<qint64> ids;
        ids.reserve(selected);
        if (grid) {
            ids = gridOrder.mid(qsizetype(next) * selected, selected);
        } else {
            for (int j = 0; j < selected; ++j)
                ids << qint64(1 + next + qint64(j) * stride);
        }
        ++next;
        return ids;
    }
};

double seconds(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e9;
}

// The floor: one set statement per table the command changes, over the same leads, in one
// transaction, on the floor's copy of the database (it has gone through the floors of the
// commands before, as the command's copy through the commands).
double floorOf(const QString &path, const QList<qint64> &ids, const QList<QByteArray> &statements)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, 10000);
    // As for the command: the session's first write, which makes the journal, is not timed.
    sqlite3_exec(db, "UPDATE Lead SET readlead = readlead WHERE leadid = 1", nullptr, nullptr, nullptr);
    QByteArray list;
    for (const qint64 id : ids)
        list += (list.isEmpty() ? "" : ",") + QByteArray::number(id);
    const QByteArray now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    const double s = seconds([&] {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const QByteArray &statement : statements) {
            // Each statement takes the leads as %1 and, where it has one, the time as ?1.
            const QByteArray sql = QByteArray(statement).replace("%1", list);
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
                std::fprintf(stderr, "floor: %s\n", sqlite3_errmsg(db));
                std::exit(1);
            }
            if (sqlite3_bind_parameter_count(st) >= 1)
                sqlite3_bind_text(st, 1, now.constData(), int(now.size()), SQLITE_STATIC);
            if (sqlite3_step(st) != SQLITE_DONE) {
                std::fprintf(stderr, "floor: %s\n", sqlite3_errmsg(db));
                std::exit(1);
            }
            sqlite3_finalize(st);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    });
    sqlite3_close(db);
    return s;
}

// Where each floor starts: its connection, closed after the floor before it, copied its
// log into the database, and its untimed first write began a new one. The command's
// connection stays open from one command to the next, so without this it would start with
// the log the command before it left and copy that into the database in its own time.
void startAsTheFloor()
{
    RecordStore::Execute(GetConnection(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), {}, QStringLiteral("bench"));
    Transaction tx(GetConnection());
    RecordStore::Execute(GetConnection(), QStringLiteral("UPDATE Lead SET readlead = readlead WHERE leadid = 1"), {},
                         QStringLiteral("bench"));
    tx.commit();
}

struct Command
{
    const char *name;
    // Runs the command on the leads; a second step (Un Mark, back from the archive) runs on
    // the leads the first one changed.
    std::function<void(const QList<qint64> &)> run;
    std::function<void(const QList<qint64> &)> runPerLead;
    QList<QByteArray> floor;   // set statements: %1 the leads, ?1 the time
    bool second = false;       // works on the leads of the command before it
};

qint64 count(const QString &sql, const QList<qint64> &ids)
{
    QStringList marks;
    QVariantList binds;
    for (const qint64 id : ids) {
        marks << QStringLiteral("?");
        binds << id;
    }
    QSqlQuery q = RecordStore::Select(GetConnection(), sql.arg(marks.join(QLatin1Char(','))), binds,
                                      QStringLiteral("bench"));
    return q.next() ? q.value(0).toLongLong() : -1;
}

bool benchCommands(const QString &floorPath, Sets &sets, bool perLead)
{
    Leads leads;
    const QList<Command> commands = {
        {"Mark for Deletion", [&](const QList<qint64> &ids) { LeadCommands::SetDeletionMark(leads, ids, false); },
         [&](const QList<qint64> &ids) {
             for (const qint64 id : ids)
                 leads.MarkLeadforDeletion(true, id, QStringLiteral("Deleted"));
         },
         {"UPDATE Lead SET deleted = 1 WHERE leadid IN (%1)",
          "INSERT INTO LeadNotes (notes, leadid, notedate, notetype, notecode) "
          "SELECT 'Marked: [Deleted]', leadid, ?1, 4, 'None' FROM Lead WHERE leadid IN (%1)"}},
        {"Un Mark for Deletion", [&](const QList<qint64> &ids) { LeadCommands::SetDeletionMark(leads, ids, true); },
         [&](const QList<qint64> &ids) {
             for (const qint64 id : ids)
                 leads.MarkLeadforDeletion(false, id, QString());
         },
         {"UPDATE Lead SET deleted = 0 WHERE leadid IN (%1)"}, true},
        {"Move to Archive", [&](const QList<qint64> &ids) { LeadCommands::Archive(leads, ids, false); },
         [&](const QList<qint64> &ids) {
             for (const qint64 id : ids)
                 leads.Archive(true, id);
         },
         {"UPDATE Lead SET substate = 1 WHERE leadid IN (%1)"}},
        {"Move back from the Archive", [&](const QList<qint64> &ids) { LeadCommands::Archive(leads, ids, true); },
         [&](const QList<qint64> &ids) {
             for (const qint64 id : ids)
                 leads.Archive(false, id);
         },
         {"UPDATE Lead SET substate = 0 WHERE leadid IN (%1)"}, true},
        {"Delete Permanently", [&](const QList<qint64> &ids) { LeadCommands::Delete(leads, ids); },
         [&](const QList<qint64> &ids) {
             for (const qint64 id : ids)
                 leads.DeleteLead(id);
         },
         {"DELETE FROM Lead WHERE leadid IN (%1)", "DELETE FROM OutboundLeadQueue WHERE leadid IN (%1)"}},
        {"Edit Status", [&](const QList<qint64> &ids) { LeadModify::Apply(LeadModify::StatusCode, QStringLiteral("Quoted"), ids); },
         [&](const QList<qint64> &ids) {
             Transaction tx(GetConnection());
             for (const qint64 id : ids)
                 leads.UpdateStatus(QStringLiteral("Quoted"), id);
             tx.commit();
         },
         {"UPDATE Lead SET statusid = 'Quoted' WHERE leadid IN (%1)"}},
        {"Edit Region", [&](const QList<qint64> &ids) { LeadModify::Apply(LeadModify::RegionCode, QStringLiteral("Export"), ids); },
         [&](const QList<qint64> &ids) {
             Transaction tx(GetConnection());
             for (const qint64 id : ids)
                 leads.UpdateRegion(QStringLiteral("Export"), id);
             tx.commit();
         },
         {"UPDATE Lead SET regioncode = 'Export' WHERE leadid IN (%1)"}},
        {"Assign", [&](const QList<qint64> &ids) { LeadModify::Apply(LeadModify::SalesRep, qint64(7), ids); },
         [&](const QList<qint64> &ids) {
             Transaction tx(GetConnection());
             for (const qint64 id : ids)
                 leads.UpdateRep(7, id);
             tx.commit();
         },
         {"INSERT INTO LeadNotes (notes, leadid, notedate, notetype, notecode) "
          "SELECT 'Lead Manually Assigned to Finn User6', leadid, ?1, 1, 'None' FROM Lead WHERE leadid IN (%1) AND repid <> 7",
          "UPDATE Lead SET repid = 7 WHERE leadid IN (%1) AND repid <> 7"}},
    };

    std::printf("  %-28s %10s %10s %7s %12s   goal\n", "command", "command", "floor", "ratio",
                perLead ? "lead by lead" : "");
    bool met = true;
    QList<qint64> mine, oneByOne;
    for (const Command &c : commands) {
        if (!c.second) {
            mine = sets.take();
            oneByOne = perLead ? sets.take() : QList<qint64>();
        }
        startAsTheFloor();
        const double s = seconds([&] { c.run(mine); });
        const double f = floorOf(floorPath, mine, c.floor);
        double old = -1;
        if (perLead)
            old = seconds([&] { c.runPerLead(oneByOne); });
        // The goal is for a selection made in the grid; the spread one shows the worst case.
        const double ratio = f > 0 ? s / f : 0.0;
        const bool ok = ratio <= kGoalRatio;
        met = met && (ok || !sets.grid);
        std::printf("  %-28s %8.3f s %8.3f s %7.2f ", c.name, s, f, ratio);
        if (perLead)
            std::printf("%10.3f s", old);
        else
            std::printf("%12s", "");
        if (sets.grid)
            std::printf("   <= %.1f %s\n", kGoalRatio, ok ? "met" : "MISSED");
        else
            std::printf("   (for scale)\n");
    }
    // The commands did what they say.
    const QList<qint64> last = mine;
    if (count(QStringLiteral("SELECT COUNT(*) FROM Lead WHERE repid = 7 AND leadid IN (%1)"), last) != last.size()) {
        std::printf("  Assign left leads with another rep\n");
        met = false;
    }
    return met;
}

bool benchReassignment(Sets &sets, int systemLeads)
{
    const qint64 systemRep = GetSystemRepId();
    // The system rep's leads: the first of those no command has touched.
    {
        Transaction tx(GetConnection());
        RecordStore::Execute(GetConnection(),
                             QStringLiteral("UPDATE Lead SET repid = ? WHERE leadid IN (SELECT leadid FROM Lead "
                                            "WHERE (leadid - 1) % ? >= ? ORDER BY leadid LIMIT ?)"),
                             {systemRep, sets.stride, sets.next, systemLeads}, QStringLiteral("bench"));
        tx.commit();
    }
    const qint64 held = Leads::CountOfRep(systemRep);
    std::printf("\n  re-assignment window over %lld leads of the system rep\n", static_cast<long long>(held));

    MessageService::SetResponder([](const MessageRequest &) { return QMessageBox::Ok; });
    frmAssignProgress window;
    double firstStep = -1;
    QElapsedTimer t;
    QObject::connect(&window, &frmAssignProgress::Progressed, &window, [&](int position, int) {
        if (position == 1) {
            firstStep = t.nsecsElapsed() / 1e9;
            // Stop after the first lead: the rest of the run is the assignment's own time.
            static_cast<QDialog &>(window).reject();
        }
    });
    t.start();
    window.Run();
    const double wholeRun = t.nsecsElapsed() / 1e9;
    const double countLeft = seconds([&] { Leads::CountOfRep(systemRep); });
    const bool ok = firstStep >= 0 && firstStep <= kFirstStepSeconds;
    std::printf("  %-44s %8.4f s   goal <= %.1f s %s\n", "first step shown", firstStep, kFirstStepSeconds,
                ok ? "met" : "MISSED");
    std::printf("  %-44s %8.4f s\n", "what is left counted (one query)", countLeft);
    std::printf("  %-44s %8.4f s\n", "the run stopped after its first lead, in all", wholeRun);
    Leads all;
    const double loadAll = seconds([&] { all.Load(Leads::ByRep, {systemRep}); });
    std::printf("  %-44s %8.4f s   (%d leads)\n", "for scale: every lead of the rep loaded", loadAll, all.Count());

    KeyedCollection<qint64> keyed;
    const double fill = seconds([&] {
        for (int i = 0; i < systemLeads; ++i)
            keyed.Add(std::make_shared<qint64>(i), QString::number(i));
    });
    std::printf("  %-44s %8.4f s\n", qPrintable(QStringLiteral("keyed collection of %1 elements filled").arg(systemLeads)),
                fill);
    MessageService::SetResponder({});
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    PrepareBenchProcess();
    QApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    bool perLead = false, gridOnly = false;
    QList<int> numbers;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--per-lead") == 0)
            perLead = true;
        else if (std::strcmp(argv[i], "--grid") == 0)
            gridOnly = true;
        else
            numbers << std::max(1, atoi(argv[i]));
    }
    const int leadCount = numbers.value(0, 1000000);
    const int systemLeads = numbers.value(2, 32000);
    bool met = true;
    Sets sets;
    sets.leadCount = leadCount;
    sets.selected = numbers.value(1, 10000);
    // Room for every command's own leads, the lead-by-lead runs' and the
    // system rep's.
    sets.stride = std::max(1, leadCount / sets.selected);
    if (sets.stride < 24) {
        sets.selected = std::max(1, leadCount / 24);
        sets.stride = leadCount / sets.selected;
    }

    // The commands change the database, so it is filled once (and kept where asked) and
    // each pass works on a copy of it.
    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/twbench-XXXXXX"));
    const QString kept = qEnvironmentVariable("TW_BENCH_ROOT");
    QElapsedTimer t;
    t.start();
    const QString filledRoot = kept.isEmpty() ? temporary.filePath(QStringLiteral("filled"))
                                              : kept + QStringLiteral("/commands-arrival-%1").arg(leadCount);
    const bool filled = !kept.isEmpty() && QFile::exists(filledRoot + QStringLiteral("/filled"));
    const QString filledPath = OpenBenchDatabase(filledRoot);
    if (!filled)
        FillBenchLeads(leadCount, true);
    RecordStore::Execute(GetConnection(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), {}, QStringLiteral("bench"));
    CloseConnection();
    QFile(filledRoot + QStringLiteral("/filled")).open(QIODevice::WriteOnly);
    std::printf("%d leads over %d users, %s in %.1f s; %d selected leads per command\n", leadCount, kBenchReps,
                filled ? "kept from an earlier run" : "filled", t.nsecsElapsed() / 1e9, sets.selected);

    const auto copyOf = [&](const QString &name) -> QString {
        const QString path = OpenBenchDatabase(temporary.filePath(name));
        CloseConnection();
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(path + QString::fromLatin1(suffix));
        if (!QFile::copy(filledPath, path)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(filledPath));
            std::exit(1);
        }
        GetConnection();
        CurrentUser().setRole(RoleAdministrator);
        CurrentUser().setRepID(2);
        // A program in use has written before: the first write of a session makes the
        // journal file, which is not the command's time.
        Transaction tx(GetConnection());
        RecordStore::Execute(GetConnection(), QStringLiteral("UPDATE Lead SET readlead = readlead WHERE leadid = 1"), {},
                             QStringLiteral("bench"));
        tx.commit();
        return path;
    };

    std::printf("\nas selected in the grid: %d consecutive rows of the Active folder, newest first\n", sets.selected);
    QString floorPath = copyOf(QStringLiteral("grid-floor"));
    CloseConnection();
    copyOf(QStringLiteral("grid"));
    {
        Sets grid = sets;
        grid.grid = true;
        QSqlQuery q = RecordStore::Select(GetConnection(),
                                          QStringLiteral("SELECT leadid FROM Lead WHERE deleted = 0 AND substate = 0 "
                                                         "ORDER BY datein DESC, leadid DESC LIMIT ?"),
                                          {qint64(sets.selected) * 24}, QStringLiteral("bench"));
        while (q.next())
            grid.gridOrder << q.value(0).toLongLong();
        met = benchCommands(floorPath, grid, perLead);
    }
    CloseConnection();
    if (gridOnly) {
        std::printf("\ngoal (each command on %d leads selected in the grid within %.1f times its floor): %s\n",
                    sets.selected, kGoalRatio, met ? "met" : "missed");
        return met ? 0 : 1;
    }

    std::printf("\nspread over the whole table: every %d-th lead (the worst case, for scale)\n", sets.stride);
    floorPath = copyOf(QStringLiteral("spread-floor"));
    CloseConnection();
    copyOf(QStringLiteral("spread"));
    benchCommands(floorPath, sets, perLead);
    met = benchReassignment(sets, systemLeads) && met;
    CloseConnection();
    std::printf("\ngoals (each command on %d leads selected in the grid within %.1f times its floor; the re-assignment "
                "window's first step within %.1f s): %s\n",
                sets.selected, kGoalRatio, kFirstStepSeconds, met ? "met" : "missed");
    return met ? 0 : 1;
}
