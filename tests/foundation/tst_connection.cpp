// The installation settings, the shared connection and the single-value lookups.

#include "databaseconnection.h"
#include "installsettings.h"
#include "modconnection.h"
#include "recordstore.h"
#include "testsupport.h"
#include "transaction.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

using InstallSettings::AppKind;

namespace {
// Returns a new QSettings object by value. QSettings cannot be copied or moved, so this compiles
// only because C++17 builds the returned temporary directly in the caller's variable; a named
// local could not be returned here.
QSettings installFile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmora"),
                     QStringLiteral("Tarnwick"));
}

// An invalid QVariant does not just clear the name: it removes the whole group of that kind, which
// is how the tests stage a kind that was never installed.
void setDbProd(AppKind kind, const QVariant &value)
{
    QSettings s = installFile();
    const QString key = InstallSettings::settingsGroup(kind) + QStringLiteral("/DBProd");
    if (value.isValid())
        s.setValue(key, value);
    else
        s.remove(InstallSettings::settingsGroup(kind));
    s.sync();
}
} // namespace

// The tests steer GetConnection through the DBProd setting or through a fresh database, and the
// settings file outlives each test. A test therefore has to write the names it relies on and
// cannot count on what an earlier one left.
class TestConnection : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after every test function and every data row, also after a failed one.
    // installationKinds switches the run to Sales; without the reset, later tests would write the
    // Manager group while lookups read the Sales one.
    void cleanup()
    {
        InstallSettings::setAppType(AppKind::Manager);
        CloseConnection();
    }

    void sharedConnectionIsReusedAndPrivate()
    {
        const QString path = TestSupport::FreshDatabase();
        QSqlDatabase a = GetConnection();
        QSqlDatabase b = GetConnection();
        QVERIFY(a.isOpen());
        QCOMPARE(a.connectionName(), b.connectionName());
        QCOMPARE(a.databaseName(), path);
        // The file name is taken from the path itself, so this pins only the folder and leaves the
        // name open.
        QVERIFY(path.endsWith(QStringLiteral("/Velmora/Tarnwick/DB/") + QFileInfo(path).fileName()));
        // The mask keeps only the read and write bits of group and others, and none may be left. A
        // file with mode 0600 passes; 0640 fails because ReadGroup remains.
        QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());

        // SQLite keeps foreign_keys per connection, so it has to be on for the connection handed
        // out here, whereas the wal journal mode is stored in the database file.
        QSqlQuery q(a);
        QVERIFY(q.exec(QStringLiteral("PRAGMA foreign_keys")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));

        // After a close the name is read again.
        CloseConnection();
        setDbProd(AppKind::Manager, QStringLiteral("another"));
        QVERIFY(GetConnection().databaseName().endsWith(QStringLiteral("/DB/another.db")));
    }

    // The first two rows hold names that would lead outside or below the DB folder. The last
    // passes an invalid QVariant, so setDbProd removes the group and a different error is
    // expected.
    void badDatabaseNames_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("number");
        QTest::newRow("parent folder") << QVariant(QStringLiteral("../elsewhere")) << 5;
        QTest::newRow("path") << QVariant(QStringLiteral("sub/leads")) << 5;
        QTest::newRow("no installation") << QVariant() << int(TwErr::InstallKeyMissing);
    }

    void badDatabaseNames()
    {
        QFETCH(QVariant, value);
        QFETCH(int, number);
        // Needed first: a shared connection that is still open would be handed out again without
        // the setting being read.
        CloseConnection();
        setDbProd(AppKind::Manager, value);
        try {
            GetConnection();
            QFAIL("opened a database it should have refused");
        } catch (const TwError &e) {
            QCOMPARE(e.number(), int32_t(number));
            // The source is checked for the missing installation only; the refused names are told
            // apart by their number alone.
            if (number == int(TwErr::InstallKeyMissing))
                QCOMPARE(e.source(), QStringLiteral("Tarnwick"));
        }
        // The failed open is not kept: once the setting is right, the next call opens.
        setDbProd(AppKind::Manager, QStringLiteral("recovered"));
        QVERIFY(GetConnection().isOpen());
    }

    void installationKinds()
    {
        // Both groups get a name, so the answer below can only come from the application type and
        // not from one group being empty.
        setDbProd(AppKind::Manager, QStringLiteral("managerdb"));
        setDbProd(AppKind::Sales, QStringLiteral("salesdb"));
        InstallSettings::setAppType(AppKind::Sales);
        QCOMPARE(InstallSettings::GetDatabaseName(), QStringLiteral("salesdb"));

        // The compact request always goes to the manager group.
        QVERIFY(InstallSettings::SetCompactFlag(false));
        // The stored value is the reverse of the argument: false writes "1" and true writes "0".
        // Code that reads C1 directly must allow for that.
        QCOMPARE(installFile().value(QStringLiteral("Manager/Settings/C1")).toString(), QStringLiteral("1"));
        QVERIFY(InstallSettings::SetCompactFlag(true));
        QCOMPARE(installFile().value(QStringLiteral("Manager/Settings/C1")).toString(), QStringLiteral("0"));
        QVERIFY(!installFile().contains(QStringLiteral("Sales/Settings/C1")));
    }

    void firstInstallWritesDefaultName()
    {
        // With the group gone EnsureInstalled answers with the default name; with a name already
        // set it returns that name, so an existing installation keeps its database.
        setDbProd(AppKind::Manager, QVariant());
        QCOMPARE(InstallSettings::EnsureInstalled(), QStringLiteral("Tarnwick"));
        setDbProd(AppKind::Manager, QStringLiteral("mine"));
        QCOMPARE(InstallSettings::EnsureInstalled(), QStringLiteral("mine"));
    }

    void lookupsOnNewDatabase()
    {
        // On a database without an owner row the lookups answer with an empty text or 0 and do not
        // throw. The same holds for a lead number that does not exist.
        TestSupport::FreshDatabase();
        QCOMPARE(GetOwnerName(), QString());
        QCOMPARE(GetOwnerCode(), QString());
        QCOMPARE(GetMyOwnerEmail(), QString());
        QCOMPARE(GetMailType(), 0L);
        QCOMPARE(GetLeadOwnerCode(4711), QString());
        QCOMPARE(GetLeadOwnerEmail(4711), QString());
        QVERIFY(GetSystemRepId() > 0);

        // The same lookups were already made on the empty table, so the new answers also show that
        // the earlier empty ones were not kept. First and last name are joined with one blank.
        RecordStore::Execute(GetConnection(),
                             QStringLiteral("INSERT INTO GeneralInfo (userfname, userlname, accesscode, mailset) VALUES (?,?,?,?)"),
                             {QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("ABC"), 2}, "t");
        QCOMPARE(GetOwnerName(), QStringLiteral("Ann Lee"));
        QCOMPARE(GetOwnerCode(), QStringLiteral("ABC"));
        QCOMPARE(GetMailType(), 2L);
    }

    void lookupErrorsNameTheLookup()
    {
        TestSupport::FreshDatabase();
        // Dropping the table makes the query inside the lookup fail. The error must then carry the
        // lookup's own name as its source.
        RecordStore::Execute(GetConnection(), QStringLiteral("DROP TABLE GeneralInfo"), {}, "t");
        try {
            GetOwnerCode();
            QFAIL("no error");
        } catch (const TwError &e) {
            QCOMPARE(e.source(), QStringLiteral("GetOwnerCode"));
        }
    }

    // A connection serves the thread that opened it: asked for by name, opened again, closed
    // or handed to a transaction on another thread, it is refused with an error that names
    // it, and the owner's connection stays open and usable.
    void foreignThreadIsRefused_data()
    {
        // The text picks the worker's branch below. Transaction is the final else, so a new row
        // without a branch of its own would silently test the transaction again.
        QTest::addColumn<QString>("call");
        for (const char *call : {"Existing", "Open", "Close", "Transaction"})
            QTest::newRow(call) << call;
    }

    void foreignThreadIsRefused()
    {
        QFETCH(QString, call);
        const QString path = TestSupport::FreshDatabase();
        // Fetched on the test's thread, which makes this thread the owner before the worker
        // starts.
        const QSqlDatabase db = GetConnection();
        const QString name = db.connectionName();

        QString refusal;
        int number = 0;
        // The lambda catches TwError itself, since an exception must not leave a thread's run
        // function. It reports through captured locals, which need no lock because they are read
        // only after wait() has returned.
        QThread *worker = QThread::create([&] {
            try {
                if (call == QLatin1String("Existing"))
                    DatabaseConnection::Existing(name);
                else if (call == QLatin1String("Open"))
                    DatabaseConnection::Open(name, path);
                else if (call == QLatin1String("Close"))
                    DatabaseConnection::Close(name);
                else
                    Transaction t(db);
            } catch (const TwError &e) {
                refusal = e.description();
                number = e.number();
            }
        });
        worker->start();
        QVERIFY(worker->wait());
        delete worker;

        QCOMPARE(number, int(TwErr::InvalidCall));
        // Had the call gone through, refusal would still be empty and could not contain the quoted
        // name.
        QVERIFY2(refusal.contains(QLatin1Char('"') + name + QLatin1Char('"')), qPrintable(refusal));
        QVERIFY(GetConnection().isOpen());
        // An open handle alone would not prove much after a refused Close or Open, so a statement
        // is run as well.
        QCOMPARE(RecordStore::Select(GetConnection(), QStringLiteral("SELECT 1"), {}, "t").next(), true);
    }

    // A connection left open by a thread that has ended is not taken over by a later
    // caller under the same name.
    void connectionOfEndedThreadIsRefused()
    {
        const QString path = TestSupport::FreshDatabase();
        const QString name = QStringLiteral("left-behind");
        // Opens under a name of its own and ends without closing, so the connection's owner no
        // longer exists when Existing is called.
        QThread *worker = QThread::create([&] { DatabaseConnection::Open(name, path); });
        worker->start();
        QVERIFY(worker->wait());
        delete worker;
        QVERIFY_THROWS_EXCEPTION(TwError, DatabaseConnection::Existing(name));
    }
};

// The class with Q_OBJECT is declared in this .cpp file, so the moc output has to be included
// after it.
TW_TEST_MAIN_CORE(TestConnection)
#include "tst_connection.moc"
