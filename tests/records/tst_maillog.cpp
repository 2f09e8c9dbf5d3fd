// The mail log as the program reads it: the rows the engine's own logging writes come back
// newest first with their error flag, and Clear empties the table.

#include "engineconnection.h"
#include "enginelog.h"
#include "maillog.h"
#include "testsupport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QtTest>

namespace {
struct Row
{
    QString action;
    bool iserr;
    bool operator==(const Row &o) const { return action == o.action && iserr == o.iserr; }
};

QList<Row> listed()
{
    QList<Row> rows;
    MailLog::Load([&](const MailLog::Entry &e) { rows << Row{e.action, e.iserr}; });
    return rows;
}
} // namespace

namespace QTest {
template <>
char *toString(const Row &r)
{
    return qstrdup(qPrintable(QStringLiteral("%1 (%2)").arg(r.action, r.iserr ? "error" : "status")));
}
} // namespace QTest

class TestMailLog : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        EngineConnection::CloseConnection();
        EngineConnection::SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + TestSupport::FreshDatabase());
    }

    void cleanup() { EngineConnection::CloseConnection(); }

    void emptyLogListsNothing() { QVERIFY(listed().isEmpty()); }

    // Rows of one moment come later-written first; a row of an earlier moment written after
    // them still comes last: the date orders, not the order of writing.
    void newestFirst()
    {
        Engine::LogMail(QStringLiteral("Error in FindLeads function: could not connect"), true);
        Engine::LogMail(QStringLiteral("Found 0 leads"), false);
        Engine::LogMail(QStringLiteral("CleanandMove: 0 staged leads"), false);
        TestSupport::Exec(QStringLiteral("INSERT INTO maillog (actiondate, action, iserr) VALUES (?, ?, 0)"),
                          {QStringLiteral("2001-02-03 04:05:06"), QStringLiteral("yesterday's run")});

        const QList<Row> expected = {{QStringLiteral("CleanandMove: 0 staged leads"), false},
                                     {QStringLiteral("Found 0 leads"), false},
                                     {QStringLiteral("Error in FindLeads function: could not connect"), true},
                                     {QStringLiteral("yesterday's run"), false}};
        QCOMPARE(listed(), expected);

        QDateTime last;
        MailLog::Load([&](const MailLog::Entry &e) { last = e.actiondate; });
        QCOMPARE(last, QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    }

    void clearEmptiesTheLog()
    {
        Engine::LogMail(QStringLiteral("Found 1 leads"), false);
        Engine::LogMail(QStringLiteral("Error in FindLeads function: boom"), true);
        MailLog::Clear();
        QCOMPARE(TestSupport::Scalar(QStringLiteral("SELECT COUNT(*) FROM maillog")), 0);
        QVERIFY(listed().isEmpty());
    }

    // A log that cannot be read reaches the caller as the error it is.
    void unreadableLogFails()
    {
        TestSupport::Exec(QStringLiteral("DROP TABLE maillog"));
        QVERIFY_THROWS_EXCEPTION(TwError, listed());
    }
};

TW_TEST_MAIN_CORE(TestMailLog)
#include "tst_maillog.moc"
