// Report record sets: date bounds that hold whatever the user's date format, checked lead
// id lists, and custom values that stay with their lead.

#include "modconnection.h"
#include "recordstore.h"
#include "reports.h"
#include "testsupport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSqlQuery>
#include <QtTest>

namespace {
// Returns the new row's id by asking the same connection for last_insert_rowid() straight after
// the insert. SQLite keeps that value per connection, so no other insert may come between the two
// statements.
qint64 insert(const QString &sql, const QVariantList &binds = {})
{
    RecordStore::Execute(GetConnection(), sql, binds, QStringLiteral("test"));
    QSqlQuery q = RecordStore::Select(GetConnection(), QStringLiteral("SELECT last_insert_rowid()"), {}, "test");
    q.next();
    return q.value(0).toLongLong();
}

// Reads from the query's position to its end and keeps the row order. The query must not have been
// stepped before, or the rows already passed would be missing from the list.
QStringList column(QSqlQuery q, const QString &name)
{
    QStringList r;
    while (q.next())
        r << q.value(name).toString();
    return r;
}

// Local midnight at the start of the day, so day(31) as an upper bound is 2024-03-31 00:00:00 and
// takes in nothing of the 31st by itself.
QDateTime day(int d, int month = 3)
{
    return QDate(2024, month, d).startOfDay();
}
} // namespace

// Each test runs the report queries over the same eight leads, whose datein values sit on or next
// to the bounds being asked for. The leads are known by last name, and m_leads gives the id the
// current database gave each one, so expectations can be written as names.
class TestReports : public QObject
{
    Q_OBJECT

    QHash<QString, qint64> m_leads;

private slots:
    void initTestCase()
    {
        // A user whose short date reads "31.03.24" must get the same rows as anybody else.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    // The default locale belongs to the whole process, so it is set back once the last test of
    // this class has run.
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    // Runs before every test function and every data row, so rows added by one test are never seen
    // by the next.
    void init()
    {
        TestSupport::FreshDatabase();
        const qint64 rep = insert(QStringLiteral("INSERT INTO Rep (lastname, firstname) VALUES ('Reed', 'Ann')"));
        const auto lead = [&](const QString &name, const QString &datein, const QString &code, qint64 repId) {
            m_leads[name] = insert(QStringLiteral("INSERT INTO Lead (lname, fname, datein, leadcode, repid) "
                                                  "VALUES (?, 'f', ?, ?, ?)"),
                                   {name, datein, code, repId});
        };
        // The test object outlives each database, so ids from the previous one have to go before
        // the new leads are entered.
        m_leads.clear();
        // One second before March, to the second at its start, and one second after: these three
        // leads show whether a lower bound includes its own moment.
        lead(QStringLiteral("Feb"), QStringLiteral("2024-02-29 23:59:59"), QStringLiteral("Fair"), rep);
        lead(QStringLiteral("Adams"), QStringLiteral("2024-03-01 00:00:00"), QStringLiteral("Fair"), rep);
        lead(QStringLiteral("Baker"), QStringLiteral("2024-03-01 00:00:01"), QStringLiteral("Web"), rep);
        // Rep 999 is not entered here, which makes this the lead whose rep is gone.
        lead(QStringLiteral("Orphan"), QStringLiteral("2024-03-10 09:00:00"), QStringLiteral("Web"), 999);
        lead(QStringLiteral("Carter"), QStringLiteral("2024-03-30 23:59:59"), QStringLiteral("Fair"), rep);
        lead(QStringLiteral("Dunn"), QStringLiteral("2024-03-31 00:00:00"), QStringLiteral("Fair"), rep);
        // Evans and Fox lie on either side of 23:59:00 on the 31st, where the ad summary stops:
        // Web counts Baker, Orphan and Evans, while Fox at exactly 23:59:00 is out.
        lead(QStringLiteral("Evans"), QStringLiteral("2024-03-31 23:58:59"), QStringLiteral("Web"), rep);
        lead(QStringLiteral("Fox"), QStringLiteral("2024-03-31 23:59:00"), QStringLiteral("Web"), rep);
    }

    void dateBounds_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QStringList>("expected");
        // At or after from, before to; leads whose rep is gone are left out.
        QTest::newRow("assignments, March") << "assignments" << day(1) << day(31)
                                            << QStringList{"Adams", "Baker", "Carter"};
        // Adams came in at exactly this moment, so an upper bound that included its own moment
        // would return him here.
        QTest::newRow("assignments, from = to") << "assignments" << day(1) << day(1) << QStringList{};
        // The upper bound is 00:01:00 on the 31st: Dunn at 00:00:00 is in and Evans at 23:58:59 is
        // out. A report that dropped the time of day would lose Dunn.
        QTest::newRow("assignments, to with a time") << "assignments" << day(30) << day(31).addSecs(60)
                                                     << QStringList{"Carter", "Dunn"};
        // Labels keep the orphan.
        QTest::newRow("labels, March") << "labels" << day(1) << day(31)
                                       << QStringList{"Adams", "Baker", "Carter", "Orphan"};
        // Ad summary: after from + 1 s (so 00:00:01 counts), before to + 23:59.
        QTest::newRow("ad summary, March") << "adsummary" << day(1) << day(31)
                                           << QStringList{"Fair=2", "Web=3"};
    }

