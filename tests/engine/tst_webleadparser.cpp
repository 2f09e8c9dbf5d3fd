// Web leads staged through a map's column pairs: cleaning of values, the line format, the
// fixed values of a staged lead, campaign rules, failures, and the marketplace reformatter.

#include "engineconnection.h"
#include "mailmessage.h"
#include "marketplacerequest.h"
#include "messagedispatch.h"
#include "recordstore.h"
#include "testsupport.h"
#include "twerror.h"
#include "webleadparser.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

namespace {
// The test setup stores this as the accesscode of GeneralInfo, and stagedLeadHasItsFixedValues
// expects it back as the ownercode of the staged lead.
const QString kOwnerCode = QStringLiteral("C0DEC0DEC0DEC0DEC0DEC0DEC0DEC0DE");
// Two tests share this text, so a change here affects both. Its repeated labels show two rules: of
// the two email lines the second is stored, while both Budget lines are kept because Budget is a
// custom field. "LNAME:lee" checks that neither the case of a label nor a missing blank after the
// colon matters.
const QString kFixedValuesText = QStringLiteral("Intro line without label\r\nfname: ann\r\nLNAME:lee\r\n"
                                                "\tcity: ignored, the label starts with a tab\r\nComments: ignored\r\n"
                                                "Unmapped: ignored\r\nBudget: 5\r\nBudget: 7\r\nemail: ANN@LEE.EXAMPLE\r\n"
                                                "email: second@lee.example");

void exec(const QString &sql, const QVariantList &binds = {})
{
    RecordStore::Execute(EngineConnection::GetConnection(), sql, binds, QStringLiteral("test"));
}

// The result stays a QVariant so that a caller can tell NULL from an empty text, as nameSplit
// does.
QVariant value(const QString &sql, const QVariantList &binds = {})
{
    return TestSupport::Value(EngineConnection::GetConnection(), sql, binds);
}

// A table name cannot be bound as a parameter, so it is joined into the statement; pass literals
// only.
qint64 count(const QString &table)
{
    return value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

// Returns the id of the new map by reading the highest mapid, which holds as long as ids grow and
// nothing else inserts maps in between.
long addMap(const QString &leadCode, int mapType = 1, const QString &folder = QStringLiteral(" "))
{
    exec(QStringLiteral("INSERT INTO ImportMap (searchon, searchfortext, leadformat, leadcode, maptype, olfolder) "
                        "VALUES ('Subject:', 'x;', 1, ?, ?, ?)"),
         {leadCode, mapType, folder});
    return long(value(QStringLiteral("SELECT MAX(mapid) FROM ImportMap")).toLongLong());
}

// The source is the label looked for in the mail; dest names a lead column or a custom field, and
// an empty one leaves the label known but without a target.
void addPair(long mapId, const QString &source, const QString &dest)
{
    exec(QStringLiteral("INSERT INTO ImportMapColumns (importmapid, sourcecolname, destcolname) VALUES (?, ?, ?)"),
         {qint64(mapId), source, dest});
}

void addCustomColumn(const QString &name)
{
    exec(QStringLiteral("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) VALUES (?, '1', 1)"), {name});
}

// Entries missing from the end of the list are stored as a single blank, which stands for "no
// condition". A rule with one condition therefore needs only its column and value, for example
// {"City", "DOVER"}.
void addRule(long mapId, const QString &code, const QStringList &c)
{
    // c: col1, val1, op1, col2, val2, op2, col3, val3
    exec(QStringLiteral("INSERT INTO leadimportrules (mapid, leadcode, col1, val1, op1, col2, val2, op2, col3, val3) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {qint64(mapId), code, c.value(0, " "), c.value(1, " "), c.value(2, " "), c.value(3, " "), c.value(4, " "),
          c.value(5, " "), c.value(6, " "), c.value(7, " ")});
}
} // namespace

// QFETCH and addColumn need the type registered with Qt's meta-type system. The macro has to stand
// outside any namespace and ahead of the first use of the type.
Q_DECLARE_METATYPE(Engine::WebLeadValues)

class TestWebLeadParser : public QObject
{
    Q_OBJECT
    long m_map = 0;

private slots:
    // Qt Test runs this before each test function and again before each of its data rows, so every
    // row starts with empty staging tables and may read "the" row of LEADTemp without a condition.
    void init()
    {
        // Closed before the server string changes, so that the statements below reach the fresh
        // database and not the one of the previous row.
        EngineConnection::CloseConnection();
        EngineConnection::SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + TestSupport::FreshDatabase());
        exec(QStringLiteral("INSERT INTO GeneralInfo (accesscode, userfromaddress) VALUES (?, 'owner@us.example')"),
             {kOwnerCode});
        exec(QStringLiteral("INSERT INTO RegionCode (regioncode) VALUES ('West')"));
        // A lead staged under Web is expected to take West from here; a campaign that is not found
        // gives " -Unknown-" instead.
        exec(QStringLiteral("INSERT INTO LeadCampaign (leadcode, regioncode) VALUES ('Web', 'West')"));
        m_map = addMap(QStringLiteral("Web"));
        // The labels are stored in capitals while the test mails write them in varying case, so
        // these pairs work only if labels are compared without regard to case.
        for (const char *column : {"fname", "lname", "city", "state", "email"})
            addPair(m_map, QString::fromLatin1(column).toUpper(), QString::fromLatin1(column));
        // The pair is stored before the custom column it names exists. That is fine because the
        // name is resolved when the map is loaded, not when the pair is inserted.
        addPair(m_map, QStringLiteral("Budget"), QStringLiteral("Budget"));
        addPair(m_map, QStringLiteral("Comments"), QString());
        addCustomColumn(QStringLiteral("Budget"));
    }

