#include "autoassignmentupdate.h"

#include "lead.h"
#include "leads.h"
#include "modconnection.h"

AutoAssignmentUpdate::Result AutoAssignmentUpdate::Run(const Progress &progress, LeadCommands::ForwardResult *sending)
{
    Result result;
    // Only the ids up front, so the first step shows at once however many leads wait; each
    // lead is read when its turn comes.
    const QList<qint64> ids = Leads::LeadIdsOfRep(GetSystemRepId());
    result.total = int(ids.size());
    for (int i = 1; i <= result.total; ++i) {
        if (progress && !progress(i, result.total)) {
            result.stopped = true;
            break;
        }
        // Each lead's assignment (rep, counter, notes) is one change of its own.
        Leads one;
        one.Load(Leads::ById, {ids.at(i - 1)});
        if (one.Count() > 0) {
            const auto lead = one.Item(1);
            const AssignmentWriter::Sending sent = lead->FindAssignments(lead->LeadID(), sending != nullptr);
            if (sending)
                sending->Add(sent);
        }
        ++result.handled;
    }
    return result;
}
