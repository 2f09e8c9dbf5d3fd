// The assignment rules' decision on its own: how a lead value meets a rule value, where a
// rule finds the lead value, which rule of several assigns, and the global limit's choice.

#include "assignmentmatcher.h"
#include "testsupport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QtTest>

using Matcher = AssignmentMatcher;
using RepRows = QList<QPair<qint64, qint64>>; // rep id, lead count

namespace {

// Without an exception argument the rule carries the "--" placeholders, and it then assigns
// whenever its test matches.
Matcher::Rule rule(const QString &name, const QString &table, const QString &field, const QString &op,
                   const QString &value, const Matcher::Condition &exception = {"--", " -- No Exception --", "--", "--"})
{
    Matcher::Rule r;
    r.name = name;
    r.test = {table, field, op, value};
    r.exception = exception;
    return r;
}

// Builds a lead whose row exists. Columns the caller leaves out are still inserted, but as null
// values, which match no rule. A name outside the fixed list is dropped without notice, so a new
// column has to be added to the list as well.
Matcher::LeadValues lead(const QVariantHash &columns, const QVariantHash &custom = {})
{
    Matcher::LeadValues v;
    // Sets this lead apart from a default LeadValues, which the walk treats as a lead without a
    // row.
    v.found = true;
    for (const char *c : {"leadid", "city", "state", "zip", "county", "country", "reserved2", "leadcode", "statusid", "regioncode"})
        v.columns.insert(QString::fromLatin1(c), columns.value(QString::fromLatin1(c)));
    // Custom names are stored in lower case, so "Budget" is kept as "budget"; the walk rows ask
    // for it in both spellings.
    for (auto it = custom.cbegin(); it != custom.cend(); ++it)
        v.custom.insert(it.key().toLower(), it.value());
    return v;
}

// Folds the decision into one string for comparing: the name of the assigning rule, an empty
// string when none assigns (rule is -1), or "lead missing". No test rule may carry that last text
// as its name.
QString assigning(const QList<Matcher::Rule> &rules, const Matcher::LeadValues &values)
{
    const Matcher::Decision d = Matcher::FirstAssigningRule(rules, values);
    if (d.leadMissing)
        return "lead missing";
    return d.rule < 0 ? QString() : rules.at(d.rule).name;
}

} // namespace

// Everything here is built in memory, without a database or window. The tests go from the single
// comparison in ValueMatches up to FirstAssigningRule, which walks a list of rules over one lead's
// values.
class TestAssignmentMatcher : public QObject
{
    Q_OBJECT
private slots:
    void valueMatches_data()
    {
        QTest::addColumn<QVariant>("leadValue");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("matches");
        // Equals trims both sides and ignores case, so " nv " meets " NV ".
        QTest::newRow("equals ignores case and blanks") << QVariant(" nv ") << "Equals" << " NV " << true;
        QTest::newRow("equals whole value only") << QVariant("Northern") << "Equals" << "North" << false;
        QTest::newRow("list, last piece compared") << QVariant(" nv ") << "Equals" << "CA;NV" << true;
        QTest::newRow("list with closing ;") << QVariant("NV") << "Equals" << "CA;NV;" << true;
        // The blank after the last ";" is no piece of its own; if it were, the empty lead value
        // would match it. In the next row the empty piece between two ";" does count, and " "
        // equals it once trimmed.
        QTest::newRow("list, closing blank piece dropped") << QVariant("") << "Equals" << "CA;NV; " << false;
        QTest::newRow("list, middle empty piece is a blank value") << QVariant(" ") << "Equals" << "CA;;NV;" << true;
        QTest::newRow("list, no piece equal") << QVariant("OR") << "Equals" << "CA;NV;" << false;
        // Like is a plain search for the rule value inside the lead value: case counts, blanks
        // count, and ";" does not split a list.
        QTest::newRow("like contains") << QVariant("Springfield") << "Like" << "Spring" << true;
        QTest::newRow("like counts case") << QVariant("springfield") << "Like" << "Spring" << false;
        QTest::newRow("like trims nothing") << QVariant("Springfield") << "Like" << " Spring" << false;
        QTest::newRow("like ; is plain") << QVariant("xa;by") << "Like" << "a;b" << true;
        // An empty rule value is found in any text that has at least one character, but not in
        // empty text. The mail engine's options change the second half of this.
        QTest::newRow("like empty value, some text") << QVariant("x") << "Like" << "" << true;
        QTest::newRow("like empty value, empty text") << QVariant("") << "Like" << "" << false;
        // Null differs from empty text: it fails even against an empty rule value. The next row
        // repeats this with a null that has a type.
        QTest::newRow("null never equals") << QVariant() << "Equals" << "" << false;
        QTest::newRow("null never like") << QVariant(QMetaType::fromType<QString>()) << "Like" << "" << false;
        // The operator name is compared exactly, and one that is not known gives no match rather
        // than an error.
        QTest::newRow("operator in other case") << QVariant("CA") << "equals" << "CA" << false;
        QTest::newRow("unknown operator") << QVariant("CA") << "Contains" << "CA" << false;
    }

