/*
 * Loads region codes into a collection keyed by the code: all of them, one by its code, or those
 * not marked as system types. Load passes its rows to Create, which also serves callers who want a
 * new code inserted at once.
 */
#include "regioncodes.h"

void Regioncodes::Load(LoadKind kind, const QVariantList &values)
{
    QString sql;
    QVariantList binds;
    switch (kind) {
    case All:
        sql = QStringLiteral("SELECT * FROM RegionCode");
        break;
    case ByCode:
        sql = QStringLiteral("SELECT * FROM RegionCode WHERE regioncode=?");
        // An empty list does not throw here: value(0) then gives an invalid QVariant, which Text
        // converts.
        binds << RecordStore::Text(values.value(0));
        break;
    case NotSystem:
        sql = QStringLiteral("SELECT * FROM RegionCode WHERE is_systemtype=0");
        break;
    }
    LoadRows(sql, binds, [this](const QSqlQuery &q) {
        Create(RecordStore::YesNo(q.value(QStringLiteral("is_systemtype"))),
               RecordStore::Text(q.value(QStringLiteral("regioncode"))), false);
    });
}

std::shared_ptr<Regioncode> Regioncodes::Create(bool isSystemtype, const QString &code, bool save)
{
    auto item = std::make_shared<Regioncode>();
    item->setIs_systemtype(isSystemtype);
    item->setRegioncode(code);
    // Save with an empty new value inserts the code set just above and puts the stored form back
    // into the item, so the key for Add is read after it.
    if (save)
        item->Save(true, QString());
    Add(item, item->regioncode());
    return item;
}

bool Regioncodes::CanDelete(const QString &code) const
{
    return NoRowRefersTo(QStringLiteral("Lead"), QStringLiteral("regioncode"), code);
}
