#include "leadcommands.h"

#include "leads.h"
#include "reps.h"

LeadCommands::ForwardResult LeadCommands::ForwardToRep(Leads &leads, const QList<qint64> &leadIds)
{
    ForwardResult result;
    Reps reps;
    for (const qint64 leadId : leadIds) {
        const qint64 repId = leads.GetLeadRepID(leadId);
        // A lead deleted meanwhile has no rep; neither it nor a rep row that is gone stops
        // the leads after it.
        if (repId == 0) {
            result.failed = true;
            continue;
        }
        if (leads.IsUnassignedRep(repId)) {
            result.failed = true;
            ++result.unassigned;
            continue;
        }
        reps.Load(Reps::ById, {repId});
        if (reps.Count() == 0 || reps.Item(1)->Email().trimmed().isEmpty()) {
            result.failed = true;
            continue;
        }
        const auto rep = reps.Item(1);
        leads.SendLeadtoRep(rep->Email(), rep->HasTW(), false, repId, leadId);
        ++result.queued;
    }
    return result;
}

LeadCommands::Box LeadCommands::ForwardBox(int selectedCount, bool failed, int unassigned)
{
    // A lead that has no Sales Rep yet cannot go anywhere: say what to do about it.
    const QString assignFirst = unassigned == 0 ? QString()
        : selectedCount == 1 ? QStringLiteral("\r\n\r\nThis lead is not assigned to a Sales Rep. Assign it first (Assign), then forward it.")
        : unassigned == 1    ? QStringLiteral("\r\n\r\nOne of the selected leads is not assigned to a Sales Rep. Assign it first (Assign), then forward it.")
                             : QStringLiteral("\r\n\r\n%1 of the selected leads are not assigned to a Sales Rep. Assign them first (Assign), then forward them.")
                                   .arg(unassigned);
    const QString programTitle = QStringLiteral("Tarnwick");
    if (selectedCount == 1)
        return failed ? Box{QStringLiteral("This Lead could NOT be sent because either invalid Sales Rep OR email address") + assignFirst,
                            programTitle}
                      : Box{QStringLiteral("Lead placed into Outbox for submission"), QStringLiteral("Lead Sent")};
    return failed ? Box{QStringLiteral("At least one Lead could NOT be sent because either invalid Sales Rep OR email address") + assignFirst,
                        programTitle}
                  : Box{QStringLiteral("Leads placed into Outbox for submission"), QStringLiteral("Leads Sent")};
}

void LeadCommands::SetDeletionMark(Leads &, const QList<qint64> &leadIds, bool unmark,
                                   const LeadBatch::Progress &progress)
{
    LeadBatch::MarkForDeletion(leadIds, !unmark, unmark ? QString() : QStringLiteral("Deleted"), progress);
}

void LeadCommands::Archive(Leads &, const QList<qint64> &leadIds, bool unarchive, const LeadBatch::Progress &progress)
{
    LeadBatch::Archive(leadIds, !unarchive, progress);
}

void LeadCommands::Delete(Leads &, const QList<qint64> &leadIds, const LeadBatch::Progress &progress)
{
    LeadBatch::Delete(leadIds, progress);
}

QStringList LeadCommands::QueueFailures(Leads &&leads)
{
    bool hasRows = false;
    const RowArray rows = leads.LoadOutBox(hasRows);
    QStringList reasons;
    for (int r = 0; hasRows && r < rows.RowCount(); ++r) {
        const QString status = rows.Value(5, r).toString().trimmed();
        // "Sending" is the mark of a message on its way, not a reason.
        if (status.isEmpty() || status == QLatin1String("Sending"))
            continue;
        const QString line = rows.Value(4, r).toString().trimmed() + QStringLiteral(": ") + status;
        if (!reasons.contains(line))
            reasons << line;
    }
    return reasons;
}

QString LeadCommands::SendFailureText(const QStringList &reasons)
{
    return QStringLiteral("Sending did not succeed:\n") + reasons.join(QLatin1Char('\n'))
           + QStringLiteral("\n\nWhat was not sent waits in its queue and goes with the next send.")
           + QStringLiteral("\n\nDo you wish to see the mail log now?");
}
