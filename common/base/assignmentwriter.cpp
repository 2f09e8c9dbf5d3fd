/*
 * Gives a lead to a rep and writes the outcome with its history notes. Assign takes the mode from
 * the settings: 0 does nothing, 1 weighs the reps' lead counts in assignByGlobalLimit, and other
 * values let ChooseByRule pick a rule and a rep for WriteRuleAssignment to store. Reading and
 * choosing come before the transaction, so it holds nothing but the writes. After KeepCounts, both
 * paths choose from counts held in m_kept instead of querying again, and each path must then
 * repeat in m_kept what it changed in the tables.
 */
#include "assignmentwriter.h"

#include "leadqueuewriter.h"
#include "recordstore.h"
#include "systemhelpers.h"
#include "transaction.h"
#include "twerror.h"

#include <QSqlQuery>
#include <algorithm>
#include <optional>

using namespace RecordStore;

namespace {

} // namespace

// Members are built in the order the header declares them, so m_options is filled before
// m_statements takes its database from it. Keep that order.
AssignmentWriter::AssignmentWriter(Options options) : m_options(std::move(options)) {}

void AssignmentWriter::step() const
{
    // Calling an empty std::function throws, so a writer without a callback has to skip it.
    if (m_options.betweenSteps)
        m_options.betweenSteps();
}

long AssignmentWriter::firstSetting(const QString &column, const QString &source) const
{
    return WithSource(source, [&] {
        // The column name is spliced into the text because SQL cannot bind one. Pass fixed names
        // here, never input.
        QSqlQuery &q = m_statements.Select(QStringLiteral("SELECT %1 FROM GeneralInfo").arg(column), {}, source);
        const long value = q.next() ? long(Long(q.value(0))) : 0L;
        // The statement lives on in the cache, so its read has to be ended by hand once the first
        // row is taken.
        q.finish();
        return value;
    });
}

long AssignmentWriter::AutoAssignType() const
{
    return firstSetting(QStringLiteral("autoassign"), QStringLiteral("GetAutoAssignType"));
}

long AssignmentWriter::AutoLimit() const
{
    return firstSetting(QStringLiteral("autolimit"), QStringLiteral("GetAutoLimit"));
}

AssignmentWriter::Settings AssignmentWriter::ReadSettings() const
{
    // Reads no more than the mode needs: mode 1 leaves the rules empty, a rule mode leaves the
    // limit at 0, and mode 0 leaves both alone.
    Settings s;
    s.mode = AutoAssignType();
    if (s.mode == 1)
        s.limit = AutoLimit();
    else if (s.mode != 0)
        s.rules = AssignmentMatcher::ReadRules(m_options.db, m_options.source);
    return s;
}

AssignmentWriter::Sending AssignmentWriter::Assign(qint64 leadId)
{
    // The settings are read anew on each call. A caller with many leads can read them once and use
    // the overload that takes them.
    return Assign(leadId, ReadSettings());
}

AssignmentWriter::Sending AssignmentWriter::Assign(qint64 leadId, const Settings &settings)
{
    // Only the rules look at the lead's values.
    const bool byRule = settings.mode != 0 && settings.mode != 1 && !settings.rules.isEmpty();
    return Assign(leadId, settings,
           byRule ? AssignmentMatcher::ReadLeadValues(m_options.db, leadId, m_options.source)
                  : AssignmentMatcher::LeadValues{});
}

AssignmentWriter::Sending AssignmentWriter::Assign(qint64 leadId, const Settings &settings,
                                                  const AssignmentMatcher::LeadValues &values)
{
    if (settings.mode == 0)
        return Sending::None;
    if (settings.mode == 1) {
        assignByGlobalLimit(leadId, settings.limit);
        // The result speaks of sending, not of assigning: None comes back here even when the lead
        // was given to a rep.
        return Sending::None;
    }
    if (settings.rules.isEmpty())
        return Sending::None;
    step();
    const RuleChoice choice = ChooseByRule(settings, values);
    // A rule can be chosen and still have no active rep. The lead then stays as it is, and no
    // later rule is tried in its place.
    if (choice.rule >= 0 && choice.rep.repId > 0)
        return WriteRuleAssignment(leadId, settings.rules.at(choice.rule), choice.rep, true);
    return Sending::None;
}