    void dateBounds()
    {
        QFETCH(QString, report);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QStringList, expected);
        Reports reports;
        QStringList got;
        if (report == QLatin1String("assignments")) {
            got = column(reports.GetLeadAssignments(from, to), QStringLiteral("lname"));
        } else if (report == QLatin1String("labels")) {
            got = column(reports.GetLabels(from, to), QStringLiteral("lname"));
            // Sorted here, so the order in which labels come back is not checked. The other two
            // reports are compared in the order they return.
            got.sort();
        } else {
            QSqlQuery q = reports.GetAdSummary(from, to);
            while (q.next())
                got << q.value(QStringLiteral("leadcode")).toString() + QLatin1Char('=')
                           + q.value(QStringLiteral("CountOfleadcode")).toString();
        }
        QCOMPARE(got, expected);
    }

    // The leads are entered with the first name 'f', so 'Ann' can only have come from the joined
    // Rep row.
    void assignmentsCarryTheRep()
    {
        Reports reports;
        QSqlQuery q = reports.GetLeadAssignments(day(1), day(2));
        QVERIFY(q.next());
        QCOMPARE(q.value(QStringLiteral("firstname")).toString(), QStringLiteral("Ann"));
    }

    void idListsAreChecked_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("empty") << "";
        QTest::newRow("trailing comma") << "1,2,";
        QTest::newRow("statement") << "1) OR (1=1";
        QTest::newRow("not a number") << "1,x";
        QTest::newRow("fraction") << "1.5";
    }

    void idListsAreChecked()
    {
        QFETCH(QString, list);
        Reports reports;
        // Runs the same bad list through GetLeads (0) and GetLeadDetails (1), as both must refuse
        // it.
        for (int method = 0; method < 2; ++method) {
            try {
                method == 0 ? reports.GetLeads(list) : reports.GetLeadDetails(list);
                // Reached only when the call did not throw. QFAIL leaves the test function, so the
                // second method is then not tried.
                QFAIL("an id list that is not ids was run");
            } catch (const TwError &e) {
                QCOMPARE(e.number(), int32_t(TwErr::InvalidCall));
                // The error has to name the method that was called, not a shared helper that
                // checks the list.
                QCOMPARE(e.source(), method == 0 ? QStringLiteral("GetLeads") : QStringLiteral("GetLeadDetails"));
            }
        }
    }

    void leadsAndTheirCustomValues()
    {
        Reports reports;
        // The uneven blanks around the commas are deliberate: a valid list may have them. A
        // misspelt name in m_leads[] would quietly add an entry with id 0.
        const QString list = QStringLiteral("%1, %2 ,%3").arg(m_leads["Dunn"]).arg(m_leads["Orphan"]).arg(m_leads["Baker"]);
        // Baker comes before Dunn although the list names Dunn first, so the result does not
        // follow the list's order. Orphan is listed but left out.
        QCOMPARE(column(reports.GetLeads(list), QStringLiteral("lname")), (QStringList{"Baker", "Dunn"}));

        const qint64 size = insert(QStringLiteral("INSERT INTO LeadCustomColumns (columnname) VALUES ('Size')"));
        const qint64 colour = insert(QStringLiteral("INSERT INTO LeadCustomColumns (columnname) VALUES ('Colour')"));
        const auto value = [&](const QString &lead, qint64 field, const QString &v) {
            insert(QStringLiteral("INSERT INTO customdata (customdata, leadcustomid, leadid) VALUES (?, ?, ?)"),
                   {v, field, m_leads[lead]});
        };
        value(QStringLiteral("Baker"), size, QStringLiteral("L"));
        value(QStringLiteral("Baker"), colour, QStringLiteral("red"));
        value(QStringLiteral("Dunn"), size, QStringLiteral("S"));
        // Adams is not in the list, so this value must not turn up in the details.
        value(QStringLiteral("Adams"), size, QStringLiteral("M"));

        // The first two columns, field name and value, are read by position, so their order in the
        // report matters. The id is turned back into a name so that a value attached to the wrong
        // lead shows up in the comparison.
        QSqlQuery q = reports.GetLeadDetails(list);
        QStringList got;
        while (q.next()) {
            const qint64 lead = q.value(QStringLiteral("leadid")).toLongLong();
            got << m_leads.key(lead) + QLatin1Char(':') + q.value(0).toString() + QLatin1Char('=')
                       + q.value(1).toString();
        }
        got.sort();
        QCOMPARE(got, (QStringList{"Baker:Colour=red", "Baker:Size=L", "Dunn:Size=S"}));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the class has no meta-object code and does not link.
TW_TEST_MAIN_CORE(TestReports)
#include "tst_reports.moc"
