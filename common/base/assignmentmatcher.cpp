/*
 * Decides which assignment rule applies to a lead and which rep the global limit picks. ReadRules
 * and ReadLeadValues load plain values from the database; FirstAssigningRule then walks the rules,
 * fetching each tested value through leadValue and comparing it in ValueMatches, with the
 * exception going the same way. Keys in LeadValues must be lower case, since the lookups lower the
 * rule's names before searching. The rep choice is separate: AddRepLoad must have seen the
 * candidates, fewest leads first, before LeastLoadedRep or RepUnderLimit is asked.
 */
#include "assignmentmatcher.h"

#include "recordstore.h"
#include "systemhelpers.h"
#include "twerror.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace {

bool sameValue(const QString &leadText, const QString &piece)
{
    return TrimBlanks(leadText).toLower() == TrimBlanks(piece).toLower();
}

} // namespace

bool AssignmentMatcher::ValueMatches(const QVariant &leadValue, const QString &op, const QString &value,
                                     const Options &options)
{
    // A Null would turn into empty text below and so equal an empty rule value.
    if (!leadValue.isValid() || leadValue.isNull())
        return false;
    const QString text = leadValue.toString();
    if (op == QLatin1String("Equals")) {
        if (!value.contains(QLatin1Char(';')))
            return sameValue(text, value);
        QStringList pieces = value.split(QLatin1Char(';'));
        // Just one blank piece is dropped, and only at the end: "a;b;" tests a and b, while "a;;b"
        // keeps its empty middle piece, which matches a lead value that is blank.
        if (TrimBlanks(pieces.last()).isEmpty())
            pieces.removeLast();
        for (const QString &piece : pieces) {
            if (sameValue(text, piece))
                return true;
        }
        return false;
    }
    // The rule value is neither trimmed nor split at ";" here. An empty one is contained in any
    // text, so it matches each lead value that is not empty, whatever the options.
    if (op == QLatin1String("Like"))
        return !(options.likeNeedsText && text.isEmpty()) && text.contains(value, Qt::CaseSensitive);
    return false;
}

