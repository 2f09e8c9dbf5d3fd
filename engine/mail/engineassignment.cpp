/*
 * Gives leads to reps through an AssignmentWriter on the engine's connection, and mostly logs a
 * TwError instead of letting it reach the caller. FindAssignments handles a single lead; an
 * Assigner reads the settings once and serves many, either through Assign or through Choose
 * followed by Complete.
 */
#include "engineassignment.h"

#include "engineconnection.h"
#include "enginelog.h"
#include "twerror.h"

namespace EngineAssignment {

namespace {

AssignmentWriter engineWriter()
{
    return AssignmentWriter({.db = EngineConnection::GetConnection(),
                             .match = AssignmentMatcher::EngineOptions(),
                             .queueRuleLead = true,
                             .typedRuleNotes = false});
}

void logFailure(const QString &description)
{
    Engine::LogMail(QStringLiteral("Error in FindLeads function: ") + description, true);
}

} // namespace

void FindAssignments(qint64 leadId)
{
    try {
        engineWriter().Assign(leadId);
    } catch (const TwError &e) {
        logFailure(e.description());
    }
}

Assigner::Assigner() : m_writer(engineWriter())
{
    try {
        m_settings = m_writer.ReadSettings();
    } catch (const TwError &e) {
        // Kept rather than raised, so construction succeeds and the error is logged for each lead
        // that Assign or Complete is given.
        m_settingsError = e.description();
    }
}

QStringList Assigner::ColumnsRead() const
{
    return AssignmentMatcher::ColumnsRead(m_settings.rules); // rules are read only when they assign
}

bool Assigner::ReadsCustomValues() const
{
    return AssignmentMatcher::ReadsCustomValues(m_settings.rules);
}

void Assigner::Assign(qint64 leadId, const AssignmentMatcher::LeadValues &values)
{
    if (m_settingsError) {
        logFailure(*m_settingsError);
        return;
    }
    try {
        m_writer.Assign(leadId, m_settings, values);
    } catch (const TwError &e) {
        logFailure(e.description());
    }
}

void Assigner::NewTransaction()
{
    m_writer.KeepCounts();
}

bool Assigner::AssignsByRule() const
{
    // Also true when the settings could not be read: Choose then returns that error and Complete
    // logs it.
    return m_settingsError || (m_settings.mode != 0 && m_settings.mode != 1);
}

// Logs nothing itself; a failure travels in the Choice until Complete.
Assigner::Choice Assigner::Choose(const AssignmentMatcher::LeadValues &values) const
{
    if (m_settingsError)
        return {{}, m_settingsError};
    if (m_settings.rules.isEmpty())
        return {};
    try {
        return {m_writer.ChooseByRule(m_settings, values), std::nullopt};
    } catch (const TwError &e) {
        return {{}, e.description()};
    }
}

void Assigner::Complete(qint64 leadId, const Choice &choice, const std::function<void()> &restoreRep,
                        bool undoneByCaller)
{
    if (choice.failure) {
        logFailure(*choice.failure);
        return;
    }
    if (choice.repId() <= 0)
        return;
    if (undoneByCaller) {
        // The choice holds an index into this object's rules, so it must come from the same
        // Assigner. There is no catch here: a TwError reaches the caller, who undoes the work.
        m_writer.WriteRuleAssignment(leadId, m_settings.rules.at(choice.rule.rule), choice.rule.rep, false, true);
        return;
    }
    try {
        m_writer.WriteRuleAssignment(leadId, m_settings.rules.at(choice.rule.rule), choice.rule.rep, false);
    } catch (const TwError &e) {
        // Here the failure ends in the log, so the rep is put back first.
        restoreRep();
        logFailure(e.description());
    }
}

} // namespace EngineAssignment
