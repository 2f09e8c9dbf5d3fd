/*
 * Loads lead types and lists them under their number written as text. Rows are read by position,
 * so the table must keep the number first and the name second.
 */
#include "leadtypes.h"

void Leadtypes::Load(LoadKind kind, const QVariantList &values)
{
    QString sql;
    QVariantList binds;
    switch (kind) {
    case All:
        sql = QStringLiteral("SELECT * FROM LeadType");
        break;
    case ByNumber:
        sql = QStringLiteral("SELECT * FROM LeadType WHERE leadtype=?");
        binds << RecordStore::Long(values.value(0));
        break;
    }
    LoadRows(sql, binds, [this](const QSqlQuery &q) {
        Create(RecordStore::Long(q.value(0)), RecordStore::Text(q.value(1)), false);
    });
}

std::shared_ptr<Leadtype> Leadtypes::Create(qint64 leadtype, const QString &leadtypename, bool save)
{
    auto item = std::make_shared<Leadtype>();
    item->setLeadtype(leadtype);
    item->setLeadtypename(leadtypename);
    if (save)
        item->Save();
    // The key is taken after Save because a new type gets its number there: Create with 0 and save
    // set may be listed under "7", whereas without saving it is listed under "0".
    Add(item, QString::number(item->leadtype()));
    return item;
}
