// Ad campaigns and their cost periods: one normalised code everywhere, the duplicate
// message, renames and deletes carried by the database, exact amounts.

#include "importmaps.h"
#include "leadcampaigns.h"
#include "modconnection.h"
#include "recordstore.h"
#include "testsupport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QtTest>

using namespace RecordStore;

// Checks campaigns and their cost periods through two routes: the list and record objects under
// test, and plain SQL read back with scalar() and text(). init() gives each data row a fresh
// database, so tests can count rows and read tables without clearing up after one another.
// Conditions on is_systemtype=0 leave out the campaigns a fresh database already holds.
class TestLeadCampaigns : public QObject
{
    Q_OBJECT

    const QDateTime noDate{QDate(1902, 1, 1), QTime(0, 0)};

    // Gives -1 when no row comes back, so a missing row can't pass for a stored 0.
    static qint64 scalar(const QString &sql, const QVariantList &binds = {})
    {
        QSqlQuery q = Select(GetConnection(), sql, binds, "t");
        return q.next() ? q.value(0).toLongLong() : -1;
    }
    static QString text(const QString &sql, const QVariantList &binds = {})
    {
        QSqlQuery q = Select(GetConnection(), sql, binds, "t");
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    // The region has to exist in the database or the save is refused, and the leading blank is
    // part of its code. The last argument makes Create write the row at once.
    Leadcampaigns::Ptr newCampaign(Leadcampaigns &list, const QString &code)
    {
        return list.Create(0, noDate, noDate, code, "Radio", " -Unknown-", true);
    }

private slots:
    void init() { TestSupport::FreshDatabase(); }

    void codeIsNormalisedOnce_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("code");
        QTest::newRow("plain") << "Trade Fair" << "Trade Fair";
        QTest::newRow("blanks around") << "  Trade Fair \t" << "Trade Fair";
        QTest::newRow("apostrophe") << "Joe's Radio" << "Joe's Radio";
        QTest::newRow("long") << QString(120, 'x') << QString(100, 'x');
        // The text has 102 characters. Cutting it to 100 leaves 99 letters and one blank, and that
        // blank has to go too, so trimming must also happen after the cut.
        QTest::newRow("blank at the cut") << QString(99, 'x') + "  y" << QString(99, 'x');
    }
    void codeIsNormalisedOnce()
    {
        QFETCH(QString, given);
        QFETCH(QString, code);
        Leadcampaigns list;
        auto campaign = newCampaign(list, given);
        QCOMPARE(campaign->LeadCode(), code);
        // The list key is the normalised code, so the lookup returns the very object that Create
        // gave back.
        QCOMPARE(list.Item(code).get(), campaign.get());
        QCOMPARE(text("SELECT leadcode FROM LeadCampaign WHERE is_systemtype=0"), code);

        // Periods, maps and rules given the editor's text name the same row.
        campaign->CostObject().Create(10000, noDate, noDate, given, 0, true);
        Importmaps maps;
        auto map = maps.Create(0, "m", "", ":", true, "Subject:", "x", false, "", 1, false, given, 1, "", true);
        map->RulesObject().Create(given, map->MapID(), "City", "Rome", "", "", "", "", "", "", 0, true);
        // text() reads the first row only, so these queries without a condition rely on the tables
        // holding just the rows written above.
        QCOMPARE(text("SELECT leadcode FROM leadcampaigncost"), code);
        QCOMPARE(text("SELECT leadcode FROM ImportMap"), code);
        QCOMPARE(text("SELECT leadcode FROM leadimportrules"), code);
        // The map and its rule block the delete. The raw text is passed here too, so CanDelete has
        // to normalise it before comparing.
        QVERIFY(!list.CanDelete(given));

        // A second list reads from the database, and its bind value is the raw text. Costs don't
        // come with the campaign: LoadCosts() has to be called before CostObject() is counted.
        Leadcampaigns one;
        one.Load(Leadcampaigns::OneCampaign, {given});
        QCOMPARE(one.Count(), 1);
        one.Item(1)->LoadCosts();
        QCOMPARE(one.Item(1)->CostObject().Count(), 1);
    }

