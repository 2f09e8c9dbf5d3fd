// The lead's automatic assignment (by global limit or by rule) and the workflow items that
// follow a change of its status or stage.

#include "lead.h"

#include "assignmentmatcher.h"
#include "modconnection.h"
#include "recordstore.h"
#include "recordtext.h"
#include "transaction.h"
#include "twerror.h"

#include <QCoreApplication>

using namespace RecordStore;

namespace {

// The engine lets the window breathe between its steps, never inside a transaction.
void yieldToEvents()
{
    QCoreApplication::processEvents();
}

template <class Fn> auto withSource(const QString &source, Fn fn)
{
    try {
        return fn();
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), source);
    }
}

// The engine's notes carry only text, lead and type; their date is the time of insertion.
// They stay at this installation: an assignment is not news to the lead's owner.
void addAssignmentNote(const QString &text, qint64 leadId)
{
    Execute(GetConnection(), QStringLiteral("INSERT INTO LeadNotes (notes, leadid, notetype) VALUES (?, ?, 2)"),
            {StoredText(text), leadId}, QStringLiteral("FindAssignments"));
}

bool leadExists(qint64 leadId)
{
    return CountWhere(GetConnection(), QStringLiteral("Lead"), QStringLiteral("leadid"), leadId) > 0;
}

struct RepName
{
    bool found = false;
    QString first, last;
};

RepName repName(qint64 repId)
{
    QSqlQuery q = Select(GetConnection(), QStringLiteral("SELECT firstname, lastname FROM Rep WHERE repid = ?"),
                         {repId}, QStringLiteral("FindAssignments"));
    RepName n;
    if (q.next())
        n = RepName{true, Text(q.value(0)), Text(q.value(1))};
    return n;
}

// What the global limit weighs; the candidates and their order are shared with the mail
// engine's assignment.
AssignmentMatcher::RepLoads repLoads()
{
    AssignmentMatcher::RepLoads loads;
    {
        QSqlQuery q = Select(GetConnection(), AssignmentMatcher::RepLoadsSql(), {}, QStringLiteral("FindAssignments"));
        while (q.next())
            AssignmentMatcher::AddRepLoad(loads, Long(q.value(0)), Long(q.value(1)));
    }
    if (loads.leastLoaded.isEmpty()) {
        QSqlQuery q = Select(GetConnection(), AssignmentMatcher::FallbackRepSql(), {}, QStringLiteral("FindAssignments"));
        loads.fallback = q.next() ? Long(q.value(0)) : 0;
    }
    return loads;
}

} // namespace

long Lead::GetAutoAssignType()
{
    return withSource(QStringLiteral("GetAutoAssignType"), [] {
        QSqlQuery q = Select(GetConnection(), QStringLiteral("SELECT AutoAssign FROM GeneralInfo"), {},
                             QStringLiteral("GetAutoAssignType"));
        return q.next() ? long(Long(q.value(0))) : 0L;
    });
}

long Lead::GetAutoLimit()
{
    return withSource(QStringLiteral("GetAutoLimit"), [] {
        QSqlQuery q = Select(GetConnection(), QStringLiteral("SELECT autolimit FROM GeneralInfo"), {},
                             QStringLiteral("GetAutoLimit"));
        return q.next() ? long(Long(q.value(0))) : 0L;
    });
}

qint64 Lead::GetUnassignedRep()
{
    return withSource(QStringLiteral("GetUnassignedRep"), [] {
        QSqlQuery q = Select(GetConnection(), QStringLiteral("SELECT repid FROM Rep WHERE issystem <> 0 ORDER BY repid"),
                             {}, QStringLiteral("GetUnassignedRep"));
        return q.next() ? Long(q.value(0)) : qint64(0);
    });
}

