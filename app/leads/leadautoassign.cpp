// The lead's automatic assignment (by global limit or by rule) and the workflow items that
// follow a change of its status or stage.

#include "lead.h"

#include "assignmentwriter.h"
#include "leadqueuewriter.h"
#include "modconnection.h"
#include "recordstore.h"
#include "transaction.h"
#include "twerror.h"


using namespace RecordStore;

namespace {

AssignmentWriter programWriter(bool send = false)
{
    // Never yields to the event loop: runs over many leads go through the job runner, which
    // keeps the window live between leads, outside any transaction.
    return AssignmentWriter({.db = GetConnection(),
                             .match = AssignmentMatcher::ProgramOptions(),
                             .queueRuleLead = send,
                             .queueNeedsAddress = true});
}

} // namespace

long Lead::GetAutoAssignType()
{
    return programWriter().AutoAssignType();
}

qint64 Lead::GetUnassignedRep()
{
    return WithSource(QStringLiteral("GetUnassignedRep"), [] {
        QSqlQuery q = Select(GetConnection(), QStringLiteral("SELECT repid FROM Rep WHERE issystem <> 0 ORDER BY repid"),
                             {}, QStringLiteral("GetUnassignedRep"));
        return q.next() ? Long(q.value(0)) : qint64(0);
    });
}

AssignmentWriter::Sending Lead::FindAssignments(qint64 newLeadId, bool send)
{
    try {
        return programWriter(send).Assign(newLeadId);
    } catch (const TwError &e) {
        throw TwError(e.number(), e.source(), QStringLiteral("Error in FindLeads function: ") + e.description());
    }
}

void Lead::UpdateRep(qint64 newRepId)
{
    WithSource(QStringLiteral("UpdateRep"), [&] {
        Execute(GetConnection(), QStringLiteral("UPDATE Lead SET dateassigned = ?, repid = ? WHERE leadid = ?"),
                {QDateTime::currentDateTime(), newRepId, m_leadId}, QStringLiteral("UpdateRep"));
    });
}

void Lead::QueueLeadUpdate(bool sendToManager, const QString &email, bool hasTW, bool requestReceipt, qint64 repId,
                           qint64 leadId)
{
    Q_UNUSED(sendToManager); // no reader of the queue looks at it; the row stores false
    WithSource(QStringLiteral("QueueLeadUpdate"), [&] {
        StatementCache statements(GetConnection());
        // Subtype 2: the mail engine sends the row as a Lead Update message, built from the
        // lead as it is then, so one waiting row tells the rep every change. The workflow
        // item writes its own note.
        const LeadQueueWriter::Row row{.leadId = leadId, .repId = repId, .recipient = email, .recipientHasTW = hasTW,
                                       .subtype = 2, .receiptRequested = requestReceipt};
        LeadQueueWriter(statements).Queue(row, QStringLiteral("QueueLeadUpdate"), false);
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
