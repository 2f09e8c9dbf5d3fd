#include "autoassignment.h"

#include "modconnection.h"
#include "recordstore.h"
#include "recordvalues.h"
#include "twerror.h"

using Col = RecordStore::ColumnValue;

namespace {
// True when a rule other than id already carries the name.
bool nameTaken(const QString &name, qint64 id)
{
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
        // Positions 1, 2, 4, 5, 6 (3 is never touched), the exception columns by name.
        const RecordStore::SaveRequest r{.table = QStringLiteral("AutoAssignments"),
                                         .keyColumn = QStringLiteral("autoassignid"), .key = m_autoAssignId,
                                         .insert = m_autoAssignId == 0, .autoKey = true,
                                         .values = {Col(1, m_autoname), Col(2, m_columnValue), Col(4, m_columnName),
                                                    Col(5, m_tableName), Col(6, m_operator),
                                                    Col(QStringLiteral("excolvalue"), m_exColValue),
                                                    Col(QStringLiteral("excolname"), m_exColName),
                                                    Col(QStringLiteral("excoloperator"), m_exOperator),
                                                    Col(QStringLiteral("extable"), m_exTable)}};
        QVariant key;
        try {
            key = RecordStore::SaveRow(GetConnection(), r);
        } catch (const TwError &e) {
            // The unique name is the one refusal the rule editor explains to the user.
            if (e.number() == TwErr::Fail && nameTaken(m_autoname, m_autoAssignId)) {
                duplicateName = true;
                return;
            }
            throw;
        }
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

bool Autoassignment::Delete()
{
    // The rule's reps go with it (schema cascade).
    RecordStore::AsRecordOperation(QStringLiteral("Delete"), [&] {
        RecordStore::DeleteRow(GetConnection(), QStringLiteral("AutoAssignments"), QStringLiteral("autoassignid"),
                               m_autoAssignId);
    });
    return true;
}
