#pragma once
// The mail engine's automatic assignment of the leads its merge adds, on the engine's own
// connection: the program's assignment writer, except that a rule's rep is sent the lead
// and the rule notes carry no type.

#include <QtGlobal>

namespace EngineAssignment {

// Assigns the lead as the installation's mode says. Never raises: a failure is written to
// the mail log and the lead keeps the rep it had, with nothing of the assignment written.
void FindAssignments(qint64 leadId);

} // namespace EngineAssignment
