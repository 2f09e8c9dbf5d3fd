#pragma once
// Writes a lead's automatic assignment (by global limit or by the assignment rules) as the
// installation's mode says. The program and the mail engine run this one writer on their
// own connections; where they differ is in the options.

#include "assignmentmatcher.h"
#include "recordstore.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

class AssignmentWriter
{
public:
    struct Options
    {
        QSqlDatabase db{};
        QString source = QStringLiteral("FindAssignments");   // of every failure raised
        AssignmentMatcher::Options match{};
        // A lead a rule gave to its rep is sent to him: an outbound queue row (and its
        // history note), written with the assignment. The engine does so for every lead it
        // receives; the program when the user asks for the leads to be sent.
        bool queueRuleLead = false;
        // The program queues a lead only for a rep with an address, as a forward does; the
        // engine queues it all the same, and the send leaves its reason on the row.
        bool queueNeedsAddress = false;
        // The program types its rule notes as automatic assignments (2); the engine leaves
        // the table's default. Global-limit notes are always typed.
        bool typedRuleNotes = true;
        // Run between the steps, never inside a transaction (the program lets its window
        // breathe there).
        std::function<void()> betweenSteps{};
    };

    // What an assignment reads before it looks at the lead: the mode, the global limit and
    // the rules in the order they are tried.
    struct Settings
    {
        long mode = 0;     // 0 none, 1 global limit, 2 by rule
        long limit = 0;
        QList<AssignmentMatcher::Rule> rules;
    };

    explicit AssignmentWriter(Options options);

    // What an assignment did about sending the lead (Options::queueRuleLead).
    enum class Sending {
        None,            // not given to a rep by a rule, or not to be sent
        Queued,
        AlreadyWaiting,  // it waits in the queue for that rep already
        NoAddress,       // the rep has no address: not queued
    };

    // Assigns the lead; a lead without a row is left alone. Everything the rules look at is
    // read before anything is decided, and each assignment is one transaction, so a failure
    // (raised as TwError) assigns nothing.
    Sending Assign(qint64 leadId);
    Sending Assign(qint64 leadId, const Settings &settings);
    // As above, on the lead's values as the caller holds them (the row it has just
    // written): at least the columns and custom values AssignmentMatcher::ColumnsRead and
    // ReadsCustomValues name for the settings' rules.
    Sending Assign(qint64 leadId, const Settings &settings, const AssignmentMatcher::LeadValues &values);

    // The rep a rule gives a lead: the rule's active rep who has had the fewest of its
    // leads (repId 0 for none), with what the assignment writes of him.
    struct RuleRep
    {
        qint64 repId = 0;
        bool hasTW = false;
        QString email, first, last;
    };
    // What the rules decide for a lead's values: the index of the assigning rule (-1 for
    // none) and its rep. Reads only the rule's reps, never the lead, so a caller may decide
    // before it writes the lead and write the rep with it. Throws TwError as Assign does.
    struct RuleChoice
    {
        int rule = -1;
        RuleRep rep;
    };
    RuleChoice ChooseByRule(const Settings &settings, const AssignmentMatcher::LeadValues &values) const;
    // Writes a rule's assignment of the lead to the chosen rep as one transaction: the
    // queue row (when the options ask for it), the lead's rep unless the caller wrote it
    // with the lead (setLeadRep false), the rule's counter and the notes. A caller that
    // undoes its whole transaction when this fails passes undoneByCaller, and no savepoint
    // of its own is taken.
    Sending WriteRuleAssignment(qint64 leadId, const AssignmentMatcher::Rule &rule, const RuleRep &rep, bool setLeadRep,
                                bool undoneByCaller = false) const;

    Settings ReadSettings() const;

    // The settings row's "autoassign" and "AutoLimit"; 0 without a row.
    long AutoAssignType() const;
    long AutoLimit() const;

    // The global limit's choice of rep (0 for none).
    qint64 LeastLoadedRep() const;
    qint64 RepUnderLimit(long limit) const;

    // For a caller that assigns, inside one transaction, leads it has just added: the
    // global limit's lead counts and each rule's reps with their counters are read at the
    // next need and then kept. The writer counts each lead newer than that read under the
    // rep it was added with, moves each lead it assigns and raises the counters it raises
    // in the table; the kept values are exact while nobody else writes leads, reps or
    // rules. Each call drops what was kept: call it again wherever others may have
    // written (a new transaction).
    void KeepCounts();

private:
    void assignByGlobalLimit(qint64 leadId, long limit) const;
    RuleRep ruleRep(const AssignmentMatcher::Rule &rule) const;
    AssignmentMatcher::RepLoads repLoads() const;
    void addNote(const QString &text, qint64 leadId, bool typed) const;
    long firstSetting(const QString &column, const QString &source) const;
    void step() const;

    // What KeepCounts keeps: each candidate rep's leads, the rep to fall back on and the
    // newest lead they count; each rule's active reps with their counters.
    struct RuleRepCount
    {
        RuleRep rep;
        qint64 assigned = 0; // the rule's counter
        qint64 order = 0;    // ticked in this order
    };
    struct KeptLoads
    {
        bool keep = false;
        bool read = false;
        std::vector<std::pair<qint64, qint64>> leads; // rep id, leads
        qint64 fallback = 0;
        qint64 newestLead = 0;
        std::unordered_map<qint64, std::vector<RuleRepCount>> ruleReps; // by rule
        void add(qint64 repId, qint64 n);
    };
    void readKeptLoads() const;

    Options m_options;
    mutable KeptLoads m_kept;
    // A writer that assigns many leads prepares each of its statements once.
    mutable RecordStore::StatementCache m_statements{m_options.db};
};