    void duplicateCampaignIsRefused_data()
    {
        QTest::addColumn<QString>("second");
        QTest::newRow("same") << "Trade Fair";
        QTest::newRow("other case") << "TRADE FAIR";
        QTest::newRow("blanks around") << " Trade Fair ";
    }
    void duplicateCampaignIsRefused()
    {
        QFETCH(QString, second);
        Leadcampaigns list;
        newCampaign(list, "Trade Fair");
        // A separate, empty list makes sure the refusal comes from the database and not from a key
        // already in the same list.
        Leadcampaigns other;
        try {
            newCampaign(other, second);
            QFAIL("a second campaign of an equal code was stored");
        } catch (const TwError &e) {
            QCOMPARE(e.number(), int32_t(TwErr::Fail));
            QCOMPARE(e.source(), QStringLiteral("Saving Campaign"));
            QCOMPARE(e.description(), QStringLiteral("There is already an Ad Campaign in the database with this description"));
        }
        // The save fails before the element joins the list, so nothing is left behind in either
        // place.
        QCOMPARE(other.Count(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM LeadCampaign WHERE is_systemtype=0"), 1);

        // Another refusal keeps the database's own words under the record error.
        Leadcampaign bad;
        // The region is what breaks this save, since the code itself is new. The error then has
        // the general number and source, unlike the duplicate above with its own message.
        bad.setLeadCode("Billboard");
        bad.setRegioncode("No such region");
        try {
            bad.Save(true);
            QFAIL("a campaign of an unknown region was stored");
        } catch (const TwError &e) {
            QCOMPARE(e.number(), int32_t(TwErr::SaveDelete));
            QCOMPARE(e.source(), QStringLiteral("Save"));
        }
    }

    void costPeriodsRoundTripExactAmounts()
    {
        Leadcampaigns list;
        auto campaign = newCampaign(list, "Trade Fair");
        // The 999 milliseconds are there to be lost: the start comes back as 08:30:15, cut and not
        // rounded up to :16.
        const QDateTime start(QDate(2024, 3, 1), QTime(8, 30, 15, 999));
        const QDateTime end(QDate(2024, 3, 31), QTime(23, 59, 59));
        // Ten-thousandths: whole cents stay exact, far beyond what a double holds exactly.
        const QList<qint64> amounts{0, 1234500, 999999999999999900LL, -2500};
        QList<qint64> ids;
        for (qint64 amount : amounts) {
            // The end date goes before the start date in this call. Swapping them would still
            // compile, because both have the same type.
            auto period = campaign->CostObject().Create(amount, end, start, "Trade Fair", 0, true);
            QVERIFY(period->ID() > 0);
            // Periods are keyed by their number written as text, while Item(1) with an integer
            // asks for a position.
            QCOMPARE(campaign->CostObject().Item(QString::number(period->ID())).get(), period.get());
            ids << period->ID();
        }

        Leadcampaigns loaded;
        loaded.Load(Leadcampaigns::EditableCampaigns, {});
        QCOMPARE(loaded.Count(), 1);
        auto back = loaded.Item(1);
        back->LoadCosts();
        QCOMPARE(back->CostObject().Count(), amounts.size());
        // The third amount shows why integers are used: near that size doubles are 128 apart, so
        // 999999999999999900 would come back as 999999999999999872.
        for (int i = 0; i < amounts.size(); ++i) {
            auto period = back->CostObject().Item(QString::number(ids.at(i)));
            QCOMPARE(period->Costofcampaign(), amounts.at(i));
            QCOMPARE(period->Dateofcampaignstart(), QDateTime(QDate(2024, 3, 1), QTime(8, 30, 15)));
            QCOMPARE(period->Dateofcampaignend(), end);
        }

        // Changing and deleting a period.
        auto first = back->CostObject().Item(1);
        first->setCostofcampaign(500000);
        // An update returns the number of the row it changed.
        QCOMPARE(first->Save(), ids.first());
        QCOMPARE(scalar("SELECT costofcampaign FROM leadcampaigncost WHERE leadcostid=?", {ids.first()}), 500000);
        first->Delete();
        QCOMPARE(scalar("SELECT COUNT(*) FROM leadcampaigncost"), amounts.size() - 1);
        // With the number set again, Save looks for a row that is gone. It returns 0 and doesn't
        // insert a new one.
        first->setID(ids.first());
        QCOMPARE(first->Save(), 0);
    }

    // Amounts are ten-thousandths, so whole cents are multiples of 100. Halves round away from
    // zero: 101250 becomes 101300 and -101250 becomes -101300, while 101249 drops to 101200 and
    // -49 becomes 0.
    void costIsHeldInWholeCents_data()
    {
        QTest::addColumn<qint64>("given");
        QTest::addColumn<qint64>("held");
        QTest::newRow("10.1234") << qint64(101234) << qint64(101200);
        QTest::newRow("10.1250") << qint64(101250) << qint64(101300);
        QTest::newRow("10.1249") << qint64(101249) << qint64(101200);
        QTest::newRow("-10.1250") << qint64(-101250) << qint64(-101300);
        QTest::newRow("-0.0049") << qint64(-49) << qint64(0);
    }
    void costIsHeldInWholeCents()
    {
        QFETCH(qint64, given);
        QFETCH(qint64, held);
        Leadcampaign campaign;
        // The setter does the rounding, so the value is already whole cents before any save.
        // Campaign and period have to follow the same rule.
        campaign.setCostofcampaign(given);
        QCOMPARE(campaign.Costofcampaign(), held);
        LeadCampCost period;
        period.setCostofcampaign(given);
        QCOMPARE(period.Costofcampaign(), held);
    }

    void renameCarriesEverythingThatNamesTheCampaign()
    {
        Leadcampaigns list;
        auto campaign = newCampaign(list, "Fair");
        campaign->CostObject().Create(10000, noDate, noDate, "Fair", 0, true);
        Importmaps maps;
        auto map = maps.Create(0, "m", "", ":", true, "Subject:", "x", false, "", 1, false, "Fair", 1, "", true);
        map->RulesObject().Create("Fair", map->MapID(), "City", "Rome", "", "", "", "", "", "", 0, true);
        Execute(GetConnection(), "INSERT INTO Lead (leadcode) VALUES ('Fair')", {}, "t");
        // A lead of another campaign, which the rename must leave alone.
        Execute(GetConnection(), "INSERT INTO Lead (leadcode) VALUES ('Radio')", {}, "t");

        campaign->setRegioncode(" -Unknown-");
        // The new code is normalised like a first one, and its apostrophe has to survive every
        // statement that carries the rename.
        campaign->Edit("  Joe's Fair ");
        QCOMPARE(campaign->LeadCode(), QStringLiteral("Joe's Fair"));
        QCOMPARE(campaign->CostObject().Count(), 1);
        // Counting both names together gives 1 only if the row was renamed, not copied.
        QCOMPARE(scalar("SELECT COUNT(*) FROM LeadCampaign WHERE leadcode IN ('Fair', 'Joe''s Fair')"), 1);
        for (const char *table : {"leadcampaigncost", "ImportMap", "leadimportrules"})
            QCOMPARE(text(QStringLiteral("SELECT leadcode FROM %1").arg(table)), QStringLiteral("Joe's Fair"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM Lead WHERE leadcode=?", {"Joe's Fair"}), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM Lead WHERE leadcode='Radio'"), 1);
        // The list keeps the element under the key it was added with.
        QCOMPARE(list.Item("Fair").get(), campaign.get());

        // A campaign whose row is gone changes nothing.
        Leadcampaign ghost;
        ghost.setLeadCode("Nowhere");
        ghost.Edit("Somewhere");
        QCOMPARE(ghost.LeadCode(), QStringLiteral("Nowhere"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM LeadCampaign WHERE leadcode='Somewhere'"), 0);

        // Renaming onto another campaign's code is refused as a save failure.
        newCampaign(list, "Radio");
        try {
            // Only letter case separates this from "Radio", so the database sees a clash. Edit
            // reports it as a general save failure, without the duplicate message that Create
            // gives.
            campaign->Edit("radio");
            QFAIL("two campaigns of one code");
        } catch (const TwError &e) {
            QCOMPARE(e.number(), int32_t(TwErr::SaveDelete));
            QCOMPARE(e.source(), QStringLiteral("Save"));
        }
        // A refused rename must leave the record with its old code, or it would no longer match
        // its row.
        QCOMPARE(campaign->LeadCode(), QStringLiteral("Joe's Fair"));
    }

    // Only import maps and import rules stop a delete. Leads and cost periods don't.
    void canDeleteAndRemove_data()
    {
        QTest::addColumn<QString>("carrier");
        QTest::addColumn<bool>("canDelete");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("import map") << "map" << false;
        QTest::newRow("import rule") << "rule" << false;
        QTest::newRow("lead") << "lead" << true;
        QTest::newRow("cost period") << "cost" << true;
    }
    void canDeleteAndRemove()
    {
        QFETCH(QString, carrier);
        QFETCH(bool, canDelete);
        Leadcampaigns list;
        auto campaign = newCampaign(list, "Joe's Fair");
        // "Radio" is the control: it has its own cost period and map, and must come through the
        // removal of the other campaign untouched.
        newCampaign(list, "Radio")->CostObject().Create(10000, noDate, noDate, "Radio", 0, true);
        Importmaps maps;
        Importmaps().Create(0, "radio", "", ":", true, "Subject:", "x", false, "", 1, false, "Radio", 1, "", true);
        // The map and rule cases spell the code in another letter case, so CanDelete has to ignore
        // case to find them.
        auto map = maps.Create(0, "m", "", ":", true, "Subject:", "x", false, "", 1, false,
                               carrier == "map" ? "joe's fair" : "", 1, "", true);
        if (carrier == "rule")
            map->RulesObject().Create("JOE'S FAIR", map->MapID(), "City", "Rome", "", "", "", "", "", "", 0, true);
        if (carrier == "lead")
            Execute(GetConnection(), "INSERT INTO Lead (leadcode) VALUES (?)", {"Joe's Fair"}, "t");
        if (carrier == "cost")
            campaign->CostObject().Create(10000, noDate, noDate, "Joe's Fair", 0, true);

        QCOMPARE(list.CanDelete("Joe's Fair"), canDelete);
        QVERIFY(!list.CanDelete("Radio"));
        // The blocked cases end here, so Remove is tried only where CanDelete agreed.
        if (!canDelete)
            return;
        list.Remove("Joe's Fair");
        QCOMPARE(list.Count(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM LeadCampaign WHERE leadcode=?", {"Joe's Fair"}), 0);
        // In the cost period case this shows that the periods go with their campaign.
        QCOMPARE(scalar("SELECT COUNT(*) FROM leadcampaigncost WHERE leadcode=?", {"Joe's Fair"}), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM leadcampaigncost WHERE leadcode='Radio'"), 1);
    }

    void loadKinds()
    {
        Execute(GetConnection(), "INSERT INTO LeadCampaign (leadcode, regioncode, costofcampaign) VALUES ('Fair', NULL, 1230000)",
                {}, "t");
        Leadcampaigns list;
        list.Load(Leadcampaigns::AllCampaigns, {});
        // The row just added and two system campaigns, one of them "-- Custom --". The editable
        // kind below leaves those two out.
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list.Item("-- Custom --")->Regioncode(), QStringLiteral(" -Unknown-"));
        list.Load(Leadcampaigns::EditableCampaigns, {});
        QCOMPARE(list.Count(), 1);
        auto fair = list.Item("fair");
        // The row was written with a NULL region and no dates, and loading turns these into the
        // unknown region and noDate.
        QCOMPARE(fair->Regioncode(), QStringLiteral(" -Unknown-"));
        QCOMPARE(fair->Costofcampaign(), 1230000);
        QCOMPARE(fair->Dateofcampaignstart(), noDate);
        try {
            list.Load(static_cast<Leadcampaigns::LoadKind>(4), {});
            QFAIL("an unknown load kind loaded");
        } catch (const TwError &) {
        }
        // The list held one campaign before the failed load, so 0 shows that it was emptied.
        QCOMPARE(list.Count(), 0);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
TW_TEST_MAIN_CORE(TestLeadCampaigns)
#include "tst_leadcampaigns.moc"
