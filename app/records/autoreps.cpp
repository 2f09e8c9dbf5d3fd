/*
 * Fills the keyed list of rule reps from Autoreps and removes rep rows. Load turns its kind into a
 * query and builds the entries through Create with save false, so nothing is written back.
 * RemoveOne and RemoveAll go straight to the table, which leaves the loaded entries as they are.
 */
#include "autoreps.h"

#include "recordvalues.h"

void AutoReps::Load(LoadKind kind, const QVariantList &values)
{
    Clear();
    QString sql;
    QVariantList binds;
    switch (kind) {
    case All:
        sql = AutoRep::Columns().Select();
        break;
    case OfRule:
        sql = AutoRep::Columns().Select(QStringLiteral("WHERE autoassignid=?"));
        binds << RecordValues::FirstNumber(values);
        break;
    case ById:
        sql = AutoRep::Columns().Select(QStringLiteral("WHERE repassignid=?"));
        binds << RecordValues::FirstNumber(values);
        break;
    default:
        break;
    }
    LoadRows(sql, binds, [this](const QSqlQuery &q) {
        Create(RecordStore::Long(q.value(0)), RecordStore::Long(q.value(1)), RecordStore::Long(q.value(2)), false);
    });
}

std::shared_ptr<AutoRep> AutoReps::Create(qint64 id, qint64 autoAssignId, qint64 repId, bool save)
{
    auto rep = std::make_shared<AutoRep>();
    rep->setAutoAssignID(autoAssignId);
    rep->setRepID(repId);
    rep->setID(id);
    // A new rep has id 0 until it is saved, so the key is taken after Save.
    if (save)
        rep->Save();
    Add(rep, QString::number(rep->ID()));
    return rep;
}

void AutoReps::RemoveOne(qint64 autoAssignId, qint64 repId)
{
    // The binds follow the order of the question marks, rep before rule, which is the reverse of
    // the parameters.
    RecordStore::Execute(GetConnection(), QStringLiteral("DELETE FROM Autoreps WHERE repid=? AND autoassignid=?"),
                         {repId, autoAssignId}, QStringLiteral("RemoveOne"));
}

void AutoReps::RemoveAll(qint64 autoAssignId)
{
    RecordStore::Execute(GetConnection(), QStringLiteral("DELETE FROM Autoreps WHERE autoassignid=?"),
                         {autoAssignId}, QStringLiteral("RemoveAll"));
}
