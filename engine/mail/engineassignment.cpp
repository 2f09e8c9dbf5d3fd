#include "engineassignment.h"

#include "assignmentmatcher.h"
#include "engineconnection.h"
#include "enginelog.h"
#include "recordstore.h"
#include "systemhelpers.h"
#include "transaction.h"
#include "twerror.h"

#include <QSqlQuery>

using namespace RecordStore;

namespace EngineAssignment {

namespace {

const QString kSource = QStringLiteral("FindAssignments");

QSqlDatabase db()
{
    return EngineConnection::GetConnection();
}

long firstSetting(const QString &sql, const QString &source)
{
    QSqlQuery q = Select(db(), sql, {}, source);
    return q.next() ? long(Long(q.value(0))) : 0L;
}

// Global-limit notes are typed as automatic assignments, as the program writes them.
void addTypedNote(const QString &text, qint64 leadId)
{
    Execute(db(), QStringLiteral("INSERT INTO LeadNotes (notes, leadid, notetype) VALUES (?, ?, 2)"), {text, leadId},
            kSource);
}

// The rule notes carry text and lead only; date and type are the table's defaults.
void addNote(const QString &text, qint64 leadId)
{
    Execute(db(), QStringLiteral("INSERT INTO LeadNotes (notes, leadid) VALUES (?, ?)"), {text, leadId}, kSource);
}

AssignmentMatcher::RepLoads repLoads()
{
    AssignmentMatcher::RepLoads loads;
    {
        QSqlQuery q = Select(db(), AssignmentMatcher::RepLoadsSql(), {}, kSource);
        while (q.next())
            AssignmentMatcher::AddRepLoad(loads, Long(q.value(0)), Long(q.value(1)));
    }
    if (loads.leastLoaded.isEmpty()) {
        QSqlQuery q = Select(db(), AssignmentMatcher::FallbackRepSql(), {}, kSource);
        loads.fallback = q.next() ? Long(q.value(0)) : 0;
    }
    return loads;
}

// The rule's active rep who has had the fewest of its leads (among equals the one added to
// the rule first) gets the lead and is sent it. The queue row, the rep, the counter and
// the notes stand or fall together.
void assignByRule(qint64 leadId, const AssignmentMatcher::Rule &rule)
{
    QSqlQuery q = Select(db(),
                         QStringLiteral("SELECT a.repid, r.hastw, r.email, r.firstname, r.lastname FROM Autoreps a "
                                        "INNER JOIN Rep r ON r.repid = a.repid "
                                        "WHERE a.autoassignid = ? AND r.inactive = 0 "
                                        "ORDER BY a.noassigns, a.repassignid"),
                         {rule.id}, kSource);
    if (!q.next())
        return;
    const qint64 repId = Long(q.value(0));
    const bool hasTW = YesNo(q.value(1));
    const QString email = Text(q.value(2)), first = Text(q.value(3)), last = Text(q.value(4));
    q.finish();
    if (repId <= 0)
        return;

    Transaction tx(db());
    Execute(db(),
            QStringLiteral("INSERT INTO OutboundLeadQueue (transid, leadid, repid, recipientsemail, recipienthastw) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {NewGuidString(), leadId, repId, email, hasTW ? 1 : 0}, kSource);
    Execute(db(), QStringLiteral("UPDATE Lead SET repid = ? WHERE leadid = ?"), {repId, leadId}, kSource);
    Execute(db(), QStringLiteral("UPDATE Autoreps SET noassigns = noassigns + 1 WHERE autoassignid = ? AND repid = ?"),
            {rule.id, repId}, kSource);
    addNote(QStringLiteral("Lead assigned based on ") + rule.name, leadId);
    addNote(QStringLiteral("Lead assigned to ") + first + QLatin1Char(' ') + last, leadId);
    tx.commit();
}

} // namespace

long GetAutoAssignType()
{
    return firstSetting(QStringLiteral("SELECT autoassign FROM GeneralInfo"), QStringLiteral("GetAutoAssignType"));
}

long GetAutoLimit()
{
    return firstSetting(QStringLiteral("SELECT autolimit FROM GeneralInfo"), QStringLiteral("GetAutoLimit"));
}

qint64 GetLeastLoadedRep()
{
    return AssignmentMatcher::LeastLoadedRep(repLoads());
}

qint64 GetRepUnderLimit(long limit)
{
    return AssignmentMatcher::RepUnderLimit(repLoads(), limit);
}

void AssignByGlobalLimit(qint64 leadId)
{
    const long limit = GetAutoLimit();
    Transaction tx(db());
    qint64 repId = 0;
    if (limit != 0) {
        repId = GetRepUnderLimit(limit);
        if (repId == 0) {
            addTypedNote(QStringLiteral("Lead unassigned because no Sales Rep found with leads under Global Limit"),
                         leadId);
            tx.commit();
            return;
        }
    } else {
        repId = GetLeastLoadedRep();
    }
    if (repId <= 0)
        return;
    QSqlQuery q = Select(db(), QStringLiteral("SELECT firstname, lastname FROM Rep WHERE repid = ?"), {repId}, kSource);
    if (!q.next())
        return;
    const QString first = Text(q.value(0)), last = Text(q.value(1));
    q.finish();
    Execute(db(), QStringLiteral("UPDATE Lead SET repid = ? WHERE leadid = ?"), {repId, leadId}, kSource);
    addTypedNote(QStringLiteral("Lead assigned based on Global Limit"), leadId);
    addTypedNote(QStringLiteral("Lead assigned to ") + first + QLatin1Char(' ') + last, leadId);
    tx.commit();
}

void FindAssignments(qint64 leadId)
{
    try {
        const long mode = GetAutoAssignType();
        if (mode == 0)
            return;
        if (mode == 1) {
            AssignByGlobalLimit(leadId);
            return;
        }
        // Everything the rules look at is read before anything is decided: a failure while
        // reading assigns nothing rather than assigning by a rule that did not match.
        const QList<AssignmentMatcher::Rule> rules = AssignmentMatcher::ReadRules(db(), kSource);
        if (rules.isEmpty())
            return;
        const AssignmentMatcher::LeadValues values = AssignmentMatcher::ReadLeadValues(db(), leadId, kSource);
        const AssignmentMatcher::Decision d =
            AssignmentMatcher::FirstAssigningRule(rules, values, {}, AssignmentMatcher::EngineOptions());
        if (d.leadMissing || d.rule < 0)
            return;
        assignByRule(leadId, rules.at(d.rule));
    } catch (const TwError &e) {
        Engine::LogMail(QStringLiteral("Error in FindLeads function: ") + e.description(), true);
    }
}

} // namespace EngineAssignment
