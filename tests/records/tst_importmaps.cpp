// Import maps, their column pairs and campaign rules: positional layouts the mail engine
// shares, the search-text and source-name rules, and children going with their map.

#include "importmaps.h"
#include "modconnection.h"
#include "recordstore.h"
#include "testsupport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace RecordStore;

// Maps, column pairs and rules are written through their own collections and read back in two
// ways: as raw rows through row and scalar, which fixes the column order, and as objects through
// Load. The pairs and rules refer to their map by id alone, so most tests first store a map with
// newMap and pass its id on.
class TestImportMaps : public QObject
{
    Q_OBJECT

    static QVariantList row(const QString &sql, const QVariantList &binds = {})
    {
        // The result is the first row's values in column order; further rows are ignored, and an
        // empty list means that no row matched.
        QSqlQuery q = Select(GetConnection(), sql, binds, "t");
        QVariantList values;
        if (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i);
        }
        return values;
    }
    // Returns the first value of the first row as a number. Without a row it gives -1, which can't
    // be mistaken for a count of 0.
    static qint64 scalar(const QString &sql, const QVariantList &binds = {})
    {
        const QVariantList r = row(sql, binds);
        return r.isEmpty() ? -1 : r.first().toLongLong();
    }
    // Stores a map and hands back its id. The collection used for it goes away on return, so the
    // tests work from the stored row. The two parameters are the ones that loadKinds tells maps
    // apart by.
    static qint64 newMap(int maptype = Importmap::EmailMap, bool autosearch = true)
    {
        Importmaps maps;
        return maps.Create(0, "web", " ", ":", autosearch, "Subject:", "Lead from", false, "", maptype, false,
                           "-- Custom --", 1, "", true)->MapID();
    }