void Lead::FindAssignments(qint64 newLeadId)
{
    try {
        const long mode = GetAutoAssignType();
        if (mode == 0)
            return;
        if (mode == 1) {
            AssignByGlobalLimit(newLeadId);
            return;
        }
        // Everything the rules look at is read before anything is decided, so a failure
        // while reading leaves the lead where it was instead of assigning it by a rule
        // that never matched.
        const QList<AssignmentMatcher::Rule> rules =
            AssignmentMatcher::ReadRules(GetConnection(), QStringLiteral("FindAssignments"));
        if (rules.isEmpty())
            return;
        const AssignmentMatcher::LeadValues values =
            AssignmentMatcher::ReadLeadValues(GetConnection(), newLeadId, QStringLiteral("FindAssignments"));
        yieldToEvents();
        const AssignmentMatcher::Decision d = AssignmentMatcher::FirstAssigningRule(rules, values, yieldToEvents);
        if (d.leadMissing || d.rule < 0)
            return;
        const AssignmentMatcher::Rule &rule = rules.at(d.rule);
        assignByRule(newLeadId, rule.id, rule.name);
    } catch (const TwError &e) {
        throw TwError(e.number(), e.source(), QStringLiteral("Error in FindLeads function: ") + e.description());
    }
}

void Lead::assignByRule(qint64 leadId, qint64 ruleId, const QString &ruleName)
{
    // The rule's active rep who has had the fewest of its leads; among equals, the one
    // ticked first, so the rule's reps take their turns in a fixed order.
    QSqlQuery q = Select(GetConnection(),
                         QStringLiteral("SELECT a.repid, r.firstname, r.lastname FROM Autoreps a "
                                        "INNER JOIN Rep r ON r.repid = a.repid "
                                        "WHERE a.autoassignid = ? AND r.inactive = 0 "
                                        "ORDER BY a.noassigns, a.repassignid"),
                         {ruleId}, QStringLiteral("FindAssignments"));
    if (!q.next())
        return;
    const qint64 repId = Long(q.value(0));
    const QString first = Text(q.value(1)), last = Text(q.value(2));
    q.finish();
    if (repId <= 0)
        return;

    // The rep, the counter and the notes of one assignment stand or fall together, so a
    // failure never leaves a counter raised for a lead that was not given.
    Transaction tx(GetConnection());
    Execute(GetConnection(), QStringLiteral("UPDATE Lead SET repid = ? WHERE leadid = ?"), {repId, leadId},
            QStringLiteral("FindAssignments"));
    Execute(GetConnection(),
            QStringLiteral("UPDATE Autoreps SET noassigns = noassigns + 1 WHERE autoassignid = ? AND repid = ?"),
            {ruleId, repId}, QStringLiteral("FindAssignments"));
    addAssignmentNote(QStringLiteral("Lead assigned based on ") + ruleName, leadId);
    addAssignmentNote(QStringLiteral("Lead assigned to ") + first + QLatin1Char(' ') + last, leadId);
    tx.commit();
}

qint64 Lead::GetLeastLoadedRep()
{
    return AssignmentMatcher::LeastLoadedRep(repLoads());
}

qint64 Lead::GetRepUnderLimit(long limit)
{
    const AssignmentMatcher::RepLoads loads = repLoads();
    yieldToEvents();
    return AssignmentMatcher::RepUnderLimit(loads, limit);
}

void Lead::AssignByGlobalLimit(qint64 leadId)
{
    if (!leadExists(leadId))
        return;
    const long limit = GetAutoLimit();
    qint64 repId = 0;
    if (limit != 0) {
        repId = GetRepUnderLimit(limit);
        yieldToEvents();
        if (repId == 0) {
            addAssignmentNote(QStringLiteral("Lead unassigned because no Sales Rep found with leads under Global Limit"),
                              leadId);
            return;
        }
    } else {
        repId = GetLeastLoadedRep();
    }
    if (repId <= 0)
        return;
    const RepName name = repName(repId);
    if (!name.found)
        return;

    Transaction tx(GetConnection());
    Execute(GetConnection(), QStringLiteral("UPDATE Lead SET repid = ? WHERE leadid = ?"), {repId, leadId},
            QStringLiteral("FindAssignments"));
    addAssignmentNote(QStringLiteral("Lead assigned based on Global Limit"), leadId);
    addAssignmentNote(QStringLiteral("Lead assigned to ") + name.first + QLatin1Char(' ') + name.last, leadId);
    tx.commit();
    yieldToEvents();
}

