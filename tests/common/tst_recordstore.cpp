// The statements under every record class, and scoped transactions, on a scratch table.

#include "modconnection.h"
#include "recordstore.h"
#include "testsupport.h"
#include "transaction.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QtTest>
#include <atomic>
#include <sqlite3.h>
#include <stdexcept>
#include <thread>

using namespace RecordStore;

// Exercises the record statements against real SQLite tables. Before each test function init sets
// up a new database with two small tables, one with a numeric key given by the database and one
// with a text key; later tests add tables of their own. Writes go through SaveRow, Execute or a
// StatementCache on the shared connection, and the outcome is read back with plain SELECTs. The
// reads made aside are compared row by row with ReadRows, at the end while a second thread keeps
// changing the table.
class TestRecordStore : public QObject
{
    Q_OBJECT

    static qint64 count(const QString &table)
    {
        // The table name is joined into the SQL because a name cannot be bound as a value; callers
        // here pass fixed names.
        QSqlQuery q = Select(GetConnection(), QStringLiteral("SELECT COUNT(*) FROM ") + table, {}, "t");
        q.next();
        return q.value(0).toLongLong();
    }

private slots:
    void init()
    {
        TestSupport::FreshDatabase();
        // AUTOINCREMENT keeps the id of a deleted last row from being given out again, which a
        // plain INTEGER PRIMARY KEY could do. NOT NULL on name makes an unset text fail unless it
        // is stored as an empty one.
        Execute(GetConnection(),
                QStringLiteral("CREATE TABLE numbered (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "name TEXT NOT NULL DEFAULT '', flag INTEGER NOT NULL DEFAULT 0)"),
                {}, "t");
        // NOCASE on the key makes "East" and "EAST" the same key, for uniqueness as well as for
        // lookup.
        Execute(GetConnection(),
                QStringLiteral("CREATE TABLE texted (code TEXT COLLATE NOCASE PRIMARY KEY, "
                               "sys INTEGER NOT NULL DEFAULT 0)"),
                {}, "t");
    }

    void numericKeyInsertThenUpdate()
    {
        // A column can be given by its position in the table, counted from 0, or by name: here 1
        // is name, and flag is named. With autoKey the database chooses the id, and SaveRow
        // returns it.
        SaveRequest r{.table = QStringLiteral("numbered"), .keyColumn = QStringLiteral("id"), .key = 0,
                      .insert = true, .autoKey = true,
                      .values = {ColumnValue(1, QStringLiteral("first")), ColumnValue(QStringLiteral("flag"), true)}};
        const QVariant id = SaveRow(GetConnection(), r);
        QVERIFY(id.toLongLong() > 0);

        // The same request turns into an update by clearing insert and setting the key to the id
        // just returned.
        r.insert = false;
        r.key = id;
        r.values = {ColumnValue(QStringLiteral("name"), QStringLiteral("second")), ColumnValue(2, false)};
        QCOMPARE(SaveRow(GetConnection(), r).toLongLong(), id.toLongLong());
        QCOMPARE(count(QStringLiteral("numbered")), 1);
        // A text never set is stored as an empty text, not refused as Null.
        r.values = {ColumnValue(QStringLiteral("name"), QString()), ColumnValue(2, false)};
        QCOMPARE(SaveRow(GetConnection(), r).toLongLong(), id.toLongLong());
        r.values = {ColumnValue(QStringLiteral("name"), QStringLiteral("second")), ColumnValue(2, false)};
        SaveRow(GetConnection(), r);
        QSqlQuery q = Select(GetConnection(), QStringLiteral("SELECT name, flag FROM numbered"), {}, "t");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("second"));
        QCOMPARE(YesNo(q.value(1)), false);

        // An update of a key with no row writes nothing and says so.
        r.key = 999;
        // An invalid QVariant is the sign that no row was found, so a caller has to check the
        // result. The update must not fall back to inserting.
        QVERIFY(!SaveRow(GetConnection(), r).isValid());
        QCOMPARE(count(QStringLiteral("numbered")), 1);