AssignmentWriter::RuleChoice AssignmentWriter::ChooseByRule(const Settings &settings,
                                                            const AssignmentMatcher::LeadValues &values) const
{
    const AssignmentMatcher::Decision d =
        AssignmentMatcher::FirstAssigningRule(settings.rules, values, m_options.betweenSteps, m_options.match);
    if (d.leadMissing || d.rule < 0)
        return {};
    // The rule's index is returned even when ruleRep finds nobody, so callers must test repId as
    // well as rule.
    return {d.rule, ruleRep(settings.rules.at(d.rule))};
}

namespace {

// The LEFT JOIN with COUNT(l.leadid) keeps reps without leads, at 0. If reps 4, 6 and 9 have 2, 0
// and 2 leads, the order is 6, 4, 9.
const QString kCandidateLoads = QStringLiteral("SELECT r.repid, COUNT(l.leadid) AS leads FROM Rep r "
                                               "LEFT JOIN Lead l ON l.repid = r.repid "
                                               "WHERE r.hastw = 0 AND r.issystem = 0 AND r.inactive = 0 "
                                               "GROUP BY r.repid ORDER BY leads, r.repid");

qint64 fallbackRep(RecordStore::StatementCache &statements, const QString &source)
{
    QSqlQuery &q = statements.Select(QStringLiteral("SELECT repid FROM Rep WHERE issystem = 0 AND inactive = 0 ORDER BY repid"),
                                     {}, source);
    const qint64 repId = q.next() ? Long(q.value(0)) : 0;
    q.finish();
    return repId;
}

} // namespace

// The candidates are the active reps who do not run the program themselves, fewest leads
// first. Inactive reps are left out: they cannot sign in, and as their load stops growing
// they would soon be the least loaded and take every new lead. With nobody to weigh, the
// lead goes to the first active rep other than the system rep, whether he runs the program
// himself or not.
AssignmentMatcher::RepLoads AssignmentWriter::repLoads() const
{
    AssignmentMatcher::RepLoads loads;
    if (m_kept.keep) {
        if (!m_kept.read)
            readKeptLoads();
        // In the order the query reads them: fewest leads first, then by key.
        std::vector<std::pair<qint64, qint64>> byLoad;
        for (const auto &[repId, leads] : m_kept.leads)
            byLoad.emplace_back(leads, repId);
        // Pairs compare by their first member, so putting leads before the rep id gives the
        // query's order. It is sorted on each call because the kept counts move with every
        // assignment.
        std::sort(byLoad.begin(), byLoad.end());
        for (const auto &[leads, repId] : byLoad)
            AssignmentMatcher::AddRepLoad(loads, repId, leads);
        loads.fallback = loads.leastLoaded.isEmpty() ? m_kept.fallback : 0;
        return loads;
    }
    {
        QSqlQuery &q = m_statements.Select(kCandidateLoads, {}, m_options.source);
        while (q.next())
            AssignmentMatcher::AddRepLoad(loads, Long(q.value(0)), Long(q.value(1)));
    }
    if (loads.leastLoaded.isEmpty())
        loads.fallback = fallbackRep(m_statements, m_options.source);
    return loads;
}

void AssignmentWriter::KeepCounts()
{
    // Clears the loads and the rules' reps together; nothing is read until an assignment needs it.
    // Call this after an outer transaction is rolled back too, as the kept counts would still
    // include the undone assignments.
    m_kept = {};
    m_kept.keep = true;
}

void AssignmentWriter::readKeptLoads() const
{
    m_kept.leads.clear();
    {
        QSqlQuery &q = m_statements.Select(kCandidateLoads, {}, m_options.source);
        while (q.next())
            m_kept.leads.emplace_back(Long(q.value(0)), Long(q.value(1)));
    }
    m_kept.fallback = m_kept.leads.empty() ? fallbackRep(m_statements, m_options.source) : 0;
    QSqlQuery &q = m_statements.Select(QStringLiteral("SELECT MAX(leadid) FROM Lead"), {}, m_options.source);
    // Marks which leads the counts above already include: those with an id up to this one.
    // assignByGlobalLimit relies on it to count a later lead exactly once.
    m_kept.newestLead = q.next() ? Long(q.value(0)) : 0;
    q.finish();
    // Set last, so that a read that fails halfway is repeated in full at the next need.
    m_kept.read = true;
}

void AssignmentWriter::KeptLoads::add(qint64 repId, qint64 n)
{
    // A rep who is not among the candidates has no count here, and the change is dropped. That
    // covers a lead that had no rep before.
    for (auto &[rep, count] : leads) {
        if (rep == repId)
            count += n;
    }
}

qint64 AssignmentWriter::LeastLoadedRep() const
{
    return AssignmentMatcher::LeastLoadedRep(repLoads());
}

