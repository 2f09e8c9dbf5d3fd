// Times the merge of staged web leads on a database that already holds many leads, for a
// small and a large batch, so the cost per lead can be seen not to grow with the batch.
// Beside each merge it times the floor: the leads the merge added and their custom values
// (what any merge must write; the assignment's notes and queue rows are the rules' work)
// written by bare prepared INSERTs (SQLite's own interface) in one transaction into a copy
// of the database as it stood before the merge.
// Usage: bench_cleanandmove [--mode=N] [existing leads] [batch sizes...]
// (defaults: mode 2, assignment by rule; 100000 existing leads; batches of 1000 and 10000)

#include "databaseconnection.h"
#include "systemhelpers.h"
#include "engineconnection.h"
#include "mailutil.h"
#include "recordstore.h"
#include "transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <iterator>
#include <sqlite3.h>
#include <vector>

namespace {

// surname() picks from this list with i % 20, so it must keep twenty names. The apostrophe in
// O'Neil puts a quote character into the data.
const char *const kSurnames[] = {"Smith", "Jones", "Brown", "Taylor", "Wilson", "Davies", "Evans", "Thomas", "Roberts",
                                 "Johnson", "O'Neil", "Walker", "Wright", "Robinson", "Thompson", "White", "Hughes",
                                 "Edwards", "Green", "Hall"};
// Indexed with i % 6 by seedLeads and stageBatch, so it must keep six entries. NV, CA and OR are
// the states named in the 'West' rule.
const char *const kStates[] = {"NV", "CA", "OR", "WA", "TX", "NY"};

// Asked for anew at each use, because main closes the connection before each copy of the database
// file.
QSqlDatabase db()
{
    return EngineConnection::GetConnection();
}

// Gives the first column of the first row, or 0 when the query returns no row.
qint64 scalar(const QString &sql)
{
    QSqlQuery q = RecordStore::Select(db(), sql, {}, QStringLiteral("bench"));
    return q.next() ? q.value(0).toLongLong() : 0;
}

void exec(const QString &sql, const QVariantList &binds = {})
{
    RecordStore::Execute(db(), sql, binds, QStringLiteral("bench"));
}

// Number 45 gives "Davies2": 45 % 20 picks the name and 45 / 20 the suffix. Names repeat after 20
// * 2000 = 40000 numbers, so among 100000 leads each surname belongs to two or three of them.
QString surname(int i)
{
    return QString::fromLatin1(kSurnames[i % 20]) + QString::number(i / 20 % 2000);
}

// Settings, reps, two rules and three custom fields, as an installation that assigns by
// rule would have them.
void seedConfiguration(int mode)
{
    exec(QStringLiteral("INSERT INTO GeneralInfo (autoassign) VALUES (?)"), {mode});
    for (int r = 0; r < 4; ++r)
        exec(QStringLiteral("INSERT INTO Rep (firstname, lastname, email) VALUES (?, ?, ?)"),
             {QStringLiteral("Rep%1").arg(r), QStringLiteral("Seller"), QStringLiteral("rep%1@example.com").arg(r)});
    // The lowest rep that is not a system one; the loop below counts on the four reps having
    // consecutive ids from here.
    const qint64 firstRep = scalar(QStringLiteral("SELECT MIN(repid) FROM Rep WHERE issystem = 0"));
    exec(QStringLiteral("INSERT INTO AutoAssignments (description, columnvalue, columnname, tablename, operator) VALUES "
                        "('Widgets', 'widgets', 'Product', 'LeadCustomColumns', 'Equals'), "
                        "('West', 'NV;CA;OR', 'State', 'Lead', 'Equals')"));
    // r / 2 gives the first two reps to rule 1 and the other two to rule 2, which relies on the
    // rules just inserted having ids 1 and 2.
    for (int r = 0; r < 4; ++r)
        exec(QStringLiteral("INSERT INTO Autoreps (autoassignid, repid) VALUES (?, ?)"), {1 + r / 2, firstRep + r});
    // stageBatch refers to these fields as 1, 2 and 3, so they must be the first rows of their
    // table and stay in step with its three values.
    exec(QStringLiteral("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) VALUES "
                        "('Product', '1', 1), ('Budget', '1', 1), ('Comments', '1', 1)"));
}

void seedLeads(int count)
{
    // One transaction around all the rows; otherwise SQLite would commit each insert on its own
    // and seeding would take far longer.
    Transaction tx(db());
    QSqlQuery q(db());
    q.prepare(QStringLiteral("INSERT INTO Lead (fname, lname, address1, city, state, zip, email, repid) "
                             "VALUES (?, ?, ?, 'Springfield', ?, '12345', ?, 1)"));
    // Name, address and e-mail all follow from i, so stageBatch can rebuild an existing lead from
    // its number alone.
    for (int i = 0; i < count; ++i) {
        q.bindValue(0, QStringLiteral("First%1").arg(i));
        q.bindValue(1, surname(i));
        q.bindValue(2, QStringLiteral("%1 Main St").arg(i));
        q.bindValue(3, QString::fromLatin1(kStates[i % 6]));
        q.bindValue(4, QStringLiteral("lead%1@example.com").arg(i));
        q.exec();
    }
    tx.commit();
}

// Stages a batch: two thirds new people, one third duplicates (of existing leads by name and
// address, of existing leads by e-mail, or of the lead staged just before), each lead with
// three custom values.
int stageBatch(int size, int existing, const QString &tag)
{
    Transaction tx(db());
    QSqlQuery lead(db()), custom(db());
    lead.prepare(QStringLiteral("INSERT INTO LEADTemp (fname, lname, address1, city, state, zip, email, leadcode, "
                                "reserved2, repid) VALUES (?, ?, ?, 'Reno', ?, '89501', ?, 'Web', 'Web Lead', 1)"));
    custom.prepare(QStringLiteral("INSERT INTO customdatatemp (customdata, leadcustomid, leadid) VALUES (?, ?, ?)"));
    int duplicates = 0;
    for (int i = 0; i < size; ++i) {
        // A lead that is new in every respect; the tag keeps it apart from the leads of other
        // batches. The duplicate cases below overwrite some of these fields.
        QString first = QStringLiteral("New%1%2").arg(tag).arg(i), last = surname(i),
                address = QStringLiteral("%1 Bay Rd").arg(i), email = QStringLiteral("new%1%2@example.com").arg(tag).arg(i);
        // Every third lead is a duplicate: a batch of 1000 has them at 2, 5, up to 998, which
        // makes 333.
        if (i % 3 == 2) {
            ++duplicates;
            // The multiplier spreads the picks over the existing leads. With 100000 of them, i = 2
            // picks lead 15838, staged as "FIRST15838", "GREEN791", "15838 main st".
            const int old = (i * 7919) % existing;
            // Takes the three kinds in turn: i = 2 matches by name and address, 5 by e-mail, 8
            // repeats lead 7, and 11 starts again.
            switch (i / 3 % 3) {
            case 0: // by name and address, in other case
                first = QStringLiteral("FIRST%1").arg(old);
                last = surname(old).toUpper();
                address = QStringLiteral("%1 main st").arg(old);
                break;
            case 1: // by e-mail
                // Only the e-mail matches, in other case; the name and address stay new.
                email = QStringLiteral("Lead%1@Example.com").arg(old);
                break;
            default: // the lead staged just before, again
                // i - 1 is never a duplicate itself, because i % 3 is 2 here, so this repeats a
                // new lead of the same batch, one the Lead table does not hold yet.
                first = QStringLiteral("New%1%2").arg(tag).arg(i - 1);
                last = surname(i - 1);
                address = QStringLiteral("%1 Bay Rd").arg(i - 1);
                email = QStringLiteral("new%1%2@example.com").arg(tag).arg(i - 1);
                break;
            }
        }
        lead.bindValue(0, first);
        lead.bindValue(1, last);
        lead.bindValue(2, address);
        lead.bindValue(3, QString::fromLatin1(kStates[i % 6]));
        lead.bindValue(4, email);
        lead.exec();
        // Read before the custom values go in: SQLite keeps the last row id per connection, and
        // their inserts would change it.
        const qint64 stagedId = lead.lastInsertId().toLongLong();
        // Odd leads get "widgets", the value of the 'Widgets' rule, so half the batch carries it.
        const QStringList values{i % 2 ? QStringLiteral("widgets") : QStringLiteral("gadgets"),
                                 QStringLiteral("%1000").arg(i % 50), QStringLiteral("Call after 5, it's urgent")};
        for (int f = 0; f < 3; ++f) {
            custom.bindValue(0, values.at(f));
            custom.bindValue(1, f + 1);
            custom.bindValue(2, stagedId);
            custom.exec();
        }
    }
    tx.commit();
    // The caller needs the count to check the merge: the leads added must equal the size less the
    // duplicates.
    return duplicates;
}

// One table's new rows as the merge left them, to be written again by the floor. The
// lead key of a child row is the position of its lead among the new leads.
struct Rows
{
    QString table;
    QStringList columns;
    int leadColumn = -1;   // of a child row: the column holding the lead key
    std::vector<QVariantList> values;
    // Runs parallel to values, one entry per row. It stays empty when leadColumn is -1, as for the
    // Lead rows, whose column list leaves out the key.
    std::vector<int> leadIndex;
};

Rows newRows(const QString &table, const QStringList &columns, const QString &leadColumn, qint64 firstLead,
             const QHash<qint64, int> &leadIndex)
{
    Rows rows{table, columns, int(columns.indexOf(leadColumn)), {}, {}};
    // Lead ids from firstLead upward belong to the merge just timed, so older rows stay out. Rowid
    // order keeps the rows in the order of their ids.
    QSqlQuery q = RecordStore::Select(db(),
                                      QStringLiteral("SELECT %1 FROM %2 WHERE %3 >= ? ORDER BY rowid")
                                          .arg(columns.join(QLatin1Char(',')), table, leadColumn),
                                      {firstLead}, QStringLiteral("bench"));
    while (q.next()) {
        QVariantList v;
        for (int c = 0; c < columns.size(); ++c)
            v << q.value(c);
        if (rows.leadColumn >= 0)
            rows.leadIndex.push_back(leadIndex.value(v.at(rows.leadColumn).toLongLong()));
        rows.values.push_back(std::move(v));
    }
    return rows;
}

struct Added
{
    Rows leads, custom, notes, queue;
};

// What the merge wrote: the lead rows with the columns it copied from staging and the rep
// the assignment gave, their custom values, notes and queue rows.
Added addedRows(qint64 firstLead)
{
    const QStringList staged = DatabaseConnection::TableColumns(db(), QStringLiteral("LEADTemp"));
    QStringList leadColumns;
    // Keeps the columns that Lead shares with the staging table, and repid in any case. The key is
    // left out, so the copy hands out its own ids.
    for (const QString &c : DatabaseConnection::TableColumns(db(), QStringLiteral("Lead"))) {
        if (c.compare(QLatin1String("leadid"), Qt::CaseInsensitive) != 0
            && (staged.contains(c, Qt::CaseInsensitive) || c.compare(QLatin1String("repid"), Qt::CaseInsensitive) == 0))
            leadColumns << DatabaseConnection::QuotedColumn(db(), QStringLiteral("Lead"), c);
    }
    Added a;
    a.leads = newRows(QStringLiteral("Lead"), leadColumns, QStringLiteral("leadid"), firstLead, {});
    // Maps each new lead's id to its position, counted from 0 in id order. This must be the order
    // of a.leads, because floorSeconds uses the position to find a lead's child rows.
    QHash<qint64, int> index;
    {
        QSqlQuery q = RecordStore::Select(db(), QStringLiteral("SELECT leadid FROM Lead WHERE leadid >= ? ORDER BY leadid"),
                                          {firstLead}, QStringLiteral("bench"));
        while (q.next())
            index.insert(q.value(0).toLongLong(), int(index.size()));
    }
    a.custom = newRows(QStringLiteral("customdata"), {QStringLiteral("customdata"), QStringLiteral("leadcustomid"),
                                                      QStringLiteral("leadid")},
                       QStringLiteral("leadid"), firstLead, index);
    // The notes and queue rows are read only for their counts in the report; the floor does not
    // write them.
    a.notes = newRows(QStringLiteral("LeadNotes"), {QStringLiteral("notes"), QStringLiteral("leadid"),
                                                    QStringLiteral("notetype")},
                      QStringLiteral("leadid"), firstLead, index);
    a.queue = newRows(QStringLiteral("OutboundLeadQueue"),
                      {QStringLiteral("transid"), QStringLiteral("leadid"), QStringLiteral("repid"),
                       QStringLiteral("recipientsemail"), QStringLiteral("recipienthastw")},
                      QStringLiteral("leadid"), firstLead, index);
    return a;
}

struct Prepared
{
    sqlite3_stmt *stmt = nullptr;
    std::vector<QByteArray> text; // the bound texts, made before the clock starts
};

// SQLITE_STATIC means SQLite does not copy the text, so the caller's QByteArray must stay
// unchanged until the statement has run. Columns count from 1. Numbers are bound as numbers, and
// whatever is neither null nor a number as text.
void bind(sqlite3_stmt *stmt, int column, const QVariant &v, const QByteArray &text)
{
    if (v.isNull())
        sqlite3_bind_null(stmt, column);
    else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        sqlite3_bind_int64(stmt, column, v.toLongLong());
    else if (v.typeId() == QMetaType::Double)
        sqlite3_bind_double(stmt, column, v.toDouble());
    else
        sqlite3_bind_text(stmt, column, text.constData(), int(text.size()), SQLITE_STATIC);
}

// The floor: every new lead and its custom values inserted again into the copy, the values
// after their lead, as the merge writes them, in one transaction.
double floorSeconds(const QString &path, const Added &added)
{
    sqlite3 *sq = nullptr;
    sqlite3_open(path.toUtf8().constData(), &sq);
    // SQLite sets foreign key checks per connection, so they have to be turned on here for the
    // floor to pay for them too.
    sqlite3_exec(sq, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;", nullptr, nullptr, nullptr);
    // Builds, for the custom values, INSERT INTO customdata (customdata,leadcustomid,leadid)
    // VALUES (?,?,?). A statement that fails to prepare is reported and comes back null.
    const auto prepare = [sq](const Rows &rows) {
        QStringList marks;
        for (int i = 0; i < rows.columns.size(); ++i)
            marks << QStringLiteral("?");
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(rows.table, rows.columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                                   .toUtf8();
        if (sqlite3_prepare_v2(sq, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            std::printf("floor: %s\n", sqlite3_errmsg(sq));
        return stmt;
    };
    // Converts every cell to UTF-8 ahead of the clock, numbers included, so that the texts share
    // the row and column positions of the values.
    const auto texts = [](const Rows &rows) {
        std::vector<std::vector<QByteArray>> t;
        for (const QVariantList &v : rows.values) {
            std::vector<QByteArray> row;
            for (const QVariant &x : v)
                row.push_back(x.toString().toUtf8());
            t.push_back(std::move(row));
        }
        return t;
    };
    // The loops below work on whatever tables stand in this list.
    const Rows *children[] = {&added.custom};
    constexpr int kChildren = int(std::size(children));
    sqlite3_stmt *leadStmt = prepare(added.leads);
    sqlite3_stmt *childStmt[kChildren];
    std::vector<std::vector<QByteArray>> leadText = texts(added.leads), childText[kChildren];
    std::vector<std::vector<int>> childrenOf[kChildren];
    for (int k = 0; k < kChildren; ++k) {
        childStmt[k] = prepare(*children[k]);
        childText[k] = texts(*children[k]);
        // childrenOf[k][l] will list the rows of child table k that belong to lead l, so the timed
        // loop need not search for them.
        childrenOf[k].resize(added.leads.values.size());
        for (size_t r = 0; r < children[k]->values.size(); ++r)
            childrenOf[k][children[k]->leadIndex[r]].push_back(int(r));
    }

    QElapsedTimer timer;
    // The clock covers only BEGIN to COMMIT; opening the file, preparing statements and converting
    // texts are done by now.
    timer.start();
    sqlite3_exec(sq, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (size_t l = 0; l < added.leads.values.size(); ++l) {
        const QVariantList &lead = added.leads.values[l];
        for (int c = 0; c < lead.size(); ++c)
            bind(leadStmt, c + 1, lead.at(c), leadText[l][c]);
        if (sqlite3_step(leadStmt) != SQLITE_DONE)
            std::printf("floor: %s\n", sqlite3_errmsg(sq));
        // A statement must be reset before new values can be bound to it for the next lead.
        sqlite3_reset(leadStmt);
        // Taken before the child inserts, which would replace it with their own row ids.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(sq);
        for (int k = 0; k < kChildren; ++k) {
            for (const int r : childrenOf[k][l]) {
                const QVariantList &row = children[k]->values[r];
                for (int c = 0; c < row.size(); ++c) {
                    // The stored lead key comes from the merged database; the child row must carry
                    // the id this copy has just given its lead.
                    if (c == children[k]->leadColumn)
                        sqlite3_bind_int64(childStmt[k], c + 1, id);
                    else
                        bind(childStmt[k], c + 1, row.at(c), childText[k][r][c]);
                }
                if (sqlite3_step(childStmt[k]) != SQLITE_DONE)
                    std::printf("floor: %s\n", sqlite3_errmsg(sq));
                sqlite3_reset(childStmt[k]);
            }
        }
    }
    sqlite3_exec(sq, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = timer.nsecsElapsed() / 1e9;
    // Statements are finalized first, because sqlite3_close refuses to close a connection that
    // still has some.
    sqlite3_finalize(leadStmt);
    for (sqlite3_stmt *stmt : childStmt)
        sqlite3_finalize(stmt);
    sqlite3_close(sq);
    return seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    int mode = 2;
    // Taking the option out of the list leaves the existing count at position 1 and the batch
    // sizes from 2 on, with or without it. The 7 skips "--mode=".
    if (args.size() > 1 && args.at(1).startsWith(QLatin1String("--mode=")))
        mode = args.takeAt(1).mid(7).toInt();
    const int existing = args.size() > 1 ? args.at(1).toInt() : 100000;
    QList<int> batches;
    for (int i = 2; i < args.size(); ++i)
        batches << args.at(i).toInt();
    if (batches.isEmpty())
        batches = {1000, 10000};

    // Declared before the engine, so the directory and its files are removed after the engine is
    // destroyed.
    QTemporaryDir dir;
    MailUtil engine;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    const QString copy = dir.filePath(QStringLiteral("floor.db"));
    engine.SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + path);
    seedConfiguration(mode);
    QElapsedTimer seedTimer;
    seedTimer.start();
    seedLeads(existing);
    std::printf("database: %lld leads (seeded in %.1f s), assignment mode %d (0 none, 1 global limit, 2 rules)\n",
                scalar(QStringLiteral("SELECT COUNT(*) FROM Lead")), seedTimer.elapsed() / 1000.0, mode);

    int run = 0;
    bool ok = true;
    for (const int size : batches) {
        const qint64 before = scalar(QStringLiteral("SELECT COUNT(*) FROM Lead"));
        // The sequence table holds the highest id handed out so far, so the merge's leads start
        // one above it: with 100000, firstLead is 100001.
        const qint64 firstLead = scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'Lead'")) + 1;
        // The run number makes the tag differ per batch, and the x ends it: without it, run 1 lead
        // 12 and run 11 lead 2 would both read "r112".
        const int duplicates = stageBatch(size, existing, QStringLiteral("r%1x").arg(++run));
        // The floor's copy is the database as the merge finds it.
        EngineConnection::CloseConnection();
        // QFile::copy does not overwrite, so the previous batch's copy has to go first. The
        // connection is closed by now, so the file is not copied in the middle of use.
        QFile::remove(copy);
        QFile::copy(path, copy);
        scalar(QStringLiteral("SELECT COUNT(*) FROM LEADTemp")); // the merge finds its connection open
        QElapsedTimer timer;
        timer.start();
        engine.CleanandMove();
        const double seconds = timer.nsecsElapsed() / 1e9;
        const qint64 added = scalar(QStringLiteral("SELECT COUNT(*) FROM Lead")) - before;
        // Read after the clock has stopped, so collecting the rows does not count towards the
        // merge.
        const Added rows = addedRows(firstLead);
        const double floor = floorSeconds(copy, rows);
        const qint64 left = scalar(QStringLiteral("SELECT COUNT(*) FROM LEADTemp"));
        // Counts the whole log, not just this batch, so an error in one batch also fails the check
        // of those after it.
        const qint64 errors = scalar(QStringLiteral("SELECT COUNT(*) FROM maillog WHERE iserr <> 0"));
        const qint64 queued = scalar(QStringLiteral("SELECT COUNT(*) FROM OutboundLeadQueue"));
        // A merge of 0.60 s over a floor of 0.25 s gives ratio 2.40 and prints "met". Speed and
        // ratio are only reported; they do not change the exit code.
        std::printf("staged %6d (%d duplicates): merge %6.2f s, %8.0f staged leads/s (aim at least 5000), "
                    "%.3f ms per lead; floor %.3f s (%zu lead and %zu custom rows; the merge also wrote %zu note and "
                    "%zu queue rows); ratio %.2f (aim at most 3: %s); %lld new leads, %lld queued for reps so far, "
                    "%lld left staged, %lld errors\n",
                    size, duplicates, seconds, size / seconds, seconds * 1000.0 / size, floor,
                    rows.leads.values.size(), rows.custom.values.size(), rows.notes.values.size(),
                    rows.queue.values.size(), seconds / floor, seconds / floor <= 3 ? "met" : "MISSED", added, queued,
                    left, errors);
        // A batch of 1000 with 333 duplicates must add exactly 667 leads and leave nothing staged.
        // Once false, ok stays false for the later batches.
        ok = ok && left == 0 && errors == 0 && added == size - duplicates;
    }
    std::printf(ok ? "results checked: every staged lead merged or dropped as a duplicate\n"
                   : "RESULTS WRONG: see the counts above\n");
    // Closed before main returns, while the temporary directory still exists.
    EngineConnection::CloseConnection();
    return ok ? 0 : 1;
}
