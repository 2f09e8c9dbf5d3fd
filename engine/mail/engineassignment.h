#pragma once
// The mail engine's automatic assignment of the leads its merge adds, on the engine's own
// connection: the program's assignment writer, except that a rule's rep is sent the lead
// and the rule notes carry no type.

#include "assignmentwriter.h"

#include <QtGlobal>
#include <functional>
#include <optional>

namespace EngineAssignment {

// Assigns the lead as the installation's mode says. Never raises: a failure is written to
// the mail log and the lead keeps the rep it had, with nothing of the assignment written.
void FindAssignments(qint64 leadId);

// The assignment of many leads in one call (a merge): the mode, limit and rules are read
// once, when it is made, and its statements are prepared once. Each lead is assigned as
// FindAssignments assigns it, failures logged alike.
class Assigner
{
public:
    Assigner();

    // What the values given to Assign must hold: the lower-case lead columns the rules
    // read, and whether they read custom values. Nothing when nothing is read.
    QStringList ColumnsRead() const;
    bool ReadsCustomValues() const;

    // Assigns the lead on the values of the row the caller has just written.
    void Assign(qint64 leadId, const AssignmentMatcher::LeadValues &values);

    // At the start of each transaction of a caller that adds leads and assigns them in it:
    // the global limit counts the reps' leads, and each rule reads its reps' counters, once
    // there and keeps them up to date (see AssignmentWriter::KeepCounts) instead of reading
    // them for every lead.
    void NewTransaction();

    // Assignment by rule, decided before the lead is written so that the caller writes the
    // rep with the lead: whether the settings assign by rule, what the rules decide for the
    // values the lead will be written with (a failure is kept to be logged by Complete,
    // once the lead stands), and the rest of the assignment once the lead is written.
    // When that rest fails, nothing of it is written, restoreRep puts the lead's own rep
    // back and the failure is logged, as Assign leaves a lead it could not assign; unless
    // the caller undoes its whole transaction on a failure (undoneByCaller), which then
    // gets the failure raised.
    struct Choice
    {
        AssignmentWriter::RuleChoice rule;
        std::optional<QString> failure;
        qint64 repId() const { return rule.rule >= 0 ? rule.rep.repId : 0; }
    };
    bool AssignsByRule() const;
    Choice Choose(const AssignmentMatcher::LeadValues &values) const;
    void Complete(qint64 leadId, const Choice &choice, const std::function<void()> &restoreRep,
                  bool undoneByCaller = false);

private:
    AssignmentWriter m_writer;
    AssignmentWriter::Settings m_settings;
    std::optional<QString> m_settingsError; // logged for each lead, as a read per lead would
};

} // namespace EngineAssignment
