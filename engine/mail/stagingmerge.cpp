#include "stagingmerge.h"

#include "enginecall.h"
#include "databaseconnection.h"
#include "engineassignment.h"
#include "engineconnection.h"
#include "enginelog.h"
#include "recordstore.h"
#include "systemhelpers.h"
#include "transaction.h"
#include "twerror.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <map>
#include <optional>

namespace StagingMerge {

namespace {

const QString kMergeSource = QStringLiteral("CleanandMove");

struct StagedLead
{
    qint64 id = 0;
    QString fname, lname, address, email;
};

// The duplicate tests compare without regard to case, trailing blanks or apostrophes, on
// both sides, so an O'Neil already in the lead table is found by a staged O'Neil. The
// expressions are those of the lead table's key indexes, which makes each test a lookup.
QString key(const QString &column)
{
    return QStringLiteral("UPPER(REPLACE(RTRIM(%1), '''', ''))").arg(column);
}

// A Null reads as a single blank, and a staged value loses its apostrophes.
QString comparable(const QVariant &v)
{
    QString s = v.isNull() ? QStringLiteral(" ") : v.toString();
    s.remove(QLatin1Char('\''));
    return s;
}

// The declared types of a table's columns by lower-case name.
QHash<QString, QString> columnTypes(const QSqlDatabase &db, const QString &table)
{
    QHash<QString, QString> types;
    QSqlQuery q = RecordStore::Select(db, QStringLiteral("SELECT lower(name), upper(type) FROM pragma_table_info(?)"),
                                      {table}, kMergeSource);
    while (q.next())
        types.insert(q.value(0).toString(), q.value(1).toString());
    return types;
}

// The statements run for every staged lead, prepared once per call. The assignment takes
// the lead as it is written instead of reading it back: by rule, its rep is decided on the
// staged row and written with the copy; otherwise the copies of a lead and of its custom
// values return what the assignment reads of them.
class Statements
{
    QSqlDatabase m_db; // first: the statements below are made on it

public:
    // The lower-case lead columns the rules read, in the order the copy (or, deciding
    // first, the read of the staged row) returns them after its first column.
    QStringList returned;
    // The custom fields' lower-case names by key, when the rules read custom values.
    QHash<qint64, QString> customNames;
    bool returnsCustom = false;
    // The rules decide on the staged row, which holds every column they read with the lead
    // table's type, so its values are those the lead will be written with.
    bool decidesFirst = false;