    // These rows test the reading alone, against the hand-made map in readsWebLead; custom ids 7
    // and 9 in the expected values are the ones given there.
    void readsWebLead_data()
    {
        using Engine::WebLeadValues;
        QTest::addColumn<QString>("text");
        QTest::addColumn<WebLeadValues>("read");

        // The second city line replaces Dover with Salem, but both Budget lines stay, in mail
        // order. The email is expected twice, as a column and as custom value 9, because its label
        // has both targets. " budget :big" shows that blanks around a label do not count.
        WebLeadValues laterWins;
        laterWins.columns = {{"city", "Salem"}, {"email", "ANN@LEE.EXAMPLE"}};
        laterWins.custom = {{7, "5"}, {7, "big"}, {9, "ANN@LEE.EXAMPLE"}};
        QTest::newRow("cleaned, the later line wins, custom lines each their own")
            << "CITY: dover\r\ncity:salem\r\nBudget: 5\r\n budget :big\r\nemail: ANN@LEE.EXAMPLE\r\n" << laterWins;

        // The value is what lies between the first colon and the second, so "10:30 am" leaves
        // "10".
        WebLeadValues cut;
        cut.columns = {{"city", "10"}};
        QTest::newRow("the value ends at the next colon") << "city: 10:30 am\r\n" << cut;

        QTest::newRow("unmapped, unlabelled and tab-led lines carry nothing")
            << "Hello: there\r\nno colon here\r\n\tcity: x\r\nComments: y\r\n" << WebLeadValues();

        // The text holds 50 Budget lines more than the bound allows: the first MaxCustomValues are
        // kept and the other 50 are only counted in dropped. The city is a lead column and does
        // not use up any of the bound.
        WebLeadValues bounded;
        bounded.columns = {{"city", "Dover"}};
        for (int i = 0; i < Engine::MaxCustomValues; ++i)
            bounded.custom.append(Engine::StagedLead::Custom{7, "5"});
        bounded.dropped = 50;
        QTest::newRow("custom values up to the bound")
            << "city: dover\r\n" + QStringLiteral("Budget: 5\r\n").repeated(Engine::MaxCustomValues + 50) << bounded;

        // Only CR LF ends a line: a bare CR or LF, or another line break, inside one is
        // stored as a blank, so no value keeps a second line.
        WebLeadValues oneLine;
        // The blank that replaces the bare CR also starts a new word, hence "Dover Bath" with a
        // capital B. The email keeps its case in both of its targets.
        oneLine.columns = {{"city", "Dover Bath"}, {"email", "ann@lee.example bob@x.example"}};
        oneLine.custom = {{7, "5 000"}, {9, "ann@lee.example bob@x.example"}};
        QTest::newRow("line breaks inside a value become blanks")
            << QStringLiteral("city: dover\rbath\r\nBudget: 5\u2028" "000\r\nemail: ann@lee.example\nbob@x.example\r\n")
            << oneLine;
    }

