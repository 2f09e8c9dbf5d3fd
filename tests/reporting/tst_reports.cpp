// Report record sets and the reports built from them: whole days from through to whatever
// the user's date format, only the leads the user's lists show, checked lead id lists,
// custom values that stay with their lead, and the layouts shipped in reports/.

#include "currentuser.h"
#include "installsettings.h"
#include "modconnection.h"
#include "rep.h"
#include "reportcatalogue.h"
#include "reporttemplate.h"
#include "roles.h"
#include "usersettings.h"
#include "recordstore.h"
#include "reports.h"
#include "testsupport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSqlQuery>
#include <QtTest>

namespace {
// Runs one INSERT and returns the new row's key. The key is read with last_insert_rowid(), which
// SQLite keeps per connection, so both statements must use the same one with no insert between
// them.
qint64 insert(const QString &sql, const QVariantList &binds = {})
{
    RecordStore::Execute(GetConnection(), sql, binds, QStringLiteral("test"));
    QSqlQuery q = RecordStore::Select(GetConnection(), QStringLiteral("SELECT last_insert_rowid()"), {}, "test");
    q.next();
    return q.value(0).toLongLong();
}

// Collects one column as text, from the row after the query's current one to its end. The order is
// the query's own, so callers that do not test the order sort the result themselves.
QStringList column(QSqlQuery q, const QString &name)
{
    QStringList r;
    while (q.next())
        r << q.value(name).toString();
    return r;
}

// The day comes first and the month second: day(31) is 31 March 2024, day(3, 6) is 3 June.
QDate day(int d, int month = 3)
{
    return QDate(2024, month, d);
}
} // namespace

// Every test starts from the same nine leads, placed on and around the edges of March 2024.
// m_leads gives the key of a lead by last name, and tests that need other leads date them in May
// or June to keep the two sets apart.
class TestReports : public QObject
{
    Q_OBJECT

    QHash<QString, qint64> m_leads;
    // Key of Ann Reed, the one rep init creates. Later tests give her more leads or make her the
    // current user.
    qint64 m_rep = 0;

private slots:
    void initTestCase()
    {
        // A user whose short date reads "31.03.24" must get the same rows as anybody else.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The folder is set once for the whole run, so a test that points it elsewhere has to set
        // it back.
        ReportTemplate::SetFolder(QStringLiteral(TW_REPORTS_DIR));
    }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    // Runs before each test function, and again before each data row of a table-driven one, so no
    // row sees the leads or the role left by the one before.
    void init()
    {
        TestSupport::FreshDatabase();
        // roleScope changes the role of the current user, which outlives the database, so it is
        // set again here. An Administrator sees every lead.
        CurrentUser().setRole(RoleAdministrator);
        const qint64 rep = insert(QStringLiteral("INSERT INTO Rep (lastname, firstname) VALUES ('Reed', 'Ann')"));
        m_rep = rep;
        // Inserts a lead and notes its key under its last name. The first name is the fixed 'f',
        // which is why the printed names below read "f Adams".
        const auto lead = [&](const QString &name, const QString &datein, const QString &code, qint64 repId) {
            m_leads[name] = insert(QStringLiteral("INSERT INTO Lead (lname, fname, datein, leadcode, repid) "
                                                  "VALUES (?, 'f', ?, ?, ?)"),
                                   {name, datein, code, repId});
        };
        // The test object lives through the whole run, so the map would otherwise keep keys of the
        // previous database.
        m_leads.clear();
        // One second before March begins. With April at the first second after it, this lead shows
        // a range that reaches too far on either side.
        lead(QStringLiteral("Feb"), QStringLiteral("2024-02-29 23:59:59"), QStringLiteral("Fair"), rep);
        // Exactly midnight, so the start of the range must be inclusive.
        lead(QStringLiteral("Adams"), QStringLiteral("2024-03-01 00:00:00"), QStringLiteral("Fair"), rep);
        lead(QStringLiteral("Baker"), QStringLiteral("2024-03-01 00:00:01"), QStringLiteral("Web"), rep);
        // No rep has key 999. Reports that need the rep leave this lead out, while the labels and
        // the campaign summary count it.
        lead(QStringLiteral("Orphan"), QStringLiteral("2024-03-10 09:00:00"), QStringLiteral("Web"), 999);
        lead(QStringLiteral("Carter"), QStringLiteral("2024-03-30 23:59:59"), QStringLiteral("Fair"), rep);
        // One second after Carter but on the next day, so a range of the 31st alone must take Dunn
        // and not Carter.
        lead(QStringLiteral("Dunn"), QStringLiteral("2024-03-31 00:00:00"), QStringLiteral("Fair"), rep);
        lead(QStringLiteral("Evans"), QStringLiteral("2024-03-31 23:58:59"), QStringLiteral("Web"), rep);
        // Falls in the last minute of the month. An upper bound of 23:59:00 would keep Evans at
        // 23:58:59 and lose this lead.
        lead(QStringLiteral("Fox"), QStringLiteral("2024-03-31 23:59:30"), QStringLiteral("Web"), rep);
        lead(QStringLiteral("April"), QStringLiteral("2024-04-01 00:00:00"), QStringLiteral("Web"), rep);
    }