qint64 AssignmentWriter::RepUnderLimit(long limit) const
{
    const AssignmentMatcher::RepLoads loads = repLoads();
    step();
    return AssignmentMatcher::RepUnderLimit(loads, limit);
}

// The notes of an assignment stay at this installation: an assignment is not news to the
// lead's owner. Their date is the time of insertion.
void AssignmentWriter::addNote(const QString &text, qint64 leadId, bool typed) const
{
    if (typed)
        m_statements.Execute(QStringLiteral("INSERT INTO LeadNotes (notes, leadid, notetype) VALUES (?, ?, 2)"),
                             {text, leadId}, m_options.source);
    else
        m_statements.Execute(QStringLiteral("INSERT INTO LeadNotes (notes, leadid) VALUES (?, ?)"), {text, leadId},
                             m_options.source);
}

void AssignmentWriter::assignByGlobalLimit(qint64 leadId, long limit) const
{
    // The former rep is needed to move the lead between the kept counts. The same read shows
    // whether the lead exists, before any note is written for it.
    qint64 formerRep = 0;
    {
        QSqlQuery &q = m_statements.Select(QStringLiteral("SELECT repid FROM Lead WHERE leadid = ?"), {leadId},
                                           QStringLiteral("CanDelete"));
        const bool found = q.next();
        formerRep = found ? Long(q.value(0)) : 0;
        q.finish();
        if (!found)
            return;
    }
    if (m_kept.keep) {
        if (!m_kept.read)
            readKeptLoads();
        // A lead added after the counts were read is counted under the rep it came with before
        // anyone is weighed. With newestLead 100, lead 101 of rep 9 raises rep 9 from 4 to 5,
        // while lead 100 changes nothing. Leads must therefore come in rising id order: after 103,
        // lead 102 would pass for counted.
        if (leadId > m_kept.newestLead) {
            m_kept.add(formerRep, 1);
            m_kept.newestLead = leadId;
        }
    }
    qint64 repId = 0;
    // A limit of 0 means no limit, not that nobody may take a lead.
    if (limit != 0) {
        repId = RepUnderLimit(limit);
        step();
        if (repId == 0) {
            // Only the note is written: the lead's row keeps its rep, so the kept counts stay
            // right as they are.
            addNote(QStringLiteral("Lead unassigned because no Sales Rep found with leads under Global Limit"), leadId,
                    true);
            return;
        }
    } else {
        repId = LeastLoadedRep();
    }
    if (repId <= 0)
        return;
    // The name is for the note. It is read before the transaction, and a rep without a row ends
    // the assignment with nothing written.
    QSqlQuery &q = m_statements.Select(QStringLiteral("SELECT firstname, lastname FROM Rep WHERE repid = ?"), {repId},
                                       m_options.source);
    if (!q.next())
        return;
    const QString first = Text(q.value(0)), last = Text(q.value(1));
    q.finish();

    Transaction tx(m_options.db);
    m_statements.Execute(QStringLiteral("UPDATE Lead SET repid = ? WHERE leadid = ?"), {repId, leadId},
                         m_options.source);
    addNote(QStringLiteral("Lead assigned based on Global Limit"), leadId, true);
    addNote(QStringLiteral("Lead assigned to ") + first + QLatin1Char(' ') + last, leadId, true);
    tx.commit();
    // Moved after the commit, so a failed write leaves the kept counts unchanged. If the lead goes
    // back to its former rep, the two steps cancel out.
    if (m_kept.keep) {
        m_kept.add(formerRep, -1);
        m_kept.add(repId, 1);
    }
    step();
}