    Statements(const QSqlDatabase &db, const EngineAssignment::Assigner &assigner) : m_db(db)
    {
        const QHash<QString, QString> leadTypes = columnTypes(db, QStringLiteral("Lead")),
                                      stagedTypes = columnTypes(db, QStringLiteral("LEADTemp"));
        // A column a rule names that the lead table lacks is left out: the rule finds no
        // such field, as it would in the lead read back.
        const QStringList leadColumns = DatabaseConnection::TableColumns(db, QStringLiteral("Lead"));
        QStringList rulesRead;
        for (const QString &wanted : assigner.ColumnsRead()) {
            for (const QString &c : leadColumns) {
                if (c.toLower() == wanted) {
                    returned << wanted;
                    rulesRead << DatabaseConnection::QuotedColumn(db, QStringLiteral("Lead"), c);
                    break;
                }
            }
        }
        decidesFirst = assigner.AssignsByRule() && stagedTypes.contains(QStringLiteral("repid"));
        for (const QString &c : std::as_const(returned))
            decidesFirst = decidesFirst && stagedTypes.contains(c) && stagedTypes.value(c) == leadTypes.value(c);

        // Every column the staging table shares with the lead table is copied, so no value
        // a parser staged is lost on the way; deciding first, the rep is the one decided,
        // or the staged one when no rule gives the lead.
        QStringList columns, copied;
        for (const QString &c : leadColumns) {
            if (c.compare(QLatin1String("leadid"), Qt::CaseInsensitive) == 0 || !stagedTypes.contains(c.toLower()))
                continue;
            const QString quoted = DatabaseConnection::QuotedColumn(db, QStringLiteral("Lead"), c);
            columns << quoted;
            copied << (decidesFirst && c.compare(QLatin1String("repid"), Qt::CaseInsensitive) == 0
                           ? QStringLiteral("COALESCE(?, %1)").arg(quoted)
                           : quoted);
        }
        returnsCustom = assigner.ReadsCustomValues();
        if (returnsCustom) {
            QSqlQuery q = RecordStore::Select(db, QStringLiteral("SELECT leadcustomid, columnname FROM LeadCustomColumns"),
                                              {}, kMergeSource);
            while (q.next())
                customNames.insert(q.value(0).toLongLong(), RecordStore::Text(q.value(1)).toLower());
        }
        const QString byName = QStringLiteral("SELECT 1 FROM Lead WHERE %1 = UPPER(?) AND %2 = UPPER(?) AND %3 = UPPER(?)")
                                   .arg(key(QStringLiteral("lname")), key(QStringLiteral("fname")),
                                        key(QStringLiteral("address1")));
        const QString byEmail = QStringLiteral("SELECT 1 FROM Lead WHERE %1 = UPPER(?)").arg(key(QStringLiteral("email")));
        prepare(sameNameAndAddress, QStringLiteral("SELECT EXISTS (%1)").arg(byName));
        prepare(sameEmail, QStringLiteral("SELECT EXISTS (%1)").arg(byEmail));
        // Both tests in one statement; the second is only looked up when the first finds
        // nothing.
        prepare(sameNameAddressOrEmail,
                QStringLiteral("SELECT CASE WHEN EXISTS (%1) THEN 1 WHEN EXISTS (%2) THEN 1 ELSE 0 END").arg(byName, byEmail));
        const QString customCopy = QStringLiteral("INSERT INTO customdata (customdata, leadcustomid, leadid) "
                                                  "SELECT customdata, leadcustomid, ? FROM customdatatemp WHERE leadid = ? "
                                                  "ORDER BY customdataid");
        if (decidesFirst) {
            prepare(stagedLead, QStringLiteral("SELECT leadid%1%2 FROM LEADTemp WHERE leadid = ?")
                                    .arg(rulesRead.isEmpty() ? QString() : QStringLiteral(","),
                                         rulesRead.join(QLatin1Char(','))));
            if (returnsCustom)
                prepare(stagedCustom, QStringLiteral("SELECT customdataid, leadcustomid, customdata FROM customdatatemp "
                                                     "WHERE leadid = ? ORDER BY customdataid"));
            prepare(copyLead, QStringLiteral("INSERT INTO Lead (%1) SELECT %2 FROM LEADTemp WHERE leadid = ? RETURNING leadid")
                                  .arg(columns.join(QLatin1Char(',')), copied.join(QLatin1Char(','))));
            prepare(copyCustom, customCopy);
        } else {
            prepare(copyLead, QStringLiteral("INSERT INTO Lead (%1) SELECT %1 FROM LEADTemp WHERE leadid = ? RETURNING leadid%2%3")
                                  .arg(columns.join(QLatin1Char(',')),
                                       rulesRead.isEmpty() ? QString() : QStringLiteral(","),
                                       rulesRead.join(QLatin1Char(','))));
            prepare(copyCustom, returnsCustom ? customCopy + QStringLiteral(" RETURNING customdataid, leadcustomid, customdata")
                                              : customCopy);
        }
    }

    QSqlQuery sameNameAndAddress{m_db}, sameEmail{m_db}, sameNameAddressOrEmail{m_db}, copyLead{m_db},
        copyCustom{m_db}, stagedLead{m_db}, stagedCustom{m_db};
    // The statements run for every run (its removal from staging) or rarely, each compiled
    // once.
    RecordStore::StatementCache kept{m_db};

    void run(QSqlQuery &q, const QVariantList &binds)
    {
        for (int i = 0; i < binds.size(); ++i)
            q.bindValue(i, RecordStore::StoredValue(binds.at(i)));
        if (!q.exec())
            throw TwError::fromSql(q.lastError(), kMergeSource);
    }

