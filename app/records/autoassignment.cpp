/*
 * Stores a lead-assignment rule as one AutoAssignments row together with the reps tied to it, and
 * maps a field caption to the table that holds the field. Saving a rule alone inserts or updates
 * the row and takes over its key; saving it with reps wraps that step and the rebuilding of the
 * rep list in one transaction. Both depend on the held id, where 0 means a rule not yet stored.
 */
#include "autoassignment.h"

#include "modconnection.h"
#include "recordstore.h"
#include "recordvalues.h"
#include "transaction.h"
#include "twerror.h"

// Save picks columns by their position in this list, so inserting or reordering a name means
// renumbering its t.Name and t.Value calls.
const ColumnTable &Autoassignment::Columns()
{
    static const ColumnTable t(QStringLiteral("AutoAssignments"),
                               {"autoassignid", "description", "columnvalue", "regioncode", "columnname",
                                "tablename", "operator", "excolname", "excolvalue", "excoloperator", "extable"});
    return t;
}

namespace {
// True when a rule other than id already carries the name.
bool nameTaken(const QString &name, qint64 id)
{
    // Excluding the rule's own id lets it keep its name on an update; a new rule passes 0.
    QSqlQuery q = RecordStore::Select(GetConnection(),
        QStringLiteral("SELECT COUNT(*) FROM AutoAssignments WHERE description=? AND autoassignid<>?"),
        {name, id}, QStringLiteral("Save"));
    return q.next() && q.value(0).toLongLong() > 0;
}
} // namespace

qint64 Autoassignment::Save()
{
    qint64 result = 0;
    bool duplicateName = false;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        // regioncode (3) is never touched.
        const ColumnTable &t = Columns();
        const RecordStore::SaveRequest r{.table = t.Table(), .keyColumn = t.Name(0), .key = m_autoAssignId,
                                         .insert = m_autoAssignId == 0, .autoKey = true,
                                         .values = {t.Value(1, m_autoname), t.Value(2, m_columnValue),
                                                    t.Value(4, m_columnName), t.Value(5, m_tableName),
                                                    t.Value(6, m_operator), t.Value(8, m_exColValue),
                                                    t.Value(7, m_exColName), t.Value(9, m_exOperator),
                                                    t.Value(10, m_exTable)}};
        QVariant key;
        try {
            key = RecordStore::SaveRow(GetConnection(), r);
        } catch (const TwError &e) {
            // The unique name is the one refusal the rule editor explains to the user.
            if (e.number() == TwErr::Fail && nameTaken(m_autoname, m_autoAssignId)) {
                // Only a flag is set here, so that the duplicate-name error is thrown outside
                // AsRecordOperation, with its own caption and text.
                duplicateName = true;
                return;
            }
            throw;
        }
        // Without a valid key the held id stays as it was and Save returns 0, which SaveWithReps
        // turns into an error.
        if (!key.isValid())
            return;
        m_autoAssignId = key.toLongLong();
        result = m_autoAssignId;
    });
    if (duplicateName)
        throw TwError(TwErr::Fail, QStringLiteral("Saving AutoAssignment"),
                      QStringLiteral("There is an Assignment with this Description in the database already"));
    return result;
}

// True is the only return value, so a failure can reach the caller only as an exception. The held
// id is not reset.
bool Autoassignment::Delete()
{
    // The rule's reps go with it (schema cascade).
    RecordStore::AsRecordOperation(QStringLiteral("Delete"), [&] {
        RecordStore::DeleteRow(GetConnection(), QStringLiteral("AutoAssignments"), QStringLiteral("autoassignid"),
                               m_autoAssignId);
    });
    return true;
}

qint64 Autoassignment::SaveWithReps(const QList<qint64> &repIds)
{
    // Taken before Save, which overwrites the member with the new key. For a new rule this is 0,
    // so a retry after a failure inserts again instead of updating a missing row.
    const qint64 heldId = m_autoAssignId;
    try {
        Transaction tx(GetConnection());
        const qint64 id = Save();
        if (id == 0)
            throw TwError(TwErr::Fail, QStringLiteral("Save"),
                          QStringLiteral("The assignment no longer exists in the database."));
        m_reps.Clear();
        // The stored reps are replaced, not merged: repIds must be the full list, and an empty one
        // leaves the rule without reps.
        m_reps.RemoveAll(id);
        for (const qint64 repId : repIds)
            m_reps.Create(0, id, repId, true);
        tx.commit();
        return id;
    } catch (...) {
        // A new rule rolled back has no row to carry the id it was given.
        m_autoAssignId = heldId;
        // Drops reps created before the failure, so the collection does not show rows that were
        // rolled back.
        m_reps.Clear();
        throw;
    }
}

QString Autoassignment::TableForField(const QString &caption)
{
    // By the caption alone, case and all: a custom field named like a caption takes its row.
    if (caption == QLatin1String(" -- No Exception --"))
        return QStringLiteral("--");
    if (caption == QLatin1String("Ad Campaign\\Referral Source"))
        return QStringLiteral("LeadCampaign");
    if (caption == QLatin1String("Region\\Distrib Code"))
        return QStringLiteral("RegionCodes");
    if (caption == QLatin1String("Status"))
        return QStringLiteral("Status");
    if (caption == QLatin1String("Stage"))
        return QStringLiteral("Stage");
    for (const char *leadField : {"City", "State", "Zip", "County", "Country", "Origin"}) {
        if (caption == QLatin1String(leadField))
            return QStringLiteral("Lead");
    }
    // Any unmatched caption ends up here, so "Zip" gives Lead but "zip" gives LeadCustomColumns.
    return QStringLiteral("LeadCustomColumns");
}
