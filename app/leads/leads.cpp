/*
 * Runs the reads behind the lead lists: the grid's folders, the poll for new leads, the search,
 * the outbox and the loads that fill the collection. roleScope turns a role into a condition on
 * the lead's rep, which folder lists and role-based polls join to their own conditions; Search and
 * CanOpen use VisibleScope, which builds on it. Conditions append their values to a bind list as
 * they are made, so their texts must be joined in that same order. Array reads go through readAll,
 * while a folder's index is read on the raw SQLite handle.
 */
#include "leads.h"
#include "leadfolderpages.h"

#include "currentuser.h"
#include "rep.h"
#include "roles.h"

#include <QSqlDriver>
#include <QSqlRecord>
#include <sqlite3.h>
#include <limits>

using namespace RecordStore;

namespace {

// The leads a role sees, as a condition on "l" (the lead): an Administrator all, a
// Manager his own and those of the reps he manages directly, a Sales Rep his own.
// Empty for a user without a role: no list is built for him.
QString roleScope(long role, QVariantList &binds)
{
    const qint64 me = CurrentUser().RepID();
    switch (role) {
    case RoleAdministrator:
        return QStringLiteral("1 = 1");
    case RoleManager:
        // Both marks of the subquery take the same id. Callers must place this text after the
        // conditions whose values are already in the list.
        binds << me << me;
        return QStringLiteral("l.repid IN (SELECT repid FROM Rep WHERE repid = ? OR manager = ?)");
    case RoleSalesRep:
        binds << me;
        return QStringLiteral("l.repid = ?");
    default:
        return {};
    }
}

} // namespace

// For a Manager or Sales Rep none of the leads that are marked and archived at once.
QString Leads::VisibleScope(QVariantList &binds)
{
    const long role = CurrentUser().Role();
    const QString scope = roleScope(role, binds);
    // Callers join this text with AND, so an empty one would break their statement. A user without
    // a role gets a condition that no lead meets: results come back empty and no error is raised.
    if (scope.isEmpty())
        return QStringLiteral("1 = 0");
    if (role == RoleAdministrator)
        return scope;
    // A lead with deleted 1 and substate 0 still passes, as does one with deleted 0 and substate
    // 1; with both set it is hidden.
    return scope + QStringLiteral(" AND NOT (l.deleted <> 0 AND l.substate <> 0)");
}

namespace {

// Builds the error without raising it; the caller throws it, with the name of its own load as the
// source.
TwError refused(const QString &source)
{
    return TwError(TwErr::Fail, source, QStringLiteral("The list is not offered to this role."));
}

// Both joins are inner, so a lead whose rep or status has no row is left out. The status is
// matched by its description text, not by a number.
const QString kGridFolderFrom = QStringLiteral(
    "FROM (Lead l INNER JOIN Rep r ON l.repid = r.repid) "
    "INNER JOIN Status s ON l.statusid = s.statusdescription ");
// The order of these columns is also the numbering LoadColumn accepts, so its table of expressions
// must change along with this list.
const QString kGridFolderColumns = QStringLiteral(
    "SELECT l.hasnotes, l.hasfollowups, s.statusdescription, l.regioncode, "
    "r.firstname || ' ' || r.lastname AS RepName, RTRIM(l.lname) AS lname, RTRIM(l.fname) AS fname, "
    "l.datein, l.leadid, l.readlead, l.deleted, l.owneremail, l.repid ") + kGridFolderFrom;
// Newest leads first. The date alone is sorted on, so the order among leads of equal date depends
// on how the statement reads them.
const QString kFolderOrder = QStringLiteral(" ORDER BY l.datein DESC");

// The poll takes the status text from the lead itself and does not join Status, so a lead with an
// unlisted status still appears here. Names come untrimmed, unlike in the folder lists.
const QString kGridPollColumns = QStringLiteral(
    "SELECT l.hasnotes, l.hasfollowups, l.statusid, l.regioncode, "
    "r.firstname || ' ' || r.lastname AS RepName, l.lname, l.fname, "
    "l.datein, l.leadid, l.readlead, l.deleted, l.owneremail, l.repid "
    "FROM Lead l INNER JOIN Rep r ON l.repid = r.repid ");

// Reads a whole result into an array, naming the columns that hold dates. hasData is only ever set
// to true and never cleared, so a caller that tests it must start it as false.
RowArray readAll(const QString &sql, const QVariantList &binds, const QString &source, bool &hasData)
{
    QSqlQuery q = Select(GetConnection(), sql, binds, source);
    RowArray rows = RowArray::Read(q, {QStringLiteral("datein"), QStringLiteral("origdate"),
                                       QStringLiteral("lastsubmission")});
    if (!rows.IsEmpty())
        hasData = true;
    return rows;
}

// The connection's own handle, for the one read that steps through every lead of a folder.
sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    // The driver wraps its handle in a QVariant. The type name is compared before the cast because
    // another driver would hold a different type there; the result is then null and callers must
    // check for it.
    const QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.data());
    return nullptr;
}