void Lead::UpdateRep(qint64 newRepId)
{
    withSource(QStringLiteral("UpdateRep"), [&] {
        Execute(GetConnection(), QStringLiteral("UPDATE Lead SET dateassigned = ?, repid = ? WHERE leadid = ?"),
                {DateValue(QDateTime::currentDateTime()), newRepId, m_leadId}, QStringLiteral("UpdateRep"));
    });
}

void Lead::QueueLeadUpdate(bool sendToManager, const QString &email, bool hasTW, bool requestReceipt, qint64 repId,
                           qint64 leadId)
{
    withSource(QStringLiteral("QueueLeadUpdate"), [&] {
        const QVariant now = DateValue(QDateTime::currentDateTime());
        // Subtype 2: the mail engine sends the row as a Lead Update message.
        Execute(GetConnection(),
                QStringLiteral("INSERT INTO OutboundLeadQueue (leadid, origdate, sendtomanager, repid, recipientsemail, "
                               "recipienthastw, lastsubmission, reqrecpt, subtype) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 2)"),
                {leadId, now, sendToManager ? 1 : 0, repId, StoredText(email), hasTW ? 1 : 0, now,
                 requestReceipt ? 1 : 0},
                QStringLiteral("QueueLeadUpdate"));
    });
}

bool Lead::statusChanged() const
{
    return m_statusid.compare(m_firstStatus, Qt::CaseInsensitive) != 0;
}

bool Lead::stageChanged() const
{
    return m_currentState.compare(m_firstStage, Qt::CaseInsensitive) != 0;
}

void Lead::ApplyLeadAssignments()
{
    runWorkflowItems();
}

qint64 Lead::runWorkflowItems()
{
    qint64 reassignedTo = 0;
    if (statusChanged()) {
        // The workflow editor keys status items by its fixed codes; the code whose label the
        // new status carries is the event.
        static const QStringList labels = {QStringLiteral("None"), QStringLiteral("In Progress"),
                                           QStringLiteral("Rejected"), QStringLiteral("Sold")};
        for (int i = 0; i < labels.size(); ++i) {
            if (m_statusid.compare(labels.at(i), Qt::CaseInsensitive) == 0)
                reassignedTo = applyWorkflowItems(QStringLiteral("SC"), QString::number(i + 1));
        }
    }
    if (stageChanged()) {
        if (const qint64 rep = applyWorkflowItems(QStringLiteral("DC"), m_currentState))
            reassignedTo = rep;
    }
    return reassignedTo;
}

qint64 Lead::applyWorkflowItems(const QString &event, const QString &eventId)
{
    qint64 reassignedTo = 0;
    struct Item
    {
        QString action;
        qint64 repId;
        QString email;
        bool hasTW;
        QString first, last;
    };
    QList<Item> items;
    {
        QSqlQuery q = Select(GetConnection(),
                             QStringLiteral("SELECT a.action, r.repid, r.email, r.hastw, r.firstname, r.lastname "
                                            "FROM LeadAssignments a INNER JOIN Rep r ON r.repid = a.repid "
                                            "WHERE a.leadevent = ? AND a.leadeventid = ? ORDER BY a.leadassignmntid"),
                             {event, StoredText(eventId)}, QStringLiteral("ApplyLeadAssignments"));
        while (q.next())
            items << Item{Text(q.value(0)), Long(q.value(1)), Text(q.value(2)), YesNo(q.value(3)), Text(q.value(4)),
                          Text(q.value(5))};
    }
    for (const Item &item : items) {
        const QString name = item.first + QLatin1Char(' ') + item.last;
        // Each item's change, its queued message and its notes stand or fall together.
        Transaction tx(GetConnection());
        if (item.action == QLatin1String("Notify")) {
            QueueLeadUpdate(false, item.email, item.hasTW, false, item.repId, m_leadId);
            AddLeadHistory(QStringLiteral("Notification sent to ") + name);
        } else if (item.action == QLatin1String("Re-Assign")) {
            UpdateRep(item.repId);
            reassignedTo = item.repId;
            AddLeadHistory(QStringLiteral("Lead Re-Assigned to ") + name);
            if (item.hasTW) {
                QueueLeadUpdate(false, item.email, true, false, item.repId, m_leadId);
                AddLeadHistory(QStringLiteral("Assignment sent to ") + item.email);
            }
        }
        tx.commit();
    }
    return reassignedTo;
}
