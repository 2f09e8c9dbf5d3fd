#pragma once
// The mail engine's automatic assignment of the leads its merge adds: by global limit or by
// the assignment rules, on the engine's own connection. The rule decision and the global
// limit's choice are the program's own (AssignmentMatcher); what is written differs: the
// engine's rule assignment queues the lead for its rep, and its rule notes carry no type.

#include <QtGlobal>

namespace EngineAssignment {

// Assigns the lead as the installation's mode says. Never raises: a failure is written to
// the mail log and the lead keeps the rep it had, with nothing of the assignment written.
void FindAssignments(qint64 leadId);

// The settings row's "autoassign" and "AutoLimit"; 0 without a row. Failures are raised.
long GetAutoAssignType();
long GetAutoLimit();

// The global limit's choice of rep (0 for none); failures are raised.
qint64 GetLeastLoadedRep();
qint64 GetRepUnderLimit(long limit);

// The global-limit mode for one lead; failures are raised, and nothing of it is written.
void AssignByGlobalLimit(qint64 leadId);

} // namespace EngineAssignment
