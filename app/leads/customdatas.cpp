/*
 * Reads custom field values joined with their column definitions and keeps them by column name.
 * Load picks the query by kind and passes each row to Create, which is also the way to add a value
 * by hand and, on request, store it at once.
 */
#include "customdatas.h"

using namespace RecordStore;

void Customdatas::Load(LoadKind loadType, const QVariantList &values)
{
    const QString select = QStringLiteral(
        "SELECT d.customdataid, d.customdata, d.leadcustomid, d.leadid, c.columnname "
        "FROM customdata d INNER JOIN LeadCustomColumns c ON d.leadcustomid = c.leadcustomid");
    QString sql;
    switch (loadType) {
    case All: sql = select; break;
    case ById: sql = select + QStringLiteral(" WHERE d.customdataid = ?"); break;
    case OfLead: sql = select + QStringLiteral(" WHERE d.leadid = ?"); break;
    case OfLeadType: sql = select + QStringLiteral(" WHERE c.leadtypeid = ?"); break;
    default: break;
    }
    // Kinds from 2 up filter by one id and need it as the first value; further values are ignored.
    if (loadType >= 2 && values.isEmpty())
        throw TwError(TwErr::SubscriptOutOfRange, QStringLiteral("Load"), QStringLiteral("Subscript out of range"));
    const QVariantList binds = loadType >= 2 ? QVariantList{values.at(0).toLongLong()} : QVariantList{};
    LoadRows(sql, binds, [&](const QSqlQuery &q) {
        // The row is already stored, so save is false; true would write it back while reading.
        Create(Text(q.value(1)), Long(q.value(0)), Long(q.value(2)), Long(q.value(3)), Text(q.value(4)), false);
    });
}

Customdatas::Ptr Customdatas::Create(const QString &value, qint64 customdataId, qint64 leadcustomId,
                                     qint64 leadId, const QString &columnName, bool save)
{
    auto item = std::make_shared<Customdata>();
    item->setColumnName(columnName);
    item->setCustomdata(value);
    item->setCustomdataid(customdataId);
    item->setLeadcustomid(leadcustomId);
    item->setLeadID(leadId);
    // Saving comes before the check for a held name, so a value that is not added still gets its
    // row.
    if (save)
        item->Save();
    if (!Contains(columnName))
        Add(item, columnName);
    return item;
}
