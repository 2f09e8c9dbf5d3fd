// bench_leadgrid — fills a fresh database with 100,000 leads over 20 users (every status,
// region and folder) and prints, for the Active folder of an Administrator and of a Sales
// Rep, the time until the lead grid holds its rows, the time of the bare SQL query that
// selects the same rows, their ratio, and the process's peak memory.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_leadgrid [leads]

#include "currentuser.h"
#include "installsettings.h"
#include "leadgrid.h"
#include "leadgridmodel.h"
#include "leads.h"
#include "modconnection.h"
#include "recordstore.h"
#include "rep.h"
#include "roles.h"
#include "transaction.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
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

constexpr int kReps = 20;
constexpr int kRuns = 5;

const char *const kStatuses[] = {"Hot", "Warm", "Cold", "Contacted", "Quoted", "Sold", "Lost", "On Hold"};
const char *const kRegions[] = {"Northeast", "Southeast", "Midwest", "Southwest", "West", "Export"};
const char *const kLast[] = {"Miller", "Okafor", "Lindqvist", "Nakamura", "Bianchi", "Dubois", "Kowalski", "Haddad",
                             "Fischer", "Moreau", "Santos", "Novak", "Brennan", "Ivanova", "Petrov", "Quinn"};
const char *const kFirst[] = {"Anna", "Ben", "Chloe", "Dario", "Elif", "Finn", "Greta", "Hugo", "Iris", "Jonas",
                              "Kira", "Luca", "Mara", "Nils", "Olga", "Piet"};

// The statement each role's Active list runs, as the lead list queries build it.
const char *const kActiveSql =
    "SELECT l.hasnotes, l.hasfollowups, s.statusdescription, l.regioncode, "
    "r.firstname || ' ' || r.lastname AS RepName, RTRIM(l.lname) AS lname, RTRIM(l.fname) AS fname, "
    "l.datein, l.leadid, l.readlead, l.deleted, l.owneremail, l.repid "
    "FROM (Lead l INNER JOIN Rep r ON l.repid = r.repid) "
    "INNER JOIN Status s ON l.statusid = s.statusdescription "
    "WHERE l.deleted = 0 AND l.substate = 0 AND %1 ORDER BY l.datein DESC";

void exec(const QString &sql, const QVariantList &binds = {})
{
    RecordStore::Execute(GetConnection(), sql, binds, QStringLiteral("bench"));
}

QString openFreshDatabase(const QString &root)
{
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", (root + QStringLiteral("/sysconfig")).toUtf8());
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmora"), QStringLiteral("Tarnwick"));
    s.setValue(InstallSettings::settingsGroup(InstallSettings::appType()) + QStringLiteral("/DBProd"),
               QStringLiteral("bench"));
    s.sync();
    GetConnection();
    return InstallSettings::DatabasePath();
}

// Users 2..21: one Administrator, two Managers, seventeen Sales Reps under them.
void fill(int leadCount)
{
    Transaction tx(GetConnection());
    for (const char *status : kStatuses)
        exec(QStringLiteral("INSERT INTO Status (statusdescription) VALUES (?)"), {QString::fromLatin1(status)});
    for (const char *region : kRegions)
        exec(QStringLiteral("INSERT INTO RegionCode (regioncode) VALUES (?)"), {QString::fromLatin1(region)});
    for (int i = 0; i < kReps; ++i) {
        const long role = i == 0 ? RoleAdministrator : i <= 2 ? RoleManager : RoleSalesRep;
        const qint64 manager = role == RoleSalesRep ? 3 + (i % 2) : 0;
        exec(QStringLiteral("INSERT INTO Rep (firstname, lastname, srvrole, manager, email) VALUES (?, ?, ?, ?, ?)"),
             {QString::fromLatin1(kFirst[i % 16]), QStringLiteral("User%1").arg(i + 1), qint64(role), manager,
              QStringLiteral("user%1@example.com").arg(i + 1)});
    }
    QSqlQuery insert(GetConnection());
    insert.prepare(QStringLiteral(
        "INSERT INTO Lead (fname, lname, email, datein, statusid, regioncode, repid, hasnotes, hasfollowups, "
        "readlead, deleted, substate, owneremail) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QRandomGenerator rng(20240601);
    const QDateTime start(QDate(2021, 1, 1), QTime(0, 0));
    const std::vector<QString> statuses(std::begin(kStatuses), std::end(kStatuses));
    for (int i = 0; i < leadCount; ++i) {
        const int pick = int(rng.bounded(100));
        insert.bindValue(0, QString::fromLatin1(kFirst[rng.bounded(16)]));
        insert.bindValue(1, QString::fromLatin1(kLast[rng.bounded(16)]) + QString::number(i));
        insert.bindValue(2, QStringLiteral("lead%1@example.net").arg(i));
        insert.bindValue(3, start.addSecs(qint64(rng.bounded(3 * 365 * 86400))).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        insert.bindValue(4, QString::fromLatin1(kStatuses[rng.bounded(8)]));
        insert.bindValue(5, QString::fromLatin1(kRegions[rng.bounded(6)]));
        insert.bindValue(6, qint64(2 + rng.bounded(kReps)));
        insert.bindValue(7, pick % 3 == 0 ? 1 : 0);
        insert.bindValue(8, pick % 5 == 0 ? 1 : 0);
        insert.bindValue(9, pick % 2);
        insert.bindValue(10, pick < 8 ? 1 : 0);    // marked for deletion
        insert.bindValue(11, pick >= 90 ? 1 : 0);  // archived
        insert.bindValue(12, QStringLiteral("owner@example.com"));
        if (!insert.exec()) {
            std::fprintf(stderr, "insert failed\n");
            std::exit(1);
        }
    }
    tx.commit();
}

// The bare query: prepared, bound and stepped through every row with the database's own
// interface, every column read.
double bareQuery(const QString &path, long role, qint64 repId, int &rows)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QString scope = QStringLiteral("1 = 1");
    if (role == RoleSalesRep)
        scope = QStringLiteral("l.repid = ?");
    const QByteArray sql = QString::fromLatin1(kActiveSql).arg(scope).toUtf8();
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    if (role == RoleSalesRep)
        sqlite3_bind_int64(st, 1, repId);
    rows = 0;
    qint64 sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < 13; ++c)
            sink += sqlite3_column_bytes(st, c);
    }
    sqlite3_finalize(st);
    const double seconds = t.nsecsElapsed() / 1e9;
    sqlite3_close(db);
    if (sink < 0)
        std::printf("?");
    return seconds;
}

