// The text import below the wizard: values as stored, skipped lines, assignment, the text
// map and its matching, and Finish as one transaction.

#include "delimitedreader.h"
#include "leadfixture.h"
#include "testsupport.h"
#include "textleadimport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace LeadFixture;

namespace {
using Rows = QList<TextLeadImport::FieldRow>;

// Matches each lead field or custom field, by caption, to a file heading.
Rows Matched(const QHash<QString, QString> &captionToHeading)
{
    // Starts from the full table, so fields not named in the hash keep the "no column" entry they
    // come with. A caption the table does not have is passed over without an error, so a misspelt
    // one shows up just as a missing value.
    Rows rows = TextLeadImport::MatchingRows();
    for (auto &row : rows)
        if (captionToHeading.contains(row.caption))
            row.fileColumn = captionToHeading.value(row.caption);
    return rows;
}

// The columns are put into the statement as text, so expressions work too. Cells are joined by "|"
// with NULL shown as "<null>", and ordering by id gives the leads in the order they were stored.
QStringList LeadRows(const QString &columns)
{
    return TestSupport::Rows(GetConnection(), QStringLiteral("SELECT %1 FROM Lead ORDER BY leadid").arg(columns));
}

// Joins each custom value to its lead's last name and its column's name, so the expectations need
// no ids. A custom field without a stored row does not appear at all.
QStringList CustomRows()
{
    QStringList out;
    QSqlQuery q = RecordStore::Select(GetConnection(),
                                      QStringLiteral("SELECT l.lname, c.columnname, d.customdata FROM customdata d "
                                                     "JOIN Lead l ON l.leadid = d.leadid "
                                                     "JOIN LeadCustomColumns c ON c.leadcustomid = d.leadcustomid "
                                                     "ORDER BY d.customdataid"),
                                      {}, QStringLiteral("test"));
    while (q.next())
        out << QStringLiteral("%1|%2|%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    return out;
}

// Gives the pairs as "heading->field" in the order of their ids, the order in which they were
// inserted.
QStringList MapPairs(qint64 mapId)
{
    QStringList out;
    QSqlQuery q = RecordStore::Select(GetConnection(),
                                      QStringLiteral("SELECT sourcecolname, destcolname FROM ImportMapColumns "
                                                     "WHERE importmapid = ? ORDER BY importmapcolumnid"),
                                      {mapId}, QStringLiteral("test"));
    while (q.next())
        out << q.value(0).toString() + QLatin1String("->") + q.value(1).toString();
    return out;
}
} // namespace

// Finish is driven directly with a file written by the test, a matching table and the map
// settings, and the result is read back with SQL. The helpers below supply the file and the
// settings.
class TestTextLeadImport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Id of the rep that a lead gets when no assignment is asked for; init reads it anew for each
    // test's database.
    qint64 m_systemRep = 1;

    // The file is opened without the text flag, so line endings reach the reader exactly as the
    // test wrote them. It is closed on return, which puts the bytes on disk before the import
    // opens the path.
    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }

    // An id of 0 makes Finish store a new map; any other id updates that stored map. The path need
    // not be the one the map was stored with.
    TextLeadImport::MapSettings Map(const QString &path, qint64 mapId = 0)
    {
        TextLeadImport::MapSettings map;
        map.mapId = mapId;
        map.description = QStringLiteral("Web list");
        map.path = path;
        map.folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
        map.campaign = QStringLiteral("Spring Mailer");
        return map;
    }

