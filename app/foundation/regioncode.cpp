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

bool isRefusal(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && (code & 0xff) == kSqliteConstraint;
}
} // namespace

const LookupTable &Regioncode::Table()
{
    static const LookupTable t{.table = QStringLiteral("RegionCode"), .key = QStringLiteral("regioncode"),
                               .other = QStringLiteral("is_systemtype")};
    return t;
}

QString Regioncode::Save(bool addNew, const QString &newValue)
{
    return store(Table(), newValue.isEmpty() ? m_name : newValue, addNew);
}

// An update of the key column, so that the database carries the leads along on a rename.
QString Regioncode::Edit(const QString &newCode)
{
    return store(Table(), newCode, false);
}

bool Regioncode::Delete()
{
    QSqlQuery q(GetConnection());
    q.prepare(QStringLiteral("DELETE FROM RegionCode WHERE regioncode=?"));
    q.addBindValue(RecordStore::StoredValue(m_name));
    if (!q.exec()) {
        if (isRefusal(q.lastError()))
            throw TwError(TwErr::Fail, QStringLiteral("Deleting Region Code"),
                          QStringLiteral("There are leads using this region\\distribution code. You can NOT delete."));
        throw TwError::fromSql(q.lastError(), QStringLiteral("Delete"))
            .rethrownAs(TwErr::SaveDelete, QStringLiteral("Delete"));
    }
    return true;
}
