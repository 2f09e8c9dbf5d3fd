/*
 * Fills the collection from LeadHistory: Load picks a statement and passes each row to Create,
 * which builds the record and adds it under its id.
 */
#include "leadhistorys.h"

using namespace RecordStore;

void Leadhistorys::Load(LoadKind loadType, const QVariantList &values)
{
    const QString select = QStringLiteral("SELECT leadhistoryid, leadid, statusid FROM LeadHistory");
    QString sql;
    QVariantList binds;
    if (loadType == All) {
        sql = select;
    } else if (loadType == ById) {
        sql = select + QStringLiteral(" WHERE leadhistoryid = ?");
        binds = {values.value(0)};
    }
    LoadRows(sql, binds, [&](const QSqlQuery &q) {
        Create(Long(q.value(0)), Long(q.value(1)), Long(q.value(2)), false);
    });
}

Leadhistorys::Ptr Leadhistorys::Create(qint64 leadhistoryId, qint64 leadId, qint64 statusId, bool save)
{
    auto item = std::make_shared<Leadhistory>();
    item->setLeadhistoryid(leadhistoryId);
    item->setLeadID(leadId);
    item->setStatusid(statusId);
    if (save)
        item->Save();
    // The id is read back from the item after the optional save, so the key follows what the item
    // holds by then.
    Add(item, QString::number(item->Leadhistoryid()));
    return item;
}