    void readsWebLead()
    {
        QFETCH(QString, text);
        QFETCH(Engine::WebLeadValues, read);
        Engine::WebLeadMap map;
        // The keys must be in lower case, since that is the form in which a label is looked up.
        // Each target is a column name and a custom id; an empty name means no lead column and 0
        // means no custom field.
        map.labels.insert(QStringLiteral("city"), {QStringLiteral("city"), 0});
        map.labels.insert(QStringLiteral("email"), {QStringLiteral("email"), 9}); // a column and a custom field
        map.labels.insert(QStringLiteral("budget"), {QString(), 7});
        map.labels.insert(QStringLiteral("comments"), {});
        QCOMPARE(Engine::ReadWebLead(text, map), read);
    }

    void mapResolvesItsLabels()
    {
        // The destination is written in capitals and must still resolve to the column zip.
        addPair(m_map, QStringLiteral("Zip Code"), QStringLiteral("ZIP"));
        // A destination that is neither a lead column nor a custom field does not make loading
        // fail; the label stays in the map with no target.
        addPair(m_map, QStringLiteral("Nowhere"), QStringLiteral("nosuchcolumn"));
        const Engine::WebLeadMap map = Engine::LoadWebLeadMap(EngineConnection::GetConnection(), m_map);
        // Seven pairs come from init (five lead columns, Budget and Comments) and two from this
        // test. Labels without a target are counted too.
        QCOMPARE(map.labels.size(), 9);
        QCOMPARE(map.labels.value(QStringLiteral("city")).column, QStringLiteral("city"));
        QCOMPARE(map.labels.value(QStringLiteral("zip code")).column, QStringLiteral("zip"));
        QCOMPARE(map.labels.value(QStringLiteral("budget")).customId,
                 value(QStringLiteral("SELECT leadcustomid FROM LeadCustomColumns WHERE columnname = 'Budget'")).toLongLong());
        QVERIFY(map.labels.value(QStringLiteral("budget")).column.isEmpty());
        QVERIFY(map.labels.value(QStringLiteral("nowhere")).column.isEmpty());
        QCOMPARE(map.labels.value(QStringLiteral("nowhere")).customId, 0);
    }