    qint64 count(QSqlQuery &q, const QVariantList &binds)
    {
        run(q, binds);
        const qint64 n = q.next() ? q.value(0).toLongLong() : 0;
        q.finish();
        return n;
    }

private:
    void prepare(QSqlQuery &q, const QString &sql)
    {
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw TwError::fromSql(q.lastError(), kMergeSource);
    }
};

bool isDuplicate(Statements &st, const StagedLead &lead)
{
    if (lead.fname.isEmpty() && lead.lname.isEmpty())
        return true;
    const bool byName = !lead.address.isEmpty(), byEmail = !TrimBlanks(lead.email).isEmpty();
    if (byName && byEmail)
        return st.count(st.sameNameAddressOrEmail, {lead.lname, lead.fname, lead.address, lead.email}) > 0;
    if (byName)
        return st.count(st.sameNameAndAddress, {lead.lname, lead.fname, lead.address}) > 0;
    return byEmail && st.count(st.sameEmail, {lead.email}) > 0;
}

QList<StagedLead> markedLeads(const QSqlDatabase &db)
{
    QList<StagedLead> leads;
    QSqlQuery q = RecordStore::Select(db,
                                      QStringLiteral("SELECT leadid, fname, lname, address1, email FROM LEADTemp "
                                                     "WHERE marked <> 0 AND deleted = 0 AND setaside = 0 ORDER BY leadid"),
                                      {}, kMergeSource);
    while (q.next())
        leads << StagedLead{q.value(0).toLongLong(), comparable(q.value(1)), comparable(q.value(2)),
                            comparable(q.value(3)), comparable(q.value(4))};
    return leads;
}

// A field's first value counts, in the order the values were stored; q holds each value's
// key, field and value.
void takeCustomValues(Statements &st, QSqlQuery &q, AssignmentMatcher::LeadValues &values)
{
    std::map<qint64, std::pair<qint64, QVariant>> stored;
    while (q.next())
        stored.emplace(q.value(0).toLongLong(), std::pair{q.value(1).toLongLong(), q.value(2)});
    for (const auto &[id, value] : stored) {
        const auto name = st.customNames.constFind(value.first);
        if (name != st.customNames.cend() && !values.custom.contains(*name))
            values.custom.insert(*name, value.second);
    }
}

// The new lead's key from a copy that returns it first, followed by the columns the rules
// read (into values).
qint64 copiedLead(Statements &st, const StagedLead &lead, AssignmentMatcher::LeadValues *values)
{
    if (!st.copyLead.next())
        throw TwError(TwErr::Fail, kMergeSource, QStringLiteral("The staged lead %1 was not copied.").arg(lead.id));
    const qint64 newId = st.copyLead.value(0).toLongLong();
    if (values) {
        values->found = true;
        for (int i = 0; i < st.returned.size(); ++i)
            values->columns.insert(st.returned.at(i), st.copyLead.value(i + 1));
    }
    st.copyLead.finish();
    return newId;
}

// Copies the staged lead and its custom values; returns the new lead's key, and in values
// what the assignment's rules read of them.
qint64 copyLead(Statements &st, const StagedLead &lead, AssignmentMatcher::LeadValues &values)
{
    st.run(st.copyLead, {lead.id});
    const qint64 newId = copiedLead(st, lead, &values);
    st.run(st.copyCustom, {newId, lead.id});
    if (st.returnsCustom)
        takeCustomValues(st, st.copyCustom, values);
    return newId;
}

// What the rules read of the staged lead and its custom values.
AssignmentMatcher::LeadValues stagedValues(Statements &st, const StagedLead &lead)
{
    AssignmentMatcher::LeadValues values;
    st.run(st.stagedLead, {lead.id});
    if (!st.stagedLead.next())
        throw TwError(TwErr::Fail, kMergeSource, QStringLiteral("The staged lead %1 was not found.").arg(lead.id));
    values.found = true;
    for (int i = 0; i < st.returned.size(); ++i)
        values.columns.insert(st.returned.at(i), st.stagedLead.value(i + 1));
    st.stagedLead.finish();
    if (st.returnsCustom) {
        st.run(st.stagedCustom, {lead.id});
        takeCustomValues(st, st.stagedCustom, values);
    }
    return values;
}

// Copies the staged lead with the rep the rules give it (none: its staged rep) and its
// custom values; returns the new lead's key.
qint64 copyLeadWithRep(Statements &st, const StagedLead &lead, qint64 repId)
{
    st.run(st.copyLead, {repId > 0 ? QVariant(repId) : QVariant(), lead.id});
    const qint64 newId = copiedLead(st, lead, nullptr);
    st.run(st.copyCustom, {newId, lead.id});
    return newId;
}

// One staged lead. Leads merged earlier in this call are already in the lead table, so a
// person staged twice in one batch becomes one lead. The staged rows stay until the run
// ends (dropMerged). Alone, the lead is whole or undone on its own; otherwise a failure
// leaves part of it in the run, and the caller undoes the run.
void mergeOne(Statements &st, EngineAssignment::Assigner &assigner, const StagedLead &lead, bool alone)
{
    std::optional<Transaction> tx; // nested in the run's transaction
    if (alone)
        tx.emplace(st.kept.database());
    if (!isDuplicate(st, lead)) {
        if (st.decidesFirst) {
            const EngineAssignment::Assigner::Choice choice = assigner.Choose(stagedValues(st, lead));
            const qint64 newId = copyLeadWithRep(st, lead, choice.repId());
            assigner.Complete(
                newId, choice,
                [&] {
                    st.kept.Execute(QStringLiteral("UPDATE Lead SET repid = (SELECT repid FROM LEADTemp WHERE leadid = ?) "
                                                   "WHERE leadid = ?"),
                                    {lead.id, newId}, kMergeSource);
                },
                !alone);
        } else {
            AssignmentMatcher::LeadValues values;
            const qint64 newId = copyLead(st, lead, values);
            assigner.Assign(newId, values);
        }
    }
    if (tx)
        tx->commit();
}

// Removes from staging, in one pass, the leads of a run from first to last that were
// merged or dropped as duplicates: every one the call marked in that range except those
// set aside. Rows staged since the call began are not marked.
void dropMerged(Statements &st, qint64 first, qint64 last)
{
    const QString range = QStringLiteral("SELECT leadid FROM LEADTemp WHERE leadid BETWEEN ? AND ? AND marked <> 0 "
                                         "AND setaside = 0");
    st.kept.Execute(QStringLiteral("DELETE FROM customdatatemp WHERE leadid IN (%1)").arg(range), {first, last}, kMergeSource);
    st.kept.Execute(QStringLiteral("DELETE FROM LEADTemp WHERE leadid IN (%1)").arg(range), {first, last}, kMergeSource);
}

// A lead that failed would fail again on every call and keep its error in front of the
// user; it stays staged, whole, for support to look at, and the others go on.
void setAside(const QSqlDatabase &db, const StagedLead &lead, const TwError &failure)
{
    RecordStore::Execute(db, QStringLiteral("UPDATE LEADTemp SET setaside = 1 WHERE leadid = ?"), {lead.id}, kMergeSource);
    const QString name = QStringList{TrimBlanks(lead.fname), TrimBlanks(lead.lname)}.join(QLatin1Char(' ')).trimmed();
    Engine::LogMail(QStringLiteral("Error in CleanandMove: the staged lead %1 (%2) was set aside and stays staged: %3")
                        .arg(lead.id)
                        .arg(name, failure.description()),
                    true);
}

// The log may hold this many pages (64 MB of 4 KB pages) before the merge's runs copy it
// into the database; it bounds the log of a very large merge.
constexpr int kDeferredCheckpointPages = 16384;

} // namespace

void CleanandMove()
{
    const QSqlDatabase db = EngineConnection::GetConnection();
    // Rows flagged for removal are leftovers; rows staged while this call runs wait for
    // the next one.
    RecordStore::Execute(db, QStringLiteral("DELETE FROM LEADTemp WHERE deleted <> 0"), {}, kMergeSource);
    RecordStore::Execute(db, QStringLiteral("UPDATE LEADTemp SET marked = 1 WHERE marked = 0"), {}, kMergeSource);
    const QList<StagedLead> leads = markedLeads(db);
    if (leads.isEmpty())
        return;
    EngineAssignment::Assigner assigner;
    Statements st(db, assigner);
    // Every run commits the lead indexes' pages it changed, mostly the same pages as the
    // run before; they reach the database file once, at the end, not once a run. A run that
    // a power cut takes back leaves its leads staged, so the next call merges them.
    const DatabaseConnection::DeferredCheckpoints checkpoints(db, kDeferredCheckpointPages);
    // Leads are committed in runs of a quarter of a second: each commit writes every page
    // the run changed, and the lead indexes' pages are mostly the same ones from run to run,
    // so short runs write them again and again (at a tenth of a second the commits took a
    // third of the merge); a longer run would keep the program waiting to write. A failing lead is undone alone and set aside. Leads rarely
    // fail, so a run first goes without a savepoint for each lead (each costs a copy of
    // every page the lead touches); when one fails, the run is undone and done again
    // lead by lead, which merges, assigns and numbers every lead as it would have.
    qsizetype next = 0;
    bool leadByLead = false;
    // A stop between runs leaves the rest staged and marked for the next call.
    while (next < leads.size() && !EngineStop::Requested()) {
        const qsizetype runStart = next;
        bool again = false;
        Transaction run(db);
        assigner.NewTransaction(); // others may have written since the last run
        const qint64 first = leads.at(next).id;
        qint64 last = 0; // the last lead of the run that was merged, dropped or set aside
        QElapsedTimer clock;
        clock.start();
        try {
            do {
                const StagedLead &lead = leads.at(next++);
                try {
                    mergeOne(st, assigner, lead, leadByLead);
                } catch (const TwError &e) {
                    if (!leadByLead) {
                        again = true;
                        break;
                    }
                    // A failure that cost the whole run (the database rolled it back: disk
                    // full, I/O) is not this lead's doing: it ends the call instead.
                    if (!DatabaseConnection::InTransaction(db))
                        throw;
                    setAside(db, lead, e);
                }
                last = lead.id;
            } while (next < leads.size() && clock.elapsed() < 250);
        } catch (const TwError &) {
            // The leads merged before the failure stay merged when the run still stands.
            if (DatabaseConnection::InTransaction(db)) {
                if (last != 0)
                    dropMerged(st, first, last);
                run.commit();
            }
            throw;
        }
        if (again) {
            next = runStart;
            leadByLead = true;
            continue; // the run is rolled back as it goes
        }
        dropMerged(st, first, last);
        run.commit();
        leadByLead = false;
    }
}

} // namespace StagingMerge