    // Qt Test finds this by the _data suffix and runs dateBounds once for each row. The values of
    // a row must follow the order and types of the columns added here.
    void dateBounds_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("expected");
        // Whole days: from 00:00:00 of the first day through 23:59:59 of the last; leads
        // whose rep is gone are left out.
        const QStringList march{"Adams", "Baker", "Carter", "Dunn", "Evans", "Fox"};
        QTest::newRow("assignments, March") << "assignments" << day(1) << day(31) << march;
        QTest::newRow("assignments, one day") << "assignments" << day(1) << day(1) << QStringList{"Adams", "Baker"};
        QTest::newRow("assignments, last day") << "assignments" << day(31) << day(31)
                                               << QStringList{"Dunn", "Evans", "Fox"};
        // A range that ends before it starts gives an empty result; the dates are not swapped and
        // no error is raised.
        QTest::newRow("assignments, to before from") << "assignments" << day(31) << day(1) << QStringList{};
        // Labels keep the orphan.
        QTest::newRow("labels, March") << "labels" << day(1) << day(31)
                                       << QStringList{"Adams", "Baker", "Carter", "Dunn", "Evans", "Fox", "Orphan"};
        // The campaign summary as well: the first second and the last minute count.
        QTest::newRow("ad summary, March") << "adsummary" << day(1) << day(31) << QStringList{"Fair=3", "Web=4"};
        // On the 31st, Dunn is the one Fair lead, and Evans and Fox are the two Web leads. Over
        // the whole of March, Adams, Carter and Dunn make Fair=3, and Baker, Orphan, Evans and Fox
        // make Web=4.
        QTest::newRow("ad summary, last day") << "adsummary" << day(31) << day(31) << QStringList{"Fair=1", "Web=2"};
    }

    void dateBounds()
    {
        QFETCH(QString, report);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, expected);
        Reports reports;
        QStringList got;
        if (report == QLatin1String("assignments")) {
            // Left unsorted, so the order in which GetLeadAssignments returns the leads is checked
            // too.
            got = column(reports.GetLeadAssignments(from, to), QStringLiteral("lname"));
        } else if (report == QLatin1String("labels")) {
            // The labels are compared as a set: sorting both sides by name keeps their print order
            // out of this test.
            got = column(reports.GetLabels(from, to), QStringLiteral("lname"));
            got.sort();
        } else {
            // Each group becomes one string such as "Fair=3", so code, count and the order of the
            // groups are compared in one go.
            QSqlQuery q = reports.GetAdSummary(from, to);
            while (q.next())
                got << q.value(QStringLiteral("leadcode")).toString() + QLatin1Char('=')
                           + q.value(QStringLiteral("CountOfleadcode")).toString();
        }
        QCOMPARE(got, expected);
    }

    // Both leads of 1 and 2 March, Adams and Baker, belong to Ann Reed, so the first row is enough
    // whichever it is.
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
        // The comma leaves an empty item after the 2, and an empty item is not an id.
        QTest::newRow("trailing comma") << "1,2,";
        // Put into the SQL as it stands, this text would close the bracket of the id list and add
        // a condition true for every lead.
        QTest::newRow("statement") << "1) OR (1=1";
        QTest::newRow("not a number") << "1,x";
        QTest::newRow("fraction") << "1.5";
    }

    void idListsAreChecked()
    {
        QFETCH(QString, list);
        Reports reports;
        // Both methods that take an id list get the same text: pass 0 calls GetLeads, pass 1
        // GetLeadDetails.
        for (int method = 0; method < 2; ++method) {
            try {
                // The returned query is of no interest. Reaching the next line means that nothing
                // was thrown, and QFAIL ends the test there.
                method == 0 ? reports.GetLeads(list) : reports.GetLeadDetails(list);
                QFAIL("an id list that is not ids was run");
            } catch (const TwError &e) {
                QCOMPARE(e.number(), int32_t(TwErr::InvalidCall));
                // The error carries the name of the method that was called, so a check shared by
                // both must still report its caller.
                QCOMPARE(e.source(), method == 0 ? QStringLiteral("GetLeads") : QStringLiteral("GetLeadDetails"));
            }
        }
    }

    void leadsAndTheirCustomValues()
    {
        Reports reports;
        // Spaces around the commas are allowed. The list names Dunn before Baker, yet Baker comes
        // back first, so the result does not follow the list; Orphan is dropped because its rep
        // does not exist.
        const QString list = QStringLiteral("%1, %2 ,%3").arg(m_leads["Dunn"]).arg(m_leads["Orphan"]).arg(m_leads["Baker"]);
        QCOMPARE(column(reports.GetLeads(list), QStringLiteral("lname")), (QStringList{"Baker", "Dunn"}));

        // Two fields, so that Baker gets two values and with them two rows in the details.
        const qint64 size = insert(QStringLiteral("INSERT INTO LeadCustomColumns (columnname) VALUES ('Size')"));
        const qint64 colour = insert(QStringLiteral("INSERT INTO LeadCustomColumns (columnname) VALUES ('Colour')"));
        // Looks the lead up by name with operator[], which adds an unknown name with key 0 instead
        // of failing, so names here must match those of init exactly.
        const auto value = [&](const QString &lead, qint64 field, const QString &v) {
            insert(QStringLiteral("INSERT INTO customdata (customdata, leadcustomid, leadid) VALUES (?, ?, ?)"),
                   {v, field, m_leads[lead]});
        };
        value(QStringLiteral("Baker"), size, QStringLiteral("L"));
        value(QStringLiteral("Baker"), colour, QStringLiteral("red"));
        value(QStringLiteral("Dunn"), size, QStringLiteral("S"));
        // Adams is not in the id list, so this value must not turn up in the result.
        value(QStringLiteral("Adams"), size, QStringLiteral("M"));

        // Gives one row for each custom value, with the field's name in column 0 and the value in
        // column 1.
        QSqlQuery q = reports.GetLeadDetails(list);
        QStringList got;
        while (q.next()) {
            const qint64 lead = q.value(QStringLiteral("leadid")).toLongLong();
            // key() searches the map backwards from id to name; each id occurs once, so the answer
            // is unambiguous.
            got << m_leads.key(lead) + QLatin1Char(':') + q.value(0).toString() + QLatin1Char('=')
                       + q.value(1).toString();
        }
        got.sort();
        QCOMPARE(got, (QStringList{"Baker:Colour=red", "Baker:Size=L", "Dunn:Size=S"}));
    }

    // A Manager or Sales Rep reports the leads his lists show, no others.
    void roleScope_data()
    {
        QTest::addColumn<long>("role");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("expected");
        // The only case that includes Gone, which is both marked deleted and archived.
        QTest::newRow("Administrator: every lead") << RoleAdministrator << "Reed"
                                                   << QStringList{"Adams", "Gone", "Kent", "Moss", "Young"};
        QTest::newRow("Sales Rep: his own") << RoleSalesRep << "Reed" << QStringList{"Adams"};
        // Kent and Young are Boss's own leads and Adams belongs to Reed, whom he manages. Moss
        // belongs to Other, who is not his rep, and Gone is hidden although it is Reed's.
        QTest::newRow("Manager: his and his reps'") << RoleManager << "Boss" << QStringList{"Adams", "Kent", "Young"};
        // Written 0L because the column is of type long; a plain 0 would be an int and not match
        // it.
        QTest::newRow("no role: nothing") << 0L << "Reed" << QStringList{};
    }

    void roleScope()
    {
        QFETCH(long, role);
        QFETCH(QString, user);
        QFETCH(QStringList, expected);
        const qint64 boss = insert(QStringLiteral("INSERT INTO Rep (lastname, firstname) VALUES ('Boss', 'Max')"));
        const qint64 other = insert(QStringLiteral("INSERT INTO Rep (lastname, firstname) VALUES ('Other', 'Oz')"));
        // Makes Boss the manager of Reed. Other gets no manager, so his leads stay outside Boss's
        // view.
        TestSupport::Exec(QStringLiteral("UPDATE Rep SET manager = ? WHERE repid = ?"), {boss, m_rep});
        // All five leads are dated 2 May 2024, a day on which init has none, so the reports for
        // that day see only these.
        const auto lead = [&](const QString &name, qint64 rep, int deleted, int archived) {
            insert(QStringLiteral("INSERT INTO Lead (lname, datein, repid, deleted, substate) "
                                  "VALUES (?, '2024-05-02 10:00:00', ?, ?, ?)"),
                   {name, rep, deleted, archived});
        };
        lead(QStringLiteral("Adams"), m_rep, 0, 0);
        lead(QStringLiteral("Kent"), boss, 0, 0);
        lead(QStringLiteral("Moss"), other, 0, 0);
        // Marked deleted but not archived: the Manager still gets this lead in his reports.
        lead(QStringLiteral("Young"), boss, 1, 0);
        lead(QStringLiteral("Gone"), m_rep, 1, 1);   // marked and archived: only an Administrator lists it
        CurrentUser().setRole(role);
        // Set for the case without a role too, so its empty result is due to the role and not to a
        // missing rep.
        CurrentUser().setRepID(user == QLatin1String("Boss") ? boss : m_rep);
        Reports reports;
        QStringList got = column(reports.GetLeadAssignments(day(2, 5), day(2, 5)), QStringLiteral("lname"));
        got.sort();
        QCOMPARE(got, expected);
        // Every lead here has an existing rep, so labels and assignments must name the same leads.
        QStringList labels = column(reports.GetLabels(day(2, 5), day(2, 5)), QStringLiteral("lname"));
        labels.sort();
        QCOMPARE(labels, expected);
        QSqlQuery summary = reports.GetAdSummary(day(2, 5), day(2, 5));
        // The leads are inserted without a leadcode and so form one group, whose count is in
        // column 0: 3 for the Manager. Without a role there is no row at all, which counts as 0.
        QCOMPARE(summary.next() ? summary.value(0).toInt() : 0, int(expected.size()));
    }

    // Each layout of reports/ filled over March: the days in the heading as the user writes
    // dates, the leads of the first second and the last minute, nothing of the days around.
    void catalogueReports_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        // Whole table cells are compared so that each count is tied to its code: Fair 3, Web 4,
        // and 7 as their sum.
        QTest::newRow("Ad Campaign Summary") << "Ad Campaign Summary"
                                             << QStringList{"<td>Fair</td><td align=\"right\">3</td>",
                                                            "<td>Web</td><td align=\"right\">4</td>",
                                                            "<b>7</b>"}
                                             << QStringList{"{{"};
        // The date and time are those of Evans and Fox in the German short form. Orphan must be
        // missing because its rep does not exist.
        QTest::newRow("Lead List") << "Lead List" << QStringList{"Adams", "Fox", "Ann Reed", "31.03.24 23:59"}
                                   << QStringList{"Feb", "April", "Orphan", "{{"};
        // The 6 are the March leads of Ann Reed; the seventh lead of the month is Orphan.
        QTest::newRow("Lead Summary") << "Lead Summary"
                                      << QStringList{"<td>Ann Reed</td><td>- New -</td><td align=\"right\">6</td>"}
                                      << QStringList{"{{"};
        QTest::newRow("Mailing Labels") << "Mailing Labels" << QStringList{"f Adams", "f Fox", "f Orphan"}
                                        << QStringList{"Feb", "April", "{{"};
    }

    void catalogueReports()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        const QString html = ReportCatalogue::Build(entry, day(1), day(31));
        // The labels page is let off because it has no heading of its own; every other report
        // shows its name in one.
        QVERIFY(html.contains(QStringLiteral("<h2>") + entry + QStringLiteral("</h2>")) || entry == "Mailing Labels");
        if (entry != QLatin1String("Mailing Labels")) {
            // Holds because initTestCase made German the default locale; under another one the
            // same days would be written differently.
            QVERIFY(html.contains(QStringLiteral("<b>01.03.24</b> through <b>31.03.24</b>")));
        }
        // The missing fragment is the failure message, since the page itself is too long to tell
        // what was expected.
        for (const QString &s : shown)
            QVERIFY2(html.contains(s), qPrintable(s));
        for (const QString &s : notShown)
            QVERIFY2(!html.contains(s), qPrintable(s));
    }

    // One label more than a sheet holds. With three labels to a row, 30 fill ten rows and the last
    // one starts a second table.
    void labelsComeInSheetsOfThirty()
    {
        // The numbers are padded to two digits, L00 to L30, so that the pattern at the end matches
        // each label once.
        for (int i = 0; i < 31; ++i)
            insert(QStringLiteral("INSERT INTO Lead (lname, datein, repid) VALUES (?, '2024-06-03 12:00:00', ?)"),
                   {QStringLiteral("L%1").arg(i, 2, 10, QLatin1Char('0')), m_rep});
        const QString html = ReportCatalogue::Build(QStringLiteral("Mailing Labels"), day(3, 6), day(3, 6));
        QCOMPARE(html.count(QStringLiteral("<table")), 2);
        // Two sheets need a single break between them; one after the last sheet would print an
        // empty page.
        QCOMPARE(html.count(QStringLiteral("page-break-after: always")), 1);
        QCOMPARE(html.count(QStringLiteral("<tr>")), 11);   // ten rows, then one row of a single label
        QCOMPARE(html.count(QRegularExpression(QStringLiteral(">L\\d\\d<br>"))), 31);
    }

    // The labels' field-definition file lists the record set's columns and replaces an
    // older one, in the folder the per-user setting names.
    void labelsWriteTheirFieldDefinitions()
    {
        // Ends in a slash because the file name is appended to it directly.
        const QString folder = InstallSettings::DataFolder() + QStringLiteral("/fielddefs/");
        // Must be saved before the report is built, as that is when the folder is looked up.
        UserSettings::Save(UserSettings::Setting::FieldDefinitionFolder, folder);
        QDir().mkpath(folder);
        QFile old(folder + QStringLiteral("Labels.ttx"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Longer than the new content on purpose: writing over it without truncating would leave
        // old lines behind and spoil the line count below.
        old.write("an older file that is much longer than the new one will be, to show it is replaced\n"
                  "an older file that is much longer than the new one will be, to show it is replaced\n"
                  "an older file that is much longer than the new one will be, to show it is replaced\n"
                  "an older file that is much longer than the new one will be, to show it is replaced\n");
        // Closing flushes the text to disk before the report writes to the same file.
        old.close();
        // Only the file written along the way matters here, so the page is discarded.
        ReportCatalogue::Build(QStringLiteral("Mailing Labels"), day(1), day(31));
        QFile f(folder + QStringLiteral("Labels.ttx"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Skipping empty parts drops the piece after a final line break, so the 7 counted lines
        // are one for each column.
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 7);
        // The tab ends the name, so a longer one beginning with "lname" would not pass.
        QVERIFY(lines.first().startsWith(QStringLiteral("lname\t")));
        // The setting outlives this test, so it is removed for those that follow.
        UserSettings::Delete(UserSettings::Setting::FieldDefinitionFolder);
    }

    // Three leads print one a page in last-name order, each with only its own custom values.
    void leadPrint()
    {
        const qint64 size = insert(QStringLiteral("INSERT INTO LeadCustomColumns (columnname) VALUES ('Size')"));
        const auto value = [&](const QString &lead, const QString &v) {
            insert(QStringLiteral("INSERT INTO customdata (customdata, leadcustomid, leadid) VALUES (?, ?, ?)"),
                   {v, size, m_leads[lead]});
        };
        value(QStringLiteral("Fox"), QStringLiteral("size-of-fox"));
        value(QStringLiteral("Adams"), QStringLiteral("size-of-adams"));
        // Evans is not printed, so his value shows whether the values are limited to the chosen
        // leads.
        value(QStringLiteral("Evans"), QStringLiteral("size-of-evans"));
        int count = 0;
        // The ids go in as Fox, Carter, Adams, so the last-name order of the pages cannot come
        // from the list.
        const QString html = ReportCatalogue::BuildLeads(
            QStringLiteral("%1,%2,%3").arg(m_leads["Fox"]).arg(m_leads["Carter"]).arg(m_leads["Adams"]), &count);
        QCOMPARE(count, 3);
        const qsizetype adams = html.indexOf(QStringLiteral(">f Adams</h2>"));
        const qsizetype carter = html.indexOf(QStringLiteral(">f Carter</h2>"));
        const qsizetype fox = html.indexOf(QStringLiteral(">f Fox</h2>"));
        // indexOf gives -1 for a missing heading. Checking Adams against 0 covers all three,
        // because each later position has to be greater than the one before.
        QVERIFY(adams >= 0 && adams < carter && carter < fox);
        // Lying between the headings of Adams and Carter, the value is on the page of Adams.
        // Carter has no value, so one carried over from a neighbour would show up there.
        QVERIFY(html.indexOf(QStringLiteral("size-of-adams")) > adams);
        QVERIFY(html.indexOf(QStringLiteral("size-of-adams")) < carter);
        QVERIFY(html.indexOf(QStringLiteral("size-of-fox")) > fox);
        QVERIFY(!html.contains(QStringLiteral("size-of-evans")));
        // Three pages need two breaks; the first lead has none before it.
        QCOMPARE(html.count(QStringLiteral("page-break-before: always")), 2);
        QVERIFY(QFile::exists(ReportCatalogue::FieldDefinitionFolder() + QStringLiteral("LeadDetailFinal.ttx")));
    }

    // A lead's data is text in the report, never markup.
    void valuesAreEscaped()
    {
        // The name holds a tag and an ampersand. Escaping twice would turn "&lt;" into "&amp;lt;"
        // and fail the check as surely as not escaping at all.
        TestSupport::Exec(QStringLiteral("UPDATE Lead SET lname = '<b>Bold</b> & Co' WHERE leadid = ?"), {m_leads["Adams"]});
        const QString html = ReportCatalogue::Build(QStringLiteral("Lead List"), day(1), day(1));
        QVERIFY(html.contains(QStringLiteral("&lt;b&gt;Bold&lt;/b&gt; &amp; Co")));
    }

    void missingLayoutFailsTheRun()
    {
        // A folder that exists but holds no layouts; it is deleted when this object goes out of
        // scope.
        QTemporaryDir empty;
        ReportTemplate::SetFolder(empty.path());
        try {
            ReportCatalogue::Build(QStringLiteral("Lead List"), day(1), day(31));
            QFAIL("a report without its layout was built");
        } catch (const TwError &e) {
            // The failure is reported under the name of the run, and the text names the file that
            // could not be found.
            QCOMPARE(e.source(), QStringLiteral("Run Reports"));
            QVERIFY(e.description().contains(QStringLiteral("Lead List.html")));
        }
        // Puts the shipped layouts back for any test that runs after this one.
        ReportTemplate::SetFolder(QStringLiteral(TW_REPORTS_DIR));
    }
};

TW_TEST_MAIN_CORE(TestReports)
#include "tst_reports.moc"
