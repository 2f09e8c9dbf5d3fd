// The e-mail import map below its editor: the save checks in their order, labels and search
// texts in the form the mail engine reads them, the map with its pairs and rules stored as
// one change, and a campaign rule's condition rows as stored columns.

#include "emailimportmap.h"
#include "importmap.h"
#include "importmaps.h"
#include "leadimportrule.h"
#include "testsupport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QtTest>

using Form = EmailImportMap::Form;
using Condition = EmailImportMap::Condition;

namespace {
// A form that passes every check; each case below breaks one thing.
Form GoodForm()
{
    // The folder switch is left at its default, off, so the form passes without an IMAP folder;
    // the folder cases turn it on.
    Form f;
    f.description = QStringLiteral("Web form");
    f.searchOn = QStringLiteral("Subject:");
    f.searchText = QStringLiteral("New lead");
    f.campaign = QStringLiteral("Web");
    f.format = 1;
    f.rows = {{QStringLiteral("First Name"), QStringLiteral("fname")}, {QStringLiteral("Last Name"), QStringLiteral("lname")}};
    return f;
}

// Gives the stored pairs as "label=column" in the order of their ids, which is the order they were
// inserted in, so a comparison also checks the sequence.
QStringList Pairs(qint64 mapId)
{
    QStringList out;
    QSqlQuery q = RecordStore::Select(GetConnection(),
                                      QStringLiteral("SELECT sourcecolname, destcolname FROM ImportMapColumns "
                                                     "WHERE importmapid=? ORDER BY Importmapcolumnid"),
                                      {mapId}, QStringLiteral("test"));
    while (q.next())
        out << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
    return out;
}

// Gives each stored rule as nine cells joined by "|". An unused column holds a single blank, not
// NULL or empty text, and therefore shows as "| |".
QStringList Rules(qint64 mapId)
{
    QStringList out;
    QSqlQuery q = RecordStore::Select(GetConnection(),
                                      QStringLiteral("SELECT leadcode, col1, val1, op1, col2, val2, op2, col3, val3 "
                                                     "FROM leadimportrules WHERE mapid=? ORDER BY id"),
                                      {mapId}, QStringLiteral("test"));
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 9; ++i)
            cells << q.value(i).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// A new map of the form with two rules, stored.
std::shared_ptr<Importmap> StoredMap(const Form &form)
{
    // Shared because the callers go on editing and saving the same object, while some keep just
    // its id and read the rest from the database.
    auto map = std::make_shared<Importmap>();
    EmailImportMap::Fill(*map, form);
    // Create takes the three field and value pairs first and the two connectors after them, unlike
    // the stored order. In the second rule "And" comes ninth here, yet is read back between NY and
    // Zip.
    map->RulesObject().Create(QStringLiteral("Spring"), 0, QStringLiteral("City"), QStringLiteral("Dover"), QString(" "),
                              QString(" "), QString(" "), QString(" "), QString(" "), QString(" "), 0, false);
    map->RulesObject().Create(QStringLiteral("Autumn"), 0, QStringLiteral("State"), QStringLiteral("NY"),
                              QStringLiteral("Zip"), QStringLiteral("10001"), QString(" "), QString(" "),
                              QStringLiteral("And"), QString(" "), 0, false);
    map->SaveWhole();
    return map;
}
} // namespace

// Most cases work on plain forms and texts; those that store a map read the tables back with SQL
// instead of trusting the object that saved them.
class TestEmailImportMap : public QObject
{
    Q_OBJECT

private slots:
    // The tests count rows in whole tables, so each has to start from a fresh database.
    void init() { TestSupport::FreshDatabase(); }