// The comparison is exact, so a lower-case letter does not match. Another text gives 0, which
// LoadArray passes to roleScope as the role.
long roleOfLetter(const QString &letter)
{
    if (letter == QLatin1String("A"))
        return RoleAdministrator;
    if (letter == QLatin1String("M"))
        return RoleManager;
    if (letter == QLatin1String("S"))
        return RoleSalesRep;
    return 0;
}

// --- grid folder lists ---

// The condition of a role's folder list; empty when the list is refused.
QString folderCondition(long role, int folder, QVariantList &binds)
{
    QString condition;
    switch (folder) {
    case Leads::FolderActive: condition = QStringLiteral("l.deleted = 0 AND l.substate = 0"); break;
    case Leads::FolderDeleted: condition = QStringLiteral("l.deleted <> 0 AND l.substate = 0"); break;
    // For the other roles the condition stays empty, which refuses the list.
    case Leads::FolderNonSystem:
        if (role == RoleAdministrator)
            condition = QStringLiteral("l.deleted = 0 AND l.issystem = 0 AND l.substate = 0");
        break;
    // The Administrator's archive includes leads that are also marked deleted; the other roles'
    // archive leaves those out.
    case Leads::FolderArchive:
        condition = role == RoleAdministrator ? QStringLiteral("l.substate = 1")
                                              : QStringLiteral("l.deleted = 0 AND l.substate = 1");
        break;
    // Another folder number means every lead for the Administrator and a refusal for the other
    // roles.
    default:
        if (role == RoleAdministrator)
            condition = QStringLiteral("1 = 1");
        break;
    }
    // This may append values even when the folder turns out to be refused, so binds is of use only
    // when the returned text is not empty.
    const QString scope = roleScope(role, binds);
    if (condition.isEmpty() || scope.isEmpty())
        return {};
    // The folder conditions hold no marks, so the scope's values are the first ones bound in the
    // statement.
    return QStringLiteral("WHERE ") + condition + QStringLiteral(" AND ") + scope;
}

} // namespace

RowArray Leads::folderList(const QString &source, long role, int folder, bool &hasData)
{
    QVariantList binds;
    const QString where = folderCondition(role, folder, binds);
    // An empty condition must stop here: without its WHERE the statement would list the leads of
    // every rep.
    if (where.isEmpty())
        throw refused(source);
    return readAll(kGridFolderColumns + where + kFolderOrder, binds, source, hasData);
}

LeadFolderPages::IndexQuery LeadFolderPages::IndexQueryFor(long role, int folder)
{
    IndexQuery query;
    // The source matches the name the role's whole-list load reports, so an error reads the same
    // whichever way the folder is read. A role other than Manager or Sales Rep falls under
    // LoadArrayA.
    query.source = role == RoleManager ? QStringLiteral("LoadArrayM")
                 : role == RoleSalesRep ? QStringLiteral("LoadArrayS")
                                        : QStringLiteral("LoadArrayA");
    QVariantList binds;
    const QString where = folderCondition(role, folder, binds);
    if (where.isEmpty())
        throw refused(query.source);
    // The values are rep ids, so they are kept as plain integers that can be bound on a bare
    // SQLite connection without Qt's types.
    for (const QVariant &v : binds)
        query.binds.push_back(v.toLongLong());
    // The Administrator's lists walk the grid index in the folder's order; read from that
    // index alone, without the joins, and the leads without a rep or status row are dropped
    // as the rows come, in the same order. The other roles' lists are sorted after a search
    // by rep: they keep the joins, so that leads of equal date reach the sort as the folder
    // list feeds them.
    const QString from = role == RoleAdministrator ? QStringLiteral("FROM Lead l ") : kGridFolderFrom;
    const QString select = QStringLiteral("SELECT l.leadid, l.statusid, l.regioncode, l.repid ") + from + where;
    query.sql = (select + kFolderOrder).toUtf8();
    // The folder's order is by date, so spans of dates read apart and joined newest first
    // give the same rows in the same order, ties in the date included.
    query.fromSql = (select + QStringLiteral(" AND l.datein >= ?") + kFolderOrder).toUtf8();
    // The lower bound is included and the upper one is not. With a cut at T, a lead dated exactly
    // T belongs to the span starting at T and not to the one ending there, so neighbouring spans
    // do not repeat it.
    query.betweenSql = (select + QStringLiteral(" AND l.datein >= ? AND l.datein < ?") + kFolderOrder).toUtf8();
    query.beforeSql = (select + QStringLiteral(" AND l.datein < ?") + kFolderOrder).toUtf8();
    return query;
}