// The same statement through the program's own connection (Qt Sql), forward only, every
// row fetched: the query as any list of the program pays for it.
double bareQtQuery(long role, qint64 repId)
{
    QString scope = QStringLiteral("1 = 1");
    if (role == RoleSalesRep)
        scope = QStringLiteral("l.repid = ?");
    QElapsedTimer t;
    t.start();
    QSqlQuery q(GetConnection());
    q.setForwardOnly(true);
    q.prepare(QString::fromLatin1(kActiveSql).arg(scope));
    if (role == RoleSalesRep)
        q.addBindValue(repId);
    q.exec();
    int rows = 0;
    while (q.next())
        ++rows;
    return rows >= 0 ? t.nsecsElapsed() / 1e9 : 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void measure(const char *who, long role, qint64 repId, const QString &path, bool &withinAim, double readyAim)
{
    CurrentUser().setRole(role);
    CurrentUser().setRepID(repId);
    LeadGrid grid;
    grid.resize(1000, 700);
    std::vector<double> ready, list, bareQt, bareC;
    int rows = 0, bareRows = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        grid.LoadFolder(Leads::FolderActive);
        ready.push_back(t.nsecsElapsed() / 1e9);
        rows = grid.Model()->rowCount();
        Leads leads;
        bool hasData = false;
        t.restart();
        const RowArray listRows = role == RoleAdministrator ? leads.LoadArrayA(Leads::FolderActive, hasData)
                                                            : leads.LoadArrayS(Leads::FolderActive, hasData);
        list.push_back(t.nsecsElapsed() / 1e9);
        bareQt.push_back(bareQtQuery(role, repId));
        bareC.push_back(bareQuery(path, role, repId, bareRows));
    }
    const double r = median(ready), l = median(list), q = median(bareQt), c = median(bareC);
    std::printf("%s, Active folder: %d rows (bare query: %d)\n", who, rows, bareRows);
    std::printf("  grid model holds its rows     %.3f s  (of which the list query into its row array %.3f s)\n", r, l);
    std::printf("  bare SQL through Qt Sql       %.3f s  ratio %.2f\n", q, r / q);
    std::printf("  bare SQL through SQLite's API %.3f s  ratio %.2f\n", c, r / c);
    if (rows != bareRows || r / q > 2.0 || (readyAim > 0 && r > readyAim))
        withinAim = false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/twbench-XXXXXX"));
    const QString path = openFreshDatabase(root.path());
    QApplication app(argc, argv);
    const int leadCount = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;

    QElapsedTimer t;
    t.start();
    fill(leadCount);
    std::printf("filled %d leads over %d users in %.1f s (%s)\n", leadCount, kReps, t.nsecsElapsed() / 1e9,
                qPrintable(path));

    bool withinAim = true;
    // User 2 is the Administrator; user 7 a Sales Rep.
    measure("Administrator", RoleAdministrator, 2, path, withinAim, 0.5);
    measure("Sales Rep", RoleSalesRep, 7, path, withinAim, 0);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
    std::printf("aim (ratio to the Qt Sql query at most 2, Administrator ready under 0.5 s): %s\n",
                withinAim ? "met" : "missed");
    CloseConnection();
    return withinAim ? 0 : 1;
}