    // Each row names the part to break and the refusal expected for it. The last column is the
    // zero-based index of the mapping row at fault, or -1 where the refusal concerns the form as a
    // whole.
    void checksInOrder_data()
    {
        QTest::addColumn<QString>("breakWhat");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        const QString save = QStringLiteral("Can NOT Save Mapping record");
        // With everything empty several checks would fail, so getting the description message
        // shows that this check comes first.
        QTest::newRow("everything empty") << "all" << save << "Please enter a Description for this Mapping" << -1;
        QTest::newRow("no search on") << "searchOn" << save << "Please select a Search On value for this Mapping" << -1;
        QTest::newRow("no campaign") << "campaign" << save << "Please select a Lead Campaign value for this Mapping" << -1;
        // The text is not empty but holds nothing besides blanks and semicolons, which counts as
        // no search text.
        QTest::newRow("search text of separators") << "searchText" << save
                                                   << "Please enter a Search For Text value for this Mapping" << -1;
        QTest::newRow("no format") << "format" << save << "Please select a Format value for this Mapping" << -1;
        QTest::newRow("imap without folder") << "folder" << save << "Please select an IMAP Folder for this Mapping" << -1;
        QTest::newRow("imap folder placeholder") << "folderDash" << save << "Please select an IMAP Folder for this Mapping" << -1;
        // One of the two rows has a field chosen, but its label is just a colon between blanks. It
        // counts as unlabelled, so no usable row is left.
        QTest::newRow("no labelled rows") << "rows" << save << "Please enter Mapping Columns" << -1;
        QTest::newRow("row without field") << "dest" << "Empty Database Field"
                                           << "All Database Fields must have a field selected.\n"
                                              "Please delete the row if you do not wish to map a column"
                                           << 1;
        // The second use is reported, not the first: fname stands in rows 0 and 1, and row 1 is
        // named.
        QTest::newRow("field twice") << "destTwice" << save << "'fname' cannot be listed twice as a Database Field" << 1;
        // The label is compared without its outer blanks, closing colon and case, so " first name:
        // " repeats "First Name". The message shows it tidied but in the case typed, and the index
        // is that of the appended third row.
        QTest::newRow("labels the engine takes as one") << "labelTwice" << "Invalid Data Columns"
                                                        << "Duplicate Column Names are NOT allowed\n'first name' is listed twice as an Email Field"
                                                        << 2;
        // An empty title stands for a form that must pass.
        QTest::newRow("valid") << "" << "" << "" << -1;
    }

