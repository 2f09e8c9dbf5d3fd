// Times the text import of a generated comma file into a database that already holds many
// leads, against the floor: the same Lead and customdata rows written by bare prepared
// INSERTs (SQLite's own interface) in one transaction into a copy of the same database,
// and, for scale, the sqlite3 shell's .import of the file into a bare table. Each file
// size runs in its own process, so the peak memory printed is the import's own.
// Usage: bench_textimport [existing leads] [rows...]   (defaults: 100000; 10000 100000)

#include "benchdatabase.h"
#include "installsettings.h"
#include "modconnection.h"
#include "recordstore.h"
#include "systemhelpers.h"
#include "textleadimport.h"
#include "transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <sys/resource.h>
#include <cstdio>

namespace {

// The order of these headings is shared: lineValues returns its values in it, writeFile prints it
// as the heading line, child matches it by position, and floorSeconds binds by it. A heading moved
// here must be moved in lineValues and in the floor's INSERT too.
const char *const kHeadings[] = {"First Name", "Last Name", "Address1", "Address2", "City", "State",
                                 "Zip", "Home Phone", "Work Phone", "Fax", "Email", "Cell",
                                 "County", "Country", "Region", "Stage", "Budget", "Product"};
// Values 0 to 15 go into Lead; the last two, Budget and Product, go into customdata.
constexpr int kLeadColumns = 16;
constexpr int kColumns = 18;

void exec(const QString &sql, const QVariantList &binds = {})
{
    RecordStore::Execute(GetConnection(), sql, binds, QStringLiteral("bench"));
}

// Lays down what both the import and the floor refer to: the settings row, the two custom columns,
// the campaign and the leads already there. The floor writes 1 and 2 as the custom columns' ids,
// so Budget must stay the first row inserted and Product the second.
void seed(int existing)
{
    exec(QStringLiteral("INSERT INTO GeneralInfo (accesscode) VALUES ('00112233445566778899AABBCCDDEEFF')"));
    exec(QStringLiteral("INSERT INTO LeadCustomColumns (columnname, leadtypeid) VALUES ('Budget', 1), ('Product', 1)"));
    exec(QStringLiteral("INSERT INTO LeadCampaign (leadcode) VALUES ('Trade Show')"));
    // Without one transaction around the loop SQLite would commit each INSERT by itself, and
    // seeding 100000 leads would take far longer.
    Transaction tx(GetConnection());
    QSqlQuery q(GetConnection());
    q.prepare(QStringLiteral("INSERT INTO Lead (fname, lname, city, email, repid) VALUES (?, ?, 'Springfield', ?, 1)"));
    for (int i = 0; i < existing; ++i) {
        q.bindValue(0, QStringLiteral("First%1").arg(i));
        q.bindValue(1, QStringLiteral("Last%1").arg(i));
        q.bindValue(2, QStringLiteral("lead%1@example.com").arg(i));
        q.exec();
    }
    tx.commit();
}

// The file's values of line i, as the import will store them (already in proper case).
QStringList lineValues(int i)
{
    // For i = 7 this gives First7, Last7, 7 Main St, Suite 7, zip 10007, home phone 555-0107 and
    // budget 7,000. The zip stays within 10000 to 99998, so it has five digits for any row number
    // from 0 up. The fax is empty on purpose of the mapping: it is the one blank value in a row.
    return {QStringLiteral("First%1").arg(i), QStringLiteral("Last%1").arg(i), QStringLiteral("%1 Main St").arg(i),
            QStringLiteral("Suite %1").arg(i % 90), QStringLiteral("Springfield"), QStringLiteral("Ny"),
            QString::number(10000 + i % 89999), QStringLiteral("555-01%1").arg(i % 100, 2, 10, QLatin1Char('0')),
            QStringLiteral("555-02%1").arg(i % 100, 2, 10, QLatin1Char('0')), QString(),
            QStringLiteral("Lead%1@example.com").arg(i), QStringLiteral("555-03%1").arg(i % 100, 2, 10, QLatin1Char('0')),
            QStringLiteral("Kings"), QStringLiteral("Usa"), QStringLiteral("Northeast"), QStringLiteral("Prospect"),
            QStringLiteral("%1,000").arg(i % 50), QStringLiteral("Widgets")};
}

// Writes the heading line and then one line per row, each ended by CR LF.
void writeFile(const QString &path, int rows)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray line;
    for (int c = 0; c < kColumns; ++c)
        line += (c ? "," : "") + QByteArray(kHeadings[c]);
    f.write(line + "\r\n");
    for (int i = 0; i < rows; ++i) {
        const QStringList values = lineValues(i);
        line.clear();
        for (int c = 0; c < kColumns; ++c) {
            if (c)
                line += ',';
            // A tenth of the values are quoted (the budget always, for its comma).
            const bool quoted = c == 16 || (i + c) % 10 == 0;
            // Quotes inside a value are not doubled, which works because lineValues produces none.
            // In row 3 columns 7, 16 and 17 are quoted; in row 1 column 9 is, so the blank fax
            // comes out as a pair of quotes with nothing between.
            const QByteArray v = values[c].toUtf8();
            line += quoted ? '"' + v + '"' : v;
        }
        f.write(line + "\r\n");
    }
}