LeadFolderPages::FolderIndex LeadFolderPages::LoadIndex(long role, int folder, int rows)
{
    const IndexQuery query = IndexQueryFor(role, folder);
    // The read works on the handle of the program's own connection, so it must run where that
    // connection may be used. IndexReader opens its own connections instead.
    sqlite3 *db = sqliteHandle(GetConnection());
    if (!db)
        throw TwError(TwErr::Fail, query.source, QStringLiteral("The connection has no SQLite handle."));
    return ReadIndex(db, query, rows);
}

QString LeadFolderPages::DatabaseFile()
{
    sqlite3 *db = sqliteHandle(GetConnection());
    // SQLite gives no name, or an empty one, for a database without a file; both become an empty
    // string here.
    const char *file = db ? sqlite3_db_filename(db, "main") : nullptr;
    return file ? QString::fromUtf8(file) : QString();
}

RowArray LeadFolderPages::LoadRows(const QList<qint64> &leadIds)
{
    // Without ids the IN list would have nothing to match, so no statement is run.
    if (leadIds.isEmpty())
        return {};
    QStringList marks;
    QVariantList binds;
    // Each id takes one bound value in a single statement, so the list has to stay within SQLite's
    // limit on variables; it is not split here.
    for (qint64 id : leadIds) {
        marks << QStringLiteral("?");
        binds << id;
    }
    bool ignored = false;
    // The ids alone choose the rows: neither role nor folder is looked at, and no order is asked
    // for, so callers match rows by their lead id.
    return readAll(kGridFolderColumns + QStringLiteral("WHERE l.leadid IN (") + marks.join(QLatin1Char(','))
                       + QLatin1Char(')'),
                   binds, QStringLiteral("LoadGridRows"), ignored);
}

RowArray LeadFolderPages::LoadColumn(long role, int folder, int column)
{
    // Indexed by column position, 0 to 12, in the order of kGridFolderColumns. Position 5, for
    // example, is the trimmed last name in both.
    static const char *const kExpressions[] = {
        "l.hasnotes", "l.hasfollowups", "s.statusdescription", "l.regioncode",
        "r.firstname || ' ' || r.lastname", "RTRIM(l.lname)", "RTRIM(l.fname)", "l.datein",
        "l.leadid", "l.readlead", "l.deleted", "l.owneremail", "l.repid"};
    QVariantList binds;
    const QString where = folderCondition(role, folder, binds);
    // The column is checked before it indexes the table; a position outside it is refused like a
    // folder the role may not list.
    if (where.isEmpty() || column < 0 || column >= int(std::size(kExpressions)))
        throw refused(QStringLiteral("LoadFolderColumn"));
    bool ignored = false;
    // Named as the folder list names its dates, so that dates read as date-times there too.
    const QString name = column == 7 ? QStringLiteral(" AS datein ") : QStringLiteral(" AS value ");
    // The rows are not sorted. The lead id in front of each value lets the caller match it to the
    // folder's index.
    return readAll(QStringLiteral("SELECT l.leadid AS id, ") + QString::fromLatin1(kExpressions[column]) + name
                       + kGridFolderFrom + where,
                   binds, QStringLiteral("LoadFolderColumn"), ignored);
}

// The role is fixed by the method, not taken from the signed-in user; for the Manager and Sales
// Rep versions below, the rep id still comes from that user. The last argument is ignored.
RowArray Leads::LoadArrayA(int folder, bool &hasData, const QVariantList &)
{
    return folderList(QStringLiteral("LoadArrayA"), RoleAdministrator, folder, hasData);
}