    void checksInOrder()
    {
        QFETCH(QString, breakWhat);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, row);
        // Starting from a form that passes means that the one broken part alone causes the
        // refusal, whatever the order of the checks.
        Form f = GoodForm();
        if (breakWhat == QLatin1String("all"))
            f = Form();
        else if (breakWhat == QLatin1String("searchOn"))
            f.searchOn.clear();
        else if (breakWhat == QLatin1String("campaign"))
            f.campaign.clear();
        else if (breakWhat == QLatin1String("searchText"))
            f.searchText = QStringLiteral(" ; ;");
        else if (breakWhat == QLatin1String("format"))
            f.format = 0;
        else if (breakWhat == QLatin1String("folder"))
            f.folderMap = true;
        else if (breakWhat == QLatin1String("folderDash"))
            f.folderMap = true, f.folder = QStringLiteral("--");
        else if (breakWhat == QLatin1String("rows"))
            f.rows = {{QString(), QString()}, {QStringLiteral(" : "), QStringLiteral("fname")}};
        else if (breakWhat == QLatin1String("dest"))
            f.rows[1].destination.clear();
        else if (breakWhat == QLatin1String("destTwice"))
            f.rows[1].destination = QStringLiteral("fname");
        else if (breakWhat == QLatin1String("labelTwice"))
            f.rows << EmailImportMap::Row{QStringLiteral(" first name: "), QStringLiteral("email")};
        // Check gives back the first refusal it meets, or an empty optional for a good form.
        const auto refusal = EmailImportMap::Check(f);
        if (title.isEmpty()) {
            QVERIFY(!refusal);
            return;
        }
        // QVERIFY leaves the test on failure, so the refusal is not read below when there is none.
        QVERIFY(refusal);
        QCOMPARE(refusal->title, title);
        QCOMPARE(refusal->text, text);
        QCOMPARE(refusal->row, row);
    }

    void pastedLabelsAreStoredAsTheEngineReadsThem()
    {
        // Every line tests a rule: a line without a colon gives no label, "name" repeats "Name" in
        // another case and is dropped, a blank label is left out, and a lone carriage return ends
        // a line, so Zip is found after Dover. The apostrophe stays.
        const QString sample = QStringLiteral("Name : Ann Lee\r\nO'Brien's field: yes\nno colon here\r\n"
                                              "name: again\r\n : blank label\r\nCity:Dover\rZip: 02134");
        QCOMPARE(EmailImportMap::LabelsFromText(sample),
                 QStringList({QStringLiteral("Name"), QStringLiteral("O'Brien's field"), QStringLiteral("City"),
                              QStringLiteral("Zip")}));
        QCOMPARE(EmailImportMap::StoredLabel(QStringLiteral("  E-mail Address: ")), QStringLiteral("E-mail Address"));
    }

    // The stored form closes each item with a semicolon, so two typed items give "New lead;Web
    // form;".
    void searchTexts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("items trimmed, one closing") << "New lead; Web form" << "New lead;Web form;";
        QTest::newRow("already closed") << "New lead;" << "New lead;";
        QTest::newRow("empty items left out") << ";a;;  ;b ;" << "a;b;";
        // Nothing left gives empty text and not a lone semicolon, so an empty search remains
        // recognisable as empty.
        QTest::newRow("nothing left") << " ; " << "";
    }

    void searchTexts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(EmailImportMap::SearchText(typed), stored);
    }

    // Follows one map through a first save, a reopening with an unchanged save, and the removal of
    // a rule, comparing the tables after each step.
    void mapWithPairsAndRulesSurvivesReopenAndSaveAgain()
    {
        Form form = GoodForm();
        form.rows << EmailImportMap::Row{QString(), QStringLiteral("email")}; // no label: not stored
        form.searchText = QStringLiteral("New lead; Web form");
        form.folderMap = true;
        form.folder = QStringLiteral("Inbox/Web");
        // The object is gone after this line, so what follows can come only from the database.
        const qint64 id = StoredMap(form)->MapID();
        QVERIFY(id > 0);
        const QStringList pairs = {QStringLiteral("First Name=fname"), QStringLiteral("Last Name=lname")};
        const QStringList rules = {QStringLiteral("Spring|City|Dover| | | | | | "),
                                   QStringLiteral("Autumn|State|NY|And|Zip|10001| | | ")};
        QCOMPARE(Pairs(id), pairs);
        QCOMPARE(Rules(id), rules);
        // Turning the folder switch on is what gives map type 2 here, and the folder is stored
        // beside it.
        QCOMPARE(TestSupport::Text("SELECT searchfortext || '|' || maptype || '|' || olfolder || '|' || coldelim "
                                   "FROM ImportMap WHERE mapid=?",
                                   {id}),
                 QStringLiteral("New lead;Web form;|2|Inbox/Web|:"));

        // Reopened as the editor does, and saved again unchanged.
        Importmaps maps;
        // Item counts from 1, so this is the one map loaded.
        maps.Load(Importmaps::OneMap, {id});
        auto map = maps.Item(1);
        // Rules and pairs are loaded by separate calls. Both are in memory before the save, which
        // is then expected to leave the stored ones as they were.
        map->LoadRulesObjects();
        map->LoadMapColumnObjects();
        Form again = form;
        // The text now carries its closing semicolon already, so filling it in again checks that
        // no second one is added.
        again.searchText = map->Searchfortext();
        EmailImportMap::Fill(*map, again);
        // The same id means that the map was updated in place and not stored a second time.
        QCOMPARE(map->SaveWhole(), id);
        QCOMPARE(Pairs(id), pairs);
        QCOMPARE(Rules(id), rules);
        QCOMPARE(TestSupport::Text("SELECT searchfortext FROM ImportMap WHERE mapid=?", {id}),
                 QStringLiteral("New lead;Web form;"));

        // A rule taken out of the list goes with the next save.
        map->RulesObject().RemoveElement(1);
        map->SaveWhole();
        // RemoveElement counts from 1 and took the Spring rule, while at counts from 0, so at(1)
        // is the Autumn rule that must remain.
        QCOMPARE(Rules(id), QStringList{rules.at(1)});
    }

    void failedPairLeavesTheStoredMapWhole()
    {
        const auto map = StoredMap(GoodForm());
        const qint64 id = map->MapID();
        const QStringList pairs = Pairs(id);
        const QStringList rules = Rules(id);
        // Just the pair labelled Phone is refused. The first map is stored without one, so the
        // trigger cannot disturb it until the changed form is saved.
        TestSupport::Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ImportMapColumns "
                                         "WHEN NEW.sourcecolname = 'Phone' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        Form changed = GoodForm();
        changed.description = QStringLiteral("Changed");
        changed.rows << EmailImportMap::Row{QStringLiteral("Phone"), QStringLiteral("hphone")};
        EmailImportMap::Fill(*map, changed);
        // A rule is taken out as well, so that the failed save has a change in the map, in its
        // pairs and in its rules to undo.
        map->RulesObject().RemoveElement(1);
        QVERIFY_THROWS_EXCEPTION(TwError, map->SaveWhole());
        QCOMPARE(TestSupport::Text("SELECT Mapname FROM ImportMap WHERE mapid=?", {id}), QStringLiteral("Web form"));
        QCOMPARE(Pairs(id), pairs);
        QCOMPARE(Rules(id), rules);
        // The object keeps its id after the failure and still stands for the stored map.
        QCOMPARE(map->MapID(), id);

        // A new map that fails stores nothing and keeps no id.
        auto fresh = std::make_shared<Importmap>();
        EmailImportMap::Fill(*fresh, changed);
        QVERIFY_THROWS_EXCEPTION(TwError, fresh->SaveWhole());
        // An id of a row that was rolled back must not stay in the object; 0 is the id of a map
        // not yet stored.
        QCOMPARE(fresh->MapID(), 0);
        // The one row is the map stored at the start.
        QCOMPARE(TestSupport::Scalar("SELECT COUNT(*) FROM ImportMap"), 1);
    }

    void rulesOfAnotherMapAreCopiedNotMoved()
    {
        const auto first = StoredMap(GoodForm());
        auto second = std::make_shared<Importmap>();
        EmailImportMap::Fill(*second, GoodForm());
        // These rules already belong to the first map. Saving them under the second must add rows
        // of its own, otherwise the first map would lose its two.
        for (const auto &rule : first->RulesObject())
            second->RulesObject().Add(rule);
        second->SaveWhole();
        QCOMPARE(Rules(first->MapID()).size(), 2);
        QCOMPARE(Rules(second->MapID()).size(), 2);
    }

    void removeTakesPairsAndRules()
    {
        const qint64 id = StoredMap(GoodForm())->MapID();
        Importmaps maps;
        maps.Load(Importmaps::OneMap, {id});
        // Remove takes the map's id as text, not its position in the collection.
        maps.Remove(QString::number(id));
        // The database holds no other map, so counting the whole tables is enough to find a pair
        // or rule left behind.
        QCOMPARE(TestSupport::Scalar("SELECT COUNT(*) FROM ImportMapColumns"), 0);
        QCOMPARE(TestSupport::Scalar("SELECT COUNT(*) FROM leadimportrules"), 0);
    }

    // Four strings describe one condition row, and the connector belongs to the gap after its row.
    // Three rows have two such gaps, so the third connector has no stored column.
    void conditionRowsToStoredColumns_data()
    {
        QTest::addColumn<QStringList>("rows"); // per row: enabled, field, value, connector
        QTest::addColumn<QString>("stored");   // col1|val1|op1|col2|val2|op2|col3|val3
        QTest::newRow("one condition") << QStringList{"1", "City", "Dover", "", "0", "", "", "", "0", "", "", ""}
                                       << "City|Dover| | | | | | ";
        QTest::newRow("three conditions")
            << QStringList{"1", "City", "a", "And", "1", "State", "b", "Or", "1", "Zip", "c", ""}
            << "City|a|And|State|b|Or|Zip|c";
        // A field of "--" leaves the second condition out, but its connector is still stored
        // because it leads to the third. The columns keep their places: the third condition does
        // not move up into the gap.
        QTest::newRow("second dropped, third kept")
            << QStringList{"1", "City", "a", " ", "1", "--", "", "And", "1", "Zip", "c", ""}
            << "City|a| | | |And|Zip|c";
        // The two disabled rows are filled in on purpose, to show that the switch decides and not
        // their content.
        QTest::newRow("disabled rows keep nothing")
            << QStringList{"1", "City", "a", " ", "0", "State", "b", "Or", "0", "Zip", "c", ""} << "City|a| | | | | | ";
        // An empty connector is stored as a single blank, like the other unused columns.
        QTest::newRow("used row with no connector chosen")
            << QStringList{"1", "City", "a", "", "1", "State", "b", "", "0", "", "", ""} << "City|a| |State|b| | | ";
    }

    void conditionRowsToStoredColumns()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, stored);
        Condition c[3];
        // Row i starts at string 4 * i, so the second condition takes strings 4 to 7.
        for (int i = 0; i < 3; ++i)
            c[i] = {rows.at(4 * i) == QLatin1String("1"), rows.at(4 * i + 1), rows.at(4 * i + 2), rows.at(4 * i + 3)};
        LeadImportRule rule;
        EmailImportMap::FillConditions(rule, c);
        QCOMPARE(QStringList({rule.Field1(), rule.Val1(), rule.Operator1(), rule.Field2(), rule.Val2(), rule.Operator2(),
                              rule.Field3(), rule.Val3()})
                     .join(QLatin1Char('|')),
                 stored);
    }

    void fieldListsHoldCustomFields()
    {
        TestSupport::Exec(QStringLiteral("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) VALUES ('Budget', '1', 1)"));
        const auto fields = EmailImportMap::DatabaseFields();
        // The custom field added above makes the twentieth entry, after nineteen fixed ones that
        // end with Origin at index 18.
        QCOMPARE(fields.size(), 20);
        QCOMPARE(fields.first().column, QStringLiteral("fname"));
        QCOMPARE(fields.at(18).caption, QStringLiteral("Origin"));
        QCOMPARE(fields.last().column, QStringLiteral("Budget"));
        // The placeholder comes first and the rest is sorted, so the custom Budget stands before
        // City and not at the end.
        QCOMPARE(EmailImportMap::ConditionFields(),
                 QStringList({"--", "Budget", "City", "Country", "County", "Origin", "State", "Zip"}));
    }
};

TW_TEST_MAIN_CORE(TestEmailImportMap)
#include "tst_emailimportmap.moc"