// The rule's active rep who has had the fewest of its leads gets the lead; among equals the
// one ticked first, so the rule's reps take their turns in a fixed order.
AssignmentWriter::RuleRep AssignmentWriter::ruleRep(const AssignmentMatcher::Rule &rule) const
{
    if (m_kept.keep) {
        auto kept = m_kept.ruleReps.find(rule.id);
        if (kept == m_kept.ruleReps.end()) {
            std::vector<RuleRepCount> reps;
            // No ORDER BY here: the counters rise while they are kept, so the order is worked out
            // at each choice below.
            QSqlQuery &q = m_statements.Select(QStringLiteral("SELECT a.repid, r.hastw, r.email, r.firstname, r.lastname, "
                                                             "a.noassigns, a.repassignid "
                                                             "FROM Autoreps a INNER JOIN Rep r ON r.repid = a.repid "
                                                             "WHERE a.autoassignid = ? AND r.inactive = 0"),
                                              {rule.id}, m_options.source);
            while (q.next())
                reps.push_back({{Long(q.value(0)), YesNo(q.value(1)), Text(q.value(2)), Text(q.value(3)), Text(q.value(4))},
                                Long(q.value(5)),
                                Long(q.value(6))});
            // A rule without active reps is kept as an empty list, which saves asking for it again
            // with the next lead.
            kept = m_kept.ruleReps.emplace(rule.id, std::move(reps)).first;
        }
        // Matches the ORDER BY of the query below. With (assigned, order) of (3, 11), (2, 12) and
        // (2, 10), the last is chosen; once its counter is 3, (2, 12) is next.
        const auto first = std::min_element(kept->second.cbegin(), kept->second.cend(), [](const auto &a, const auto &b) {
            return std::pair(a.assigned, a.order) < std::pair(b.assigned, b.order);
        });
        if (first == kept->second.cend() || first->rep.repId <= 0)
            return {};
        return first->rep;
    }
    QSqlQuery &q = m_statements.Select(QStringLiteral("SELECT a.repid, r.hastw, r.email, r.firstname, r.lastname "
                                                     "FROM Autoreps a INNER JOIN Rep r ON r.repid = a.repid "
                                                     "WHERE a.autoassignid = ? AND r.inactive = 0 "
                                                     "ORDER BY a.noassigns, a.repassignid"),
                                      {rule.id}, m_options.source);
    if (!q.next()) {
        q.finish();
        return {};
    }
    RuleRep rep{Long(q.value(0)), YesNo(q.value(1)), Text(q.value(2)), Text(q.value(3)), Text(q.value(4))};
    q.finish();
    if (rep.repId <= 0)
        return {};
    return rep;
}

AssignmentWriter::Sending AssignmentWriter::WriteRuleAssignment(qint64 leadId, const AssignmentMatcher::Rule &rule,
                                                               const RuleRep &rep, bool setLeadRep,
                                                               bool undoneByCaller) const
{
    // The queue row, the rep, the counter and the notes stand or fall together, so a
    // failure never leaves a counter raised for a lead that was not given.
    std::optional<Transaction> tx;
    // Without a transaction here, a failure leaves the earlier writes in place until the caller
    // rolls back, so undoneByCaller obliges the caller to do that.
    if (!undoneByCaller)
        tx.emplace(m_options.db);
    if (setLeadRep)
        m_statements.Execute(QStringLiteral("UPDATE Lead SET repid = ? WHERE leadid = ?"), {rep.repId, leadId},
                             m_options.source);
    // The table adds to its own value, so the counter does not depend on what was read when the
    // rep was chosen.
    m_statements.Execute(
        QStringLiteral("UPDATE Autoreps SET noassigns = noassigns + 1 WHERE autoassignid = ? AND repid = ?"),
        {rule.id, rep.repId}, m_options.source);
    addNote(QStringLiteral("Lead assigned based on ") + rule.name, leadId, m_options.typedRuleNotes);
    addNote(QStringLiteral("Lead assigned to ") + rep.first + QLatin1Char(' ') + rep.last, leadId,
            m_options.typedRuleNotes);
    // Queued after the notes, so the lead's history reads in the order things happened.
    Sending sending = Sending::None;
    if (m_options.queueRuleLead) {
        if (m_options.queueNeedsAddress && rep.email.trimmed().isEmpty()) {
            // This holds back the sending alone. The rep, the counter and the notes are still
            // committed.
            sending = Sending::NoAddress;
        } else {
            const LeadQueueWriter::Row row{.leadId = leadId, .repId = rep.repId, .recipient = rep.email,
                                           .recipientHasTW = rep.hasTW, .subtype = 1, .transId = NewGuidString()};
            sending = LeadQueueWriter(m_statements).Queue(row, m_options.source) == LeadQueueWriter::Result::Queued
                          ? Sending::Queued
                          : Sending::AlreadyWaiting;
        }
    }
    if (tx)
        tx->commit();
    const auto kept = m_kept.ruleReps.find(rule.id);
    // A rule whose reps have not been read yet is left out: its first read will find the raised
    // counter in the table, and adding here as well would count the lead twice.
    if (m_kept.keep && kept != m_kept.ruleReps.end()) {
        for (RuleRepCount &r : kept->second) {
            if (r.rep.repId == rep.repId)
                ++r.assigned; // as the update raises every row of the rule and rep
        }
    }
    return sending;
}