// On Linux ru_maxrss is in kilobytes. It is the highest value since the process began and does not
// fall when memory is freed, so a second size measured in the same process would inherit the first
// one's peak.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Writes the rows the import wrote with bare prepared statements, in one transaction.
double floorSeconds(const QString &dbPath, int rows)
{
    sqlite3 *db = nullptr;
    sqlite3_open(dbPath.toUtf8().constData(), &db);
    // SQLite keeps foreign key checks per connection and has them off by default, so this
    // connection has to turn them on for the floor to pay for them.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;", nullptr, nullptr, nullptr);
    const qint64 systemRep = 1;
    sqlite3_stmt *lead = nullptr, *custom = nullptr;
    // Parameters 1 to 16 follow kHeadings; 17 to 21 are the values that do not come from the file,
    // bound one by one below.
    sqlite3_prepare_v2(db,
                       "INSERT INTO Lead (fname, lname, address1, address2, city, state, zip, hphone, wphone, fax, "
                       "email, cell, county, country, regioncode, currstate, reserved2, ownercode, trackingid, "
                       "leadcode, repid) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &lead, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO customdata (leadid, leadcustomid, customdata) VALUES (?,?,?)", -1, &custom,
                       nullptr);
    // The values are made before the clock starts: the floor is the writing alone.
    QList<QList<QByteArray>> all;
    all.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        QList<QByteArray> v;
        for (const QString &s : lineValues(i))
            v << s.toUtf8();
        // The GUID lands behind the eighteen file values, at index 18, where the loop below picks
        // it up as the trackingid.
        v << NewGuidString().toUtf8();
        all << v;
    }
    QElapsedTimer t;
    t.start();
    // One explicit transaction, with the write lock taken at once; otherwise each step would be a
    // commit of its own.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const auto &v : all) {
        // SQLite counts parameters from 1, hence c + 1. A reset keeps the old bindings, so a blank
        // value must be bound as NULL or the previous row's text would be written again.
        // SQLITE_STATIC means SQLite does not copy the bytes; they live in the list all, which
        // outlasts the steps.
        for (int c = 0; c < kLeadColumns; ++c) {
            if (v[c].isEmpty())
                sqlite3_bind_null(lead, c + 1);
            else
                sqlite3_bind_text(lead, c + 1, v[c].constData(), int(v[c].size()), SQLITE_STATIC);
        }
        sqlite3_bind_text(lead, 17, "Text Import", -1, SQLITE_STATIC);
        sqlite3_bind_text(lead, 18, "00112233445566778899AABBCCDDEEFF", -1, SQLITE_STATIC);
        sqlite3_bind_text(lead, 19, v[18].constData(), int(v[18].size()), SQLITE_STATIC);
        sqlite3_bind_text(lead, 20, "Trade Show", -1, SQLITE_STATIC);
        sqlite3_bind_int64(lead, 21, systemRep);
        sqlite3_step(lead);
        sqlite3_reset(lead);
        // Read before the customdata inserts, because each of those changes the last inserted row
        // id.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        for (int c = 0; c < 2; ++c) {
            sqlite3_bind_int64(custom, 1, id);
            sqlite3_bind_int64(custom, 2, c + 1);
            sqlite3_bind_text(custom, 3, v[16 + c].constData(), int(v[16 + c].size()), SQLITE_STATIC);
            sqlite3_step(custom);
            sqlite3_reset(custom);
        }
    }
    // The commit belongs to the measured time, so the clock is read after it and before the
    // clean-up.
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = t.nsecsElapsed() / 1e9;
    // Both statements are finalized first, since sqlite3_close refuses to close a connection that
    // still has open ones.
    sqlite3_finalize(lead);
    sqlite3_finalize(custom);
    sqlite3_close(db);
    return seconds;
}

