// The engine's own connection, its settings readers, the mail log and the debug log.

#include "emailmessages.h"
#include "engineconnection.h"
#include "enginelog.h"
#include "enginesettings.h"
#include "mailpassword.h"
#include "modconnection.h"
#include "recordstore.h"
#include "installsettings.h"
#include "testsupport.h"
#include "twerror.h"
#include "usersettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

namespace {
// Stores the switch that debugLogFollowsTheSwitch expects Engine::DebugLog to obey. The value is
// text: the tests use "0", "1" and "yes", which DebugLog refuses.
void setDebug(const QString &value)
{
    UserSettings::SaveSetting(QStringLiteral("TWAGENT"), QStringLiteral("Settings"), QStringLiteral("Debug"), value);
}
// Counts over the test's own connection, not the engine's, so a row the engine wrote shows up here
// once it is committed.
qint64 logRows()
{
    QSqlQuery q = RecordStore::Select(GetConnection(), QStringLiteral("SELECT COUNT(*) FROM maillog"), {}, "t");
    // COUNT(*) gives one row even for an empty table, so the result needs no check, but without
    // this call the query would stand before that row.
    q.next();
    return q.value(0).toLongLong();
}
} // namespace

// One database file is reached over two connections: the engine's, opened from its server string,
// and the one GetConnection() gives, used to prepare and check data. m_path keeps the file name
// for tests that open the file once more or rebuild the string.
class TestEngineCore : public QObject
{
    Q_OBJECT
    QString m_path;

private slots:
    void init()
    {
        // The engine keeps its connection once opened, so without this close it would stay on the
        // previous test's file whatever string is set below.
        EngineConnection::CloseConnection();
        m_path = TestSupport::FreshDatabase();
        EngineConnection::SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + m_path);
        // debugLogFollowsTheSwitch checks that the log is absent and later counts its lines; a
        // file left from an earlier run would break both.
        QFile::remove(InstallSettings::DebugLogPath());
        // debugLogFollowsTheSwitch ends with the switch at "yes", which makes DebugLog throw, so
        // the switch is put back here before the next test.
        setDebug(QStringLiteral("0"));
    }

    void connectionIsOpenedOnceAndReopenedAfterClose()
    {
        // QSqlDatabase is a handle to a named connection: equal names below mean that both calls
        // gave the same connection, not two on one file.
        QSqlDatabase a = Engine_connection();
        QSqlDatabase b = Engine_connection();
        QCOMPARE(a.connectionName(), b.connectionName());
        QVERIFY(a.connectionName() != GetConnection().connectionName());
        EngineConnection::CloseConnection();
        // The close drops the connection but not the server string, so the next request can open
        // it again.
        QVERIFY(Engine_connection().isOpen());
    }

    void missingConnectionStringFailsUntilGiven()
    {
        // Clearing the string alone would not do: a connection already open would go on serving
        // the readers.
        EngineConnection::CloseConnection();
        EngineConnection::SetServerString(QString());
        QVERIFY_THROWS_EXCEPTION(TwError, Engine::GetSmtpServer());
        Engine::LogMail(QStringLiteral("lost"), false); // no connection: nothing written, no failure
        // Unlike the string in init(), this one names no driver; Data Source alone has to be
        // enough.
        EngineConnection::SetServerString(QStringLiteral("Data Source=") + m_path);
        // A null and an empty QString compare equal, so this accepts either from a GeneralInfo
        // without rows.
        QCOMPARE(Engine::GetSmtpServer(), QString());
        // The row logged while there was no connection does not turn up when the connection comes
        // back.
        QCOMPARE(logRows(), 0);
    }

    void readersOnEmptyAndFilledSettings()
    {
        // With no GeneralInfo row the readers give empty, false or 0 instead of throwing; the rep
        // id alone must be positive even then.
        QCOMPARE(Engine::GetUserFromAddress(), QString());
        QCOMPARE(Engine::GetSmtpAuth(), false);
        QCOMPARE(Engine::GetMailType(), 0L);
        QVERIFY(Engine::GetSystemRepId() > 0);
        RecordStore::Execute(GetConnection(),
                             QStringLiteral("INSERT INTO GeneralInfo (userfromaddress, smtpauth, usersmtpserver, mailset) VALUES (?,?,?,?)"),
                             {QStringLiteral("me@example.com"), 1, QStringLiteral("smtp.example.com"), 2}, "t");
        QCOMPARE(Engine::GetUserFromAddress(), QStringLiteral("me@example.com"));
        QCOMPARE(Engine::GetSmtpAuth(), true);
        QCOMPARE(Engine::GetSmtpServer(), QStringLiteral("smtp.example.com"));
        QCOMPARE(Engine::GetMailType(), 2L);

        // The program stores the mail passwords sealed; the engine hands them on in clear.
        RecordStore::Execute(GetConnection(), QStringLiteral("UPDATE GeneralInfo SET password=?, smtppwd=?"),
                             {MailPassword::Seal(QStringLiteral("pop secret")), QStringLiteral("legacy")}, "t");
        // Both forms must be readable: a sealed password is opened, and one stored as plain text,
        // such as "legacy", comes back unchanged.
        QCOMPARE(Engine::GetPopPassword(), QStringLiteral("pop secret"));
        QCOMPARE(Engine::GetSmtpPassword(), QStringLiteral("legacy"));
    }

    void mailLogRows()
    {
        Engine::LogMail(QStringLiteral("Error in FindLeads function: boom"), true);
        Engine::LogMail(QStringLiteral("Found 2 leads"), false);
        QSqlQuery q = RecordStore::Select(GetConnection(),
            QStringLiteral("SELECT action, iserr, actiondate FROM maillog ORDER BY maillogid"), {}, "t");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Error in FindLeads function: boom"));
        QCOMPARE(q.value(1).toInt(), 1);
        QVERIFY(RecordStore::Date(q.value(2)).isValid());
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toInt(), 0);
    }

    // Another process holds the database while the engine logs (a failed receive's row):
    // the row goes in, with its own time, once the database is free again.
    void mailLogRowWaitsForAHeldDatabase()
    {
        // The engine's connection waits a moment, not ten seconds, for the lock.
        RecordStore::Execute(Engine_connection(), QStringLiteral("PRAGMA busy_timeout = 50"), {}, "t");
        // The test expects exactly two failures further down, so those left by earlier tests must
        // go first.
        Engine::ClearFailures();
        {
            // The second connection plays the other process, as SQLite locks between connections.
            // It lives in its own block because removeDatabase() needs the handle and its query
            // destroyed beforehand.
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            holder.setDatabaseName(m_path);
            QVERIFY(holder.open());
            QSqlQuery hold(holder);
            // IMMEDIATE takes the write lock at once; a plain BEGIN would take none until the
            // first write, and the log rows would go straight in.
            QVERIFY(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
            Engine::LogMail(QStringLiteral("Error obtaining leads: first"), true);
            Engine::LogMail(QStringLiteral("Error obtaining leads: second"), true);
            QVERIFY(hold.exec(QStringLiteral("COMMIT")));
            // Releasing the lock writes nothing by itself: both rows stay held until
            // WriteHeldRows() is called.
            QCOMPARE(logRows(), 0);
            QCOMPARE(Engine::Failures().size(), 2);
            holder.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        Engine::WriteHeldRows();
        QCOMPARE(TestSupport::Rows(GetConnection(), QStringLiteral("SELECT action FROM maillog ORDER BY maillogid")),
                 (QStringList{QStringLiteral("Error obtaining leads: first"), QStringLiteral("Error obtaining leads: second")}));
        // A second call must find nothing left to write, or the rows would be doubled.
        Engine::WriteHeldRows();
        QCOMPARE(logRows(), 2);
    }

    void debugLogFollowsTheSwitch()
    {
        Engine::DebugLog(QStringLiteral("ProcessWebLead"), QStringLiteral("off"));
        QVERIFY(!QFile::exists(InstallSettings::DebugLogPath()));
        setDebug(QStringLiteral("1"));
        Engine::DebugLog(QStringLiteral("ProcessWebLead"), QStringLiteral("Update complete"));
        Engine::DebugLog(QStringLiteral("FindLeads"), QStringLiteral("second"));
        QFile f(InstallSettings::DebugLogPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        // Two records ending in CRLF split at the line feed into three parts: both lines, each
        // keeping its carriage return, and an empty rest.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].endsWith(" ProcessWebLead:Update complete\r"));
        QVERIFY(lines[1].endsWith(" FindLeads:second\r"));
        // Prospects' details pass through the trace: it and its folder are the user's alone.
        QCOMPARE(f.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Qt on Unix also reports the current user's access in the User bits, so those are masked
        // out before comparing. The folder needs ExeOwner besides, or its owner could not enter
        // it.
        QCOMPARE(QFile::permissions(InstallSettings::DataFolder())
                     & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // A value that is neither 0 nor 1 is an error, not a quiet "off".
        setDebug(QStringLiteral("yes"));
        QVERIFY_THROWS_EXCEPTION(TwError, Engine::DebugLog(QStringLiteral("x"), QStringLiteral("y")));
    }

    void outgoingMessageList()
    {
        EmailMessages list;
        QCOMPARE(list.Count(), 0);
        auto first = list.Add(QStringLiteral("body"), QStringLiteral("subject"), QStringLiteral("a@example.com"), 42);
        list.Add(QStringLiteral("b2"), QStringLiteral("s2"), QStringLiteral("b@example.com"), -7);
        QCOMPARE(list.Count(), 2);
        // Items count from 1, and Item() hands back the very object that Add() returned.
        QCOMPARE(list.Item(1), first);
        QCOMPARE(first->Subject(), QStringLiteral("subject"));
        QCOMPARE(first->Body(), QStringLiteral("body"));
        QCOMPARE(list.Item(2)->OriginalID(), -7L);
        // Removing the first item moves the second down to number 1.
        list.Remove(1);
        QCOMPARE(list.Item(1)->SendTo(), QStringLiteral("b@example.com"));
    }

private:
    // A bare GetConnection() in these tests means the other connection, so the engine's goes by a
    // name of its own.
    static QSqlDatabase Engine_connection() { return EngineConnection::GetConnection(); }
};

TW_TEST_MAIN_CORE(TestEngineCore)
#include "tst_enginecore.moc"