RowArray Leads::LoadArrayM(int folder, bool &hasData, const QVariantList &)
{
    return folderList(QStringLiteral("LoadArrayM"), RoleManager, folder, hasData);
}

RowArray Leads::LoadArrayS(int folder, bool &hasData, const QVariantList &)
{
    return folderList(QStringLiteral("LoadArrayS"), RoleSalesRep, folder, hasData);
}

// --- new-lead poll ---

qint64 Leads::GetLastLeadId()
{
    QSqlQuery q = Select(GetConnection(), QStringLiteral("SELECT MAX(leadid) FROM Lead"), {},
                         QStringLiteral("GetLastLeadId"));
    // MAX over an empty table still returns one row, holding Null, which reads as 0.
    return q.next() ? Long(q.value(0)) : 0;
}

qint64 Leads::GetNewCount(qint64 lastLeadId)
{
    // The last id goes in first because its mark stands before those of the scope in the
    // statement.
    QVariantList binds{lastLeadId};
    const QString scope = roleScope(CurrentUser().Role(), binds);
    if (scope.isEmpty())
        throw refused(QStringLiteral("GetNewCount"));
    // The comparison is strict: with a last id of 100, counting starts at lead 101. Leads marked
    // deleted are not counted, while archived ones are.
    QSqlQuery q = Select(GetConnection(),
                         QStringLiteral("SELECT COUNT(*) FROM Lead l WHERE l.leadid > ? AND l.deleted = 0 AND ")
                             + scope,
                         binds, QStringLiteral("GetNewCount"));
    return q.next() ? Long(q.value(0)) : 0;
}

RowArray Leads::LoadArray(const QString &roleLetter, bool &hasData, const QVariantList &values)
{
    Q_UNUSED(hasData);   // the poll's caller walks the rows; the flag is left alone
    // A missing first value becomes 0, so the poll then starts from the lowest positive id.
    QVariantList binds{values.value(0).toLongLong()};
    // The letter picks the kind of scope, but the rep id inside it is that of the signed-in user.
    const QString scope = roleScope(roleOfLetter(roleLetter), binds);
    if (scope.isEmpty())
        throw refused(QStringLiteral("LoadArray"));
    bool ignored = false;
    // Oldest first, the reverse of the folder lists, with the id settling equal dates.
    return readAll(kGridPollColumns + QStringLiteral("WHERE l.leadid > ? AND l.deleted = 0 AND ") + scope
                       + QStringLiteral(" ORDER BY l.datein, l.leadid"),
                   binds, QStringLiteral("LoadArray"), ignored);
}

RowArray Leads::LoadSalesArray(bool &hasData, const QVariantList &values)
{
    // No condition on the rep is set, so leads of all reps come back, except system ones. The
    // owner e-mail is not selected: the rep id stands at position 11 here, against 12 in the
    // folder lists.
    return readAll(QStringLiteral("SELECT l.hasnotes, l.hasfollowups, s.statusdescription, l.regioncode, "
                                  "r.firstname || ' ' || r.lastname AS RepName, l.lname, l.fname, l.datein, "
                                  "l.leadid, l.readlead, l.deleted, l.repid "
                                  "FROM (Lead l INNER JOIN Rep r ON l.repid = r.repid) "
                                  "INNER JOIN Status s ON l.statusid = s.statusdescription "
                                  "WHERE l.leadid > ? AND l.deleted = 0 AND l.issystem = 0 "
                                  "ORDER BY l.datein, l.leadid"),
                   {values.value(0).toLongLong()}, QStringLiteral("LoadSalesArray"), hasData);
}

RowArray Leads::LoadManagerArray(bool &hasData, const QVariantList &values)
{
    // Only leads held by the signed-in user himself match. Those of the reps he manages are not
    // added, as they are in LoadArray with the letter M.
    return readAll(kGridPollColumns
                       + QStringLiteral("WHERE l.leadid > ? AND l.deleted = 0 AND l.repid = ? "
                                        "ORDER BY l.datein, l.leadid"),
                   {values.value(0).toLongLong(), CurrentUser().RepID()},
                   QStringLiteral("LoadManagerArray"), hasData);
}

// --- searches and lists ---