QString AssignmentMatcher::LeadColumn(const QString &field)
{
    // The origin is kept in a column of another name; the other captions are the
    // columns' own names in another case.
    if (field.compare(QLatin1String("Origin"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("reserved2");
    return field.toLower();
}

namespace {

// The campaign, region code and status rules read the lead's own column of that name,
// whatever field caption the rule editor stored.
const QHash<QString, QString> &fixedColumns()
{
    static const QHash<QString, QString> columns = {{QStringLiteral("LeadCampaign"), QStringLiteral("leadcode")},
                                                    {QStringLiteral("RegionCodes"), QStringLiteral("regioncode")},
                                                    {QStringLiteral("Status"), QStringLiteral("statusid")}};
    return columns;
}

} // namespace

QString AssignmentMatcher::ConditionColumn(const Condition &c)
{
    if (c.table == QLatin1String("Lead"))
        return LeadColumn(c.field);
    return fixedColumns().value(c.table);
}

QStringList AssignmentMatcher::ColumnsRead(const QList<Rule> &rules)
{
    QStringList columns;
    for (const Rule &r : rules) {
        // An exception counts even though it is looked at only after its test matches, because
        // leadValue throws for a column absent from a lead that was found.
        for (const Condition *c : {&r.test, &r.exception}) {
            const QString column = ConditionColumn(*c);
            if (!column.isEmpty() && !columns.contains(column))
                columns << column;
        }
    }
    return columns;
}

bool AssignmentMatcher::ReadsCustomValues(const QList<Rule> &rules)
{
    for (const Rule &r : rules) {
        if (r.test.table == QLatin1String("LeadCustomColumns") || r.exception.table == QLatin1String("LeadCustomColumns"))
            return true;
    }
    return false;
}

// Sets value only when it returns Lookup::Value; on the other results the caller's variant is left
// as it was.
AssignmentMatcher::Lookup AssignmentMatcher::leadValue(const Condition &c, const LeadValues &lead, QVariant &value)
{
    if (c.table == QLatin1String("Lead") || fixedColumns().contains(c.table)) {
        const QString column = ConditionColumn(c);
        // Has to come before the column search: a missing lead has no columns, and would otherwise
        // be reported as a wrong field name.
        if (!lead.found)
            return Lookup::LeadMissing;
        const auto it = lead.columns.constFind(column);
        // Absent differs from Null: a column holding Null is still a key and simply fails to
        // match, so a caller filling the columns itself must insert Nulls too.
        if (it == lead.columns.cend())
            throw TwError(TwErr::InvalidCall, QStringLiteral("FindAssignments"),
                          QStringLiteral("The lead has no field \"%1\".").arg(c.field));
        value = it.value();
        return Lookup::Value;
    }
    if (c.table == QLatin1String("LeadCustomColumns")) {
        const auto it = lead.custom.constFind(c.field.toLower());
        // A lead without a stored custom value is ordinary, so this passes the rule over instead
        // of throwing.
        if (it == lead.custom.cend())
            return Lookup::NoValue;
        value = it.value();
        return Lookup::Value;
    }
    return Lookup::NoValue;
}

bool AssignmentMatcher::ExceptionHolds(const Condition &exception, const LeadValues &lead, const Options &options)
{
    QVariant value;
    // A missing lead row counts as no exception, so a rule testing a custom value can still assign
    // when its exception reads a lead column.
    if (leadValue(exception, lead, value) != Lookup::Value)
        return false;
    return ValueMatches(value, exception.op, exception.value, options);
}

AssignmentMatcher::Decision AssignmentMatcher::FirstAssigningRule(const QList<Rule> &rules, const LeadValues &lead,
                                                                  const std::function<void()> &beforeEachRule,
                                                                  const Options &options)
{
    Decision d;
    for (int i = 0; i < rules.size(); ++i) {
        // Calling an empty std::function would throw.
        if (beforeEachRule)
            beforeEachRule();
        const Rule &rule = rules.at(i);
        QVariant value;
        const Lookup found = leadValue(rule.test, lead, value);
        // Ends the whole walk, unlike a value that is merely absent; earlier rules on custom
        // values have had their chance by then.
        if (found == Lookup::LeadMissing) {
            d.leadMissing = true;
            return d;
        }
        if (found == Lookup::NoValue || !ValueMatches(value, rule.test.op, rule.test.value, options))
            continue;
        if (ExceptionHolds(rule.exception, lead, options))
            continue;
        // This is the position in the list passed in, not the rule's id.
        d.rule = i;
        return d;
    }
    return d;
}

void AssignmentMatcher::AddRepLoad(RepLoads &loads, qint64 repId, qint64 leads)
{
    // The first row sets the lowest count and later rows join only on a tie: (7, 2), (4, 2), (9,
    // 5) leaves reps 7 and 4 with 2 leads. Rows in another order would fix the wrong minimum.
    if (!loads.leastLoaded.isEmpty() && leads != loads.leads)
        return;
    loads.leads = leads;
    loads.leastLoaded << repId;
}

qint64 AssignmentMatcher::LeastLoadedRep(const RepLoads &loads)
{
    return loads.leastLoaded.isEmpty() ? loads.fallback : loads.leastLoaded.first();
}

qint64 AssignmentMatcher::RepUnderLimit(const RepLoads &loads, long limit)
{
    // The fallback is returned without being held to the limit.
    if (loads.leastLoaded.isEmpty())
        return loads.fallback;
    // With a limit of 3, a rep holding 2 leads is chosen and one holding 3 gives 0.
    return loads.leads < limit ? loads.leastLoaded.first() : 0;
}

QList<AssignmentMatcher::Rule> AssignmentMatcher::ReadRules(const QSqlDatabase &db, const QString &source)
{
    // The sort decides priority: when several rules match, the one with the lowest autoassignid
    // assigns.
    QSqlQuery q = RecordStore::Select(db,
                         QStringLiteral("SELECT autoassignid, description, columnvalue, columnname, tablename, operator, "
                                        "excolname, excolvalue, excoloperator, extable "
                                        "FROM AutoAssignments ORDER BY autoassignid"),
                         {}, source);
    QList<AssignmentMatcher::Rule> rules;
    while (q.next()) {
        AssignmentMatcher::Rule r;
        r.id = RecordStore::Long(q.value(0));
        r.name = RecordStore::Text(q.value(1));
        // Condition is filled by position as table, field, op, value, which is not the order
        // selected; a change to the column list must be carried into these indexes.
        r.test = {RecordStore::Text(q.value(4)), RecordStore::Text(q.value(3)), RecordStore::Text(q.value(5)), RecordStore::Text(q.value(2))};
        r.exception = {RecordStore::Text(q.value(9)), RecordStore::Text(q.value(6)), RecordStore::Text(q.value(8)), RecordStore::Text(q.value(7))};
        rules << r;
    }
    return rules;
}

AssignmentMatcher::LeadValues AssignmentMatcher::ReadLeadValues(const QSqlDatabase &db, qint64 leadId, const QString &source)
{
    AssignmentMatcher::LeadValues values;
    {
        // The inner block destroys this query before the next one runs on the same connection.
        QSqlQuery q = RecordStore::Select(db, QStringLiteral("SELECT * FROM Lead WHERE leadid = ?"), {leadId}, source);
        if (q.next()) {
            values.found = true;
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i)
                values.columns.insert(rec.fieldName(i).toLower(), q.value(i));
        }
    }
    QSqlQuery q = RecordStore::Select(db,
                         QStringLiteral("SELECT c.columnname, d.customdata FROM customdata d "
                                        "INNER JOIN LeadCustomColumns c ON c.leadcustomid = d.leadcustomid "
                                        "WHERE d.leadid = ? ORDER BY d.customdataid"),
                         {leadId}, source);
    while (q.next()) {
        const QString name = RecordStore::Text(q.value(0)).toLower();
        // Rows come by rising customdataid, so the lowest id wins for a repeated name, even if its
        // value is Null.
        if (!values.custom.contains(name))
            values.custom.insert(name, q.value(1));
    }
    return values;
}
