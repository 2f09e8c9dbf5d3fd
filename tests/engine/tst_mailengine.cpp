// The engine object's entry points and the kind every incoming message is given.

#include "enginecall.h"
#include "engineconnection.h"
#include "installationmessages.h"
#include "mailutil.h"
#include "messageclassification.h"
#include "recordstore.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QtTest>

namespace {
// Plants rows through the engine's own connection, so that the engine reads the same database. It
// relies on init() having set the server string first.
void exec(const QString &sql, const QVariantList &binds = {})
{
    RecordStore::Execute(EngineConnection::GetConnection(), sql, binds, QStringLiteral("test"));
}

QStringList logRows()
{
    QStringList rows;
    QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(),
                                      QStringLiteral("SELECT action, iserr FROM maillog ORDER BY maillogid"), {},
                                      QStringLiteral("test"));
    while (q.next())
        rows << (q.value(1).toInt() ? QStringLiteral("E ") : QStringLiteral("I ")) + q.value(0).toString();
    return rows;
}

// The defaults describe an active map of type 1 with a single blank as its folder. The search text
// is passed with its semicolon, as the column holds it.
void addMap(const QString &searchOn, const QString &searchFor, int format, const QString &leadCode, int mapType = 1,
            const QString &folder = QStringLiteral(" "), int inactive = 0)
{
    exec(QStringLiteral("INSERT INTO ImportMap (searchon, searchfortext, leadformat, leadcode, maptype, olfolder, inactive) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
         {searchOn, searchFor, format, leadCode, mapType, folder, inactive});
}
} // namespace

