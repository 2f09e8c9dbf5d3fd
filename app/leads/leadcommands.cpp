/*
 * Queues selected leads for their reps, words the message boxes that report the result, and passes
 * deletion marks, archiving and deletion on to LeadBatch. ForwardToRep fills a ForwardResult
 * itself, while Add builds one up from the outcome of one assignment at a time. The two box
 * builders turn such counts into text and do no database work of their own. QueueFailures reads
 * reasons back from the outbox rows, in the form SendFailureText joins into its message.
 */
#include "leadcommands.h"

#include "leads.h"
#include "reps.h"

// Each pass either raises queued or waiting by one, or sets failed and moves on. Errors thrown by
// the calls are not caught here, so one ends the loop and the counts are lost.
LeadCommands::ForwardResult LeadCommands::ForwardToRep(Leads &leads, const QList<qint64> &leadIds)
{
    ForwardResult result;
    Reps reps;
    for (const qint64 leadId : leadIds) {
        const qint64 repId = leads.GetLeadRepID(leadId);
        // A lead deleted meanwhile has no rep; neither it nor a rep row that is gone stops
        // the leads after it.
        if (repId == 0) {
            result.failed = true;
            continue;
        }
        // Counted apart from the other failures because the user can cure this one: ForwardBox
        // uses the number to ask for an assignment first.
        if (leads.IsUnassignedRep(repId)) {
            result.failed = true;
            ++result.unassigned;
            continue;
        }
        reps.Load(Reps::ById, {repId});
        // The count is tested first, so Item(1) is read only when the rep's row was found.
        if (reps.Count() == 0 || reps.Item(1)->Email().trimmed().isEmpty()) {
            result.failed = true;
            continue;
        }
        const auto rep = reps.Item(1);
        if (leads.SendLeadtoRep(rep->Email(), rep->HasTW(), false, repId, leadId))
            ++result.queued;
        else
            ++result.waiting;
    }
    return result;
}

void LeadCommands::ForwardResult::Add(AssignmentWriter::Sending sending)
{
    switch (sending) {
    case AssignmentWriter::Sending::Queued: ++queued; break;
    case AssignmentWriter::Sending::AlreadyWaiting: ++waiting; break;
    // The only outcome that marks the result as failed. ForwardToRep leaves notQueued at zero, so
    // that count belongs to results built here.
    case AssignmentWriter::Sending::NoAddress:
        ++notQueued;
        failed = true;
        break;
    // The assignment sent nothing for this lead, which is no failure; if all leads end so,
    // AssignAndSendBox finds every count zero.
    case AssignmentWriter::Sending::None: break;
    }
}

namespace {

// What a box says of the leads that already waited for their reps.
QString waitingText(int selectedCount, int waiting)
{
    if (waiting == 0)
        return {};
    // Must come before the comparison with selectedCount, since a single waiting lead would match
    // that too and get the plural text.
    if (selectedCount == 1)
        return QStringLiteral("This Lead already waits in the Outbox for its Sales Rep; it was not placed there again.");
    if (waiting == selectedCount)
        return QStringLiteral("The selected leads already wait in the Outbox for their Sales Reps; they were not "
                              "placed there again.");
    if (waiting == 1)
        return QStringLiteral("One of the selected leads already waits in the Outbox for its Sales Rep; it was not "
                              "placed there again.");
    return QStringLiteral("%1 of the selected leads already wait in the Outbox for their Sales Reps; they were not "
                          "placed there again.")
        .arg(waiting);
}

QString paragraphs(const QStringList &parts)
{
    QStringList kept;
    for (const QString &p : parts) {
        if (!p.isEmpty())
            kept << p;
    }
    return kept.join(QStringLiteral("\r\n\r\n"));
}

} // namespace

