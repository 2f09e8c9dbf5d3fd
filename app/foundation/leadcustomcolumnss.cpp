/*
 * Fills a list of custom fields by number or by lead type, sorted by column name, and creates or
 * removes single fields. Loaded rows and new fields go through the same Create, which lists a
 * field under its name. Removal is by number, so it has to search the list.
 */
#include "leadcustomcolumnss.h"

void Leadcustomcolumnss::Load(LoadKind kind, const QVariantList &values)
{
    QString sql;
    switch (kind) {
    case ByNumber:
        sql = Leadcustomcolumns::Columns().Select(QStringLiteral("WHERE leadcustomid=? ORDER BY columnname"));
        break;
    case ByLeadType:
        sql = Leadcustomcolumns::Columns().Select(QStringLiteral("WHERE leadtypeid=? ORDER BY columnname"));
        break;
    }
    LoadRows(sql, {RecordStore::Long(values.value(0))}, [this](const QSqlQuery &q) {
        // These values come from a stored row, so save is false; true would write every row back
        // during the load.
        Create(RecordStore::Text(q.value(QStringLiteral("columnname"))),
               RecordStore::Text(q.value(QStringLiteral("columntype"))),
               RecordStore::Long(q.value(QStringLiteral("leadcustomid"))),
               RecordStore::Long(q.value(QStringLiteral("leadtypeid"))), false);
    });
}

std::shared_ptr<Leadcustomcolumns> Leadcustomcolumnss::Create(const QString &columnName,
                                                              const QString &columntype,
                                                              qint64 leadcustomid, qint64 leadtype,
                                                              bool save)
{
    auto field = std::make_shared<Leadcustomcolumns>();
    field->setColumnName(columnName);
    field->setColumntype(columntype);
    field->setLeadcustomid(leadcustomid);
    field->setLeadtype(leadtype);
    if (save)
        field->Save();
    // The key is read back from the field because its setter drops colons: "Size:EU" is listed as
    // "SizeEU".
    Add(field, field->ColumnName());
    return field;
}

void Leadcustomcolumnss::Remove(qint64 leadcustomid)
{
    // Positions start at 1. The row goes before the list element, so a Delete that throws leaves
    // the field listed, and the loop ends at once because the removal shifts the positions.
    for (int position = 1; position <= Count(); ++position) {
        if (Item(position)->Leadcustomid() == leadcustomid) {
            Item(position)->Delete();
            RemoveElement(position);
            return;
        }
    }
}

bool Leadcustomcolumnss::CanDelete(qint64 leadcustomid) const
{
    return NoRowRefersTo(QStringLiteral("customdata"), QStringLiteral("leadcustomid"), leadcustomid);
}