class TestMailEngine : public QObject
{
    Q_OBJECT
    MailUtil m_engine;

private slots:
    // Closes the connection left by the previous test before naming a new database. The empty
    // tables also make the first lead inserted number 1, which the tests below count on.
    void init()
    {
        EngineConnection::CloseConnection();
        m_engine.SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + TestSupport::FreshDatabase());
    }

    void findLeadsWithoutMailAccount()
    {
        QVERIFY(!m_engine.FindLeads());
        QCOMPARE(logRows().size(), 1);
        QVERIFY(logRows().at(0).startsWith(QStringLiteral("E Error in FindLeads function: ")));

        // An account row with a mailset of 7 is no better than no row: the call still returns
        // false and adds one more log row.
        exec(QStringLiteral("INSERT INTO GeneralInfo (mailset) VALUES (7)"));
        QVERIFY(!m_engine.FindLeads());
        QCOMPARE(logRows().size(), 2);
    }

    void quitStopsTheMerge()
    {
        // Once told to quit, the merge does nothing at all.
        MailUtil quitting;
        // A separate object takes the Quit, because m_engine is shared by all the tests of this
        // class and would stay told to quit.
        quitting.Quit();
        quitting.CleanandMove();
        QCOMPARE(logRows().size(), 0);
    }

    void secondCallWhileOneRunsIsRefused()
    {
        {
            // Holds the engine for the length of this block, as a running FindLeads would. The
            // calls on m_engine inside it are turned away, each in its own way: false from one, an
            // empty string from the other, and one log row apiece.
            EngineCall running(QStringLiteral("FindLeads"));
            QVERIFY(running.admitted());
            QVERIFY(!m_engine.SendOutboundNotes());
            QCOMPARE(m_engine.GetLeadTXT(1, true), QString());
            const QStringList rows = logRows();
            QCOMPARE(rows.size(), 2);
            QCOMPARE(rows.at(0), QStringLiteral("E SendOutboundNotes was refused: FindLeads is still running."));
        }
        QVERIFY(!EngineCall::IsBusy());
        // Leaving the block released the engine, so this call is let in. The log staying at two
        // rows shows that it was neither refused nor failed.
        exec(QStringLiteral("INSERT INTO Lead (fname) VALUES ('Ann')"));
        m_engine.AddLeadHistory(1, QStringLiteral("history"));
        QCOMPARE(logRows().size(), 2);
    }

    void addLeadHistory()
    {
        exec(QStringLiteral("INSERT INTO Lead (fname) VALUES ('Ann')"));
        m_engine.AddLeadHistory(1, QStringLiteral("Lead sent to rep@example.com"));
        QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(),
                                          QStringLiteral("SELECT notes, notetype, notedate FROM LeadNotes WHERE leadid = 1"), {},
                                          QStringLiteral("test"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Lead sent to rep@example.com"));
        QCOMPARE(q.value(1).toInt(), 0);
        QVERIFY(RecordStore::Date(q.value(2)).isValid());
        // Ends the open SELECT before the engine writes again on the same connection.
        q.finish();
        m_engine.AddLeadHistory(999, QStringLiteral("no such lead"));
        // One row in all: the unknown lead 999 was logged as an error, and the successful call
        // before it logged nothing.
        QCOMPARE(logRows().size(), 1);
        QVERIFY(logRows().at(0).startsWith(QStringLiteral("E Error in Add History function: ")));
    }

    void classification_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        // The column is long because ClassifyMessage's result is compared with it and QCOMPARE
        // wants equal types; hence the L on the numbers below.
        QTest::addColumn<long>("kind");
        QTest::addColumn<QString>("leadCode"); // "keep" when no map matched

        const QString none;
        QTest::newRow("subject prefix") << none << "  WEB LEAD from site" << none << none << 1L << "Web";
        QTest::newRow("subject prefix after trimming") << none << "web leads today" << none << none << 1L << "Web";
        QTest::newRow("subject not at the start") << none << "Fwd: web lead" << none << none << 0L << "keep";
        QTest::newRow("sender address") << "Leads@Site.example" << "hello" << none << none << 2L << "Site";
        // The subject is trimmed before the comparison but the address is not, so one trailing
        // blank is enough to miss the map.
        QTest::newRow("sender address with a blank") << "leads@site.example " << "hello" << none << none << 0L << "keep";
        QTest::newRow("sender name") << "x@y.example" << "hello" << "SITE ROBOT" << none << 4L << "Robot";
        // The map's text is "alpha;beta", and the part after the first semicolon is not searched
        // for.
        QTest::newRow("only the first item") << none << "beta" << none << none << 0L << "keep";
        QTest::newRow("inactive map") << none << "inactive one" << none << none << 0L << "keep";
        QTest::newRow("new lead") << none << InstallationMessages::NewLeadSubject << none << none << 5L << "keep";
        QTest::newRow("lead update") << none << InstallationMessages::LeadUpdateSubject << none << none << 6L << "keep";
        QTest::newRow("lead note") << none << InstallationMessages::LeadNoteSubject << none << none << 7L << "keep";
        QTest::newRow("rep update") << none << InstallationMessages::RepUpdateSubject << none << none << 8L << "keep";
        QTest::newRow("marker with a trailing blank") << none << InstallationMessages::NewLeadSubject + " " << none << none
                                                      << 0L << "keep";
        QTest::newRow("marker in other case") << none << InstallationMessages::LeadNoteSubject.toLower() << none << none
                                              << 0L << "keep";
        QTest::newRow("map wins over marker") << "leads@site.example" << InstallationMessages::NewLeadSubject << none
                                              << none << 2L << "Site";
        // The map's folder is "Leads", so this row also shows that folder names match in any case.
        QTest::newRow("folder map in its folder") << none << "folder lead" << none << "LEADS" << 3L << "Folder";
        // With a folder given, the type 1 map for "web lead" is passed over, though the same
        // subject start matches it without a folder.
        QTest::newRow("plain map not in a folder") << none << "web lead" << none << "Leads" << 0L << "keep";
        QTest::newRow("folder map without folders") << none << "folder lead" << none << none << 3L << "Folder";
        QTest::newRow("neither") << "a@b.example" << "Hello there" << "Someone" << none << 0L << "keep";
    }

    void classification()
    {
        QFETCH(QString, address);
        QFETCH(QString, subject);
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(long, kind);
        QFETCH(QString, leadCode);
        // A matching map's format is the kind returned: 1 for Web, 2 for Site, 3 for Folder, 4 for
        // Robot. Kinds 5 to 8 come from the marker subjects instead.
        addMap(QStringLiteral("Subject:"), QStringLiteral("web lead;"), 1, QStringLiteral("Web"));
        addMap(QStringLiteral("From Address:"), QStringLiteral("leads@site.example;"), 2, QStringLiteral("Site"));
        addMap(QStringLiteral("From:"), QStringLiteral("site robot;"), 4, QStringLiteral("Robot"));
        addMap(QStringLiteral("Subject:"), QStringLiteral("alpha;beta"), 1, QStringLiteral("Alpha"));
        addMap(QStringLiteral("Subject:"), QStringLiteral("inactive;"), 1, QStringLiteral("Off"), 1, QStringLiteral(" "), 1);
        addMap(QStringLiteral("TAB"), QStringLiteral("/tmp/;"), 0, QStringLiteral("Text"), 3);
        addMap(QStringLiteral("Subject:"), QStringLiteral("folder lead;"), 3, QStringLiteral("Folder"), 2, QStringLiteral("Leads"));

        // Both start with values no map supplies, so a change shows that a map was applied. For
        // the "new lead" row the kind is 5 while the id stays -1 and the code stays "keep".
        long mapId = -1;
        QString code = QStringLiteral("keep");
        QCOMPARE(Engine::ClassifyMessage(address, subject, name, folder, mapId, code), kind);
        QCOMPARE(code, leadCode);
        QCOMPARE(mapId == -1, leadCode == QLatin1String("keep"));
    }
};

TW_TEST_MAIN_CORE(TestMailEngine)
#include "tst_mailengine.moc"
