#include "reports.h"

#include "leads.h"
#include "modconnection.h"
#include "recordstore.h"
#include "twerror.h"

#include <QSqlError>
#include <QStringList>

namespace {

QSqlQuery prepared(const QSqlDatabase &db, bool forwardOnly, const QString &sql, const QVariantList &binds,
                   const QString &source)
{
    QSqlQuery q(db);
    q.setForwardOnly(forwardOnly);
    if (!q.prepare(sql))
        throw TwError::fromSql(q.lastError(), source);
    for (const QVariant &v : binds)
        q.addBindValue(RecordStore::StoredValue(v));
    if (!q.exec())
        throw TwError::fromSql(q.lastError(), source);
    return q;
}

// Report record sets can be walked more than once (group headers, page counts).
QSqlQuery open(const QString &sql, const QVariantList &binds, const QString &source)
{
    return prepared(GetConnection(), false, sql, binds, source);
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

const QString kListFrom = QStringLiteral(" FROM Lead l, Rep b WHERE l.repid = b.repid AND l.datein >= ? AND l.datein < ?");
// The lead id settles equal dates and names, so a page read again holds the same leads.
const QString kListOrder = QStringLiteral(" ORDER BY l.datein, l.lname, l.leadid");
const QString kLabelSelect = QStringLiteral("SELECT l.lname, l.fname, l.address1, l.address2, l.city, l.state, l.zip");
const QString kLabelFrom = QStringLiteral(" FROM Lead l WHERE l.datein >= ? AND l.datein < ?");
// Equal names in the order they were entered; the name index holds this order.
const QString kLabelOrder = QStringLiteral(" ORDER BY l.lname, l.fname, l.datein, l.leadid");

QSqlQuery runOn(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, const QString &source)
{
    return prepared(db, true, sql, binds, source);
}

} // namespace

QSqlQuery ReportQuery::Run(const QSqlDatabase &db) const
{
    return runOn(db, sql, binds, source);
}

QSqlQuery ReportQuery::RunPage(const QSqlDatabase &db, qint64 first, qint64 count) const
{
    return runOn(db, sql + QStringLiteral(" LIMIT ? OFFSET ?"), binds + QVariantList{count, first}, source);
}

ReportQuery Reports::LeadListRows(const QDate &from, const QDate &to)
{
    QVariantList binds = dayRange(from, to);
    const QString scope = scoped(binds);
    return {QStringLiteral("SELECT l.datein, l.lname, l.fname, l.city, l.hphone, l.statusid, l.leadcode, "
                           "b.firstname, b.lastname") + kListFrom + scope + kListOrder,
            binds, QStringLiteral("GetLeadAssignments")};
}

ReportQuery Reports::LeadListCount(const QDate &from, const QDate &to, bool inOrder)
{
    QVariantList binds = dayRange(from, to);
    const QString scope = scoped(binds);
    // The rep and status index holds rep and date in a third of the grid index's pages.
    const QString table = inOrder ? QStringLiteral(" FROM Lead l INDEXED BY idx_lead_rep_status_date, Rep b WHERE "
                                                   "l.repid = b.repid AND l.datein >= ? AND l.datein < ?")
                                  : kListFrom;
    return {QStringLiteral("SELECT COUNT(*)") + table + scope, binds, QStringLiteral("GetLeadAssignments")};
}

ReportQuery Reports::LabelRows(const QDate &from, const QDate &to, bool inOrder)
{
    QVariantList binds = dayRange(from, to);
    const QString scope = scoped(binds);
    // In name order the first sheet is read without sorting every lead of the period first.
    const QString table = inOrder ? QStringLiteral(" FROM Lead l INDEXED BY idx_lead_labels WHERE l.datein >= ? "
                                                   "AND l.datein < ?")
                                  : kLabelFrom;
    return {kLabelSelect + table + scope + kLabelOrder, binds, QStringLiteral("GetLabels")};
}

ReportQuery Reports::LeadSummaryCounts(const QDate &from, const QDate &to, bool inOrder)
{
    QVariantList binds = dayRange(from, to);
    const QString scope = scoped(binds);
    // Counted on a lead index before the few reps are joined: the one in rep and status
    // order counts without sorting, the date index reads a short period alone. Statuses
    // that differ only in case are counted apart, as they print apart.
    return {QStringLiteral("SELECT b.firstname, b.lastname, g.statusid, g.n FROM "
                           "(SELECT l.repid AS repid, l.statusid COLLATE BINARY AS statusid, COUNT(*) AS n "
                           "FROM Lead l")
                + (inOrder ? QStringLiteral(" INDEXED BY idx_lead_rep_status_date") : QString())
                + QStringLiteral(" WHERE l.datein >= ? AND l.datein < ?")
                + scope
                + QStringLiteral(" GROUP BY 1, 2) g, Rep b WHERE g.repid = b.repid"),
            binds, QStringLiteral("GetLeadAssignments")};
}

ReportQuery Reports::AdSummaryCounts(const QDate &from, const QDate &to, bool inOrder)
{
    QVariantList binds = dayRange(from, to);
    const QString scope = scoped(binds);
    return {QStringLiteral("SELECT COUNT(l.leadcode) AS CountOfleadcode, l.leadcode FROM Lead l")
                + (inOrder ? QStringLiteral(" INDEXED BY idx_lead_code_date") : QString())
                + QStringLiteral(" WHERE l.datein >= ? AND l.datein < ?") + scope
                + QStringLiteral(" GROUP BY l.leadcode ORDER BY l.leadcode"),
            binds, QStringLiteral("GetAdSummary")};
}

namespace {

// The leads of the whole table and those entered on the days from through to, both counted
// on the date index alone.
std::pair<qint64, qint64> periodLeads(const QSqlDatabase &db, const QDate &from, const QDate &to)
{
    const QString source = QStringLiteral("GetAdSummary");
    QSqlQuery all = runOn(db, QStringLiteral("SELECT COUNT(*) FROM Lead INDEXED BY idx_lead_datein"), {}, source);
    QSqlQuery period = runOn(db, QStringLiteral("SELECT COUNT(*) FROM Lead INDEXED BY idx_lead_datein "
                                                "WHERE datein >= ? AND datein < ?"),
                             dayRange(from, to), source);
    const qint64 total = all.next() ? all.value(0).toLongLong() : 0;
    const qint64 inPeriod = period.next() ? period.value(0).toLongLong() : 0;
    return {total, inPeriod};
}

} // namespace

bool Reports::CoversMostLeads(const QSqlDatabase &db, const QDate &from, const QDate &to)
{
    const auto [total, inPeriod] = periodLeads(db, from, to);
    return total > 0 && inPeriod * 2 > total;
}

bool Reports::ReadInOrder(const QSqlDatabase &db, const QDate &from, const QDate &to)
{
    const auto [total, inPeriod] = periodLeads(db, from, to);
    return total > 0 && inPeriod * 10 > total;
}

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
    const ReportQuery q = AdSummaryCounts(from, to, ReadInOrder(GetConnection(), from, to));
    return open(q.sql, q.binds, q.source);
}

QSqlQuery Reports::GetLabels(const QDate &from, const QDate &to) const
{
    const ReportQuery q = LabelRows(from, to, ReadInOrder(GetConnection(), from, to));
    return open(q.sql, q.binds, q.source);
}