// One measurement in a process of its own: seed, write the file, copy the database, import, then
// run the floor on the copy. The exit code is 0 only if the import reports as many leads as the
// file has rows.
int child(int existing, int rows)
{
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/twbench-XXXXXX"));
    const QString dbPath = OpenBenchDatabase(root.path());
    seed(existing);
    const QString file = root.filePath(QStringLiteral("leads.csv"));
    writeFile(file, rows);
    // The floor writes into a copy of the database as it stands before the import.
    CloseConnection();
    const QString copy = root.filePath(QStringLiteral("floor.db"));
    QFile::copy(dbPath, copy);
    const double before = peakMegabytes();

    // Headings are assigned by position, so kHeadings has to follow the order in which
    // MatchingRows lists the fields. The second bound guards against more fields than the file has
    // columns.
    QList<TextLeadImport::FieldRow> matches = TextLeadImport::MatchingRows();
    for (int c = 0; c < matches.size() && c < kColumns; ++c)
        matches[c].fileColumn = QString::fromLatin1(kHeadings[c]);
    TextLeadImport::MapSettings map;
    map.description = QStringLiteral("Bench");
    map.path = file;
    map.folder = root.path() + QLatin1Char('/');
    // The same campaign that seed inserted and that the floor writes as leadcode.
    map.campaign = QStringLiteral("Trade Show");
    QElapsedTimer t;
    t.start();
    const auto outcome = TextLeadImport::Finish(matches, QLatin1Char(','), map, false, false);
    const double importSeconds = t.nsecsElapsed() / 1e9;
    // Taken before the floor runs, because floorSeconds holds all its rows in memory and would
    // raise the peak.
    const double peak = peakMegabytes();
    CloseConnection();

    const double floor = floorSeconds(copy, rows);
    std::printf("%d rows into %d leads: import %.2f s (%lld leads, %lld skipped, %.0f rows/s), floor %.2f s, "
                "ratio %.2f (aim at most 2), peak memory %.1f MB (%.1f MB before the import)\n",
                rows, existing, importSeconds, outcome.imported, outcome.skipped, rows / importSeconds, floor,
                importSeconds / floor, peak, before);

    // The comparison is left out where no sqlite3 shell is on the path. Its time includes starting
    // the shell, and .import creates the table t from the file's heading line.
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (!shell.isEmpty()) {
        QProcess p;
        t.restart();
        p.start(shell, {root.filePath(QStringLiteral("scale.db")), QStringLiteral(".mode csv"),
                        QStringLiteral(".import '%1' t").arg(file)});
        p.waitForFinished(-1);
        std::printf("   for scale: sqlite3 .import of the file into a bare table %.2f s\n", t.nsecsElapsed() / 1e9);
    }
    std::fflush(stdout);
    return outcome.imported == rows ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // The parent starts this same program with --child, the existing lead count and one file size;
    // that form is caught before the usual arguments are read.
    if (args.size() == 3 && args[0] == QLatin1String("--child"))
        return child(args[1].toInt(), args[2].toInt());
    // takeFirst removes the lead count, so what is left in args is the sizes: 5000 100 200 means
    // 5000 leads and files of 100 and 200 rows.
    const int existing = args.isEmpty() ? 100000 : args.takeFirst().toInt();
    QList<int> sizes;
    for (const QString &a : args)
        sizes << a.toInt();
    if (sizes.isEmpty())
        sizes = {10000, 100000};
    int failed = 0;
    for (int rows : sizes) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), QString::number(existing), QString::number(rows)});
        p.waitForFinished(-1);
        // A failed size is counted and the remaining sizes still run; one failure is enough for
        // exit code 1.
        failed += p.exitCode() != 0;
    }
    return failed ? 1 : 0;
}
