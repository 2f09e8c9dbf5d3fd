// A Receive through the IMAP account whose folder list cannot be read whole: the folder
// is not walked on a short list, and the mail log says so.

#include "engineconnection.h"
#include "mailutil.h"
#include "recordstore.h"
#include "scriptedimapserver.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QtTest>
#include <atomic>

class TestImapListing : public QObject
{
    Q_OBJECT
    MailUtil m_engine;

    static void exec(const QString &sql, const QVariantList &binds = {})
    {
        RecordStore::Execute(EngineConnection::GetConnection(), sql, binds, QStringLiteral("test"));
    }

private slots:
    void init()
    {
        EngineConnection::CloseConnection();
        m_engine.SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + TestSupport::FreshDatabase());
    }

    void shortListIsAFailureNotAWalk()
    {
        std::atomic<int> fetches = 0;
        ScriptedImapServer server([&](const QByteArray &command) -> QByteArray {
            const QList<QByteArray> words = command.split(' ');
            const QByteArray verb = words.value(0).toUpper();
            if (verb == "LIST")
                return "* LIST (\\HasNoChildren) \"/\" \"Leads\"\r\n";
            if (verb == "SELECT" || verb == "EXAMINE")
                return "* 1234 EXISTS\r\n* OK [UIDVALIDITY 77] UIDs valid\r\n";
            if (verb == "UID" && words.value(1).toUpper() == "FETCH")
                ++fetches;
            if (verb != "UID" || words.value(1).toUpper() != "SEARCH")
                return {};
            // The server leaves message 777 out of its answer.
            QByteArray out = "* SEARCH";
            const QList<QByteArray> range = words.value(2).split(':');
            if (words.size() == 3)
                for (int n = range.value(0).toInt(); n <= range.value(1).toInt(); ++n)
                    if (n != 777)
                        out += ' ' + QByteArray::number(n);
            return out + "\r\n";
        });
        exec(QStringLiteral("INSERT INTO GeneralInfo (mailset, userpopserver, username, password, userfromaddress) "
                            "VALUES (1, ?, 'user', 'pw', 'owner@us.example')"),
             {server.Address()});
        exec(QStringLiteral("INSERT INTO ImportMap (searchon, searchfortext, leadformat, leadcode, maptype, olfolder) "
                            "VALUES ('Subject:', 'Web Lead;', 1, 'Web', 2, 'Leads')"));

        QVERIFY(!m_engine.FindLeads());
        QCOMPARE(fetches.load(), 0);
        QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(),
                                          QStringLiteral("SELECT action FROM maillog WHERE iserr <> 0"), {},
                                          QStringLiteral("test"));
        QStringList errors;
        while (q.next())
            errors << q.value(0).toString();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(QStringLiteral("Error obtaining leads: folder Leads")), qPrintable(errors.first()));
    }
};

TW_TEST_MAIN_CORE(TestImapListing)
#include "tst_imaplisting.moc"
