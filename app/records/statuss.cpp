/*
 * Loads statuses into a collection keyed by their description, either all in descending order, one
 * by description, or those not marked as system types.
 */
#include "statuss.h"

void Statuss::Load(LoadKind kind, const QVariantList &values)
{
    QString sql;
    QVariantList binds;
    switch (kind) {
    case All:
        sql = QStringLiteral("SELECT * FROM Status ORDER BY statusdescription DESC");
        break;
    case ByDescription:
        sql = QStringLiteral("SELECT * FROM Status WHERE statusdescription=?");
        // With no value given, value(0) yields an invalid QVariant instead of throwing.
        binds << RecordStore::Text(values.value(0));
        break;
    case NotSystem:
        sql = QStringLiteral("SELECT * FROM Status WHERE is_systemtype=0");
        break;
    }
    LoadRows(sql, binds, [this](const QSqlQuery &q) {
        Create(RecordStore::YesNo(q.value(QStringLiteral("is_systemtype"))),
               RecordStore::Text(q.value(QStringLiteral("statusdescription"))));
    });
}

// Create only builds and files the object; writing it to the database is left to the status
// object's own Save.
std::shared_ptr<status> Statuss::Create(bool isSystemtype, const QString &statusdescription)
{
    auto item = std::make_shared<status>();
    item->setIs_systemtype(isSystemtype);
    item->setStatusdescription(statusdescription);
    Add(item, item->Statusdescription());
    return item;
}

// The Lead column is named statusid, yet it is compared with the description, the key of a status.
bool Statuss::CanDelete(const QString &description) const
{
    return NoRowRefersTo(QStringLiteral("Lead"), QStringLiteral("statusid"), description);
}
