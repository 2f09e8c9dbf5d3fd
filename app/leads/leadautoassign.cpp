// The lead's automatic assignment (by global limit or by rule) and the workflow items that
// follow a change of its status or stage.

#include "lead.h"

#include "assignmentwriter.h"
#include "modconnection.h"
#include "recordstore.h"
#include "transaction.h"
#include "twerror.h"

#include <QCoreApplication>

using namespace RecordStore;

namespace {

// The assignment lets the window breathe between its steps, never inside a transaction.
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

AssignmentWriter programWriter()
{
    return AssignmentWriter({.db = GetConnection(), .match = AssignmentMatcher::ProgramOptions(),
                             .betweenSteps = yieldToEvents});
}

} // namespace

long Lead::GetAutoAssignType()
{
    return programWriter().AutoAssignType();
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
        programWriter().Assign(newLeadId);
    } catch (const TwError &e) {
        throw TwError(e.number(), e.source(), QStringLiteral("Error in FindLeads function: ") + e.description());
    }
}

void Lead::UpdateRep(qint64 newRepId)
{
    withSource(QStringLiteral("UpdateRep"), [&] {
        Execute(GetConnection(), QStringLiteral("UPDATE Lead SET dateassigned = ?, repid = ? WHERE leadid = ?"),
                {QDateTime::currentDateTime(), newRepId, m_leadId}, QStringLiteral("UpdateRep"));
    });
}

void Lead::QueueLeadUpdate(bool sendToManager, const QString &email, bool hasTW, bool requestReceipt, qint64 repId,
                           qint64 leadId)
{
    withSource(QStringLiteral("QueueLeadUpdate"), [&] {
        const QVariant now = QDateTime::currentDateTime();
        // Subtype 2: the mail engine sends the row as a Lead Update message.
        Execute(GetConnection(),
                QStringLiteral("INSERT INTO OutboundLeadQueue (leadid, origdate, sendtomanager, repid, recipientsemail, "
                               "recipienthastw, lastsubmission, reqrecpt, subtype) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 2)"),
                {leadId, now, sendToManager ? 1 : 0, repId, email, hasTW ? 1 : 0, now,
                 requestReceipt ? 1 : 0},
                QStringLiteral("QueueLeadUpdate"));
    });
}

void Lead::ApplyLeadAssignments()
{
    const bool statusChanged = m_statusid != m_firstStatus;
    const bool stageChanged = m_currentState != m_firstStage;
    if (statusChanged)
        applyWorkflowItems(QStringLiteral("SC"), m_statusid);
    if (stageChanged)
        applyWorkflowItems(QStringLiteral("DC"), m_currentState);
}

void Lead::applyWorkflowItems(const QString &event, const QString &eventId)
{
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
                             {event, eventId}, QStringLiteral("ApplyLeadAssignments"));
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
            AddLeadHistory(QStringLiteral("Lead Re-Assigned to ") + name);
            if (item.hasTW) {
                QueueLeadUpdate(false, item.email, true, false, item.repId, m_leadId);
                AddLeadHistory(QStringLiteral("Assignment sent to ") + item.email);
            }
        }
        tx.commit();
    }
}