    // Each input is sent behind both City and Budget, so one row shows how the same text is
    // treated as a lead column and as a custom value.
    void cleaning_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("budget");
        // A city is tidied as the lead window tidies it; a custom value is the sender's.
        QTest::newRow("case") << "  nEW yORK " << "New York" << "nEW yORK";
        QTest::newRow("apostrophes go") << "o'brien" << "Obrien" << "obrien";
        // Only the letter after a blank is raised, so the part behind the hyphen stays in lower
        // case.
        QTest::newRow("no word start after punctuation") << "smith-jones" << "Smith-jones" << "smith-jones";
        // A mapped label with nothing after its colon stores one blank in both places. That
        // differs from the next row, where blanks alone leave the city empty but still give the
        // custom value one blank.
        QTest::newRow("nothing after the colon") << "" << " " << " ";
        QTest::newRow("blanks only") << "   " << "" << " ";
        // The tab here follows the colon. A tab in front of the label would make the whole line be
        // ignored.
        QTest::newRow("tabs go") << "\tdover\t" << "Dover" << "dover";
        QTest::newRow("time of day keeps its hour") << " 10:30" << "10" << "10";
        // 60 letters become 50 in the city, the raised first one included, while the custom value
        // keeps all 60 because its own limit is 254.
        QTest::newRow("lead value cut to 50") << QString(60, QLatin1Char('a')) << "A" + QString(49, QLatin1Char('a'))
                                               << QString(60, QLatin1Char('a'));
        QTest::newRow("custom value cut to 254") << QString(300, QLatin1Char('b')) << "B" + QString(49, QLatin1Char('b'))
                                                 << QString(254, QLatin1Char('b'));
    }

    void cleaning()
    {
        QFETCH(QString, input);
        QFETCH(QString, city);
        QFETCH(QString, budget);
        // A single arg() call fills both places, since it replaces every occurrence of %1.
        const QString text = QStringLiteral("City:%1\r\nBudget:%1\r\n").arg(input);
        QVERIFY(Engine::ProcessWebLead(text, m_map, QStringLiteral("Web"), QStringLiteral("owner@us.example")));
        QCOMPARE(value(QStringLiteral("SELECT city FROM LEADTemp")).toString(), city);
        QCOMPARE(value(QStringLiteral("SELECT customdata FROM customdatatemp")).toString(), budget);
    }

    // What a prospect typed into a web form, as the lead stores it: names and places tidied
    // as the lead window tidies them, a state code in capitals, everything else the sender's.
    void storedAsTheSenderWroteIt_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("stored");
        const QString state = QStringLiteral("SELECT state FROM LEADTemp");
        const QString custom = QStringLiteral("SELECT customdata FROM customdatatemp");
        // A two-letter state is stored in capitals, whereas a state written out is put in word
        // case like a city, as the third of these rows shows.
        QTest::newRow("state code") << "STATE: ME" << state << "ME";
        QTest::newRow("state code in lower case") << "STATE: me " << state << "ME";
        QTest::newRow("state written out") << "STATE: new HAMPSHIRE" << state << "New Hampshire";
        QTest::newRow("e-mail") << "EMAIL: Declan.Moore@MooreYachts.example" << "SELECT email FROM LEADTemp"
                                << "Declan.Moore@MooreYachts.example";
        QTest::newRow("name") << "FNAME: dECLAN" << "SELECT fname FROM LEADTemp" << "Declan";
        QTest::newRow("company") << "Budget: Nordkap Yachting AB" << custom << "Nordkap Yachting AB";
        QTest::newRow("comment") << "Budget:  Following up on the quote from the boat show " << custom
                                 << "Following up on the quote from the boat show";
    }

    // The last name is sent along with every line because a mail that fills only custom fields
    // stages no lead, and the Budget rows would then have nothing to read.
    void storedAsTheSenderWroteIt()
    {
        QFETCH(QString, line);
        QFETCH(QString, query);
        QFETCH(QString, stored);
        QVERIFY(Engine::ProcessWebLead(QStringLiteral("LNAME: Moore\r\n") + line + QStringLiteral("\r\n"), m_map,
                                       QStringLiteral("Web"), QStringLiteral("owner@us.example")));
        QCOMPARE(value(query).toString(), stored);
    }

    void stagedLeadHasItsFixedValues()
    {
        // The campaign code is passed with blanks around it. Both the stored code "Web" and the
        // region "West" found through it require that they are trimmed first.
        QVERIFY(Engine::ProcessWebLead(kFixedValuesText, m_map, QStringLiteral(" Web "), QStringLiteral("owner@us.example")));
        QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(),
            QStringLiteral("SELECT fname, lname, city, email, leadtype, leadcode, regioncode, repid, datesold, currstate, "
                           "statusid, issold, hasnotes, reserved2, ownercode, owneremail, trackingid, marked, deleted, leadid "
                           "FROM LEADTemp"), {}, QStringLiteral("test"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Ann"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Lee"));
        // The only city line starts with a tab and is ignored, so the column is left NULL rather
        // than set to a blank.
        QVERIFY(q.value(2).isNull());
        QCOMPARE(q.value(3).toString(), QStringLiteral("second@lee.example")); // the later line wins
        QCOMPARE(q.value(4).toInt(), 1);
        QCOMPARE(q.value(5).toString(), QStringLiteral("Web"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("West"));
        QCOMPARE(q.value(7).toLongLong(), value(QStringLiteral("SELECT repid FROM Rep WHERE issystem <> 0")).toLongLong());
        // An unsold lead still carries a date here, so datesold alone does not tell whether a lead
        // was sold; issold does.
        QCOMPARE(q.value(8).toString(), QStringLiteral("1901-01-01 00:00:00"));
        QCOMPARE(q.value(9).toString(), QStringLiteral(" -Unknown-"));
        QCOMPARE(q.value(10).toString(), QStringLiteral("- New -"));
        QCOMPARE(q.value(11).toInt(), 0);
        QCOMPARE(q.value(12).toInt(), 0);
        QCOMPARE(q.value(13).toString(), QStringLiteral("Internet Email"));
        QCOMPARE(q.value(14).toString(), kOwnerCode);
        QCOMPARE(q.value(15).toString(), QStringLiteral("owner@us.example"));
        // The tracking id is checked by its form alone: 32 hexadecimal digits in capitals.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(q.value(16).toString()).hasMatch());
        QCOMPARE(q.value(17).toInt(), 0);
        QCOMPARE(q.value(18).toInt(), 0);
        // One mail gives exactly one staged lead, even with repeated labels.
        QVERIFY(!q.next());
    }

    // Of two Budget lines neither replaces the other: both become rows of customdatatemp, tied to
    // the staged lead by its leadid.
    void repeatedCustomLabelGivesRowEach()
    {
        QVERIFY(Engine::ProcessWebLead(kFixedValuesText, m_map, QStringLiteral(" Web "), QStringLiteral("owner@us.example")));
        const qint64 leadId = value(QStringLiteral("SELECT leadid FROM LEADTemp")).toLongLong();
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM customdatatemp WHERE leadid = ?"), {leadId}).toLongLong(), 2);
    }

    void nothingMappedStagesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("no mapped label") << "Hello: there\r\nComments: none\r\n";
        // Budget is mapped, but a custom value alone does not make a lead; at least one lead
        // column must be filled.
        QTest::newRow("custom fields only") << "Budget: 5\r\n";
        // Without CR LF the text is a single line whose label is Hello, so the city behind the
        // line feed is never seen as a label.
        QTest::newRow("line feeds alone make one line") << "Hello: x\ncity: Dover\n";
    }

    void nothingMappedStagesNothing()
    {
        QFETCH(QString, text);
        QVERIFY(!Engine::ProcessWebLead(text, m_map, QStringLiteral("Web"), QString()));
        QCOMPARE(count(QStringLiteral("LEADTemp")), 0);
        QCOMPARE(count(QStringLiteral("customdatatemp")), 0);
    }

    // However often a label is repeated, the lead is still staged, its custom rows stop at
    // MaxCustomValues, and the excess is logged in one row rather than one per dropped line.
    void repeatedLabelStagesBoundedRows()
    {
        const QString text = QStringLiteral("CITY: dover\r\n") + QStringLiteral("Budget: 5\r\n").repeated(100000);
        QVERIFY(Engine::ProcessWebLead(text, m_map, QStringLiteral("Web"), QString()));
        QCOMPARE(count(QStringLiteral("LEADTemp")), 1);
        QCOMPARE(count(QStringLiteral("customdatatemp")), qint64(Engine::MaxCustomValues));
        QCOMPARE(count(QStringLiteral("maillog")), 1);
    }

    // A last name with a comma is split only when the mail has no first name label. An fname label
    // without a value is enough to prevent it: fname then holds a blank and lname keeps "Smith,
    // Anna". With neither label nor comma, fname stays NULL.
    void nameSplit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fname");
        QTest::addColumn<QString>("lname");
        QTest::newRow("last, first") << "lname: smith, anna\r\n" << "Anna" << "Smith";
        QTest::newRow("third part dropped") << "lname: smith , anna, jr\r\n" << "Anna" << "Smith";
        QTest::newRow("first name label present") << "fname:\r\nlname: smith, anna\r\n" << " " << "Smith, Anna";
        QTest::newRow("no comma") << "lname: anna smith\r\n" << "<null>" << "Anna Smith";
    }

    void nameSplit()
    {
        QFETCH(QString, text);
        QFETCH(QString, fname);
        QFETCH(QString, lname);
        QVERIFY(Engine::ProcessWebLead(text, m_map, QStringLiteral("Web"), QString()));
        // NULL and an empty text would both read as "" through toString, so NULL gets a marker of
        // its own.
        const QVariant f = value(QStringLiteral("SELECT fname FROM LEADTemp"));
        QCOMPARE(f.isNull() ? QStringLiteral("<null>") : f.toString(), fname);
        QCOMPARE(value(QStringLiteral("SELECT lname FROM LEADTemp")).toString(), lname);
    }

    void campaignRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("leadCode");
        const QString dover = QStringLiteral("city: dover\r\nBudget: big\r\n");
        // Rule City, Later and Rule Budget all hold for this text; the one added first decides.
        QTest::newRow("first rule that holds") << dover << "Rule City";
        QTest::newRow("custom field condition") << "city: salem\r\nBudget: BIG\r\n" << "Rule Budget";
        // State matches Ny, City does not match Nowhere, and Budget matches small, so the rule
        // works out as true and (false or true).
        QTest::newRow("and-or group") << "city: bath\r\nstate: ny\r\nBudget: small\r\n" << "Rule Group";
        QTest::newRow("no rule holds") << "city: york\r\n" << "-- Custom --";
        QTest::newRow("empty city does not hold") << "state: ny\r\n" << "-- Custom --";
        // A blank condition drops out with the connector before it, whichever row it is.
        QTest::newRow("second condition blank: first and third joined") << "state: ma\r\nBudget: huge\r\n" << "Rule Skip";
        // This row also fixes how a full rule is grouped. For Rule Group the state fails and only
        // the budget holds: State and (City or Budget) is false, as expected here, while (State
        // and City) or Budget would be true and the lead would get "Rule Group".
        QTest::newRow("third of a skipped second fails") << "state: ma\r\nBudget: small\r\n" << "-- Custom --";
        // The blank condition takes the And before it along, leaving City Leeds or Budget tiny.
        // York fails and tiny holds, so the rule applies; had the And been kept instead, it would
        // not.
        QTest::newRow("blank second with its connector") << "city: york\r\nBudget: tiny\r\n" << "Rule Blank Second";
    }

    void campaignRules()
    {
        QFETCH(QString, text);
        QFETCH(QString, leadCode);
        // The test needs a map of its own with the code "-- Custom --", the code under which the
        // rules below choose the campaign. If none holds, the lead keeps that code.
        const long map = addMap(QStringLiteral("-- Custom --"));
        addPair(map, QStringLiteral("city"), QStringLiteral("city"));
        addPair(map, QStringLiteral("state"), QStringLiteral("state"));
        addPair(map, QStringLiteral("Budget"), QStringLiteral("Budget"));
        addRule(map, QStringLiteral("Never"), {QStringLiteral("city"), QStringLiteral("Dover")}); // field names are case-sensitive
        // Unlike the field name, the value is compared without regard to case: DOVER matches the
        // city stored as Dover.
        addRule(map, QStringLiteral("Rule City"), {QStringLiteral("City"), QStringLiteral("DOVER")});
        addRule(map, QStringLiteral("Later"), {QStringLiteral("City"), QStringLiteral("Dover")});
        // Origin is no line of the mail. It comes from the map, whose type 1 gives "Internet
        // Email", and so a condition can test it like a field.
        addRule(map, QStringLiteral("Rule Budget"),
                {QStringLiteral("Budget"), QStringLiteral("big"), QStringLiteral("And"), QStringLiteral("Origin"),
                 QStringLiteral("internet email")});
        addRule(map, QStringLiteral("Rule Group"),
                {QStringLiteral("State"), QStringLiteral("Ny"), QStringLiteral("And"), QStringLiteral("City"),
                 QStringLiteral("Nowhere"), QStringLiteral("Or"), QStringLiteral("Budget"), QStringLiteral("small")});
        addRule(map, QStringLiteral("Rule Skip"),
                {QStringLiteral("State"), QStringLiteral("Ma"), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
                 QStringLiteral("And"), QStringLiteral("Budget"), QStringLiteral("huge")});
        // The order in which the rules are added is part of the test, because the first one that
        // holds wins.
        addRule(map, QStringLiteral("Rule Blank Second"),
                {QStringLiteral("City"), QStringLiteral("Leeds"), QStringLiteral("And"), QStringLiteral(" "), QStringLiteral(" "),
                 QStringLiteral("Or"), QStringLiteral("Budget"), QStringLiteral("tiny")});
        QVERIFY(Engine::ProcessWebLead(text, map, QStringLiteral("-- Custom --"), QString()));
        QCOMPARE(value(QStringLiteral("SELECT leadcode FROM LEADTemp")).toString(), leadCode);
        // The region stays the one of the map's own campaign.
        QCOMPARE(value(QStringLiteral("SELECT regioncode FROM LEADTemp")).toString(), QStringLiteral(" -Unknown-"));
    }

    void failureStagesNothingAndIsRaised()
    {
        // A refusal of the database (the generic failure code) must not pass for a handled
        // message: the lead and its custom values are stored together or not at all.
        exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON customdatatemp "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        try {
            // The Budget line is needed to reach the trigger; a text with only the city would
            // write no custom value and be staged.
            Engine::ProcessWebLead(QStringLiteral("city: dover\r\nBudget: 5\r\n"), m_map, QStringLiteral("Web"), QString());
            QFAIL("no error raised");
        } catch (const TwError &e) {
            // The error must name ProcessWebLead as its source, not just be of the right type.
            QCOMPARE(e.source(), QStringLiteral("ProcessWebLead"));
        }
        QCOMPARE(count(QStringLiteral("LEADTemp")), 0);
    }

    void originAndRegionLookups()
    {
        const long folderMap = addMap(QStringLiteral("Web"), 2, QStringLiteral("Web Forms"));
        const long textMap = addMap(QStringLiteral("Web"), 3);
        // The origin depends on the map type: type 2 gives the map's folder, type 3 "Text Import"
        // and type 1 "Internet Email". An id without a map gives "Unknown" instead of an error.
        QCOMPARE(Engine::GetMapOrigin(folderMap), QStringLiteral("Web Forms"));
        QCOMPARE(Engine::GetMapOrigin(textMap), QStringLiteral("Text Import"));
        QCOMPARE(Engine::GetMapOrigin(m_map), QStringLiteral("Internet Email"));
        QCOMPARE(Engine::GetMapOrigin(9999), QStringLiteral("Unknown"));
        QCOMPARE(Engine::GetCampaignRegion(QStringLiteral("web")), QStringLiteral("West"));
        // The underscore is a wildcard in SQL LIKE and would match Web there. The code must be
        // compared literally, so this lookup finds no campaign.
        QCOMPARE(Engine::GetCampaignRegion(QStringLiteral("We_")), QStringLiteral(" -Unknown-"));
        // A campaign that exists but was given no region yields the same " -Unknown-" as one that
        // does not exist.
        exec(QStringLiteral("INSERT INTO LeadCampaign (leadcode) VALUES ('No Region')"));
        QCOMPARE(Engine::GetCampaignRegion(QStringLiteral("No Region")), QStringLiteral(" -Unknown-"));
    }

    void htmlBodiesAreConvertedWhateverTheirCase_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        // The declared type is text/plain, so the markup has to be recognised from the body
        // itself, whatever the case of its tags.
        QTest::newRow("upper case in a text body") << QByteArray("text/plain") << QByteArray("<HTML><BODY><P>City: dover</P></BODY></HTML>");
        QTest::newRow("mixed case in a text body") << QByteArray("text/plain") << QByteArray("<Html><p>City: dover</p></Html>");
        // The two paragraphs must end up on separate lines, or the text of the second would run
        // into the city.
        QTest::newRow("an HTML part alone") << QByteArray("text/html") << QByteArray("<p>City: dover</p><p>State: de</p>");
        // The bare line feeds must become CR LF before the text is read. Otherwise the value would
        // run on to the next colon and the city would be stored as "Dover State".
        QTest::newRow("plain text") << QByteArray("text/plain") << QByteArray("City: dover\nState: de\n");
    }

    void htmlBodiesAreConvertedWhateverTheirCase()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        const MailMessage message = MailMessage::Parse("From: a@b.example\r\nSubject: x\r\nContent-Type: " + contentType
                                                       + "; charset=utf-8\r\n\r\n" + body);
        QVERIFY(Engine::DispatchMessage(message, 1, m_map, QStringLiteral("Web")));
        QCOMPARE(value(QStringLiteral("SELECT city FROM LEADTemp")).toString(), QStringLiteral("Dover"));
    }

    void crLfLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bare line ends") << "a\nb\n" << "a\r\nb\r\n";
        QTest::newRow("already CRLF") << "a\r\nb" << "a\r\nb";
        // Only a line feed without a CR directly before it gains one. The CR between a and b stays
        // alone, and "\r\r\n" is left as it is because its line feed already has a CR.
        QTest::newRow("mixed, lone CR kept") << "\na\rb\r\r\nc\n\n" << "\r\na\rb\r\r\nc\r\n\r\n";
        QTest::newRow("empty") << "" << "";
    }

    void crLfLines()
    {
        QFETCH(QString, text);
        // QTEST fetches the expected value from the data column of that name, which is why it is
        // not fetched above.
        QTEST(Engine::CrLfLines(text), "expected");
    }

    // A web-lead mail of which no field can be read is not a lead to throw away: it stays
    // in the mailbox, and the mail log names it once however often it is met again.
    void unreadableWebLeadStaysWithOneLogRow_data()
    {
        // The rows have to write 1L and 2L, as the type of a value must match that of its column
        // exactly.
        QTest::addColumn<long>("kind");
        QTest::addColumn<QString>("leadCode");
        QTest::addColumn<QByteArray>("message");
        // The blank line that ends the headers is left out, so that a row can add further headers
        // before it.
        const QByteArray head = "From: form@web.example\r\nSubject: Web lead 7\r\nMIME-Version: 1.0\r\n";
        QTest::newRow("headers only") << 1L << "Web" << head + "\r\n";
        QTest::newRow("invalid base64")
            << 1L << "Web"
            << head + "Content-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\n!!!!\r\n";
        QTest::newRow("no mapped label") << 1L << "Web" << head + "\r\nHello: there\r\n";
        QTest::newRow("HTML without labels")
            << 1L << "Web" << head + "Content-Type: text/html\r\n\r\n<div><img src=x></div>\r\n";
        // For this campaign code the body is read as a marketplace request, and BrokerForumLines
        // returns an empty text when it finds no marker.
        QTest::newRow("marketplace request without markers") << 1L << "Broker Forum" << head + "\r\nPlease call\r\n";
        // Kind 2 takes the lead from an attachment, so the readable city in the body does not
        // help.
        QTest::newRow("no attachment") << 2L << "Web" << head + "\r\nCity: dover\r\n";
    }

    void unreadableWebLeadStaysWithOneLogRow()
    {
        QFETCH(long, kind);
        QFETCH(QString, leadCode);
        QFETCH(QByteArray, message);
        const MailMessage m = MailMessage::Parse(message);
        QVERIFY(!Engine::DispatchMessage(m, kind, m_map, leadCode));
        // The same message is met a second time, as at the next receive. The result must again be
        // false, and the count below must stay at one log row.
        QVERIFY(!Engine::DispatchMessage(m, kind, m_map, leadCode));
        QCOMPARE(count(QStringLiteral("LEADTemp")), 0);
        QCOMPARE(count(QStringLiteral("maillog")), 1);
        const QString action = value(QStringLiteral("SELECT action FROM maillog")).toString();
        // The log row has to name both sender and subject, so that the user can find the mail left
        // in the mailbox.
        QVERIFY2(action.contains(QLatin1String("form@web.example")) && action.contains(QLatin1String("Web lead 7")),
                 qPrintable(action));
        QCOMPARE(value(QStringLiteral("SELECT iserr FROM maillog")).toInt(), 1);
    }

    void marketplaceLines()
    {
        const QString body = QStringLiteral("Hello\r\nRFQ From: They Need:\r\nAcme Ltd\r\nx\r\n555-0100\r\nx\r\n555-0199\r\n"
                                            "x\r\nbuyer@acme.example\r\nrfq from: not a marker\r\n");
        QCOMPARE(Engine::BrokerForumLines(body),
                 QStringLiteral("First:Unknown\r\nLast:Contact\r\nCompany:Acme Ltd\r\nPhone:555-0100\r\nFax:555-0199\r\n"
                                "Email:buyer@acme.example\r\nPart Needed:Acme Ltd\r\nQty:x\r\nMfr:555-0100\r\n"));
        QCOMPARE(Engine::BrokerForumLines(QStringLiteral("nothing to see\r\n")), QString());
        // A marker with too few lines after it raises an error instead of giving a partial lead:
        // here six lines follow where the email needs the seventh, and below two follow where the
        // maker needs the third.
        QVERIFY_THROWS_EXCEPTION(TwError, Engine::BrokerForumLines(QStringLiteral("RFQ From:\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6")));
        QVERIFY_THROWS_EXCEPTION(TwError, Engine::BrokerForumLines(QStringLiteral("They Need:\r\n1\r\n2")));
    }
};

TW_TEST_MAIN_CORE(TestWebLeadParser)
#include "tst_webleadparser.moc"
