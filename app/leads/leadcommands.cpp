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
        if (repId == 0 || leads.IsUnassignedRep(repId)) {
            result.failed = true;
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

LeadCommands::Box LeadCommands::ForwardBox(int selectedCount, bool failed)
{
    const QString programTitle = QStringLiteral("Tarnwick");
    if (selectedCount == 1)
        return failed ? Box{QStringLiteral("This Lead could NOT be sent because either invalid Sales Rep OR email address"),
                            programTitle}
                      : Box{QStringLiteral("Lead placed into Outbox for submission"), QStringLiteral("Lead Sent")};
    return failed ? Box{QStringLiteral("At least one Lead could NOT be sent because either invalid Sales Rep OR email address"),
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
