#include "reports.h"

#include "leads.h"
#include "modconnection.h"
#include "recordstore.h"
#include "twerror.h"

#include <QSqlError>
#include <QStringList>

namespace {

// Report record sets can be walked more than once (group headers, page counts).
QSqlQuery open(const QString &sql, const QVariantList &binds, const QString &source)
{
    QSqlQuery q(GetConnection());
    if (!q.prepare(sql))
        throw TwError::fromSql(q.lastError(), source);
    for (const QVariant &v : binds)
        q.addBindValue(RecordStore::StoredValue(v));
    if (!q.exec())
        throw TwError::fromSql(q.lastError(), source);
    return q;
}

// Whole days, from through to: the first moment of from up to (not including) the day
// after to, so a lead entered at 23:59:30 on the last day counts.
QVariantList dayRange(const QDate &from, const QDate &to)
{
    return {from.startOfDay(), to.addDays(1).startOfDay()};
}

// The current user's scope, its values after those already bound.
QString scoped(QVariantList &binds)
{
    return QStringLiteral(" AND ") + Leads::VisibleScope(binds);
}

// "12, 7,3" becomes "?,?,?" with the three numbers bound; anything but whole numbers
// separated by commas is refused before a query is built.
QString idPlaceholders(const QString &idList, QVariantList &binds, const QString &source)
{
    QStringList marks;
    const QStringList parts = idList.split(QLatin1Char(','));
    for (const QString &part : parts) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (!ok)
            throw TwError(TwErr::InvalidCall, source,
                          QStringLiteral("The lead list '%1' holds something that is not a lead id.").arg(idList));
        binds << id;
        marks << QStringLiteral("?");
    }
    return marks.join(QLatin1Char(','));
}

} // namespace

QSqlQuery Reports::GetLeadAssignments(const QDate &from, const QDate &to) const
{
    QVariantList binds = dayRange(from, to);
    const QString scope = scoped(binds);
    return open(QStringLiteral("SELECT * FROM Lead l, Rep b WHERE l.repid = b.repid AND l.datein >= ? "
                               "AND l.datein < ?") + scope + QStringLiteral(" ORDER BY l.datein, l.lname"),
                binds, QStringLiteral("GetLeadAssignments"));
}

QSqlQuery Reports::GetLeads(const QString &idList) const
{
    QVariantList binds;
    const QString marks = idPlaceholders(idList, binds, QStringLiteral("GetLeads"));
    const QString scope = scoped(binds);
    return open(QStringLiteral("SELECT * FROM Lead l, Rep b WHERE l.repid = b.repid AND l.leadid IN (%1)").arg(marks)
                    + scope + QStringLiteral(" ORDER BY l.lname, l.fname, l.leadid"),
                binds, QStringLiteral("GetLeads"));
}

QSqlQuery Reports::GetLeadDetails(const QString &idList) const
{
    QVariantList binds;
    const QString marks = idPlaceholders(idList, binds, QStringLiteral("GetLeadDetails"));
    const QString scope = scoped(binds);
    return open(QStringLiteral("SELECT a.columnname, b.customdata, b.leadid FROM LeadCustomColumns a, customdata b, "
                               "Lead l WHERE a.leadcustomid = b.leadcustomid AND b.leadid = l.leadid "
                               "AND b.leadid IN (%1)").arg(marks)
                    + scope + QStringLiteral(" ORDER BY b.leadid, a.columnname"),
                binds, QStringLiteral("GetLeadDetails"));
}

QSqlQuery Reports::GetAdSummary(const QDate &from, const QDate &to) const
{
    QVariantList binds = dayRange(from, to);
    const QString scope = scoped(binds);
    return open(QStringLiteral("SELECT COUNT(l.leadcode) AS CountOfleadcode, l.leadcode FROM Lead l "
                               "WHERE l.datein >= ? AND l.datein < ?")
                    + scope + QStringLiteral(" GROUP BY l.leadcode ORDER BY l.leadcode"),
                binds, QStringLiteral("GetAdSummary"));
}

QSqlQuery Reports::GetLabels(const QDate &from, const QDate &to) const
{
    QVariantList binds = dayRange(from, to);
    const QString scope = scoped(binds);
    return open(QStringLiteral("SELECT l.lname, l.fname, l.address1, l.address2, l.city, l.state, l.zip FROM Lead l "
                               "WHERE l.datein >= ? AND l.datein < ?")
                    + scope + QStringLiteral(" ORDER BY l.lname, l.fname"),
                binds, QStringLiteral("GetLabels"));
}
