/*
 * Loads import rules and builds new ones, with a Null condition text turned into a blank on the
 * way in. Load chooses the statement by kind and feeds the rows to Create, which also serves
 * callers that add a rule. HasCode searches the rules now held in memory and does not ask the
 * database.
 */
#include "leadimportrules.h"

#include "firstloadvalue.h"
#include "recordstore.h"

using namespace RecordStore;

namespace {

// Null becomes a single space, while an empty text that is not Null stays empty.
// LeadImportRule::Save passes the two operators through NonEmpty as well, but writes the fields
// and values as they are held.
QString BlankForNull(const QVariant &v)
{
    return v.isNull() ? QStringLiteral(" ") : v.toString();
}

} // namespace

void LeadImportRules::Load(LoadKind kind, const QVariantList &values)
{
    Clear();
    QString sql;
    QVariantList binds;
    switch (kind) {
    case AllRules:
        sql = LeadImportRule::Columns().Select();
        break;
    case OneRule:
        sql = LeadImportRule::Columns().Select(QStringLiteral("WHERE id=?"));
        binds << Long(FirstLoadValue(values));
        break;
    case RulesOfMap:
        // Sorting by id makes the order of a map's rules definite; the statement for all rules
        // asks for no order.
        sql = LeadImportRule::Columns().Select(QStringLiteral("WHERE mapid=? ORDER BY id"));
        binds << Long(FirstLoadValue(values));
        break;
    default:
        break;
    }
    LoadRows(sql, binds, [this](const QSqlQuery &q) {
        // The condition columns are passed on as variants, not through Text, so that Create can
        // still tell Null from an empty text. The id alone is read by position and relies on being
        // the first name in the column list.
        Create(Text(q.value(QStringLiteral("leadcode"))), Long(q.value(QStringLiteral("mapid"))),
               q.value(QStringLiteral("col1")), q.value(QStringLiteral("val1")),
               q.value(QStringLiteral("col2")), q.value(QStringLiteral("val2")),
               q.value(QStringLiteral("col3")), q.value(QStringLiteral("val3")),
               q.value(QStringLiteral("op1")), q.value(QStringLiteral("op2")),
               Long(q.value(0)), false);
    });
}

bool LeadImportRules::HasCode(const QString &code) const
{
    // The rules hold their code in normalised form, while the code passed in is compared as it
    // stands, so the caller has to supply the normalised form. An empty list gives false.
    for (const Ptr &rule : *this) {
        if (rule->LeadCode().compare(code, Qt::CaseSensitive) == 0)
            return true;
    }
    return false;
}

LeadImportRules::Ptr LeadImportRules::Create(const QString &leadCode, qint64 mapId,
                                             const QVariant &field1, const QVariant &val1,
                                             const QVariant &field2, const QVariant &val2,
                                             const QVariant &field3, const QVariant &val3,
                                             const QVariant &operator1, const QVariant &operator2,
                                             qint64 id, bool save)
{
    auto rule = std::make_shared<LeadImportRule>();
    rule->setField1(BlankForNull(field1));
    rule->setField2(BlankForNull(field2));
    rule->setField3(BlankForNull(field3));
    rule->setVal1(BlankForNull(val1));
    rule->setVal2(BlankForNull(val2));
    rule->setVal3(BlankForNull(val3));
    rule->setOperator1(BlankForNull(operator1));
    rule->setOperator2(BlankForNull(operator2));
    rule->setID(id);
    rule->setLeadCode(leadCode);
    rule->setMapID(mapId);
    // With save set, an id of 0 inserts a new rule and any other id rewrites that row. If Save
    // throws, the rule does not reach the list.
    if (save)
        rule->Save();
    Add(rule);
    return rule;
}