RowArray Leads::Search(qint64 &itemCount, const QString &firstName, const QString &lastName,
                       const QString &trackingId, bool includeInactive, int limit,
                       const QVariant &afterLastName, qint64 afterLeadId)
{
    // Conditions and values grow side by side; a condition with a mark must add its value in the
    // same step, or later values shift to the wrong marks.
    QStringList conditions;
    QVariantList binds;
    // A "%" or "_" the user typed is a wildcard of the pattern; the text is still bound.
    if (!lastName.isEmpty()) {
        // The name is matched from its start: "Smi" is bound as "Smi%" and finds Smith.
        conditions << QStringLiteral("l.lname LIKE ?");
        binds << lastName + QLatin1Char('%');
    }
    if (!firstName.isEmpty()) {
        conditions << QStringLiteral("l.fname LIKE ?");
        binds << firstName + QLatin1Char('%');
    }
    if (!trackingId.isEmpty()) {
        conditions << QStringLiteral("l.trackingid = ?");
        binds << trackingId;
    }
    // Tested before the activity and visibility conditions join the list, because after them it
    // would never be empty and a search without terms would go through.
    if (conditions.isEmpty())
        throw TwError(TwErr::InvalidSearch, QStringLiteral("Search"), QStringLiteral("Please enter valid search parameters"));
    if (!includeInactive)
        conditions << QStringLiteral("l.deleted = 0 AND l.substate = 0");
    // Called at this point so that its rep ids follow the search terms and precede the paging
    // values.
    conditions << VisibleScope(binds);
    // Leads without a last name come first in this order.
    if (afterLeadId > 0 && afterLastName.isNull()) {
        // If the last page ended at nameless lead 40, the next one takes nameless leads from 41 on
        // and every lead with a last name.
        conditions << QStringLiteral("(l.lname IS NOT NULL OR l.leadid > ?)");
        binds << afterLeadId;
    } else if (afterLeadId > 0) {
        // The first condition alone starts the read where the last page ended.
        conditions << QStringLiteral("l.lname >= ? AND (l.lname > ? OR l.leadid > ?)");
        // After a page ending at Smith with id 40, Smith with id 41 follows and Smith with id 39
        // does not, while Smythe passes with any id. The name is therefore bound twice, once for
        // each comparison.
        binds << afterLastName << afterLastName << afterLeadId;
    }
    // The last-name index gives this order, so a page is read without sorting every match.
    QString sql = QStringLiteral("SELECT l.leadid, l.regioncode, l.lname, l.fname, l.address1, "
                                 "l.city, l.state, l.zip, l.owneremail FROM Lead l WHERE ")
        + conditions.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY l.lname, l.leadid");
    // A limit of 0 or less reads every match.
    if (limit > 0)
        sql += QStringLiteral(" LIMIT ") + QString::number(limit);
    try {
        bool found = false;
        RowArray rows = readAll(sql, binds, QStringLiteral("Search"), found);
        // This counts the rows of the page just read, not all matches. If the read fails, the
        // caller's count is left as it was.
        itemCount = rows.RowCount();
        return rows;
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), QStringLiteral("Search"));
    }
}

bool Leads::CanOpen(qint64 leadId)
{
    QVariantList binds{leadId};
    // The lead id is already in the list, ahead of the scope's values. Sharing this scope with
    // Search means that a lead found there can be opened, unless it changed meanwhile.
    const QString scope = VisibleScope(binds);
    QSqlQuery q = Select(GetConnection(), QStringLiteral("SELECT COUNT(*) FROM Lead l WHERE l.leadid = ? AND ") + scope,
                         binds, QStringLiteral("CanOpen"));
    return q.next() && Long(q.value(0)) > 0;
}

RowArray Leads::LoadReportList(int listType, bool &hasData)
{
    // Type 1 sorts by id, any other type by last name. Deleted and archived leads are included.
    return readAll(QStringLiteral("SELECT leadid, lname, fname FROM Lead ORDER BY ")
                       + (listType == 1 ? QStringLiteral("leadid") : QStringLiteral("lname")),
                   {}, QStringLiteral("LoadReportList"), hasData);
}

namespace {
// Shared by both outbox reads, so they return the same columns. ReadOutBox appends a WHERE to it,
// so it must not end in a WHERE or ORDER BY of its own. A queued row whose lead is gone is dropped
// by the join.
const QString kOutBoxRows = QStringLiteral("SELECT l.lname, l.fname, q.origdate, q.attempts, q.recipientsemail, "
                                           "q.status, q.lastsubmission "
                                           "FROM OutboundLeadQueue q INNER JOIN Lead l ON q.leadid = l.leadid");
} // namespace