    void valueMatches()
    {
        QFETCH(QVariant, leadValue);
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(bool, matches);
        QCOMPARE(Matcher::ValueMatches(leadValue, op, value), matches);
    }

    // The mail engine's rules differ from the program's in one place only.
    void engineFindsEmptyLikeValueInEmptyText()
    {
        QVERIFY(Matcher::ValueMatches(QVariant(""), "Like", "", Matcher::EngineOptions()));
        // The engine's wider rule covers empty text only; a null value still does not match.
        QVERIFY(!Matcher::ValueMatches(QVariant(), "Like", "", Matcher::EngineOptions()));
        QVERIFY(Matcher::ValueMatches(QVariant("x"), "Like", "", Matcher::EngineOptions()));
        QVERIFY(!Matcher::ValueMatches(QVariant(""), "Like", "", Matcher::ProgramOptions()));
        // The same difference seen through the whole walk: the empty city lets the rule assign
        // under the engine's options (index 0) but not under the default ones (-1).
        const auto values = lead({{"city", ""}});
        QCOMPARE(Matcher::FirstAssigningRule({rule("A", "Lead", "City", "Like", "")}, values, {},
                                             Matcher::EngineOptions()).rule,
                 0);
        QCOMPARE(Matcher::FirstAssigningRule({rule("A", "Lead", "City", "Like", "")}, values).rule, -1);
    }

    // Rows of the loads statement (fewest first) and the global limit's choice.
    void globalLimitChoice_data()
    {
        QTest::addColumn<RepRows>("rows");
        QTest::addColumn<qint64>("fallback");
        // The types in the rows must be exactly those of the columns, hence the 2L and the qint64
        // casts further down.
        QTest::addColumn<long>("limit");
        QTest::addColumn<qint64>("leastLoaded");
        QTest::addColumn<qint64>("underLimit");
        // Reps 7 and 5 both have one lead, and 7 wins because it comes first. One is below the
        // limit of 2, so both choices give 7.
        QTest::newRow("first of the tied") << RepRows{{7, 1}, {5, 1}, {3, 4}} << qint64(9) << 2L << qint64(7) << qint64(7);
        // The limit is reached at equality: the least loaded rep has 2 leads, 2 is not below 2,
        // and the answer is 0 for nobody. The fallback is not used, since there were candidates.
        QTest::newRow("limit reached") << RepRows{{7, 2}, {5, 3}} << qint64(9) << 2L << qint64(7) << qint64(0);
        // With no rows the fallback is taken as it is, without being measured against the limit.
        QTest::newRow("no candidate: fallback, limit or not") << RepRows{} << qint64(9) << 1L << qint64(9) << qint64(9);
        QTest::newRow("nobody at all") << RepRows{} << qint64(0) << 1L << qint64(0) << qint64(0);
    }

    void globalLimitChoice()
    {
        // The alias is needed here, as the comma inside the pair type would split the macro's
        // arguments.
        QFETCH(RepRows, rows);
        QFETCH(qint64, fallback);
        QFETCH(long, limit);
        QFETCH(qint64, leastLoaded);
        QFETCH(qint64, underLimit);
        Matcher::RepLoads loads;
        // Loads are added in row order, fewest first, and that order settles ties.
        for (const auto &[rep, leads] : rows)
            Matcher::AddRepLoad(loads, rep, leads);
        loads.fallback = fallback;
        QCOMPARE(Matcher::LeastLoadedRep(loads), leastLoaded);
        QCOMPARE(Matcher::RepUnderLimit(loads, limit), underLimit);
    }

