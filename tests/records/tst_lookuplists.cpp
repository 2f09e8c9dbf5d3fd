// The lookup lists: the record pattern on a text-keyed and a number-keyed list, renames
// that carry the leads, what CanDelete and the database refuse, and the name rules.

#include "currstates.h"
#include "leadcustomcolumnss.h"
#include "leadsources.h"
#include "leadtypes.h"
#include "generalinfos.h"
#include "modconnection.h"
#include "recordstore.h"
#include "regioncodes.h"
#include "statuss.h"
#include "testsupport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QtTest>

using RecordStore::Execute;

using TestSupport::Scalar;
using TestSupport::Text;
using TestSupport::Exec;

namespace {
// The statusid column takes the status text, not a number. The highest leadid is taken as the new
// row's, which holds while new leads get rising numbers.
qint64 addLead(const QString &status, const QString &region)
{
    Exec(QStringLiteral("INSERT INTO Lead (statusid, regioncode) VALUES (?, ?)"), {status, region});
    return Scalar(QStringLiteral("SELECT MAX(leadid) FROM Lead"));
}

using TestSupport::ErrorOf;
} // namespace

// Runs the lookup lists through the same life cycle: create, save, rename, load, and delete or
// refuse. Each list is changed through its objects and then checked with plain SQL, because list
// and table can differ: a list keeps its old key after a rename, and a row can be written though
// the list refuses it. Every data row starts from a fresh database that already holds a few system
// rows, which the expected counts include.
class TestLookupLists : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestSupport::FreshDatabase(); }

    // --- the record pattern, number key ---------------------------------------------

    void numberKeyInsertThenUpdate()
    {
        Leadcustomcolumnss fields;
        auto field = fields.Create(QStringLiteral("Industry"), QStringLiteral("1"), 0, 1, true);
        const qint64 id = field->Leadcustomid();
        QVERIFY(id > 0);
        // The record is stored by number, but the list finds it by column name in any letter case.
        QCOMPARE(fields.Item(QStringLiteral("industry")), field);

        field->setColumnName(QStringLiteral("Trade"));
        // A record that has its number is updated in place, so the number stays the same and no
        // second row appears.
        QCOMPARE(field->Save(), id);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadCustomColumns")), 1);
        // Joining the columns into one text checks them together. In SQL a NULL in one of them
        // would make the whole result NULL and fail the comparison.
        QCOMPARE(Text(QStringLiteral("SELECT columnname || '/' || columntype || '/' || leadtypeid FROM LeadCustomColumns WHERE leadcustomid=?"), {id}),
                 QStringLiteral("Trade/1/1"));

        // A number without a row: nothing is written and the record keeps its number.
        Leadcustomcolumns ghost;
        // No row has this number, so Save takes the update path and finds nothing to change.
        ghost.setLeadcustomid(id + 100);
        ghost.setColumnName(QStringLiteral("Ghost"));
        QCOMPARE(ghost.Save(), 0);
        QCOMPARE(ghost.Leadcustomid(), id + 100);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadCustomColumns")), 1);
        // Deleting a record without a row counts as success.
        QVERIFY(ghost.Delete());
    }

    void numberKeyListsInNameOrderPerLeadType()
    {
        Leadcustomcolumnss fields;
        // The names are created in reverse order, so the order found after loading comes from the
        // query and not from insertion.
        fields.Create(QStringLiteral("zeta"), QStringLiteral("1"), 0, 1, true);
        fields.Create(QStringLiteral("Alpha"), QStringLiteral("NA"), 0, 1, true);
        const qint64 other = fields.Create(QStringLiteral("Mid"), QStringLiteral("1"), 0, 2, true)->Leadcustomid();

        // Load replaces the contents: three elements become the two of lead type 1, and "Mid" of
        // type 2 drops out.
        fields.Load(Leadcustomcolumnss::ByLeadType, {1});
        QCOMPARE(fields.Count(), 2);
        QCOMPARE(fields.Item(1)->ColumnName(), QStringLiteral("Alpha"));
        QCOMPARE(fields.Item(2)->ColumnName(), QStringLiteral("zeta"));
        QCOMPARE(fields.Item(1)->Columntype(), QStringLiteral("NA"));

        // The number alone picks the field, whatever its lead type.
        fields.Load(Leadcustomcolumnss::ByNumber, {other});
        QCOMPARE(fields.Count(), 1);
        QCOMPARE(fields.Item(QStringLiteral("mid"))->Leadtype(), 2);
    }

    void numberKeyLeadTypes()
    {
        Leadtypes types;
        types.Load(Leadtypes::All);
        // A fresh database holds two lead types, so an added one gets a number above 2.
        QCOMPARE(types.Count(), 2);
        QCOMPARE(types.Item(QStringLiteral("1"))->Leadtypename(), QStringLiteral("Lead"));

        auto added = types.Create(0, QStringLiteral("Partner"), true);
        QVERIFY(added->leadtype() > 2);
        // Lead types are keyed by their number written as text, unlike custom fields, which are
        // keyed by name.
        QCOMPARE(types.Item(QString::number(added->leadtype())), added);
        types.Load(Leadtypes::ByNumber, {added->leadtype()});
        QCOMPARE(types.Count(), 1);
        // The last load left just the added type in the list. Removing it brings the table back to
        // the starting two rows.
        types.Remove(1);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadType")), 2);
    }

    // --- the record pattern, text key -----------------------------------------------

    void textKeyInsertThenUpdate()
    {
        Regioncodes codes;
        auto east = codes.Create(false, QStringLiteral("East"), true);
        QCOMPARE(Text(QStringLiteral("SELECT regioncode FROM RegionCode WHERE is_systemtype=0")), QStringLiteral("East"));

        // An update without a new value rewrites the row with its own code and the flag.
        east->setIs_systemtype(true);
        // The first argument says whether the row is new and the second carries a new code. An
        // empty second argument means the code stays as it is.
        QCOMPARE(east->Save(false, QString()), QStringLiteral("East"));
        QCOMPARE(Scalar(QStringLiteral("SELECT is_systemtype FROM RegionCode WHERE regioncode='East'")), 1);
        // East and the one region code that a fresh database holds.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM RegionCode")), 2);

        // A code without a row: nothing written, an empty text, the record unchanged.
        Regioncode ghost;
        ghost.setRegioncode(QStringLiteral("Nowhere"));
        // Save and Edit both look for the row under the current code first. Finding none, they
        // return an empty text and don't take over the new code.
        QCOMPARE(ghost.Save(false, QStringLiteral("Somewhere")), QString());
        QCOMPARE(ghost.Edit(QStringLiteral("Somewhere")), QString());
        QCOMPARE(ghost.regioncode(), QStringLiteral("Nowhere"));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM RegionCode")), 2);
        QVERIFY(ghost.Delete());

        // East was flagged as a system code above, so no ordinary code is left for this kind.
        codes.Load(Regioncodes::NotSystem);
        QCOMPARE(codes.Count(), 0);
        codes.Load(Regioncodes::All);
        QCOMPARE(codes.Count(), 2);
        // The bind value is matched without regard to letter case, and so is the list key below.
        codes.Load(Regioncodes::ByCode, {QStringLiteral("EAST")});
        QCOMPARE(codes.Count(), 1);
        QVERIFY(codes.Item(QStringLiteral("east"))->Is_systemtype());
    }

    void duplicateKeyIsStoredThenRefusedByTheList()
    {
        // The element is in the list but has no row yet: the row is written, the add fails.
        Regioncodes codes;
        // The last argument is false, so this element is in the list while the table has no such
        // code. That gap lets the next Create succeed in the table and fail only in the list.
        codes.Create(false, QStringLiteral("West"), false);
        const TwError e = ErrorOf([&] { codes.Create(false, QStringLiteral("WEST"), true); });
        QCOMPARE(e.number(), TwErr::DuplicateKey);
        QCOMPARE(codes.Count(), 1);
        // The stored text is "WEST". It is found as 'West' because the column compares without
        // regard to letter case.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM RegionCode WHERE regioncode='West'")), 1);
    }

    // Save and delete failures share one error number, and the source text tells which of the two
    // went wrong. A failing CanDelete query is reported under "Delete" as well.
    void saveAndDeleteErrors_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("source");
        QTest::newRow("duplicate region code") << "regionDuplicate" << int(TwErr::SaveDelete) << "Save";
        QTest::newRow("duplicate field name") << "fieldDuplicate" << int(TwErr::SaveDelete) << "Save";
        QTest::newRow("duplicate status") << "statusDuplicate" << int(TwErr::SaveDelete) << "Save";
        QTest::newRow("rename onto another status") << "statusRenameOntoOther" << int(TwErr::SaveDelete) << "Save";
        QTest::newRow("stage save, read-only database") << "stageReadOnly" << int(TwErr::SaveDelete) << "Save";
        QTest::newRow("source save, read-only database") << "sourceReadOnly" << int(TwErr::SaveDelete) << "Save";
        QTest::newRow("field delete, read-only database") << "fieldDeleteReadOnly" << int(TwErr::SaveDelete) << "Delete";
        QTest::newRow("status delete, read-only database") << "statusDeleteReadOnly" << int(TwErr::SaveDelete) << "Delete";
        QTest::newRow("region delete, read-only database") << "regionDeleteReadOnly" << int(TwErr::SaveDelete) << "Delete";
        QTest::newRow("field CanDelete, no table") << "fieldCanDeleteNoTable" << int(TwErr::SaveDelete) << "Delete";
    }

    // Builds the same regions, fields and statuses for each data row, then runs the one branch
    // that the row names and compares the error it caught.
    void saveAndDeleteErrors()
    {
        QFETCH(QString, what);
        QFETCH(int, number);
        QFETCH(QString, source);

        Regioncodes codes;
        codes.Create(false, QStringLiteral("East"), true);
        Leadcustomcolumnss fields;
        auto field = fields.Create(QStringLiteral("Industry"), QStringLiteral("1"), 0, 1, true);
        Statuss statuses;
        auto hot = statuses.Create(false, QStringLiteral("Hot"));
        // Creating a status only puts it in the list, so it needs this Save to get a row. Regions
        // and fields are written by Create itself.
        hot->Save(QString(), true);
        statuses.Create(false, QStringLiteral("Cold"))->Save(QString(), true);
        const qint64 rowsBefore = Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadCustomColumns"));
        // This SQLite setting refuses writes on the connection, so it has to come after the setup.
        // Nothing here turns it off, so the next data row depends on init() for a database it can
        // write to.
        const auto readOnly = [] { Exec(QStringLiteral("PRAGMA query_only=ON")); };

        // A starting value with number 0 and no text, to be replaced by the branch that matches.
        TwError e(0, {}, {});
        if (what == QLatin1String("regionDuplicate")) {
            // An empty second list lets the name reach the database. In the first list the
            // repeated key would be an obstacle of its own, with a different error number.
            Regioncodes other;
            e = ErrorOf([&] { other.Create(false, QStringLiteral("east"), true); });
            QCOMPARE(other.Count(), 0);
        } else if (what == QLatin1String("fieldDuplicate")) {
            Leadcustomcolumnss other;
            e = ErrorOf([&] { other.Create(QStringLiteral("INDUSTRY"), QStringLiteral("1"), 0, 1, true); });
            QCOMPARE(other.Count(), 0);
            QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadCustomColumns")), rowsBefore);
        } else if (what == QLatin1String("statusDuplicate")) {
            Statuss other;
            // The error comes from Save, after Create has already put the element in the list.
            // That is why this branch doesn't expect an empty list.
            e = ErrorOf([&] { other.Create(false, QStringLiteral("hot"))->Save(QString(), true); });
        } else if (what == QLatin1String("statusRenameOntoOther")) {
            // The record now says "Cold", and Save gets "Hot" as the text to find the row by.
            // "Cold" belongs to another row, so the update fails and the row keeps its old text.
            hot->setStatusdescription(QStringLiteral("Cold"));
            e = ErrorOf([&] { hot->Save(QStringLiteral("Hot"), false); });
            QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Status WHERE statusdescription='Hot'")), 1);
        } else if (what == QLatin1String("stageReadOnly")) {
            readOnly();
            CurrStates stages;
            e = ErrorOf([&] { stages.Create(false, QStringLiteral("Underwriting"), true); });
        } else if (what == QLatin1String("sourceReadOnly")) {
            readOnly();
            Leadsources sources;
            e = ErrorOf([&] { sources.Create(false, QStringLiteral("Web"), true); });
        } else if (what == QLatin1String("fieldDeleteReadOnly")) {
            readOnly();
            // The row is deleted before the element leaves the list, so a failed delete leaves the
            // list complete. The status and region branches below expect the same.
            e = ErrorOf([&] { fields.Remove(field->Leadcustomid()); });
            QCOMPARE(fields.Count(), 1);
        } else if (what == QLatin1String("statusDeleteReadOnly")) {
            readOnly();
            e = ErrorOf([&] { statuses.Remove(QStringLiteral("Hot")); });
            QCOMPARE(statuses.Count(), 2);
        } else if (what == QLatin1String("regionDeleteReadOnly")) {
            readOnly();
            e = ErrorOf([&] { codes.Remove(QStringLiteral("East")); });
            QCOMPARE(codes.Count(), 1);
        } else if (what == QLatin1String("fieldCanDeleteNoTable")) {
            // CanDelete looks for stored values in this table, so dropping it makes the query
            // itself fail.
            Exec(QStringLiteral("DROP TABLE customdata"));
            e = ErrorOf([&] { field->CanDelete(); });
        }
        QCOMPARE(e.number(), number);
        QCOMPARE(e.source(), source);
        QVERIFY2(!e.description().isEmpty(), qPrintable(e.description()));
    }

    // Each number is one that the list's own LoadKind doesn't use. The numbers differ because the
    // lists have different kinds.
    void unknownLoadKindFailsAndLeavesTheListEmpty_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("kind");
        QTest::newRow("fields have no kind 1") << "fields" << 1;
        QTest::newRow("region codes") << "regions" << 4;
        QTest::newRow("statuses") << "statuses" << 0;
        QTest::newRow("stages") << "stages" << 7;
        QTest::newRow("lead types") << "types" << 3;
        QTest::newRow("lead sources") << "sources" << 4;
        QTest::newRow("settings") << "settings" << 2;
    }

    void unknownLoadKindFailsAndLeavesTheListEmpty()
    {
        QFETCH(QString, list);
        QFETCH(int, kind);
        // Each list holds an element first, so that emptying it shows.
        const auto check = [&](auto &items, auto addOne) {
            addOne();
            QCOMPARE(items.Count(), 1);
            bool failed = false;
            try {
                // A value is bound as well, so the failure can be put down to the kind and not to
                // a missing bind.
                items.Load(static_cast<typename std::decay_t<decltype(items)>::LoadKind>(kind), {1});
            } catch (const TwError &) {
                failed = true;
            }
            QVERIFY(failed);
            // A failed load must not leave the earlier elements looking like its result.
            QCOMPARE(items.Count(), 0);
        };
        if (list == QLatin1String("fields")) {
            Leadcustomcolumnss l;
            // Saving is switched off, since only an element in the list is needed, not a row.
            check(l, [&] { l.Create(QStringLiteral("a"), {}, 0, 1, false); });
        } else if (list == QLatin1String("regions")) {
            Regioncodes l;
            check(l, [&] { l.Create(false, QStringLiteral("a"), false); });
        } else if (list == QLatin1String("statuses")) {
            Statuss l;
            check(l, [&] { l.Create(false, QStringLiteral("a")); });
        } else if (list == QLatin1String("stages")) {
            CurrStates l;
            check(l, [&] { l.Create(false, QStringLiteral("a"), false); });
        } else if (list == QLatin1String("types")) {
            Leadtypes l;
            check(l, [&] { l.Create(0, QStringLiteral("a"), false); });
        } else if (list == QLatin1String("sources")) {
            Leadsources l;
            check(l, [&] { l.Create(false, QStringLiteral("a"), false); });
        } else {
            Generalinfos l;
            check(l, [&] {
                l.Create({}, {}, {}, {}, {}, 0, false, {}, {}, {}, {}, 0, 0, {}, {}, {}, false, {}, {}, false);
            });
        }
    }

    // --- renames carry the leads -------------------------------------------------------

    void statusRenameCarriesLeads_data()
    {
        // The second row changes nothing but letter case. The new text then equals the old one for
        // the database, yet the new spelling must still be stored and must not count as a clash.
        QTest::addColumn<QString>("newText");
        QTest::newRow("new text") << "Warm";
        QTest::newRow("letter case only") << "HOT";
    }

    void statusRenameCarriesLeads()
    {
        QFETCH(QString, newText);
        Statuss statuses;
        auto hot = statuses.Create(false, QStringLiteral("Hot"));
        // Create alone has written nothing yet. The row appears with the Save below.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Status WHERE statusdescription='Hot'")), 0);
        QCOMPARE(hot->Save(QString(), true), QStringLiteral("Hot"));
        // The lead spells the status in lower case, so the rename has to match leads without
        // regard to letter case to reach it.
        const qint64 lead = addLead(QStringLiteral("hot"), QStringLiteral(" -Unknown-"));
        const qint64 other = addLead(QStringLiteral("- New -"), QStringLiteral(" -Unknown-"));

        hot->setStatusdescription(newText);
        // The record already holds the new text, so the old one is passed along to find the row.
        QCOMPARE(hot->Save(QStringLiteral("Hot"), false), newText);
        QCOMPARE(Text(QStringLiteral("SELECT statusdescription FROM Status WHERE is_systemtype=0")), newText);
        QCOMPARE(Text(QStringLiteral("SELECT statusid FROM Lead WHERE leadid=?"), {lead}), newText);
        QCOMPARE(Text(QStringLiteral("SELECT statusid FROM Lead WHERE leadid=?"), {other}), QStringLiteral("- New -"));
        // The list keeps the element under its old key until it is loaded again.
        QCOMPARE(statuses.Item(QStringLiteral("Hot")), hot);
        // "HOT" still matches the old key "Hot", so only the "Warm" row can show that the new text
        // is unknown to the list until the next load.
        if (newText == QLatin1String("Warm")) {
            QVERIFY_THROWS_EXCEPTION(TwError, statuses.Item(newText));
            statuses.Load(Statuss::All);
            QCOMPARE(statuses.Item(newText)->Statusdescription(), newText);
        }

        // A previous text without a row writes nothing.
        QCOMPARE(hot->Save(QStringLiteral("Nothing"), false), QString());
    }

    // A rename can go through Save with a new value or through Edit, and both must end in the same
    // state.
    void regionRenameCarriesLeadsAndCampaigns_data()
    {
        QTest::addColumn<QString>("newCode");
        QTest::addColumn<bool>("throughEdit");
        QTest::newRow("save with a new value") << "North" << false;
        QTest::newRow("letter case only") << "EAST" << false;
        QTest::newRow("edit") << "North" << true;
    }

    void regionRenameCarriesLeadsAndCampaigns()
    {
        QFETCH(QString, newCode);
        QFETCH(bool, throughEdit);
        Regioncodes codes;
        auto east = codes.Create(false, QStringLiteral("East"), true);
        // The lead holds "east" and the campaign "East". Both must end up with the exact spelling
        // of the new code.
        const qint64 lead = addLead(QStringLiteral("- New -"), QStringLiteral("east"));
        Exec(QStringLiteral("INSERT INTO LeadCampaign (leadcode, regioncode) VALUES ('Fair', 'East')"));

        const QString stored = throughEdit ? east->Edit(newCode) : east->Save(false, newCode);
        QCOMPARE(stored, newCode);
        // The record takes over the new code itself. With a status the caller sets the new text
        // first and then saves.
        QCOMPARE(east->regioncode(), newCode);
        QCOMPARE(Text(QStringLiteral("SELECT regioncode FROM Lead WHERE leadid=?"), {lead}), newCode);
        QCOMPARE(Text(QStringLiteral("SELECT regioncode FROM LeadCampaign WHERE leadcode='Fair'")), newCode);
        // The key in the list is still the old code, as it is for statuses.
        QCOMPARE(codes.Item(QStringLiteral("East")), east);
    }

    void stageRenameCarriesLeads_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("expected");   // empty: refused
        QTest::newRow("new name") << "Appraisals" << "Appraisals";
        QTest::newRow("letter case only") << "ACCOUNTING" << "ACCOUNTING";
        QTest::newRow("name of another stage") << "underwriting" << "";
    }

    // The stage's row moves to the new name and every lead holding the stage moves with it;
    // a refused rename leaves the row and the leads as they were.
    void stageRenameCarriesLeads()
    {
        QFETCH(QString, newName);
        QFETCH(QString, expected);
        CurrStates stages;
        auto stage = stages.Create(false, QStringLiteral("Accounting"), true);
        stages.Create(false, QStringLiteral("Underwriting"), true);
        const qint64 lead = addLead(QStringLiteral("- New -"), QStringLiteral(" -Unknown-"));
        const qint64 other = addLead(QStringLiteral("- New -"), QStringLiteral(" -Unknown-"));
        // addLead() doesn't set a stage, so it is filled in here, in lower case to show that the
        // match ignores letter case.
        Exec(QStringLiteral("UPDATE Lead SET currstate='accounting' WHERE leadid=?"), {lead});
        Exec(QStringLiteral("UPDATE Lead SET currstate='Underwriting' WHERE leadid=?"), {other});

        if (expected.isEmpty()) {
            // Which error arises isn't compared. What counts is that the record, the row and the
            // leads stay as they were.
            TestSupport::ErrorOf([&] { stage->Rename(newName); });
            QCOMPARE(stage->StateName(), QStringLiteral("Accounting"));
        } else {
            QCOMPARE(stage->Rename(newName), expected);
            QCOMPARE(stage->StateName(), expected);
        }
        const QString now = expected.isEmpty() ? QStringLiteral("Accounting") : expected;
        // The binary comparison makes letter case count. Without it "ACCOUNTING" would also match
        // an unchanged "Accounting", and the case-only rename would pass without being done.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM state WHERE statename=? COLLATE BINARY"), {now}), 1);
        // After a refusal the lead must still hold its own lower-case spelling, which shows that
        // it wasn't touched at all.
        QCOMPARE(Text(QStringLiteral("SELECT currstate FROM Lead WHERE leadid=?"), {lead}),
                 expected.isEmpty() ? QStringLiteral("accounting") : expected);
        QCOMPARE(Text(QStringLiteral("SELECT currstate FROM Lead WHERE leadid=?"), {other}), QStringLiteral("Underwriting"));

        // A stage whose row is gone renames nothing.
        CurrState gone;
        gone.setStateName(QStringLiteral("Nowhere"));
        QCOMPARE(gone.Rename(QStringLiteral("Somewhere")), QString());
    }

    // Save(false) finds the row by the name the record holds now, so setting a new name and saving
    // is no rename. It looks for "Appraisals", finds no row and returns an empty text. Rename() is
    // the way to move the row and its leads.
    void stageUpdateLooksUpTheCurrentName()
    {
        CurrStates stages;
        auto stage = stages.Create(false, QStringLiteral("Accounting"), true);
        stage->setIs_systemtype(true);
        QCOMPARE(stage->Save(false), QStringLiteral("Accounting"));
        stage->setStateName(QStringLiteral("Appraisals"));
        QCOMPARE(stage->Save(false), QString());
        stages.Load(CurrStates::NotSystem);
        QCOMPARE(stages.Count(), 0);
        stages.Load(CurrStates::All);
        // Accounting, now a system stage, and the one stage a fresh database holds.
        QCOMPARE(stages.Count(), 2);
        // Being a system stage doesn't stop the removal.
        stages.Remove(QStringLiteral("Accounting"));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM state")), 1);
    }

    // --- what may be deleted -----------------------------------------------------------

    void canDeleteWhileALeadHoldsTheValue_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("status") << "status";
        QTest::newRow("region code") << "region";
        QTest::newRow("custom field") << "field";
    }

    // Asks the same question three times: before a lead holds the value, while it does, and after
    // the lead is gone.
    void canDeleteWhileALeadHoldsTheValue()
    {
        QFETCH(QString, list);
        Statuss statuses;
        Regioncodes codes;
        Leadcustomcolumnss fields;
        statuses.Create(false, QStringLiteral("Hot"))->Save(QString(), true);
        codes.Create(false, QStringLiteral("East"), true);
        const qint64 field = fields.Create(QStringLiteral("Industry"), QStringLiteral("1"), 0, 1, true)->Leadcustomid();
        // Status and region are asked for in capitals, so the search for holders must ignore
        // letter case. The field is asked through the list and through the record, and both have
        // to agree.
        const auto canDelete = [&] {
            if (list == QLatin1String("status"))
                return statuses.CanDelete(QStringLiteral("HOT"));
            if (list == QLatin1String("region"))
                return codes.CanDelete(QStringLiteral("EAST"));
            return fields.CanDelete(field) && fields.Item(1)->CanDelete();
        };

        QVERIFY(canDelete());
        const qint64 lead = addLead(QStringLiteral("Hot"), QStringLiteral("East"));
        // A lead holds a custom field through a row in this table, not through a column of its
        // own.
        Exec(QStringLiteral("INSERT INTO customdata (customdata, leadcustomid, leadid) VALUES ('Banking', ?, ?)"), {field, lead});
        QVERIFY(!canDelete());
        // Only the leads are deleted here, so a custom value must stop counting once its lead is
        // gone.
        Exec(QStringLiteral("DELETE FROM Lead"));
        QVERIFY(canDelete());
    }

    void regionDeleteRefusedWhileHeld_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::newRow("a lead") << "lead";
        QTest::newRow("a campaign") << "campaign";
    }

    // Remove checks for holders itself, so a caller who skips CanDelete is still refused. A
    // campaign holds a region just as a lead does, and the message is the same for both.
    void regionDeleteRefusedWhileHeld()
    {
        QFETCH(QString, holder);
        Regioncodes codes;
        codes.Create(false, QStringLiteral("East"), true);
        if (holder == QLatin1String("lead"))
            addLead(QStringLiteral("- New -"), QStringLiteral("East"));
        else
            Exec(QStringLiteral("INSERT INTO LeadCampaign (leadcode, regioncode) VALUES ('Fair', 'East')"));

        const TwError e = ErrorOf([&] { codes.Remove(QStringLiteral("East")); });
        // The refusal has its own number and source, so a caller can tell it from a delete that
        // failed in the database.
        QCOMPARE(e.number(), TwErr::Fail);
        QCOMPARE(e.source(), QStringLiteral("Deleting Region Code"));
        QCOMPARE(e.description(), QStringLiteral("There are leads using this region\\distribution code. You can NOT delete."));
        QCOMPARE(codes.Count(), 1);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM RegionCode WHERE regioncode='East'")), 1);

        // Once the holder is gone the same removal goes through, here with the code in another
        // letter case.
        Exec(holder == QLatin1String("lead") ? QStringLiteral("DELETE FROM Lead")
                                             : QStringLiteral("DELETE FROM LeadCampaign WHERE leadcode='Fair'"));
        codes.Remove(QStringLiteral("east"));
        QCOMPARE(codes.Count(), 0);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM RegionCode WHERE regioncode='East'")), 0);
    }

    void fieldRemoveFindsTheNumber()
    {
        Leadcustomcolumnss fields;
        const qint64 a = fields.Create(QStringLiteral("A"), QStringLiteral("1"), 0, 1, true)->Leadcustomid();
        fields.Create(QStringLiteral("B"), QStringLiteral("1"), 0, 1, true);
        // A number that isn't in the list is passed over without an error, and neither the list
        // nor the table changes.
        fields.Remove(a + 1000);
        QCOMPARE(fields.Count(), 2);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadCustomColumns")), 2);
        // The argument is the field's number, not its position in the list.
        fields.Remove(a);
        QCOMPARE(fields.Count(), 1);
        QCOMPARE(fields.Item(1)->ColumnName(), QStringLiteral("B"));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadCustomColumns WHERE leadcustomid=?"), {a}), 0);
    }

    // --- name rules --------------------------------------------------------------------

    void fieldNamesLoseTheirColons_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("kept");
        QTest::newRow("before") << ":Industry" << "Industry";
        QTest::newRow("inside") << "Indus:try" << "Industry";
        QTest::newRow("after") << "Industry:" << "Industry";
        // Only colons are dropped. The blank before the last two stays, so the name ends in
        // "Industry " and isn't trimmed.
        QTest::newRow("everywhere") << "::In:dustry ::" << "Industry ";
    }

    void fieldNamesLoseTheirColons()
    {
        QFETCH(QString, given);
        QFETCH(QString, kept);
        Leadcustomcolumnss fields;
        auto field = fields.Create(given, QStringLiteral("1"), 0, 1, true);
        QCOMPARE(field->ColumnName(), kept);
        // The list key is the cleaned name too, so the field is found by what it is called after
        // cleaning.
        QCOMPARE(fields.Item(kept), field);
        QCOMPARE(Text(QStringLiteral("SELECT columnname FROM LeadCustomColumns WHERE leadcustomid=?"), {field->Leadcustomid()}), kept);

        // Runs the same rule through the setter: ":Industry:x" is kept as "Industryx".
        field->setColumnName(given + QStringLiteral(":x"));
        field->Save();
        // Loading again makes the comparison use the stored name and not the one still held in the
        // record.
        fields.Load(Leadcustomcolumnss::ByLeadType, {1});
        QCOMPARE(fields.Item(1)->ColumnName(), kept + QStringLiteral("x"));
    }

    void columnExistsLooksAtLeadColumnsOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::newRow("lead column") << "email" << true;
        QTest::newRow("other letter case") << "RegionCode" << true;
        QTest::newRow("custom field") << "Industry" << false;
        QTest::newRow("nothing") << "" << false;
    }

    // The custom field "Industry" exists while the question is asked, so the answer false shows
    // that only the Lead table's own columns count.
    void columnExistsLooksAtLeadColumnsOnly()
    {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        Leadcustomcolumnss fields;
        fields.Create(QStringLiteral("Industry"), QStringLiteral("1"), 0, 1, true);
        QCOMPARE(Leadcustomcolumns::ColumnExists(name), exists);
    }

    // The text has 60 characters, 50 letters and 10 digits, so the cut removes exactly the digits.
    // It happens in Create, before any save, so record, list key and row all hold the same 50
    // characters.
    void statusTextIsCutTo50()
    {
        const QString longText = QString(50, QLatin1Char('s')) + QStringLiteral("0123456789");
        Statuss statuses;
        auto item = statuses.Create(false, longText);
        QCOMPARE(item->Statusdescription().size(), 50);
        QCOMPARE(item->Save(QString(), true), longText.left(50));
        QCOMPARE(statuses.Item(longText.left(50)), item);
        QCOMPARE(Text(QStringLiteral("SELECT statusdescription FROM Status WHERE is_systemtype=0")), longText.left(50));
    }

    void statusesListZBeforeA()
    {
        Statuss statuses;
        for (const char *t : {"b pending", "Dead", "a progress"})
            statuses.Create(false, QString::fromLatin1(t))->Save(QString(), true);
        statuses.Load(Statuss::All);
        QStringList order;
        for (const auto &s : statuses)
            order << s->Statusdescription();
        // The order is descending and ignores letter case. By plain character codes "Dead" would
        // come after "a progress", since capitals sort below small letters. The status a fresh
        // database holds comes last because it starts with a hyphen.
        QCOMPARE(order, QStringList({"Dead", "b pending", "a progress", "- New -"}));
        statuses.Load(Statuss::NotSystem);
        // The three added here. The system status "- New -" is left out.
        QCOMPARE(statuses.Count(), 3);
        statuses.Load(Statuss::ByDescription, {QStringLiteral("DEAD")});
        QCOMPARE(statuses.Count(), 1);
    }

    // Save takes no argument for new or existing here: a source whose name has a row is updated,
    // otherwise a row is added.
    void leadSourceSaveUpdatesOrAdds()
    {
        Leadsources sources;
        auto web = sources.Create(false, QStringLiteral("Web"), true);
        web->setIs_systemtype(true);
        web->Save();
        // The second save found the row by its name, so there is still one row, now with the flag
        // set.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadSource")), 1);
        QCOMPARE(Scalar(QStringLiteral("SELECT is_systemtype FROM LeadSource")), 1);
        sources.Create(false, QStringLiteral("Fair"), true);
        sources.Load(Leadsources::NotSystem);
        // Web became a system source above, which leaves only Fair for this kind.
        QCOMPARE(sources.Count(), 1);
        QCOMPARE(sources.Item(1)->Sourcename(), QStringLiteral("Fair"));
        sources.Load(Leadsources::ByName, {QStringLiteral("web")});
        QVERIFY(sources.Item(QStringLiteral("WEB"))->Is_systemtype());
        // The last load left only Web in the list, so that is the row which goes, and Fair stays
        // in the table.
        sources.Remove(1);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadSource")), 1);
    }

    // Rows written by others set only their key; the defaults make them loadable.
    void rowsWithOnlyTheirKeyLoad()
    {
        Exec(QStringLiteral("INSERT INTO Status (statusdescription) VALUES ('From mail')"));
        Exec(QStringLiteral("INSERT INTO RegionCode (regioncode) VALUES ('From mail')"));
        Exec(QStringLiteral("INSERT INTO state (statename) VALUES ('From mail')"));
        Exec(QStringLiteral("INSERT INTO LeadSource (sourcename) VALUES ('From mail')"));
        // A custom field also gets its lead type here, because the load below selects by it.
        Exec(QStringLiteral("INSERT INTO LeadCustomColumns (columnname, leadtypeid) VALUES ('From mail', 1)"));
        // This form of INSERT fills every column with its default.
        Exec(QStringLiteral("INSERT INTO GeneralInfo DEFAULT VALUES"));

        Statuss statuses;
        statuses.Load(Statuss::NotSystem);
        // Finding the row under NotSystem also shows that a row written without the flag counts as
        // an ordinary one. The same holds for regions, stages and sources below.
        QCOMPARE(statuses.Count(), 1);
        Regioncodes codes;
        codes.Load(Regioncodes::NotSystem);
        QCOMPARE(codes.Count(), 1);
        CurrStates stages;
        stages.Load(CurrStates::NotSystem);
        QCOMPARE(stages.Count(), 1);
        Leadsources sources;
        sources.Load(Leadsources::NotSystem);
        QCOMPARE(sources.Count(), 1);
        Leadcustomcolumnss fields;
        fields.Load(Leadcustomcolumnss::ByLeadType, {1});
        // A type that was never given reads as an empty text.
        QCOMPARE(fields.Item(QStringLiteral("from mail"))->Columntype(), QString());
        Generalinfos infos;
        infos.Load(Generalinfos::All);
        QCOMPARE(infos.Count(), 1);
        // The default here is a single blank, not an empty text, so a check for emptiness alone
        // would take it for a password.
        QCOMPARE(infos.Item(1)->Password(), QStringLiteral(" "));
        QCOMPARE(infos.Item(1)->SMTPAuth(), false);
    }
};

TW_TEST_MAIN_CORE(TestLookupLists)
#include "tst_lookuplists.moc"
