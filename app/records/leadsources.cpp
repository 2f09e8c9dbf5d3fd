/*
 * Loads lead sources by kind and lists them under their names. Each row read goes through Create,
 * which new sources use too, with saving as an option.
 */
#include "leadsources.h"

void Leadsources::Load(LoadKind kind, const QVariantList &values)
{
    QString sql;
    QVariantList binds;
    switch (kind) {
    case All:
        sql = QStringLiteral("SELECT * FROM LeadSource");
        break;
    case ByName:
        sql = QStringLiteral("SELECT * FROM LeadSource WHERE sourcename=?");
        // value(0) gives an empty variant when the list has no entries, so a ByName load without a
        // name does not read past the end.
        binds << RecordStore::Text(values.value(0));
        break;
    case NotSystem:
        sql = QStringLiteral("SELECT * FROM LeadSource WHERE is_systemtype=0");
        break;
    }
    // The statements select every column in the table's own order, so the fields are fetched by
    // name.
    LoadRows(sql, binds, [this](const QSqlQuery &q) {
        Create(RecordStore::YesNo(q.value(QStringLiteral("is_systemtype"))),
               RecordStore::Text(q.value(QStringLiteral("sourcename"))), false);
    });
}

std::shared_ptr<Leadsource> Leadsources::Create(bool isSystemtype, const QString &sourcename, bool save)
{
    auto item = std::make_shared<Leadsource>();
    item->setIs_systemtype(isSystemtype);
    item->setSourcename(sourcename);
    if (save)
        item->Save();
    // The key is the name itself, so a source has to be given its name before it is added.
    Add(item, item->Sourcename());
    return item;
}