    // Each caption the rule editor offers reads the lead column it stands for.
    void captionsReadTheirColumns_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("column");
        QTest::newRow("City") << "City" << "city";
        QTest::newRow("State") << "State" << "state";
        QTest::newRow("Zip") << "Zip" << "zip";
        QTest::newRow("County") << "County" << "county";
        QTest::newRow("Country") << "Country" << "country";
        // The one caption whose column is not simply its name in lower case.
        QTest::newRow("Origin") << "Origin" << "reserved2";
    }

    void captionsReadTheirColumns()
    {
        QFETCH(QString, field);
        QFETCH(QString, column);
        // Only the column under test has a value. The others are null and equal nothing, so a
        // match proves that this column was read.
        const auto values = lead({{column, "Text Import"}});
        QCOMPARE(assigning({rule("R", "Lead", field, "Equals", "text import")}, values), QStringLiteral("R"));
        // Shows that the value is really compared and the rule does not assign just because the
        // field was found.
        QCOMPARE(assigning({rule("R", "Lead", field, "Equals", "other")}, values), QString());
    }

    // The rows share the lead set up in walk(): state NV, city Reno, zip 89501, status Hot, region
    // West and a custom Budget of High.
    void walk_data()
    {
        QTest::addColumn<QList<Matcher::Rule>>("rules");
        QTest::addColumn<QString>("assigns");
        const Matcher::Condition cityIsReno{"Lead", "City", "Equals", "reno"};
        // C would match as well, since "NV" contains "N", but B comes before it and the first
        // match ends the walk.
        QTest::newRow("first matching rule")
            << QList{rule("A", "Lead", "State", "Equals", "OR"), rule("B", "Lead", "State", "Equals", "NV;"),
                     rule("C", "Lead", "State", "Like", "N")}
            << "B";
        // The state matches A, but the city is Reno, so the exception takes A out and the walk
        // goes on to B, whose "89" is found in 89501.
        QTest::newRow("exception holds, next rule")
            << QList{rule("A", "Lead", "State", "Equals", "NV", cityIsReno), rule("B", "Lead", "Zip", "Like", "89")}
            << "B";
        QTest::newRow("exception does not hold")
            << QList{rule("A", "Lead", "State", "Equals", "NV", {"Lead", "City", "Equals", "Vegas"})} << "A";
        QTest::newRow("exception on a custom field")
            << QList{rule("A", "Lead", "State", "Equals", "NV", {"LeadCustomColumns", "Budget", "Like", "High"}),
                     rule("B", "LeadCampaign", "Ad Campaign", "Equals", "spring mail")}
            << "B";
        // An exception that can not be evaluated does not block the rule: A still assigns.
        QTest::newRow("exception on an unread table never holds")
            << QList{rule("A", "Lead", "State", "Equals", "NV", {"Stage", "Stage", "Like", ""})} << "A";
        QTest::newRow("exception on the status")
            << QList{rule("A", "Lead", "State", "Equals", "NV", {"Status", "Status", "Equals", "hot"}),
                     rule("B", "Lead", "Zip", "Like", "89")}
            << "B";
        QTest::newRow("region code and status rules read the lead's columns")
            << QList{rule("A", "Status", "Status", "Equals", "- New -"), rule("B", "RegionCodes", "Region\\Distrib Code",
                                                                              "Equals", "west;east")}
            << "B";
        // The lead has no Source, and a missing custom value is null, so even an empty Like does
        // not match it.
        QTest::newRow("custom field without a value, next rule")
            << QList{rule("A", "LeadCustomColumns", "Source", "Like", ""), rule("B", "LeadCustomColumns", "budget", "Equals", "high")}
            << "B";
        // Table names are compared with case: "lead" is not "Lead", so C is passed over although
        // the state is NV.
        QTest::newRow("tables the walk passes over")
            << QList{rule("A", "Stage", "Stage", "Like", ""), rule("C", "lead", "State", "Equals", "NV")}
            << "";
        QTest::newRow("nothing matches") << QList{rule("A", "Lead", "Country", "Equals", "Canada")} << "";
    }

    void walk()
    {
        QFETCH(QList<Matcher::Rule>, rules);
        QFETCH(QString, assigns);
        const auto values = lead({{"state", "NV"}, {"city", "Reno"}, {"zip", "89501"}, {"leadcode", "Spring Mail"},
                                  {"statusid", "Hot"}, {"regioncode", "West"}},
                                 {{"Budget", "High"}});
        QCOMPARE(assigning(rules, values), assigns);
    }

    // A rule that needs the lead row ends the walk when there is none; custom-field rules
    // just find no value.
    void leadWithoutRow()
    {
        // Left at its defaults, it stands for a lead whose row was not found.
        Matcher::LeadValues none;
        // A finds no value and is passed over, B needs the row and ends the walk, and C is not
        // reached. The result therefore differs from an empty one, which would mean that no rule
        // matched.
        QCOMPARE(assigning({rule("A", "LeadCustomColumns", "Budget", "Like", ""), rule("B", "LeadCampaign", "", "Like", ""),
                            rule("C", "LeadCustomColumns", "Budget", "Like", "")},
                           none),
                 QStringLiteral("lead missing"));
    }

    void unknownFieldFails()
    {
        const auto values = lead({{"state", "NV"}});
        int calls = 0;
        // An unknown field throws only when the walk gets to its rule. A has to miss first, and it
        // does, because the state is NV and not CA.
        QVERIFY_THROWS_EXCEPTION(TwError, Matcher::FirstAssigningRule({rule("A", "Lead", "State", "Equals", "CA"),
                                                                      rule("B", "Lead", "Shoe size", "Equals", "9")},
                                                                     values, [&] { ++calls; }));
        // The callback runs once per rule and before the field is read: once for A, and once for B
        // ahead of the exception.
        QCOMPARE(calls, 2);
    }
};

TW_TEST_MAIN_CORE(TestAssignmentMatcher)
#include "tst_assignmentmatcher.moc"