        // Ids are never reused.
        DeleteRow(GetConnection(), QStringLiteral("numbered"), QStringLiteral("id"), id);
        r.insert = true;
        QVERIFY(SaveRow(GetConnection(), r).toLongLong() > id.toLongLong());
        // Deleting a key that does not exist is not an error.
        DeleteRow(GetConnection(), QStringLiteral("numbered"), QStringLiteral("id"), 12345);
    }

    void textKeyRenameAndDuplicate()
    {
        // Without autoKey the key comes from the values, column 0 here, and the key field stays
        // empty for an insert. SaveRow returns the text stored.
        SaveRequest r{.table = QStringLiteral("texted"), .keyColumn = QStringLiteral("code"), .key = QString(),
                      .insert = true, .autoKey = false,
                      .values = {ColumnValue(0, QStringLiteral("East")), ColumnValue(1, 0)}};
        QCOMPARE(SaveRow(GetConnection(), r).toString(), QStringLiteral("East"));
        r.values = {ColumnValue(0, QStringLiteral("EAST")), ColumnValue(1, 0)};
        try {
            SaveRow(GetConnection(), r);
            QFAIL("a duplicate key was stored");
        } catch (const TwError &e) {
            // SaveRow raises the general number. The change to SaveDelete belongs to
            // AsRecordOperation, tested further down.
            QCOMPARE(e.number(), int32_t(TwErr::Fail));
        }
        // A rename finds the row by its old key and stores the new one.
        r.insert = false;
        // The key field holds the old key and column 0 the new one. "east" still finds the row
        // stored as "East", because the column ignores case.
        r.key = QStringLiteral("east");
        r.values = {ColumnValue(0, QStringLiteral("West")), ColumnValue(1, 1)};
        QCOMPARE(SaveRow(GetConnection(), r).toString(), QStringLiteral("West"));
        QCOMPARE(CountWhere(GetConnection(), QStringLiteral("texted"), QStringLiteral("code"), QStringLiteral("west")), 1);
        QCOMPARE(CountWhere(GetConnection(), QStringLiteral("texted"), QStringLiteral("code"), QStringLiteral("East")), 0);
    }

    void unknownColumnIsRefused()
    {
        // Column names become part of the SQL text and cannot be bound, so a name that is not a
        // column of the table has to be refused before anything runs.
        SaveRequest r{.table = QStringLiteral("numbered"), .keyColumn = QStringLiteral("id"), .key = 0,
                      .insert = true, .autoKey = true,
                      .values = {ColumnValue(QStringLiteral("name; DROP TABLE numbered"), QStringLiteral("x"))}};
        QVERIFY_THROWS_EXCEPTION(TwError, SaveRow(GetConnection(), r));
        // The count shows two things: no row was written and the table still exists.
        QCOMPARE(count(QStringLiteral("numbered")), 0);
    }

    void recordOperationWrapsErrors()
    {
        try {
            // The wrapper replaces the number and the source with those of the operation but keeps
            // the description, which says what went wrong.
            AsRecordOperation(QStringLiteral("Save"), [] { throw TwError(TwErr::Fail, "x", "refused"); });
            QFAIL("nothing raised");
        } catch (const TwError &e) {
            QCOMPARE(e.number(), int32_t(TwErr::SaveDelete));
            QCOMPARE(e.source(), QStringLiteral("Save"));
            QCOMPARE(e.description(), QStringLiteral("refused"));
        }
    }

    void transactionsNestAndRollBack()
    {
        const auto insert = [](const QString &name) {
            Execute(GetConnection(), QStringLiteral("INSERT INTO numbered (name) VALUES (?)"), {name}, "t");
        };
        {
            // A Transaction that goes out of scope without commit is undone. Inside another one it
            // covers just its own part, so "dropped" disappears while "kept" stays.
            Transaction outer(GetConnection());
            insert(QStringLiteral("kept"));
            {
                Transaction inner(GetConnection());
                insert(QStringLiteral("dropped"));
            } // not committed: only the inner part is undone
            {
                Transaction inner(GetConnection());
                insert(QStringLiteral("kept too"));
                // This ends the inner part; the row becomes permanent with the outer commit.
                inner.commit();
            }
            outer.commit();
        }
        QCOMPARE(count(QStringLiteral("numbered")), 2);
        {
            // With no outer transaction the whole of it is rolled back, and the count stays at 2.
            Transaction t(GetConnection());
            insert(QStringLiteral("gone"));
        }
        QCOMPARE(count(QStringLiteral("numbered")), 2);
    }

    // The statements a loop keeps: values bound as Execute binds them, each run starting
    // afresh (a run stopped early included), kept across savepoints undone, and a statement
    // the database refuses raised with its source without spoiling the others.
    void statementCacheRunsKeptStatementsAgain()
    {
        // Bound to the one connection; the tests below run the same two SQL texts through it again
        // and again.
        StatementCache cache(GetConnection());
        const QString insert = QStringLiteral("INSERT INTO numbered (name, flag) VALUES (?, ?)");
        const QString byFlag = QStringLiteral("SELECT name FROM numbered WHERE flag = ? ORDER BY id");
        const auto names = [&](bool flag) {
            QStringList out;
            // Select returns a reference to the query kept in the cache, so the rows have to be
            // read before the same text is run again.
            QSqlQuery &q = cache.Select(byFlag, {flag}, "t");
            while (q.next())
                out << q.value(0).toString();
            return out;
        };
        QCOMPARE(cache.Execute(insert, {QStringLiteral("a"), true}, "t"), 1);
        // An unset QString must arrive as an empty text, since the column refuses Null.
        QCOMPARE(cache.Execute(insert, {QString(), false}, "t"), 1);
        QCOMPARE(cache.Execute(insert, {QStringLiteral("c"), true}, "t"), 1);
        QCOMPARE(names(true), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
        QCOMPARE(names(false), QStringList{QString()});

        QSqlQuery &first = cache.Select(byFlag, {true}, "t");
        QVERIFY(first.next());
        QSqlQuery &again = cache.Select(byFlag, {true}, "t");
        // The same text gives the same query object. The second Select therefore restarts the
        // first one, and its position is lost.
        QCOMPARE(&again, &first);
        QVERIFY(again.next());
        QCOMPARE(again.value(0).toString(), QStringLiteral("a"));
        // Ends the half-read SELECT, so it is not still open during the transactions below.
        again.finish();

        {
            Transaction outer(GetConnection());
            {
                Transaction inner(GetConnection());
                // The kept insert runs inside a part that is undone and must work again straight
                // after it, giving a, c and d for the flag.
                cache.Execute(insert, {QStringLiteral("undone"), true}, "t");
            }
            cache.Execute(insert, {QStringLiteral("d"), true}, "t");
            outer.commit();
        }
        QCOMPARE(names(true), (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")}));

        try {
            cache.Execute(QStringLiteral("INSERT INTO missing (x) VALUES (?)"), {1}, "Merge");
            QFAIL("nothing raised");
        } catch (const TwError &e) {
            QCOMPARE(e.source(), QStringLiteral("Merge"));
        }
        // The same refused text is tried a second time: it must raise again and not be found in
        // the cache as a usable statement.
        QVERIFY_THROWS_EXCEPTION(TwError, cache.Execute(QStringLiteral("INSERT INTO missing (x) VALUES (?)"), {1}, "t"));
        QCOMPARE(cache.Execute(insert, {QStringLiteral("e"), false}, "t"), 1);
        // The five rows are a, the empty name, c, d and e; "undone" and the refused inserts left
        // nothing.
        QCOMPARE(count(QStringLiteral("numbered")), 5);
    }

    // Rows stepped on another connection read as ReadRows gives them, every kind of value
    // and bound value, over many blocks; a read inside a transaction sees its own rows, a
    // statement only this connection can run still runs, a refused one is raised with its
    // source, and a reader stopped by a throwing row leaves nothing behind.
    void readAsideGivesWhatReadRowsGives()
    {
        Execute(GetConnection(), QStringLiteral("CREATE TABLE mixed (id INTEGER PRIMARY KEY, n INTEGER, r REAL, "
                                                "t TEXT, b BLOB, d TEXT)"), {}, "t");
        {
            // One transaction spares a commit per row. It must be committed before the reads, as
            // another connection sees committed rows only.
            Transaction tx(GetConnection());
            StatementCache cache(GetConnection());
            const QString insert = QStringLiteral("INSERT INTO mixed (n, r, t, b, d) VALUES (?, ?, ?, ?, ?)");
            for (int i = 0; i < 1500; ++i) {
                // The columns are Null at different intervals, every 7th row here and every 5th
                // for r, so Nulls meet values in many combinations. Odd rows are negative.
                const QVariant n = i % 7 == 0 ? QVariant() : QVariant(qint64(i) * (i % 2 ? -1 : 1) * 1000003LL);
                const QVariant r = i % 5 == 0 ? QVariant() : QVariant(i / 4.0);
                // Either an empty text, which must not turn into Null, or one with multi-byte
                // characters.
                const QVariant t = i % 3 == 0 ? QVariant(QString()) : QVariant(QStringLiteral("Zoë %1 ✓").arg(i));
                // The length is given because the bytes start with a zero. Repeating 0 to 3 times
                // includes an empty blob.
                const QVariant b = QByteArray("\x00\x01bytes", 7).repeated(i % 4);
                // Odd rows hold a date, such as 2026-03-02 for i = 1, and even rows a text that is
                // no date, so both outcomes of the conversion are compared.
                const QVariant d = i % 2 ? QVariant(QStringLiteral("2026-03-%1 09:30:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')))
                                         : QVariant(QStringLiteral("not a date"));
                cache.Execute(insert, {n, r, t, b, d}, "t");
            }
            tx.commit();
        }
        // Takes the reading function as a parameter, so both ways go through the same code. It
        // reads six columns from each row, so the queries passed in must return six.
        const auto dump = [](auto read, const QString &sql, const QVariantList &binds) {
            QStringList rows;
            read(GetConnection(), sql, binds, QStringLiteral("t"), [&](const RawRow &row) {
                QStringList cells;
                for (int c = 0; c < 6; ++c)
                    cells << QStringLiteral("%1|%2|%3|%4|%5|%6")
                                 .arg(row.IsNull(c))
                                 .arg(row.Text(c), QString::fromLatin1(row.View(c).toByteArray().toHex()))
                                 .arg(row.Long(c))
                                 .arg(row.YesNo(c))
                                 .arg(row.Date(c).toString(Qt::ISODate));
                rows << cells.join(QLatin1Char(';'));
            });
            return rows;
        };
        // Sorting by d and then id fixes the order, as d repeats a great deal and the two results
        // are compared as lists.
        const QString sql = QStringLiteral("SELECT id, n, r, t, b, d FROM mixed WHERE id > ? AND (t <> ? OR r > ?) "
                                           "AND (? IS NULL) ORDER BY d, id");
        // An integer, a text, a real and a Null are bound. Were the Null bound as something else,
        // "? IS NULL" would be false and no row would come back.
        const QVariantList binds{2, QStringLiteral("Zoë 4 ✓"), 0.5, QVariant()};
        const QStringList direct = dump(ReadRows, sql, binds);
        // Guards against two empty results passing as equal; 1498 rows are expected, ids 3 to
        // 1500.
        QVERIFY(direct.size() > 1000);
        QCOMPARE(dump(ReadRowsAside, sql, binds), direct);

        {
            // Another connection could not see this uncommitted row, so the read has to run on
            // this one. Without a commit the row is undone, and the delete at the end counts 1500,
            // not 1501.
            Transaction tx(GetConnection());
            Execute(GetConnection(), QStringLiteral("INSERT INTO mixed (t) VALUES ('uncommitted')"), {}, "t");
            QCOMPARE(dump(ReadRowsAside, QStringLiteral("SELECT * FROM mixed WHERE t = 'uncommitted'"), {}).size(), 1);
        }
        // A temporary table exists just for the connection that made it, so the statement cannot
        // run on another.
        Execute(GetConnection(), QStringLiteral("CREATE TEMP TABLE mine (x INTEGER)"), {}, "t");
        Execute(GetConnection(), QStringLiteral("INSERT INTO mine VALUES (5)"), {}, "t");
        // The column is repeated six times to suit dump.
        QCOMPARE(dump(ReadRowsAside, QStringLiteral("SELECT x, x, x, x, x, x FROM mine"), {}).size(), 1);
        try {
            ReadRowsAside(GetConnection(), QStringLiteral("SELECT x FROM missing"), {}, "Load",
                          [](const RawRow &) {});
            QFAIL("nothing raised");
        } catch (const TwError &e) {
            QCOMPARE(e.source(), QStringLiteral("Load"));
            QVERIFY2(e.description().contains(QStringLiteral("missing")), qPrintable(e.description()));
        }
        int seen = 0;
        // The exception from the row function must reach the caller as it is, not turned into a
        // TwError.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 ReadRowsAside(GetConnection(), QStringLiteral("SELECT * FROM mixed"), {}, "t",
                                               [&](const RawRow &) {
                                                   if (++seen == 10)
                                                       throw std::runtime_error("stop");
                                               }));
        // After the throw no further row may be delivered.
        QCOMPARE(seen, 10);
        // Nothing holds the database: a write goes through at once.
        QCOMPARE(Execute(GetConnection(), QStringLiteral("DELETE FROM mixed"), {}, "t"), 1500);
    }

    // Parts read at once give the rows a read of each part after another gives, in the
    // order of the parts, an empty one among them; a row another connection keeps moving
    // from one part to the other shows once in every read; a refused statement is raised
    // with its source.
    void partsReadAsideGiveEachPartInTurn()
    {
        Execute(GetConnection(), QStringLiteral("CREATE TABLE parted (id INTEGER PRIMARY KEY, part INTEGER, t TEXT)"),
                {}, "t");
        {
            Transaction tx(GetConnection());
            StatementCache cache(GetConnection());
            // The remainder of i by 3 puts 1000 rows in each of the parts 0, 1 and 2.
            for (int i = 1; i <= 3000; ++i)
                cache.Execute(QStringLiteral("INSERT INTO parted (id, part, t) VALUES (?, ?, ?)"),
                              {i, i % 3, QStringLiteral("row %1").arg(i)}, "t");
            tx.commit();
        }
        const QString sql = QStringLiteral("SELECT id, t FROM parted WHERE part = ? ORDER BY id");
        const auto ids = [&](const QList<QVariantList> &parts) {
            QList<qint64> seen;
            // The list is filled without a lock, so this test relies on the row function not being
            // called from two threads at once.
            ReadPartsAside(GetConnection(), sql, parts, QStringLiteral("t"),
                           [&](const RawRow &row) { seen << row.Long(0); });
            return seen;
        };
        QList<qint64> expected;
        // Part 7 has no rows and stands between others, so an empty part must neither stop the
        // reading nor shift what follows.
        for (const int part : {2, 7, 0, 1}) {
            ReadRows(GetConnection(), sql, {part}, QStringLiteral("t"),
                     [&](const RawRow &row) { expected << row.Long(0); });
        }
        QCOMPARE(expected.size(), 3000);
        QCOMPARE(ids({{2}, {7}, {0}, {1}}), expected);
        QCOMPARE(ids({{1}}).size(), 1000);
        // No parts means no rows, and no error.
        QVERIFY(ids({}).isEmpty());

        // Row 3000 moves between parts 0 and 1 while they are read, and this connection
        // holds a read open meanwhile, which keeps what it sees of the file where it was.
        QSqlQuery open = Select(GetConnection(), QStringLiteral("SELECT id FROM parted"), {}, "t");
        // Stepping to the first row is what actually starts the read in SQLite and keeps it open.
        QVERIFY(open.next());
        const QByteArray file = GetConnection().databaseName().toUtf8();
        std::atomic<bool> stop{false};
        // The thread opens its own SQLite connection from the file path, because a QSqlDatabase
        // connection may be used only in the thread that made it.
        std::thread mover([&] {
            sqlite3 *db = nullptr;
            sqlite3_open(file.constData(), &db);
            // Lets an update wait up to five seconds for a lock instead of failing at once.
            sqlite3_busy_timeout(db, 5000);
            // Row 3000 starts in part 0, as 3000 divides by 3, and 1 - part switches it between 0
            // and 1.
            while (!stop)
                sqlite3_exec(db, "UPDATE parted SET part = 1 - part WHERE id = 3000", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        // Errors are counted rather than compared inside the loop: a failing QCOMPARE would return
        // while the thread still runs, and destroying a joinable std::thread ends the program.
        int wrong = 0;
        for (int i = 0; i < 300; ++i) {
            const QList<qint64> read = ids({{0}, {1}});
            // The two parts must come from one state of the table. If part 0 were read before a
            // move and part 1 after it, row 3000 would show twice and make 2001 rows; the other
            // way round it would be missing, leaving 1999.
            wrong += read.count(3000) != 1 || read.size() != 2000;
        }
        // The thread uses stop and file by reference, so it has to be finished before this
        // function can return.
        stop = true;
        mover.join();
        QCOMPARE(wrong, 0);
        open.finish();

        try {
            // Both parts fail here, yet the caller gets one TwError carrying the source it passed.
            ReadPartsAside(GetConnection(), QStringLiteral("SELECT x FROM missing WHERE x = ?"), {{1}, {2}},
                           QStringLiteral("Load"), [](const RawRow &) {});
            QFAIL("nothing raised");
        } catch (const TwError &e) {
            QCOMPARE(e.source(), QStringLiteral("Load"));
            QVERIFY2(e.description().contains(QStringLiteral("missing")), qPrintable(e.description()));
        }
    }

    void conversionsTolerateNull()
    {
        const QVariant null;
        // An invalid QVariant stands for Null and gives the empty value of each type instead of
        // raising.
        QCOMPARE(Text(null), QString());
        QCOMPARE(Long(null), 0);
        QCOMPARE(YesNo(null), false);
        QVERIFY(!Date(null).isValid());
        // True is not limited to 1: -1 counts as yes too.
        QCOMPARE(YesNo(QVariant(-1)), true);
        const QDateTime d(QDate(2026, 3, 4), QTime(5, 6, 7));
        // Dates are stored as text with a blank between date and time, in a form that also sorts
        // by time.
        QCOMPARE(StoredValue(d).toString(), QStringLiteral("2026-03-04 05:06:07"));
        QCOMPARE(Date(StoredValue(d)), d);
        // An invalid date is stored as Null, not as an empty text.
        QVERIFY(StoredValue(QDateTime()).isNull());
        QCOMPARE(Date(QStringLiteral("2026-03-04T05:06:07")), d);
        // A date without a time is read as midnight.
        QCOMPARE(Date(QStringLiteral("2026-03-04")), QDateTime(QDate(2026, 3, 4), QTime(0, 0)));
        // There is no month 13, so the result is an invalid date, not one rolled over into the
        // next year.
        QVERIFY(!Date(QStringLiteral("2026-13-04 05:06:07")).isValid());
    }
};

TW_TEST_MAIN_CORE(TestRecordStore)
#include "tst_recordstore.moc"
