// The one-time update of the users table: when the per-user setting says it is due, what a
// database that already has the sign-in columns keeps, and that a failure leaves nothing
// half done.

#include "databaseconnection.h"
#include "modconnection.h"
#include "modsharedobject.h"
#include "recordstore.h"
#include "testsupport.h"
#include "twerror.h"
#include "usersettings.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QtTest>

namespace {
// Application, section and key of the setting that marks the update as done. RunPendingUpdates
// must look under the same three names, otherwise the tests would watch a setting it never
// touches.
const QString kApp = QStringLiteral("TW");
const QString kSection = QStringLiteral("Updates");
const QString kKey = QStringLiteral("101");
// Kept in lower case because repColumns lowers the names it reads, and contains compares
// case-sensitively.
const QStringList kSignInColumns = {QStringLiteral("manager"), QStringLiteral("username"),
                                    QStringLiteral("pwd"), QStringLiteral("srvrole")};

void exec(const QString &sql)
{
    RecordStore::Execute(GetConnection(), sql, {}, QStringLiteral("test"));
}

QStringList repColumns()
{
    QStringList cols;
    for (const QString &c : DatabaseConnection::TableColumns(GetConnection(), QStringLiteral("Rep")))
        cols << c.toLower();
    return cols;
}

// A users table as databases made before the sign-in existed have it.
void dropSignInColumns()
{
    // SQLite drops one column per ALTER TABLE, hence a statement for each name.
    for (const QString &c : kSignInColumns)
        exec(QStringLiteral("ALTER TABLE Rep DROP COLUMN ") + c);
}
} // namespace

class TestUpdate101 : public QObject
{
    Q_OBJECT
private slots:
    // The setting is kept apart from the database, so a fresh database alone would leave the "1"
    // of an earlier test and the next update would not be due.
    void init()
    {
        TestSupport::FreshDatabase();
        UserSettings::DeleteSetting(kApp, kSection, kKey);
    }

    // A missing setting and "0" make the update due, and it then writes "1". Other values, even
    // "yes", count as done and must stay as they are.
    void guard_data()
    {
        QTest::addColumn<QString>("setting");   // "<missing>" for no setting
        QTest::addColumn<bool>("due");
        QTest::addColumn<QString>("after");
        QTest::newRow("missing") << "<missing>" << true << "1";
        QTest::newRow("0") << "0" << true << "1";
        QTest::newRow("1") << "1" << false << "1";
        QTest::newRow("2") << "2" << false << "2";
        QTest::newRow("yes") << "yes" << false << "yes";
    }

    // The columns are dropped first, so finding them afterwards proves that the update ran, and
    // their absence proves that it did not.
    void guard()
    {
        QFETCH(QString, setting);
        QFETCH(bool, due);
        QFETCH(QString, after);
        dropSignInColumns();
        exec(QStringLiteral("INSERT INTO Rep (lastname, firstname) VALUES ('Lee', 'Ann')"));
        if (setting != QStringLiteral("<missing>"))
            UserSettings::SaveSetting(kApp, kSection, kKey, setting);

        RunPendingUpdates();

        const QStringList cols = repColumns();
        // One comparison serves both outcomes: with "0" each column must be back, with "2" each
        // must still be missing.
        for (const QString &c : kSignInColumns)
            QCOMPARE(cols.contains(c), due);
        QCOMPARE(UserSettings::GetSetting(kApp, kSection, kKey), after);
        if (due) {
            QSqlQuery q = RecordStore::Select(
                GetConnection(),
                QStringLiteral("SELECT manager, username, pwd, srvrole FROM Rep WHERE lastname = 'Lee'"), {},
                QStringLiteral("test"));
            QVERIFY(q.next());
            // toInt gives 0 for NULL too, and a null QString equals an empty one, so these checks
            // accept NULL as well as 0 or empty text.
            QCOMPARE(q.value(0).toInt(), 0);
            QCOMPARE(q.value(1).toString(), QString());
            QCOMPARE(q.value(2).toString(), QString());
            QCOMPARE(q.value(3).toInt(), 0);
        }
        // A second start finds it done.
        RunPendingUpdates();
        QCOMPARE(repColumns(), cols);
    }

    void columnsAlreadyThereKeepTheirValues()
    {
        // The fresh schema already has the four columns. Values other than 0 and empty are stored
        // so that an update resetting them would show.
        exec(QStringLiteral("INSERT INTO Rep (lastname, firstname, manager, username, pwd, srvrole) "
                            "VALUES ('Lee', 'Ann', 1, 'ann', 'v1$hash', 1)"));
        RunPendingUpdates();
        QCOMPARE(UserSettings::GetSetting(kApp, kSection, kKey), QStringLiteral("1"));
        QSqlQuery q = RecordStore::Select(
            GetConnection(), QStringLiteral("SELECT manager, username, pwd, srvrole FROM Rep WHERE lastname = 'Lee'"),
            {}, QStringLiteral("test"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QStringLiteral("ann"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("v1$hash"));
        QCOMPARE(q.value(3).toInt(), 1);
    }

    void failureMidwayRollsBack()
    {
        dropSignInColumns();
        // A row is needed: SQLite fires the trigger below per updated row, so on an empty table
        // the closing UPDATE would pass.
        exec(QStringLiteral("INSERT INTO Rep (lastname, firstname) VALUES ('Lee', 'Ann')"));
        // The closing statement fails after the four columns were added.
        exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Rep BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        // Read after the drop, so it lacks the four columns, and equality later means that the
        // added ones were taken back.
        const QStringList before = repColumns();
        QVERIFY_THROWS_EXCEPTION(TwError, RunPendingUpdates());
        QCOMPARE(repColumns(), before);
        // The default tells an absent setting from one stored as empty text.
        QCOMPARE(UserSettings::GetSetting(kApp, kSection, kKey, QStringLiteral("<missing>")),
                 QStringLiteral("<missing>"));

        // Once the cause is gone, the next start does the whole update.
        exec(QStringLiteral("DROP TRIGGER refuse"));
        RunPendingUpdates();
        for (const QString &c : kSignInColumns)
            QVERIFY(repColumns().contains(c));
    }
};

TW_TEST_MAIN_CORE(TestUpdate101)
#include "tst_update101.moc"
