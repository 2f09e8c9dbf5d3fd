/*
 * Inserts, renames and deletes one row of the RegionCode table. Save with addNew inserts, while
 * Save without it and Edit both go through update, which finds the row by the code the object
 * holds and writes the new code into the key column. The member m_regioncode is therefore value
 * and lookup key at once, and it takes a new code only after SaveRow has returned.
 */
#include "regioncode.h"

#include "modconnection.h"
#include "recordstore.h"
#include "twerror.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
// SQLite's primary result code for a refused constraint (foreign key or guarding trigger);
// extended codes keep it in their low byte.
constexpr int kSqliteConstraint = 19;

// The mask reduces an extended code to its primary one: 787, the foreign key refusal, is 3 * 256 +
// 19, so its low byte is 19. A native code that is not a number counts as no refusal.
bool isRefusal(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && (code & 0xff) == kSqliteConstraint;
}
} // namespace

QString Regioncode::Save(bool addNew, const QString &newValue)
{
    // An empty newValue means the code already in the object. Edit has no such rule and passes its
    // text on as it is.
    const QString code = newValue.isEmpty() ? m_regioncode : newValue;
    if (!addNew)
        return update(code);

    QString stored;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        RecordStore::SaveRequest r{.table = QStringLiteral("RegionCode"),
                                   .keyColumn = QStringLiteral("regioncode"), .insert = true, .autoKey = false,
                                   .values = {RecordStore::ColumnValue(0, code), RecordStore::ColumnValue(1, m_isSystemtype)}};
        stored = RecordStore::SaveRow(GetConnection(), r).toString();
        m_regioncode = stored;
    });
    return stored;
}

QString Regioncode::Edit(const QString &newCode)
{
    return update(newCode);
}

// An UPDATE of the key column, so that the database carries the leads along on a rename.
QString Regioncode::update(const QString &code)
{
    QString stored;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        RecordStore::SaveRequest r{.table = QStringLiteral("RegionCode"),
                                   .keyColumn = QStringLiteral("regioncode"), .key = m_regioncode,
                                   .insert = false, .autoKey = false,
                                   .values = {RecordStore::ColumnValue(0, code), RecordStore::ColumnValue(1, m_isSystemtype)}};
        const QVariant key = RecordStore::SaveRow(GetConnection(), r);
        // Without a valid key the object keeps its old code, which still names the row, and the
        // caller gets an empty string.
        if (key.isValid()) {
            stored = key.toString();
            m_regioncode = stored;
        }
    });
    return stored;
}

bool Regioncode::Delete()
{
    QSqlQuery q(GetConnection());
    q.prepare(QStringLiteral("DELETE FROM RegionCode WHERE regioncode=?"));
    q.addBindValue(RecordStore::StoredValue(m_regioncode));
    if (!q.exec()) {
        // Only a constraint refusal gets the message about leads; another database error is passed
        // on under the number SaveDelete with its own text.
        if (isRefusal(q.lastError()))
            throw TwError(TwErr::Fail, QStringLiteral("Deleting Region Code"),
                          QStringLiteral("There are leads using this region\\distribution code. You can NOT delete."));
        throw TwError::fromSql(q.lastError(), QStringLiteral("Delete"))
            .rethrownAs(TwErr::SaveDelete, QStringLiteral("Delete"));
    }
    return true;
}
