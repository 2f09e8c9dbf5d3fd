/*
 * Loads and builds the workflow action items and checks a planned item against the stored ones.
 * The check asks the database, not the loaded list, so it also sees items that were never loaded
 * here. Load and the adding of a new item both go through Create, which keys each item by the
 * decimal text of its id; Remove relies on that same text.
 */
#include "leadassignments.h"

namespace {
qint64 countOf(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = RecordStore::Select(GetConnection(), sql, binds, QStringLiteral("CheckforConflicts"));
    return q.next() ? q.value(0).toLongLong() : 0;
}
} // namespace

// The exact match is tested first, so it wins over the second rule. If rep 5 already has
// "Re-Assign" for an event, asking again for rep 5 gives 1, asking for rep 7 gives 2, and a new
// "Notify" for rep 7 gives 0.
qint64 LeadAssignments::CheckforConflicts(const QString &leadEventId, const QString &action,
                                          const QString &leadEvent, qint64 repId)
{
    if (countOf(QStringLiteral("SELECT COUNT(*) FROM LeadAssignments "
                               "WHERE leadevent=? AND action=? AND repid=? AND leadeventid=?"),
                {leadEvent, action, repId, leadEventId}) > 0)
        return 1;
    // An event hands its lead to one rep only; the check runs for the action as the editor spells it.
    if (action == QLatin1String("Re-Assign")
        && countOf(QStringLiteral("SELECT COUNT(*) FROM LeadAssignments "
                                  "WHERE leadevent=? AND action=? AND leadeventid=?"),
                   {leadEvent, action, leadEventId}) > 0)
        return 2;
    return 0;
}

void LeadAssignments::Load(LoadKind kind, const QVariantList &)
{
    const QString sql = kind == All ? LeadAssignment::Columns().Select() : QString();
    using RecordStore::Text;
    // Values are fetched by column name, so the column order in LeadAssignment::Columns() does not
    // matter here.
    LoadRows(sql, {}, [this](const QSqlQuery &q) {
        Create(RecordStore::Long(q.value(QStringLiteral("repid"))), Text(q.value(QStringLiteral("leadevent"))),
               Text(q.value(QStringLiteral("action"))), Text(q.value(QStringLiteral("leadeventid"))),
               RecordStore::Long(q.value(QStringLiteral("leadassignmntid"))), false);
    });
}

std::shared_ptr<LeadAssignment> LeadAssignments::Create(qint64 repId, const QString &leadEvent,
                                                        const QString &action, const QString &leadEventId,
                                                        qint64 id, bool save)
{
    auto item = std::make_shared<LeadAssignment>();
    item->setAction(action);
    item->setID(id);
    item->setLeadEvent(leadEvent);
    item->setRepID(repId);
    item->setLeadEventID(leadEventId);
    if (save)
        item->Save();
    // Comes after the save so that the key is the id the item has by then; an unsaved new item is
    // listed under "0".
    Add(item, QString::number(item->ID()));
    return item;
}

void LeadAssignments::Remove(qint64 id)
{
    // The class name is needed because this Remove hides the one of the base class.
    RecordCollection<LeadAssignment>::Remove(QString::number(id));
}
