#include "engineassignment.h"

#include "assignmentwriter.h"
#include "engineconnection.h"
#include "enginelog.h"
#include "twerror.h"

namespace EngineAssignment {

void FindAssignments(qint64 leadId)
{
    try {
        AssignmentWriter writer({.db = EngineConnection::GetConnection(),
                                 .match = AssignmentMatcher::EngineOptions(),
                                 .queueRuleLead = true,
                                 .typedRuleNotes = false});
        writer.Assign(leadId);
    } catch (const TwError &e) {
        Engine::LogMail(QStringLiteral("Error in FindLeads function: ") + e.description(), true);
    }
}

} // namespace EngineAssignment