private slots:
    void init()
    {
        TestSupport::FreshDatabase();
        // The owner code set here is the one expected again on the imported leads.
        setSettings(QStringLiteral("ABCDEF0123456789ABCDEF0123456789"), 0, QStringLiteral("me@example.org"));
        // Budget and Source are the two custom fields that end up as the last rows of the matching
        // table.
        exec("INSERT INTO LeadCustomColumns (columnname, leadtypeid) VALUES ('Budget', 1), ('Source', 1)");
        exec("INSERT INTO LeadCampaign (leadcode) VALUES ('Spring Mailer')");
        m_systemRep = count("SELECT repid FROM Rep WHERE issystem <> 0");
    }

    void matchingTableHasLeadThenCustomRows()
    {
        const Rows rows = TextLeadImport::MatchingRows();
        // Sixteen lead fields, indexes 0 to 15, come before the two custom ones. Other tests rely
        // on these positions, so a new lead field moves them.
        QCOMPARE(rows.size(), 18);
        QCOMPARE(rows.first().destination, QStringLiteral("fname"));
        QCOMPARE(rows.at(15).caption, QStringLiteral("Current State"));
        // An unmatched row holds the NoColumn marker, and a custom row also carries the id of its
        // column definition.
        QCOMPARE(rows.at(16), (TextLeadImport::FieldRow{TextLeadImport::NoColumn(), "Budget", "Budget", true,
                                                         count("SELECT leadcustomid FROM LeadCustomColumns WHERE columnname = 'Budget'")}));
    }

    void importedValuesAsStored()
    {
        // Longer than a custom value may be: 254 of the 300 characters are expected back.
        const QByteArray longValue(300, 'x');
        // Besides three leads the file holds a line with three of its six values, an empty line
        // and a line of nothing but commas. The short line is imported, and the other two count
        // neither as imported nor as skipped.
        const QString path = WriteFile("leads.csv",
                                       "First,Last,State,E-mail,Budget,Source\r\n"
                                       "JOHN,SMITH,NY,John@Example.COM,  big   money ,web\r\n"
                                       "anna,\"o'neil, jr\",ca\r\n"
                                       "\r\n"
                                       ",,,,,\r\n"
                                       "bob,stone,tx,,"
                                       + longValue + ",\r\n");
        const Rows rows = Matched({{"First Name", "First"}, {"Last Name", "Last"}, {"State", "State"},
                                   {"Email", "E-mail"}, {"Budget", "Budget"}, {"Source", "Source"}});
        // The first flag asks for the map alone without leads, the second for lead assignment;
        // both are off here.
        const auto outcome = TextLeadImport::Finish(rows, QLatin1Char(','), Map(path), false, false);
        QCOMPARE(outcome.imported, 3);
        QCOMPARE(outcome.skipped, 0);
        QCOMPARE(TextLeadImport::ResultText(outcome), QStringLiteral("Leads Imported Successfully"));

        const QString fixed = QStringLiteral("|Text Import|ABCDEF0123456789ABCDEF0123456789|Spring Mailer|%1").arg(m_systemRep);
        // Email is matched, so a lead without one gets a single blank. City is not matched to any
        // heading and stays NULL.
        QCOMPARE(LeadRows("fname, lname, state, email, city, reserved2, ownercode, leadcode, repid"),
                 (QStringList{"John|Smith|NY|John@Example.COM|<null>" + fixed,
                              "Anna|O'neil, Jr|CA| |<null>" + fixed,
                              "Bob|Stone|TX| |<null>" + fixed}));
        // Three leads with three different tracking ids, so none is shared within one import.
        QCOMPARE(count("SELECT COUNT(DISTINCT trackingid) FROM Lead"), 3);
        // Empty custom values store no row, so Anna has none and Bob has no Source. Outer blanks
        // go, while those inside "big   money" stay.
        QCOMPARE(CustomRows(), (QStringList{"Smith|Budget|big   money", "Smith|Source|web",
                                            "Stone|Budget|" + QString(254, 'x')}));
    }

    // Each lead column is tidied as the lead window tidies it when its box is left; custom
    // values are trimmed and otherwise as the file gives them.
    void valuesKeepWhatTheyMean_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("stored");
        QTest::newRow("first name") << "First Name" << "  mARY ann " << "Mary Ann";
        QTest::newRow("address") << "Address1" << "12 MAIN STREET" << "12 Main Street";
        QTest::newRow("city") << "City" << "new york" << "New York";
        QTest::newRow("county") << "County" << "HILLSBOROUGH" << "Hillsborough";
        // A two-letter state becomes upper case, while a longer one is treated as a name, so "NEW
        // hampshire" turns into "New Hampshire".
        QTest::newRow("state code") << "State" << "nh" << "NH";
        QTest::newRow("state code in capitals") << "State" << "NH" << "NH";
        QTest::newRow("state name") << "State" << "NEW hampshire" << "New Hampshire";
        // Country is left alone, otherwise USA would become "Usa".
        QTest::newRow("country") << "Country" << "USA" << "USA";
        QTest::newRow("zip") << "Zip" << " 03101-ab " << "03101-ab";
        QTest::newRow("e-mail") << "Email" << "maria.lopez@Example.com" << "maria.lopez@Example.com";
        QTest::newRow("phone") << "Home Phone" << "603-555-0100 EXT 2" << "603-555-0100 EXT 2";
        QTest::newRow("region") << "Region Code" << "NE-east" << "NE-east";
        QTest::newRow("stage") << "Current State" << "hot LEAD" << "hot LEAD";
        QTest::newRow("custom value") << "Budget" << " big MONEY " << "big MONEY";
    }

    void valuesKeepWhatTheyMean()
    {
        QFETCH(QString, field);
        QFETCH(QString, raw);
        QFETCH(QString, stored);
        // The value is put in quotes, so a comma in a new case would not split it, and the second
        // column is never matched.
        const QString path = WriteFile("tidy.csv", "Value,Other\n\"" + raw.toUtf8() + "\",x\n");
        const Rows rows = Matched({{field, "Value"}});
        TextLeadImport::Finish(rows, QLatin1Char(','), Map(path), false, false);
        // The matching row tells where to look: a custom value has its own table, a lead value the
        // column named by the row's destination.
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto &r) { return r.caption == field; });
        const QString got = row->custom ? value("SELECT customdata FROM customdata").toString()
                                        : value(QStringLiteral("SELECT %1 FROM Lead").arg(row->destination)).toString();
        QCOMPARE(got, stored);
    }

    // Covers assignment and sending as separate requests: which rep the lead gets, the progress
    // labels, the queued recipients and the closing text.
    void assignmentOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("assign");
        QTest::addColumn<bool>("send");
        QTest::addColumn<QString>("address");   // Rita's
        QTest::addColumn<QString>("rep");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("queued");  // recipients of the queue rows
        QTest::addColumn<QString>("told");        // the end message
        // The label shows the name as it is in the file, "ann", not the stored "Ann".
        const QStringList assigning{"Importing lead: ann", "Importing data: big", "Determining Lead Assignment", "Imported"};
        QTest::newRow("assigned and sent")
            << true << true << "rita@example.org" << "Rita" << assigning << QStringList{"rita@example.org"}
            << "Leads Imported Successfully\r\n\r\n1 Lead placed into Outbox for submission";
        // A missing address stops the sending but not the assignment: Rita keeps the lead, the
        // queue stays empty and the closing text says so.
        QTest::newRow("sent, rep without address")
            << true << true << "" << "Rita" << assigning << QStringList()
            << "Leads Imported Successfully\r\n\r\nAt least one Lead could NOT be sent because either invalid "
               "Sales Rep OR email address";
        QTest::newRow("assigned only") << true << false << "rita@example.org" << "Rita" << assigning << QStringList()
                                       << "Leads Imported Successfully";
        // The rule matches this lead too, but without the request it stays with the unassigned rep
        // and the assignment label is not shown.
        QTest::newRow("not assigned") << false << false << "rita@example.org" << "-Unassigned-"
                                      << QStringList{"Importing lead: ann", "Importing data: big", "Imported"}
                                      << QStringList() << "Leads Imported Successfully";
    }

    void assignmentOnlyWhenAsked()
    {
        QFETCH(bool, assign);
        QFETCH(bool, send);
        QFETCH(QString, address);
        QFETCH(QString, rep);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, queued);
        QFETCH(QString, told);
        exec("UPDATE GeneralInfo SET AutoAssign = 2");
        const qint64 rita = addRep("Rita", "Rep", 3, 0, address);
        // The rule looks for State equal to NY, which is the state in the file's only line.
        exec("INSERT INTO AutoAssignments (description, tablename, columnname, operator, columnvalue) "
             "VALUES ('NY', 'Lead', 'State', 'Equals', 'NY')");
        // The highest id is that of the rule just inserted, so Rita is attached to it.
        exec("INSERT INTO Autoreps (autoassignid, repid, noassigns) VALUES ((SELECT MAX(autoassignid) FROM AutoAssignments), ?, 0)",
             {rita});
        const QString path = WriteFile("assign.csv", "fn,ln,st,budget\nann,lee,NY,big\n");
        QStringList progress;
        // The callback collects the labels in the order they are reported. The empty braces leave
        // the hold control at its defaults, and the last argument asks for sending.
        const auto outcome = TextLeadImport::Finish(
            Matched({{"First Name", "fn"}, {"Last Name", "ln"}, {"State", "st"}, {"Budget", "budget"}}), QLatin1Char(','),
            Map(path), false, assign, [&](const QString &label, qint64, qint64) { progress << label; }, {}, send);
        QCOMPARE(value("SELECT r.firstname FROM Lead l JOIN Rep r ON r.repid = l.repid WHERE l.lname = 'Lee'").toString(),
                 rep);
        // The whole list is compared, so a label that is missing, repeated or out of order fails
        // the test.
        QCOMPARE(progress, labels);
        QCOMPARE(TestSupport::Column(QStringLiteral("SELECT recipientsemail FROM OutboundLeadQueue")), queued);
        QCOMPARE(TextLeadImport::ResultText(outcome), told);
    }

    void refusedLineIsSkippedAndCounted()
    {
        // The refusal comes from the custom value and not from the lead row, so a line fails after
        // part of it could already be stored.
        exec("CREATE TRIGGER refuse_bad BEFORE INSERT ON customdata WHEN NEW.customdata = 'Bad' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        const QString path = WriteFile("bad.csv", "fn,ln,budget\na,one,ok\nb,two,bad\nc,three,ok\n");
        const auto outcome = TextLeadImport::Finish(
            Matched({{"First Name", "fn"}, {"Last Name", "ln"}, {"Budget", "budget"}}), QLatin1Char(','), Map(path),
            false, false);
        // A refused line does not end the import: the line after it is still read and stored.
        QCOMPARE(outcome.imported, 2);
        QCOMPARE(outcome.skipped, 1);
        // Nothing of the refused line stays, not even its lead row.
        QCOMPARE(LeadRows("lname"), (QStringList{"One", "Three"}));
        QVERIFY(TextLeadImport::ResultText(outcome).contains(QLatin1String("skipped")));
    }

    void refusedMapStoresNoLead()
    {
        // A refused map, unlike a refused line, has to fail the whole import, because leads and
        // map are stored as one change.
        exec("CREATE TRIGGER refuse_map BEFORE INSERT ON ImportMap BEGIN SELECT RAISE(ABORT, 'refused'); END");
        const QString path = WriteFile("m.csv", "fn,ln\na,b\n");
        QVERIFY_THROWS_EXCEPTION(TwError, TextLeadImport::Finish(Matched({{"First Name", "fn"}, {"Last Name", "ln"}}),
                                                                 QLatin1Char(','), Map(path), false, false));
        // If leads had been kept here, the retry below would store them a second time.
        QCOMPARE(count("SELECT COUNT(*) FROM Lead"), 0);
        // A retry after the cause is gone imports the file once.
        exec("DROP TRIGGER refuse_map");
        TextLeadImport::Finish(Matched({{"First Name", "fn"}, {"Last Name", "ln"}}), QLatin1Char(','), Map(path), false, false);
        QCOMPARE(count("SELECT COUNT(*) FROM Lead"), 1);
    }

    // A file the reader refuses is reported with its line, and nothing of it is stored:
    // no lead, no custom value, no map.
    void malformedFileStoresNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("line");
        QByteArray unclosed("fn,ln,budget\nann,lee,1\nbob,\"open,2\n");
        for (int i = 0; i < 998; ++i)
            unclosed += "cy,day,3\n";
        QTest::newRow("quote never closed") << unclosed << 3;
        // The value is one character over the limit and stands on the fourth line, after two good
        // leads that must not be kept either.
        QTest::newRow("value past the limit")
            << QByteArray("fn,ln,budget\nann,lee,1\nbob,lee,1\ncy,") + QByteArray(DelimitedReader::MaxFieldLength + 1, 'x')
                   + ",1\n"
            << 4;
        // A line of nothing but commas has only empty values, so it passes the limit for a value
        // and is refused by the one for a whole line.
        QTest::newRow("line past the limit")
            << QByteArray("fn,ln,budget\nann,lee,1\n") + QByteArray(DelimitedReader::MaxRecordLength + 1, ',') << 3;
    }

    void malformedFileStoresNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        const QString path = WriteFile("hostile.csv", bytes);
        // Caught by hand because both the number and the text of the error are checked, which the
        // exception macro does not do.
        try {
            TextLeadImport::Finish(Matched({{"First Name", "fn"}, {"Last Name", "ln"}, {"Budget", "budget"}}),
                                   QLatin1Char(','), Map(path), false, false);
            QFAIL("the file was imported");
        } catch (const TwError &e) {
            QCOMPARE(e.number(), DelimitedReader::MalformedFile);
            QVERIFY2(e.description().contains(QStringLiteral("line %1 ").arg(line), Qt::CaseInsensitive),
                     qPrintable(e.description()));
            QVERIFY2(e.description().contains(QLatin1String("Nothing was imported")), qPrintable(e.description()));
        }
        // One sum covers the three tables. It is 0 only when none has a row, as counts cannot be
        // negative; type 3 marks a text map.
        QCOMPARE(count("SELECT (SELECT COUNT(*) FROM Lead) + (SELECT COUNT(*) FROM customdata) "
                       "+ (SELECT COUNT(*) FROM ImportMap WHERE maptype = 3)"),
                 0);
    }

    // One-line fields never hold a line break: each becomes a blank (CR LF as one). A custom
    // value (notes) keeps its lines.
    void lineBreaksInValuesBecomeBlanks_data()
    {
        // The third column holds the value with its quotes, as it goes into the file. An empty
        // column name means that the value is looked up among the custom ones.
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QByteArray>("quoted");
        QTest::addColumn<QString>("stored");
        // CR LF gives one blank and not two, so both parts end up on a single line.
        QTest::newRow("e-mail with a second address")
            << "Email" << "email" << QByteArray("\"Ann@a.example\r\nBcc: Eve@b.example\"")
            << "Ann@a.example Bcc: Eve@b.example";
        // A lone CR and a lone LF each become a blank as well.
        QTest::newRow("address over lines") << "Address1" << "address1" << QByteArray("\"1 High St\rFlat 2\nRear\"")
                                            << "1 High St Flat 2 Rear";
        // The break turns into a blank first and is then trimmed away at the end, so "Lee" has no
        // trailing blank.
        QTest::newRow("break at the end trimmed") << "Last Name" << "lname" << QByteArray("\"Lee\r\n\"") << "Lee";
        // The last hexadecimal escape ends before the Y because that is no hexadecimal digit. A
        // city starting with A to F would need the literal split in two.
        QTest::newRow("unicode line separator") << "City" << "city" << QByteArray("\"New\xE2\x80\xA8York\"")
                                                << "New York";
        // The mixed line endings and the empty line must come back unchanged.
        QTest::newRow("custom value keeps its lines")
            << "Budget" << "" << QByteArray("\"Call after 5\r\nask for Ann\n\nNo Fridays\"")
            << "Call after 5\r\nask for Ann\n\nNo Fridays";
    }

    void lineBreaksInValuesBecomeBlanks()
    {
        QFETCH(QString, caption);
        QFETCH(QString, column);
        QFETCH(QByteArray, quoted);
        QFETCH(QString, stored);
        // The value is quoted, so the breaks inside it do not end the record, and the file still
        // holds one lead.
        const QString path = WriteFile("breaks.csv", "fn,v\r\nann," + quoted + "\r\n");
        TextLeadImport::Finish(Matched({{"First Name", "fn"}, {caption, "v"}}), QLatin1Char(','), Map(path), false,
                               false);
        const QString actual = column.isEmpty() ? value("SELECT customdata FROM customdata").toString()
                                                : value(QStringLiteral("SELECT %1 FROM Lead").arg(column)).toString();
        QCOMPARE(actual, stored);
    }

    void mapKeepsEveryMatchedColumn()
    {
        // "Zip" is blank in the first two lines; a heading matched twice keeps its first field.
        const QString path = WriteFile("map.txt", "fn\tln\tzip:\tb\n\t\t\t\n\t\t\t\n");
        // First and last name both take the heading "fn", so only "fn->fname" is stored. "zip:"
        // loses its colon on the way into the map.
        Rows rows = Matched({{"First Name", "fn"}, {"Last Name", "fn"}, {"Zip", "zip:"}, {"Budget", "b"}});
        auto map = Map(path);
        map.tab = true;
        map.autoScan = true;
        // With the first flag on, the map is stored and the file's lines are not imported, hence
        // no leads below.
        const auto outcome = TextLeadImport::Finish(rows, QLatin1Char('\t'), map, true, false);
        QCOMPARE(count("SELECT COUNT(*) FROM Lead"), 0);
        QCOMPARE(MapPairs(outcome.mapId), (QStringList{"fn->fname", "zip->zip", "b->Budget"}));
        // The tab setting is stored as the word TAB in searchon, and the automatic scan as 1.
        QCOMPARE(value("SELECT mapname || '|' || searchon || '|' || maptype || '|' || leadcode || '|' || autosearch "
                       "FROM ImportMap WHERE mapid = ?", {outcome.mapId}).toString(),
                 QStringLiteral("Web list|TAB|3|Spring Mailer|1"));

        // Saved again under its id, the map is updated in place with the new pairs.
        rows = Matched({{"First Name", "fn"}, {"Last Name", "ln"}});
        TextLeadImport::Finish(rows, QLatin1Char('\t'), Map(path, outcome.mapId), true, false);
        QCOMPARE(count("SELECT COUNT(*) FROM ImportMap"), 1);
        // Zip and Budget are fields of the table that are no longer matched, so their pairs go.
        QCOMPARE(MapPairs(outcome.mapId), (QStringList{"fn->fname", "ln->lname"}));
    }

    // Saving a stored map again keeps the rows of unchanged pairs under their ids and the
    // pairs of fields the table does not list; without a file read nothing of them changes.
    void savedAgainKeepsStoredPairs_data()
    {
        QTest::addColumn<bool>("fileRead");
        QTest::addColumn<QString>("cityHeading");
        QTest::addColumn<QStringList>("pairs");
        // City is unmatched in the table, yet its pair stays: without a file there were no
        // headings to match against.
        QTest::newRow("no file read")
            << false << "[ None ]" << QStringList{"1:First->fname", "2:Last->lname", "3:Town->city", "4:Shoe->Shoe size"};
        QTest::newRow("file read, unchanged")
            << true << "Town" << QStringList{"1:First->fname", "2:Last->lname", "3:Town->city", "4:Shoe->Shoe size"};
        // The pair for city changes its heading, so row 3 goes and a new row 5 takes its place.
        // "Shoe size" is no field of the table, and its pair is left alone.
        QTest::newRow("file read, city from another heading")
            << true << "City" << QStringList{"1:First->fname", "2:Last->lname", "4:Shoe->Shoe size", "5:City->city"};
    }

    void savedAgainKeepsStoredPairs()
    {
        QFETCH(bool, fileRead);
        QFETCH(QString, cityHeading);
        QFETCH(QStringList, pairs);
        // The stored map points to a file that does not exist, as it would after the user has
        // moved it.
        exec("INSERT INTO ImportMap (mapname, searchon, searchfortext, lasttextfilename, maptype, leadcode) "
             "VALUES ('Old list', 'COMMA', '/gone/;', '/gone/old.csv', 3, 'Spring Mailer')");
        const qint64 mapId = count("SELECT MAX(mapid) FROM ImportMap");
        exec("INSERT INTO ImportMapColumns (importmapid, sourcecolname, destcolname) VALUES (?, 'First', 'fname'), "
             "(?, 'Last', 'lname'), (?, 'Town', 'city'), (?, 'Shoe', 'Shoe size')",
             {mapId, mapId, mapId, mapId});
        const qint64 firstId = count("SELECT MIN(importmapcolumnid) FROM ImportMapColumns");
        // Both Town and City are headings of this file, so keeping or changing the city pair is
        // decided by the matching and not by a missing column.
        auto map = Map(WriteFile("now.csv", "First,Last,Town,City\n"), mapId);
        map.fileRead = fileRead;
        TextLeadImport::Finish(Matched({{"First Name", "First"}, {"Last Name", "Last"}, {"City", cityHeading}}),
                               QLatin1Char(','), map, true, false);
        QStringList shown;
        QSqlQuery q = RecordStore::Select(GetConnection(),
                                          "SELECT importmapcolumnid, sourcecolname, destcolname FROM ImportMapColumns "
                                          "WHERE importmapid = ? ORDER BY importmapcolumnid",
                                          {mapId}, "test");
        // Subtracting the first id and adding 1 makes the numbers independent of the real ids: the
        // third stored row shows as 3.
        while (q.next())
            shown << QStringLiteral("%1:%2->%3").arg(q.value(0).toLongLong() - firstId + 1).arg(q.value(1).toString(),
                                                                                           q.value(2).toString());
        QCOMPARE(shown, pairs);
    }

    void storedMapMatchesReorderedAndColonHeadings()
    {
        // The pairs are in another order than the file's headings, and "Gone" is not in the file.
        const QList<std::pair<QString, QString>> pairs{{"Last", "lname"}, {"Phone", "hphone"}, {"First", "fname"},
                                                      {"Gone", "Budget"}};
        const QString path = WriteFile("reordered.csv", "Phone:,first,LAST\n555,amy,wu\n");
        const auto preview = TextLeadImport::ReadPreview(path, QLatin1Char(','), 10);
        // The preview gives the headings as written, with colon and case.
        QCOMPARE(preview.headings, (QStringList{"Phone:", "first", "LAST"}));
        Rows rows = TextLeadImport::MatchingRows();
        // Headings are compared without case and closing colon, so "Phone" finds "Phone:" and
        // "Last" finds "LAST". The row takes the file's spelling, which the import then looks up.
        TextLeadImport::ApplyMapColumns(rows, pairs, preview.headings);
        QCOMPARE(rows.at(0).fileColumn, QStringLiteral("first"));
        QCOMPARE(rows.at(1).fileColumn, QStringLiteral("LAST"));
        QCOMPARE(rows.at(7).fileColumn, QStringLiteral("Phone:"));
        // A stored pair the file lacks still shows, as when the map's file is gone.
        QCOMPARE(rows.at(16).fileColumn, QStringLiteral("Gone"));
        // Budget is still matched to a heading the file lacks, and the lead is imported all the
        // same.
        TextLeadImport::Finish(rows, QLatin1Char(','), Map(path), false, false);
        QCOMPARE(LeadRows("fname, lname, hphone"), QStringList{"Amy|Wu|555"});
    }

    // A hold asked while the lines are written gives the transaction back before it waits:
    // another connection writes meanwhile without waiting and sees none of the leads. Going
    // on imports the whole file once; stopping stores nothing.
    void holdWaitsWithoutALock_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("goes on") << false;
        QTest::newRow("stopped") << true;
    }

    void holdWaitsWithoutALock()
    {
        QFETCH(bool, stop);
        QByteArray file("fn,ln\r\n");
        // Each line has its own last name, lee0 to lee49, so a line stored twice after the hold
        // would show in the distinct count.
        for (int i = 0; i < 50; ++i)
            file += "ann,lee" + QByteArray::number(i) + "\r\n";
        const QString path = WriteFile("held.csv", file);
        bool asked = false;
        bool released = false;
        int holds = 0;
        bool otherWrote = false;
        // They start at -1 so that a count that was never taken cannot pass for the expected 0.
        qint64 seenByOther = -1, seenByImport = -1;
        TextLeadImport::Control control;
        // Asked once ten lines are written in the import's transaction (this connection).
        control.holdAsked = [&] {
            // Once true, the request stays true although the rollback brings the count back to 0.
            // After the hold, released turns it off, otherwise the second pass would ask again at
            // ten leads.
            asked = asked || count("SELECT COUNT(*) FROM Lead") >= 10;
            return asked && !released;
        };
        control.held = [&] {
            ++holds;
            released = true;
            // This is the import's own connection, which would see its uncommitted leads, so 0
            // means that they were rolled back before the wait.
            seenByImport = count("SELECT COUNT(*) FROM Lead");
            {
                // The braces end the life of the connection object and its query before
                // removeDatabase is called; Qt warns of a connection still in use otherwise.
                QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
                other.setDatabaseName(GetConnection().databaseName());
                // Fails at once where a lock is held.
                other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
                if (other.open()) {
                    QSqlQuery q(other);
                    // The insert needs SQLite's write lock, so it succeeds only if the import has
                    // let go of its own.
                    otherWrote = q.exec(QStringLiteral("INSERT INTO LeadCampaign (leadcode) VALUES ('Held')"));
                    if (q.exec(QStringLiteral("SELECT COUNT(*) FROM Lead")) && q.next())
                        seenByOther = q.value(0).toLongLong();
                }
                other.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
            // True ends the import, false lets it begin again.
            return stop;
        };
        const auto outcome = TextLeadImport::Finish(Matched({{"First Name", "fn"}, {"Last Name", "ln"}}),
                                                    QLatin1Char(','), Map(path), false, false, {}, control);
        QCOMPARE(holds, 1);
        QCOMPARE(seenByImport, 0);
        QCOMPARE(seenByOther, 0);
        QVERIFY(otherWrote);
        QCOMPARE(outcome.stopped, stop);
        QCOMPARE(outcome.imported, stop ? 0 : 50);
        QCOMPARE(count("SELECT COUNT(*) FROM Lead"), stop ? 0 : 50);
        // Fifty different names together with fifty rows mean that the second pass started from
        // the first line without storing any twice.
        QCOMPARE(count("SELECT COUNT(DISTINCT lname) FROM Lead"), stop ? 0 : 50);
        // The map belongs to the same transaction and is missing too after a stop.
        QCOMPARE(count("SELECT COUNT(*) FROM ImportMap"), stop ? 0 : 1);
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("error");
        // "Name" and "NAME" count as the same heading, in line with the matching, which ignores
        // case.
        QTest::newRow("repeated heading") << QByteArray("Name,city,NAME\n") << int(TwErr::DuplicateKey);
        // Empty bytes stand for a file that is never written.
        QTest::newRow("missing file") << QByteArray() << int(TwErr::Fail);
        QTest::newRow("unclosed quote in the heading") << QByteArray("fn,\"ln\nann,lee\n") << int(DelimitedReader::MalformedFile);
        // A hundred thousand headings are checked at once, the repeat at the very end found.
        QByteArray wide;
        // The list ends in a comma, so the "H0" added below is a heading of its own and repeats
        // the very first one in another case.
        for (int i = 0; i < 100000; ++i)
            wide += "h" + QByteArray::number(i) + ",";
        QTest::newRow("repeated heading after 100,000 columns") << wide + "H0\n" << int(TwErr::DuplicateKey);
    }

    void unreadableFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, error);
        // A path that was not written gives the missing file, as init does not empty the folder
        // but no test uses this name.
        const QString path = bytes.isEmpty() ? m_dir.filePath("nothing.csv") : WriteFile("dup.csv", bytes);
        try {
            TextLeadImport::ReadPreview(path, QLatin1Char(','), 5);
            // Reached when the preview accepts the file; without it such a case would pass
            // unnoticed.
            QFAIL("no error raised");
        } catch (const TwError &e) {
            QCOMPARE(e.number(), error);
        }
    }
};

TW_TEST_MAIN_CORE(TestTextLeadImport)
#include "tst_textleadimport.moc"
