/*
 * Reads assignment rules from their table into the keyed list and deletes rule rows. Load picks a
 * WHERE clause by kind and passes the rows to Create with save false, so loading writes nothing
 * back. Create also serves for making a new rule and, with save true, storing it. Delete and
 * RemoveAll change the table alone, so a list loaded earlier still holds the deleted rules until
 * it is loaded again.
 */
#include "autoassignments.h"

#include "recordvalues.h"

void Autoassignments::Load(LoadKind kind, const QVariantList &values)
{
    Clear();
    QString sql;
    QVariantList binds;
    switch (kind) {
    case All:
        sql = Autoassignment::Columns().Select();
        break;
    case ById:
        sql = Autoassignment::Columns().Select(QStringLiteral("WHERE autoassignid=?"));
        binds << RecordValues::FirstNumber(values);
        break;
    case OfRegion:
    case OfRegionToo:
        sql = Autoassignment::Columns().Select(QStringLiteral("WHERE regioncode=?"));
        binds << RecordValues::First(values).toString();
        break;
    default:
        break;
    }
    using RecordStore::Text;
    // The numbers are positions in Autoassignment::Columns(), and Create's arguments come in
    // another order: 2 is the column value, 4 the column name, and 3 is not read. Reordering the
    // columns there means renumbering here.
    LoadRows(sql, binds, [this](const QSqlQuery &q) {
        Create(Text(q.value(1)), RecordStore::Long(q.value(0)), Text(q.value(4)), Text(q.value(2)),
               Text(q.value(5)), Text(q.value(6)), Text(q.value(7)), Text(q.value(8)), Text(q.value(9)),
               Text(q.value(10)), false);
    });
}

std::shared_ptr<Autoassignment> Autoassignments::Create(const QString &autoname, qint64 autoAssignId,
                                                        const QString &columnName, const QString &columnValue,
                                                        const QString &tableName, const QString &op,
                                                        const QString &exColName, const QString &exColValue,
                                                        const QString &exOperator, const QString &exTable,
                                                        bool save)
{
    auto rule = std::make_shared<Autoassignment>();
    rule->setAutoAssignID(autoAssignId);
    rule->setColumnName(columnName);
    rule->setColumnValue(columnValue);
    rule->setTableName(tableName);
    rule->setOperator(op);
    rule->setAutoname(autoname);
    rule->setExColName(exColName);
    rule->setExColValue(exColValue);
    rule->setExOperator(exOperator);
    rule->setExTable(exTable);
    // Saving comes first because the list key is the rule's id: it is read after Save, so an id
    // set there is the one the rule is found by.
    if (save)
        rule->Save();
    Add(rule, QString::number(rule->AutoAssignID()));
    return rule;
}

void Autoassignments::Delete(qint64 autoAssignId)
{
    RecordStore::Execute(GetConnection(), QStringLiteral("DELETE FROM AutoAssignments WHERE autoassignid=?"),
                         {autoAssignId}, QStringLiteral("Delete"));
}

// The operator and the exception columns play no part in the match.
void Autoassignments::RemoveAll(const QString &field, const QString &value)
{
    RecordStore::Execute(GetConnection(),
                         QStringLiteral("DELETE FROM AutoAssignments WHERE columnname=? AND columnvalue=?"),
                         {field, value}, QStringLiteral("RemoveAll"));
}