RowArray Leads::LoadOutBox(bool &hasData)
{
    return readAll(kOutBoxRows, {}, QStringLiteral("LoadOutBox"), hasData);
}

void Leads::ReadOutBox(const std::function<void(const RecordStore::RawRow &row)> &row)
{
    // Each row's lead is looked up: the rows are read in four stretches of their keys, two
    // at a time on connections of their own, and come in the order the queue holds them.
    QSqlQuery range = Select(GetConnection(),
                             QStringLiteral("SELECT MIN(outboundleadid), MAX(outboundleadid) FROM OutboundLeadQueue"),
                             {}, QStringLiteral("LoadOutBox"));
    // MIN and MAX return one row even for an empty queue, with Null in it; the Null, not a missing
    // row, shows that nothing is queued.
    const bool any = range.next() && !range.value(0).isNull();
    const qint64 low = any ? range.value(0).toLongLong() : 0;
    const qint64 high = any ? range.value(1).toLongLong() : 0;
    // Ends this statement, which would otherwise stay open on the program's connection while the
    // rows are read.
    range.finish();
    // An empty queue, or one whose keys span less than 4, is read in one piece.
    if (!any || high - low < 4) {
        ReadRowsAside(GetConnection(), kOutBoxRows, {}, QStringLiteral("LoadOutBox"), row);
        return;
    }
    // The first and last stretch are open, so rows queued meanwhile are read as one
    // statement over the whole queue would read them.
    const qint64 step = (high - low) / 4 + 1;
    // For keys 1 to 100 the step is 99 / 4 + 1 = 25, which puts the cuts at 26, 51 and 76. The
    // added 1 makes four steps reach past the highest key.
    QList<QVariantList> stretches;
    for (int k = 0; k < 4; ++k) {
        // A stretch includes its lower bound and excludes its upper one, so key 26 is read by the
        // second stretch alone.
        stretches << QVariantList{k == 0 ? std::numeric_limits<qint64>::min() : low + k * step,
                                  k == 3 ? std::numeric_limits<qint64>::max() : low + (k + 1) * step};
    }
    ReadPartsAside(GetConnection(),
                   kOutBoxRows + QStringLiteral(" WHERE q.outboundleadid >= ? AND q.outboundleadid < ?"), stretches,
                   QStringLiteral("LoadOutBox"), row);
}

RowArray Leads::LoadCustomColumns(bool &hasData)
{
    return readAll(QStringLiteral("SELECT columnname FROM LeadCustomColumns ORDER BY columnname"), {},
                   QStringLiteral("LoadCustomColumns"), hasData);
}

// --- the collection ---

void Leads::Load(LoadKind loadType, const QVariantList &values)
{
    QString where;
    QVariantList binds;
    switch (loadType) {
    case All: where = QStringLiteral("1 = 1"); break;
    case ById: where = QStringLiteral("leadid = ?"); binds = {values.value(0)}; break;
    case ByRegion: where = QStringLiteral("regioncode = ?"); binds = {values.value(0).toString()}; break;
    case ByStatus: where = QStringLiteral("statusid = ?"); binds = {values.value(0).toString()}; break;
    case ByRep: where = QStringLiteral("repid = ?"); binds = {values.value(0)}; break;
    // The caller supplies the wildcards for the name loads: unlike Search, nothing is appended, so
    // "Smi" alone does not find Smith.
    case FirstNameLike: where = QStringLiteral("fname LIKE ?"); binds = {values.value(0).toString()}; break;
    case LastNameLike: where = QStringLiteral("lname LIKE ?"); binds = {values.value(0).toString()}; break;
    case NamesLike:
        where = QStringLiteral("fname LIKE ? AND lname LIKE ?");
        binds = {values.value(0).toString(), values.value(1).toString()};
        break;
    // An unknown kind leaves the condition empty, and LoadRows then gets an empty statement, not
    // one that reads every lead.
    default: break;
    }
    const QString sql = where.isEmpty() ? QString() : QStringLiteral("SELECT * FROM Lead WHERE ") + where;
    LoadRows(sql, binds, [&](const QSqlQuery &q) {
        const QSqlRecord record = q.record();
        // Names are lower-cased because Create looks columns up in lower case and the map's keys
        // are case-sensitive.
        QVariantMap columns;
        for (int i = 0; i < record.count(); ++i)
            columns.insert(record.fieldName(i).toLower(), record.value(i));
        Create(columns, false);
    });
}

