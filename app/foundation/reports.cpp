/*
 * Builds the SQL for the printed reports and returns queries that have already run on the shared
 * connection. Each method hands its statement, its values and its own name to one helper, which
 * prepares, binds and executes. Methods that take a lead list first turn it into markers and bound
 * numbers, so no text from the list reaches the SQL. A failure is thrown as a TwError with the
 * method's name as its source.
 */
#include "reports.h"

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
    // Values fill the markers by position, so binds must stand in the order of the "?" marks.
    for (const QVariant &v : binds)
        q.addBindValue(RecordStore::StoredValue(v));
    if (!q.exec())
        throw TwError::fromSql(q.lastError(), source);
    return q;
}

// "12, 7,3" becomes "?,?,?" with the three numbers bound; anything but whole numbers
// separated by commas is refused before a query is built.
QString idPlaceholders(const QString &idList, QVariantList &binds, const QString &source)
{
    QStringList marks;
    const QStringList parts = idList.split(QLatin1Char(','));
    for (const QString &part : parts) {
        bool ok = false;
        // Trimming lets "12, 7" pass. An empty list or a trailing comma leaves an empty part,
        // which fails the conversion, so an empty IN () is never built.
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

QSqlQuery Reports::GetLeadAssignments(const QDateTime &from, const QDateTime &to) const
{
    // The range is half open: a lead dated exactly at to is left out.
    return open(QStringLiteral("SELECT * FROM Lead a, Rep b WHERE a.repid = b.repid AND a.datein >= ? "
                               "AND a.datein < ? ORDER BY a.datein, a.lname"),
                {from, to}, QStringLiteral("GetLeadAssignments"));
}

QSqlQuery Reports::GetLeads(const QString &idList) const
{
    QVariantList binds;
    const QString marks = idPlaceholders(idList, binds, QStringLiteral("GetLeads"));
    // An id listed twice still gives its lead once, because IN only tests membership.
    return open(QStringLiteral("SELECT * FROM Lead a, Rep b WHERE a.repid = b.repid AND a.leadid IN (%1) "
                               "ORDER BY a.lname").arg(marks),
                binds, QStringLiteral("GetLeads"));
}

QSqlQuery Reports::GetLeadDetails(const QString &idList) const
{
    QVariantList binds;
    const QString marks = idPlaceholders(idList, binds, QStringLiteral("GetLeadDetails"));
    // A lead without custom values gives no row, and the rows come in no promised order, so
    // readers must go by leadid.
    return open(QStringLiteral("SELECT a.columnname, b.customdata, b.leadid FROM LeadCustomColumns a, customdata b "
                               "WHERE a.leadcustomid = b.leadcustomid AND b.leadid IN (%1)").arg(marks),
                binds, QStringLiteral("GetLeadDetails"));
}

QSqlQuery Reports::GetAdSummary(const QDateTime &from, const QDateTime &to) const
{
    // A lead entered exactly at from is left out; the to day counts up to 23:58:59.
    const QDateTime lower = from.addSecs(1);
    const QDateTime upper = to.addSecs(1439 * 60);
    return open(QStringLiteral("SELECT COUNT(a.leadcode) AS CountOfleadcode, a.leadcode FROM Lead a "
                               "WHERE a.datein >= ? AND a.datein < ? GROUP BY a.leadcode ORDER BY a.leadcode"),
                {lower, upper}, QStringLiteral("GetAdSummary"));
}

QSqlQuery Reports::GetLabels(const QDateTime &from, const QDateTime &to) const
{
    return open(QStringLiteral("SELECT lname, fname, address1, address2, city, state, zip FROM Lead "
                               "WHERE datein >= ? AND datein < ?"),
                {from, to}, QStringLiteral("GetLabels"));
}
