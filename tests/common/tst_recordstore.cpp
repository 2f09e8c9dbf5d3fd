// The statements under every record class, and scoped transactions, on a scratch table.

#include "modconnection.h"
#include "recordstore.h"
#include "testsupport.h"
#include "transaction.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QtTest>

using namespace RecordStore;

class TestRecordStore : public QObject
{
    Q_OBJECT

    static qint64 count(const QString &table)
    {
        QSqlQuery q = Select(GetConnection(), QStringLiteral("SELECT COUNT(*) FROM ") + table, {}, "t");
        q.next();
        return q.value(0).toLongLong();
    }

private slots:
    void init()
    {
        TestSupport::FreshDatabase();
        Execute(GetConnection(),
                QStringLiteral("CREATE TABLE numbered (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "name TEXT NOT NULL DEFAULT '', flag INTEGER NOT NULL DEFAULT 0)"),
                {}, "t");
        Execute(GetConnection(),
                QStringLiteral("CREATE TABLE texted (code TEXT COLLATE NOCASE PRIMARY KEY, "
                               "sys INTEGER NOT NULL DEFAULT 0)"),
                {}, "t");
    }

    void numericKeyInsertThenUpdate()
    {
        SaveRequest r{.table = QStringLiteral("numbered"), .keyColumn = QStringLiteral("id"), .key = 0,
                      .insert = true, .autoKey = true,
                      .values = {ColumnValue(1, QStringLiteral("first")), ColumnValue(QStringLiteral("flag"), true)}};
        const QVariant id = SaveRow(GetConnection(), r);
        QVERIFY(id.toLongLong() > 0);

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
        QVERIFY(!SaveRow(GetConnection(), r).isValid());
        QCOMPARE(count(QStringLiteral("numbered")), 1);

        // Ids are never reused.
        DeleteRow(GetConnection(), QStringLiteral("numbered"), QStringLiteral("id"), id);
        r.insert = true;
        QVERIFY(SaveRow(GetConnection(), r).toLongLong() > id.toLongLong());
        DeleteRow(GetConnection(), QStringLiteral("numbered"), QStringLiteral("id"), 12345);
    }

    void textKeyRenameAndDuplicate()
    {
        SaveRequest r{.table = QStringLiteral("texted"), .keyColumn = QStringLiteral("code"), .key = QString(),
                      .insert = true, .autoKey = false,
                      .values = {ColumnValue(0, QStringLiteral("East")), ColumnValue(1, 0)}};
        QCOMPARE(SaveRow(GetConnection(), r).toString(), QStringLiteral("East"));
        r.values = {ColumnValue(0, QStringLiteral("EAST")), ColumnValue(1, 0)};
        try {
            SaveRow(GetConnection(), r);
            QFAIL("a duplicate key was stored");
        } catch (const TwError &e) {
            QCOMPARE(e.number(), int32_t(TwErr::Fail));
        }
        // A rename finds the row by its old key and stores the new one.
        r.insert = false;
        r.key = QStringLiteral("east");
        r.values = {ColumnValue(0, QStringLiteral("West")), ColumnValue(1, 1)};
        QCOMPARE(SaveRow(GetConnection(), r).toString(), QStringLiteral("West"));
        QCOMPARE(CountWhere(GetConnection(), QStringLiteral("texted"), QStringLiteral("code"), QStringLiteral("west")), 1);
        QCOMPARE(CountWhere(GetConnection(), QStringLiteral("texted"), QStringLiteral("code"), QStringLiteral("East")), 0);
    }

    void unknownColumnIsRefused()
    {
        SaveRequest r{.table = QStringLiteral("numbered"), .keyColumn = QStringLiteral("id"), .key = 0,
                      .insert = true, .autoKey = true,
                      .values = {ColumnValue(QStringLiteral("name; DROP TABLE numbered"), QStringLiteral("x"))}};
        QVERIFY_THROWS_EXCEPTION(TwError, SaveRow(GetConnection(), r));
        QCOMPARE(count(QStringLiteral("numbered")), 0);
    }

    void recordOperationWrapsErrors()
    {
        try {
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
            Transaction outer(GetConnection());
            insert(QStringLiteral("kept"));
            {
                Transaction inner(GetConnection());
                insert(QStringLiteral("dropped"));
            } // not committed: only the inner part is undone
            {
                Transaction inner(GetConnection());
                insert(QStringLiteral("kept too"));
                inner.commit();
            }
            outer.commit();
        }
        QCOMPARE(count(QStringLiteral("numbered")), 2);
        {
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
        StatementCache cache(GetConnection());
        const QString insert = QStringLiteral("INSERT INTO numbered (name, flag) VALUES (?, ?)");
        const QString byFlag = QStringLiteral("SELECT name FROM numbered WHERE flag = ? ORDER BY id");
        const auto names = [&](bool flag) {
            QStringList out;
            QSqlQuery &q = cache.Select(byFlag, {flag}, "t");
            while (q.next())
                out << q.value(0).toString();
            return out;
        };
        QCOMPARE(cache.Execute(insert, {QStringLiteral("a"), true}, "t"), 1);
        QCOMPARE(cache.Execute(insert, {QString(), false}, "t"), 1);
        QCOMPARE(cache.Execute(insert, {QStringLiteral("c"), true}, "t"), 1);
        QCOMPARE(names(true), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
        QCOMPARE(names(false), QStringList{QString()});

        QSqlQuery &first = cache.Select(byFlag, {true}, "t");
        QVERIFY(first.next());
        QSqlQuery &again = cache.Select(byFlag, {true}, "t");
        QCOMPARE(&again, &first);
        QVERIFY(again.next());
        QCOMPARE(again.value(0).toString(), QStringLiteral("a"));
        again.finish();

        {
            Transaction outer(GetConnection());
            {
                Transaction inner(GetConnection());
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
        QVERIFY_THROWS_EXCEPTION(TwError, cache.Execute(QStringLiteral("INSERT INTO missing (x) VALUES (?)"), {1}, "t"));
        QCOMPARE(cache.Execute(insert, {QStringLiteral("e"), false}, "t"), 1);
        QCOMPARE(count(QStringLiteral("numbered")), 5);
    }

    void conversionsTolerateNull()
    {
        const QVariant null;
        QCOMPARE(Text(null), QString());
        QCOMPARE(Long(null), 0);
        QCOMPARE(YesNo(null), false);
        QVERIFY(!Date(null).isValid());
        QCOMPARE(YesNo(QVariant(-1)), true);
        const QDateTime d(QDate(2026, 3, 4), QTime(5, 6, 7));
        QCOMPARE(StoredValue(d).toString(), QStringLiteral("2026-03-04 05:06:07"));
        QCOMPARE(Date(StoredValue(d)), d);
        QVERIFY(StoredValue(QDateTime()).isNull());
        QCOMPARE(Date(QStringLiteral("2026-03-04T05:06:07")), d);
        QCOMPARE(Date(QStringLiteral("2026-03-04")), QDateTime(QDate(2026, 3, 4), QTime(0, 0)));
        QVERIFY(!Date(QStringLiteral("2026-13-04 05:06:07")).isValid());
    }
};

TW_TEST_MAIN_CORE(TestRecordStore)
#include "tst_recordstore.moc"