// The advice to assign first is shown only when failed is true, so a caller passing unassigned
// leads must pass failed as well. ForwardToRep sets both together.
LeadCommands::Box LeadCommands::ForwardBox(int selectedCount, bool failed, int unassigned, int waiting)
{
    // A lead that has no Sales Rep yet cannot go anywhere: say what to do about it.
    const QString assignFirst = unassigned == 0 ? QString()
        : selectedCount == 1 ? QStringLiteral("This lead is not assigned to a Sales Rep. Assign it first (Assign), then forward it.")
        : unassigned == 1    ? QStringLiteral("One of the selected leads is not assigned to a Sales Rep. Assign it first (Assign), then forward it.")
                             : QStringLiteral("%1 of the selected leads are not assigned to a Sales Rep. Assign them first (Assign), then forward them.")
                                   .arg(unassigned);
    // A lead forwarded again while it waits is not queued twice, and the box says so
    // instead of reporting it placed into the Outbox once more.
    const QString alreadyWaiting = waitingText(selectedCount, waiting);
    const QString programTitle = QStringLiteral("Tarnwick");
    if (failed)
        return {paragraphs({selectedCount == 1
                                ? QStringLiteral("This Lead could NOT be sent because either invalid Sales Rep OR email address")
                                : QStringLiteral("At least one Lead could NOT be sent because either invalid Sales Rep OR email address"),
                            assignFirst, alreadyWaiting}),
                programTitle};
    // With 3 selected and 3 waiting nothing new was queued, so the text about placing leads is
    // left out. The test for more than zero keeps an empty selection, 0 of 0, from giving an empty
    // box.
    if (waiting > 0 && waiting == selectedCount)
        return {alreadyWaiting, programTitle};
    if (selectedCount == 1)
        return {QStringLiteral("Lead placed into Outbox for submission"), QStringLiteral("Lead Sent")};
    // With 5 selected and 2 waiting, the general line is followed by a paragraph on the 2; with
    // none waiting, paragraphs drops the empty text and its blank line.
    return {paragraphs({QStringLiteral("Leads placed into Outbox for submission"), alreadyWaiting}),
            QStringLiteral("Leads Sent")};
}

LeadCommands::Box LeadCommands::AssignAndSendBox(const ForwardResult &result)
{
    const QString programTitle = QStringLiteral("Tarnwick");
    QStringList parts;
    if (result.queued == 1)
        parts << QStringLiteral("1 Lead placed into Outbox for submission");
    else if (result.queued > 1)
        parts << QStringLiteral("%1 Leads placed into Outbox for submission").arg(result.queued);
    if (result.waiting == 1)
        parts << QStringLiteral("1 Lead already waits in the Outbox for its Sales Rep; it was not placed there again.");
    else if (result.waiting > 1)
        parts << QStringLiteral("%1 Leads already wait in the Outbox for their Sales Reps; they were not placed there "
                                "again.")
                     .arg(result.waiting);
    if (result.notQueued > 0)
        parts << QStringLiteral("At least one Lead could NOT be sent because either invalid Sales Rep OR email address");
    // Reached with nothing queued, waiting or refused for want of an address.
    if (parts.isEmpty())
        return {QStringLiteral("No lead was placed into the Outbox: the assignment rules gave none of the leads to a "
                               "Sales Rep."),
                programTitle};
    // A failure takes precedence in the title. Otherwise queued and waiting count together: 1
    // queued and 1 waiting make 2, hence the plural.
    return {paragraphs(parts), result.failed ? programTitle
                               : result.queued + result.waiting == 1 ? QStringLiteral("Lead Sent")
                                                                     : QStringLiteral("Leads Sent")};
}

void LeadCommands::SetDeletionMark(Leads &, const QList<qint64> &leadIds, bool unmark,
                                   const LeadBatch::Progress &progress)
{
    // LeadBatch takes the opposite flag, so unmark is inverted. The reason may stay empty when
    // unmarking because no note is written then.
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

QStringList LeadCommands::QueueFailures(Leads &&leads)
{
    bool hasRows = false;
    const RowArray rows = leads.LoadOutBox(hasRows);
    QStringList reasons;
    // hasRows is tested ahead of RowCount, so the array is not consulted when the load reported no
    // rows.
    for (int r = 0; hasRows && r < rows.RowCount(); ++r) {
        const QString status = rows.Value(5, r).toString().trimmed();
        // "Sending" is the mark of a message on its way, not a reason.
        if (status.isEmpty() || status == QLatin1String("Sending"))
            continue;
        const QString line = rows.Value(4, r).toString().trimmed() + QStringLiteral(": ") + status;
        // Compares recipient and reason together: two rows with the same pair give one line, while
        // one recipient with two different reasons gives two. The order of first appearance is
        // kept.
        if (!reasons.contains(line))
            reasons << line;
    }
    return reasons;
}

QString LeadCommands::SendFailureText(const QStringList &reasons)
{
    return QStringLiteral("Sending did not succeed:\n") + reasons.join(QLatin1Char('\n'))
           + QStringLiteral("\n\nWhat was not sent waits in its queue and goes with the next send.")
           + QStringLiteral("\n\nDo you wish to see the mail log now?");
}
