/*
 * Loads states from the state table, all of them, one by name or those not marked as system types,
 * and lists them by name. Load adds its rows through Create without saving.
 */
#include "currstates.h"

void CurrStates::Load(LoadKind kind, const QVariantList &values)
{
    QString sql;
    QVariantList binds;
    switch (kind) {
    case All:
        sql = QStringLiteral("SELECT * FROM state");
        break;
    case ByName:
        sql = QStringLiteral("SELECT * FROM state WHERE statename=?");
        // value(0) on an empty list gives an invalid QVariant instead of reading out of range.
        binds << RecordStore::Text(values.value(0));
        break;
    case NotSystem:
        sql = QStringLiteral("SELECT * FROM state WHERE issystemtype=0");
        break;
    }
    LoadRows(sql, binds, [this](const QSqlQuery &q) {
        Create(RecordStore::YesNo(q.value(QStringLiteral("issystemtype"))),
               RecordStore::Text(q.value(QStringLiteral("statename"))), false);
    });
}

std::shared_ptr<CurrState> CurrStates::Create(bool isSystemtype, const QString &stateName, bool save)
{
    auto stage = std::make_shared<CurrState>();
    stage->setIs_systemtype(isSystemtype);
    stage->setStateName(stateName);
    // Save(true) inserts, since a state has no id that could show whether it is stored.
    if (save)
        stage->Save(true);
    Add(stage, stage->StateName());
    return stage;
}