private slots:
    // Runs before each data row as well as before each plain test, which is why Item(1) in
    // searchTextIsClosed is the map inserted just before.
    void init() { TestSupport::FreshDatabase(); }

    // A text is closed when its last character, trailing blanks aside, is ";". A closed text is
    // kept as it is, so "Lead from;  " keeps its two blanks; any other gets a ";" at the very end,
    // so three blanks become three blanks and ";".
    void searchTextIsClosed_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("held");
        QTest::newRow("empty") << "" << ";";
        QTest::newRow("two texts") << "Lead from;Web lead" << "Lead from;Web lead;";
        QTest::newRow("closed") << "Lead from;" << "Lead from;";
        QTest::newRow("closed, blanks after") << "Lead from;  " << "Lead from;  ";
        QTest::newRow("blanks only") << "   " << "   ;";
    }
    void searchTextIsClosed()
    {
        QFETCH(QString, given);
        QFETCH(QString, held);
        Importmap map;
        // The setter must close the text by itself, without a save.
        map.setSearchfortext(given);
        QCOMPARE(map.Searchfortext(), held);

        // A stored text without the closing ";" gains it when loaded.
        Execute(GetConnection(), "INSERT INTO ImportMap (searchfortext, maptype) VALUES (?, 1)", {given}, "t");
        Importmaps maps;
        maps.Load(Importmaps::AllMaps, {});
        QCOMPARE(maps.Item(1)->Searchfortext(), held);
    }

    void mapIsWrittenAndReadByPosition()
    {
        Importmaps maps;
        auto map = maps.Create(0, "Web form", "", ":", true, "From:", "a@b.example", false, "", Importmap::MailFolderMap,
                               true, "  Trade Fair  ", 2, "", true);
        const qint64 id = map->MapID();
        QVERIFY(id > 0);
        // A new map sits under the key it was created with.
        QCOMPARE(maps.Item("0").get(), map.get());
        // Unlike a rule in Autoassignments, a created map is not filed under its new id: it stays
        // under "0", and asking for the new id raises InvalidCall. A collection filled by Load
        // does use the id, as shown further down.
        QCOMPARE(TestSupport::ErrorOf([&] { maps.Item(QString::number(id)); }).number(), int32_t(TwErr::InvalidCall));

        const QVariantList stored = row("SELECT * FROM ImportMap WHERE mapid=?", {id});
        // These are the values in table order. Empty texts are stored as a single blank, flags as
        // 1 or 0, the search text gains its ";" and the lead code loses its outer blanks. The last
        // two values stand the other way round from Create, which takes the 2 before the empty
        // text.
        const QVariantList expected{id, "Web form", " ", ":", 1, "From:", "a@b.example;", 0, " ", 2, 1,
                                    "Trade Fair", " ", 2};
        // Comparing the sizes first keeps at(i) in range and makes an added or missing column fail
        // here. The values are then compared as text, so the number type that the database driver
        // returns doesn't matter.
        QCOMPARE(stored.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(stored.at(i).toString(), expected.at(i).toString());

        Importmaps loaded;
        loaded.Load(Importmaps::OneMap, {id});
        QCOMPARE(loaded.Count(), 1);
        auto back = loaded.Item(QString::number(id));
        QCOMPARE(back->Mapname(), QStringLiteral("Web form"));
        QCOMPARE(back->Searchon(), QStringLiteral("From:"));
        QCOMPARE(back->Maptype(), int(Importmap::MailFolderMap));
        QCOMPARE(back->LeadFormat(), 2);
        QVERIFY(back->Autosearch() && back->Inactive() && !back->Ignorefirstrow());
        QCOMPARE(back->LeadCode(), QStringLiteral("Trade Fair"));

        // A second save rewrites the row; a map whose row is gone writes nothing.
        back->setMapname("Renamed");
        // The loaded map carries its id, so Save updates that row and returns the same id, and the
        // count stays at 1.
        QCOMPARE(back->Save(), id);
        QCOMPARE(scalar("SELECT COUNT(*) FROM ImportMap"), 1);
        maps.DeleteMaps(id);
        // Save must not bring a deleted map back. It returns 0 and leaves the object's id as it
        // was.
        QCOMPARE(back->Save(), 0);
        QCOMPARE(back->MapID(), id);
        QCOMPARE(scalar("SELECT COUNT(*) FROM ImportMap"), 0);
    }

    // One map of each type is stored, and only the text file map has autosearch on. EmailMaps
    // gives 2 because it takes in the mail folder map too. The same collection is loaded four
    // times, so a Load that added to the list would already give 4 on the second kind.
    void loadKinds()
    {
        newMap(Importmap::EmailMap, false);
        newMap(Importmap::MailFolderMap, false);
        newMap(Importmap::TextFileMap, true);
        Importmaps maps;
        const QList<QPair<Importmaps::LoadKind, int>> kinds{
            {Importmaps::AllMaps, 3}, {Importmaps::AutosearchMaps, 1}, {Importmaps::EmailMaps, 2}, {Importmaps::TextFileMaps, 1}};
        for (const auto &[kind, count] : kinds) {
            maps.Load(kind, {});
            QCOMPARE(maps.Count(), count);
        }
    }

    void oneMapOfMissingIdLoadsNothing()
    {
        newMap();
        Importmaps maps;
        // An id without a row is no error, in contrast to the missing id in the next test.
        maps.Load(Importmaps::OneMap, {999});
        QCOMPARE(maps.Count(), 0);
    }

    void oneMapWithoutIdIsRefused()
    {
        Importmaps maps;
        // OneMap needs its id as the first key. An empty key list raises SubscriptOutOfRange, not
        // the Fail that an unknown kind gives.
        QCOMPARE(TestSupport::ErrorOf([&] { maps.Load(Importmaps::OneMap, {}); }).number(), int32_t(TwErr::SubscriptOutOfRange));
    }

    void unknownKindFailsAndEmptiesTheList()
    {
        newMap();
        Importmaps maps;
        // This load puts a map in the list, so the count of 0 below shows that the failed load
        // emptied it.
        maps.Load(Importmaps::AllMaps, {});
        QCOMPARE(TestSupport::ErrorOf([&] { maps.Load(static_cast<Importmaps::LoadKind>(6), {}); }).number(), int32_t(TwErr::Fail));
        QCOMPARE(maps.Count(), 0);
    }

    // Colons are taken out of the source label on the way to the table, wherever they stand:
    // "E:mail:" is stored as "Email". The object in memory keeps the label as it was given.
    void pairsAreWrittenByPositionWithoutColons()
    {
        const qint64 map = newMap();
        Importmapcolumns pairs;
        auto pair = pairs.Create(0, map, "E:mail:", "email", true, false);
        QVERIFY(pair->Importmapcolumnid() > 0);
        QCOMPARE(pair->Sourcecolname(), QStringLiteral("E:mail:"));
        const QVariantList stored = row("SELECT * FROM ImportMapColumns");
        QCOMPARE(stored, (QVariantList{pair->Importmapcolumnid(), map, "Email", "email"}));

        Importmap owner;
        // The id is all that the owner needs in order to load its pairs, so a bare Importmap
        // serves here.
        owner.setMapID(map);
        owner.LoadMapColumnObjects();
        QCOMPARE(owner.MapColumnObjects().Item("email")->Destcolname(), QStringLiteral("email"));
    }

    // The stored pair is "First Name:". CanSave compares labels within one map, without colons and
    // without regard to case, so "First: Name" and "FIRST NAME" both clash with it, while the same
    // label under another map is free. The apostrophe row makes sure that a quote in a label
    // doesn't upset the query.
    void canSaveKeepsOnePairPerLabel_data()
    {
        QTest::addColumn<bool>("otherMap");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("canSave");
        QTest::newRow("same label") << false << "First Name" << false;
        QTest::newRow("with colon") << false << "First Name:" << false;
        QTest::newRow("colon inside") << false << "First: Name" << false;
        QTest::newRow("other case") << false << "FIRST NAME" << false;
        QTest::newRow("other label") << false << "Last Name" << true;
        QTest::newRow("apostrophe") << false << "Owner's Name" << true;
        QTest::newRow("other map") << true << "First Name" << true;
    }
    void canSaveKeepsOnePairPerLabel()
    {
        QFETCH(bool, otherMap);
        QFETCH(QString, source);
        QFETCH(bool, canSave);
        const qint64 map = newMap();
        const qint64 second = newMap();
        Importmapcolumns pairs;
        pairs.Create(0, map, "First Name:", "fname", true, false);
        // The false before the last argument keeps the candidate out of the table, so CanSave is
        // asked before the pair has a row.
        auto candidate = pairs.Create(0, otherMap ? second : map, source, "lname", false, false);
        QCOMPARE(candidate->CanSave(), canSave);
        if (canSave) {
            candidate->Save();
            // Once saved, the pair's own row holds the label, so CanSave turns false for the very
            // object that was stored. It has to be asked before Save and not after.
            QVERIFY(!candidate->CanSave());
        }

        // Storing a map's pairs anew starts from none.
        pairs.RemoveAll(map);
        // RemoveAll deletes the rows of the given map but empties the whole collection: in the
        // "other map" case the candidate belongs to the second map and is dropped from the list as
        // well.
        QCOMPARE(pairs.Count(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM ImportMapColumns WHERE importmapid=?", {map}), 0);
    }

    // The body is split into lines and each label is looked up among the map's pairs; what is
    // found goes into a single LEADIMPORT row.
    void parseLeadBody()
    {
        const qint64 map = newMap();
        Importmapcolumns pairs;
        pairs.Create(0, map, "First Name", "fname", true, false);
        pairs.Create(0, map, "City", "city", true, false);
        pairs.Create(0, map, "Pet", "Favourite pet", true, false);
        pairs.Create(0, map, "Blank", "", true, false);

        // "City:Boston:MA" gives "Boston", because the value ends at the second separator. The
        // later " City" line, with its leading blank, doesn't change that. The line without a
        // separator and the "Pet" line don't keep the row from being written.
        pairs.ParseLeadBody(":", "First Name:Ann\r\nCity:Boston:MA\r\n City:ignored\r\nnoise\r\nPet:cat", map);
        QCOMPARE(scalar("SELECT COUNT(*) FROM LEADIMPORT"), 1);
        QCOMPARE(row("SELECT fname, city FROM LEADIMPORT"), (QVariantList{"Ann", "Boston"}));

        // The table is emptied so that the next count speaks for the second body alone.
        Execute(GetConnection(), "DELETE FROM LEADIMPORT", {}, "t");
        // "Nobody" has no pair and "Blank" has an empty target column, so there is nothing to
        // store, and no row is written instead of an empty one.
        pairs.ParseLeadBody(":", "Nobody:here\r\nBlank:x", map);
        QCOMPARE(scalar("SELECT COUNT(*) FROM LEADIMPORT"), 0);
    }

    void rulesAreWrittenByPosition()
    {
        const qint64 map = newMap();
        LeadImportRules rules;
        auto rule = rules.Create(" Trade Fair ", map, "City", "Boston", QVariant(), "x", "Zip", "02101", "", "",
                                 0, true);
        const qint64 id = rule->ID();
        QVERIFY(id > 0);
        // The columns follow the order of Create's arguments, with the new id in front. The code
        // is trimmed, and a null QVariant is stored as a single blank just like an empty text.
        QCOMPARE(row("SELECT * FROM leadimportrules"),
                 (QVariantList{id, "Trade Fair", map, "City", "Boston", " ", "x", "Zip", "02101", " ", " "}));

        rule->setOperator1("And");
        QCOMPARE(rule->Save(), id);
        QCOMPARE(scalar("SELECT COUNT(*) FROM leadimportrules"), 1);
        // An id that no row has makes Save return 0 and write nothing, so the count below still
        // finds one rule before the insert adds the second.
        rule->setID(id + 100);
        QCOMPARE(rule->Save(), 0);

        Execute(GetConnection(), "INSERT INTO leadimportrules (leadcode, mapid) VALUES ('Radio', ?)",
                {map}, "t");
        Importmap owner;
        owner.setMapID(map);
        owner.LoadRulesObjects();
        LeadImportRules &loaded = owner.RulesObject();
        QCOMPARE(loaded.Count(), 2);
        QCOMPARE(loaded.Item(1)->Operator1(), QStringLiteral("And"));
        // The inserted row names only the code and the map; the value it leaves out reads back as
        // a single blank, the same as one saved empty.
        QCOMPARE(loaded.Item(2)->Val2(), QStringLiteral(" "));
        // HasCode is exact about case, unlike the label check in CanSave.
        QVERIFY(loaded.HasCode("Radio"));
        QVERIFY(!loaded.HasCode("radio"));

        loaded.Load(LeadImportRules::OneRule, {id});
        QCOMPARE(loaded.Count(), 1);
        QCOMPARE(TestSupport::ErrorOf([&] { loaded.Load(static_cast<LeadImportRules::LoadKind>(5), {}); }).number(), int32_t(TwErr::Fail));
        QCOMPARE(loaded.Count(), 0);
    }

    // The pairs and rules must go with their map on both ways of deleting it. The second map has
    // the same children and must keep them, which catches a delete that isn't limited to one map.
    void deletingAMapRemovesItsPairsAndRules()
    {
        for (bool throughRemove : {true, false}) {
            const qint64 map = newMap();
            const qint64 kept = newMap();
            for (qint64 m : {map, kept}) {
                Importmapcolumns pairs;
                pairs.Create(0, m, "City", "city", true, false);
                LeadImportRules rules;
                rules.Create("-- Custom --", m, "City", "Boston", "", "", "", "", "", "", 0, true);
            }
            Importmaps maps;
            if (throughRemove) {
                // Remove looks the map up by key, so it has to be loaded first. DeleteMaps works
                // from the id alone, on an empty collection.
                maps.Load(Importmaps::OneMap, {map});
                maps.Remove(QString::number(map));
                QCOMPARE(maps.Count(), 0);
            } else {
                maps.DeleteMaps(map);
            }
            // The database is not renewed between the two rounds, so the counts are limited to one
            // map's id; the first round's kept rows are still there in the second.
            QCOMPARE(scalar("SELECT COUNT(*) FROM ImportMapColumns WHERE importmapid=?", {map}), 0);
            QCOMPARE(scalar("SELECT COUNT(*) FROM leadimportrules WHERE mapid=?", {map}), 0);
            QCOMPARE(scalar("SELECT COUNT(*) FROM ImportMapColumns WHERE importmapid=?", {kept}), 1);
            QCOMPARE(scalar("SELECT COUNT(*) FROM leadimportrules WHERE mapid=?", {kept}), 1);
        }
    }
};

TW_TEST_MAIN_CORE(TestImportMaps)
#include "tst_importmaps.moc"