Leads::Ptr Leads::Create(const QVariantMap &c, bool save)
{
    // Every column reads as empty, zero or the zero date when Null or missing, so one
    // damaged row cannot stop a list or an assignment run.
    auto text = [&](const char *name) { return Text(c.value(QLatin1String(name))); };
    auto number = [&](const char *name) { return Long(c.value(QLatin1String(name))); };
    auto date = [&](const char *name) {
        // Date columns get the zero date in place of an invalid one, so code reading the lead does
        // not meet an invalid date.
        const QDateTime d = Date(c.value(QLatin1String(name)));
        return d.isValid() ? d : RecordStore::ZeroDate();
    };
    auto lead = std::make_shared<Lead>();
    lead->setCurrentState(text("currstate"));
    lead->setAddress1(text("address1"));
    lead->setAddress2(text("address2"));
    lead->setCell(text("cell"));
    lead->setCity(text("city"));
    lead->setOwnerCode(text("ownercode"));
    lead->setOwnerEmail(text("owneremail"));
    lead->setCountry(text("country"));
    lead->setCounty(text("county"));
    lead->setDatein(date("datein"));
    lead->setDob(date("dob"));
    lead->setEmail(text("email"));
    lead->setFax(text("fax"));
    lead->setFname(text("fname"));
    lead->setHphone(text("hphone"));
    lead->setLeadCode(text("leadcode"));
    lead->setLeadID(number("leadid"));
    lead->setLeadtype(long(number("leadtype")));
    lead->setLname(text("lname"));
    lead->setMi(text("mi"));
    lead->setRegioncode(text("regioncode"));
    lead->setSocial(text("social"));
    lead->setState(text("state"));
    lead->setStatusid(text("statusid"));
    lead->setWphone(text("wphone"));
    lead->setZip(text("zip"));
    lead->setRepID(number("repid"));
    lead->setTrackingID(text("trackingid"));
    lead->setHasNotes(YesNo(c.value(QStringLiteral("hasnotes"))));
    lead->setHasFollowups(YesNo(c.value(QStringLiteral("hasfollowups"))));
    lead->setReserved2(text("reserved2"));
    lead->setDateSold(date("datesold"));
    lead->setSoldPrice(Currency(c.value(QStringLiteral("soldprice"))));
    lead->setNotifyOnly(YesNo(c.value(QStringLiteral("notifyonly"))));
    if (save)
        lead->Save(false);
    // The key is taken from the lead after the optional save, not from the column map, so it
    // follows the id the lead holds by then.
    Add(lead, QString::number(lead->LeadID()));
    return lead;
}

QList<qint64> Leads::LeadIdsOfRep(qint64 repId)
{
    QList<qint64> ids;
    // The rep alone decides: deleted and archived leads are included, here and in CountOfRep.
    QSqlQuery q = Select(GetConnection(), QStringLiteral("SELECT leadid FROM Lead WHERE repid = ?"), {repId},
                         QStringLiteral("Load"));
    while (q.next())
        ids << Long(q.value(0));
    return ids;
}

qint64 Leads::CountOfRep(qint64 repId)
{
    QSqlQuery q = Select(GetConnection(), QStringLiteral("SELECT COUNT(*) FROM Lead WHERE repid = ?"), {repId},
                         QStringLiteral("Load"));
    return q.next() ? Long(q.value(0)) : 0;
}

qint64 Leads::GetLeadRepID(qint64 leadId)
{
    try {
        QSqlQuery q = Select(GetConnection(), QStringLiteral("SELECT repid FROM Lead WHERE leadid = ?"), {leadId},
                             QStringLiteral("GetLeadRepID"));
        // 0 also stands for a lead that does not exist, so callers cannot tell that from a stored
        // rep id of 0.
        return q.next() ? Long(q.value(0)) : 0;
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), QStringLiteral("GetLeadRepID"));
    }
}

bool Leads::IsUnassignedRep(qint64 repId)
{
    try {
        QSqlQuery q = Select(GetConnection(), QStringLiteral("SELECT issystem FROM Rep WHERE repid = ?"), {repId},
                             QStringLiteral("IsUnassignedRep"));
        // A rep counts as unassigned when his row is marked as a system one; an id without a row
        // gives false.
        return q.next() && YesNo(q.value(0));
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), QStringLiteral("IsUnassignedRep"));
    }
}
