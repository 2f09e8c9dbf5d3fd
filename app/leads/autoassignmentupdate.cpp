#include "autoassignmentupdate.h"

#include "lead.h"
#include "leads.h"
#include "modconnection.h"

AutoAssignmentUpdate::Result AutoAssignmentUpdate::Run(const Progress &progress)
{
    Result result;
    Leads leads;
    leads.Load(Leads::ByRep, {GetSystemRepId()});
    result.total = leads.Count();
    for (int i = 1; i <= result.total; ++i) {
        if (progress && !progress(i, result.total)) {
            result.stopped = true;
            break;
        }
        // Each lead's assignment (rep, counter, notes) is one change of its own.
        const auto lead = leads.Item(i);
        lead->FindAssignments(lead->LeadID());
        ++result.handled;
    }
    return result;
}
