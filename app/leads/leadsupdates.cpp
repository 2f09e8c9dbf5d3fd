// The changes of leads that need no loaded lead, the outbound lead queue and the manual
// re-assignment with its message to the lead's owner installation.

#include "leads.h"

#include "leadqueuewriter.h"
#include "modconnection.h"
#include "reps.h"
#include "transaction.h"

using namespace RecordStore;

namespace {

// Runs fn and re-raises a failure with the operation's own name as its source.
template <class Fn> void asOperation(const QString &source, Fn fn)
{
    // Only TwError is caught here, and any other exception passes through unchanged. The error
    // number is carried over, so a caller can still tell failures apart by it. Where these calls
    // nest, the outermost name wins: a failure in CopyReptoOwner reached through UpdateRep is
    // reported under UpdateRep.
    try {
        fn();
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), source);
    }
}

// The binds fill the question marks from left to right, so their order must follow the SQL text.
// Values travel as binds and not inside the text, so a quote in a name or a reason cannot break
// the statement.
void run(const QString &sql, const QVariantList &binds, const QString &source)
{
    Execute(GetConnection(), sql, binds, source);
}

const QString kRepUpdateSubject = QStringLiteral("** Rep Update ** Auto-generated from Tarnwick **DO NOT REMOVE");

} // namespace

void Leads::UpdateAllOwnerEmails(const QString &newEmail, const QString &ownerCode)
{
    asOperation(QStringLiteral("UpdateAllOwnerEmails"), [&] {
        run(QStringLiteral("UPDATE Lead SET owneremail = ? WHERE ownercode = ?"), {newEmail, ownerCode},
            QStringLiteral("UpdateAllOwnerEmails"));
    });
}

void Leads::UpdateRead(qint64 leadId)
{
    asOperation(QStringLiteral("UpdateRead"), [&] {
        run(QStringLiteral("UPDATE Lead SET readlead = 1 WHERE leadid = ?"), {leadId}, QStringLiteral("UpdateRead"));
    });
}

void Leads::DeleteLead(qint64 leadId)
{
    asOperation(QStringLiteral("DeleteLead"), [&] {
        // The commit is reached only when both deletes have succeeded, so a lead is not removed
        // while its queue rows stay behind.
        Transaction tx(GetConnection());
        run(QStringLiteral("DELETE FROM Lead WHERE leadid = ?"), {leadId}, QStringLiteral("DeleteLead"));
        run(QStringLiteral("DELETE FROM OutboundLeadQueue WHERE leadid = ?"), {leadId}, QStringLiteral("DeleteLead"));
        tx.commit();
    });
}

// Writes only substate, 1 to archive and 0 to bring the lead back. The deleted flag is left as it
// was, so a lead can carry both marks.
void Leads::Archive(bool archive, qint64 leadId)
{
    asOperation(QStringLiteral("Archive"), [&] {
        run(QStringLiteral("UPDATE Lead SET substate = ? WHERE leadid = ?"), {archive ? 1 : 0, leadId},
            QStringLiteral("Archive"));
    });
}

// Opens no transaction of its own. A caller that needs the note tied to another change wraps both
// in one, as MarkLeadforDeletion does.
void Leads::AddLeadHistory(const QString &text, qint64 leadId, long noteType)
{
    Leadnotes notes;
    notes.Create(0, text, QDateTime::currentDateTime(), leadId, noteType, true);
}

void Leads::MarkLeadforDeletion(bool mark, qint64 leadId, const QString &reason)
{
    asOperation(QStringLiteral("MarkLeadforDeletion"), [&] {
        Transaction tx(GetConnection());
        run(QStringLiteral("UPDATE Lead SET deleted = ? WHERE leadid = ?"), {mark ? 1 : 0, leadId},
            QStringLiteral("MarkLeadforDeletion"));
        // Only marking leaves a note, and a reason of "duplicate" reads "Marked: [duplicate]".
        // Taking the mark off clears the flag and ignores the reason.
        if (mark)
            AddLeadHistory(QStringLiteral("Marked: [") + reason + QStringLiteral("]"), leadId, Leadnote::StatusChange);
        tx.commit();
    });
}

void Leads::UpdateStatus(const QString &status, qint64 leadId)
{
    asOperation(QStringLiteral("UpdateStatus"), [&] {
        // A status changed here sets off its workflow items as a saved lead's does.
        Leads one;
        // Read before the update, so this copy still holds the old status until setStatusid below
        // gives it the new one. ApplyLeadAssignments has to come after that call to work from the
        // new status.
        one.Load(Leads::ById, {leadId});
        Transaction tx(GetConnection());
        run(QStringLiteral("UPDATE Lead SET statusid = ? WHERE leadid = ?"), {status, leadId},
            QStringLiteral("UpdateStatus"));
        // With an unknown lead id the collection is empty, the update matches no row and no
        // workflow is started. Item counts from 1.
        if (one.Count() > 0) {
            const Ptr lead = one.Item(1);
            lead->setStatusid(status);
            lead->ApplyLeadAssignments();
        }
        tx.commit();
    });
}

void Leads::UpdateRegion(const QString &regionCode, qint64 leadId)
{
    asOperation(QStringLiteral("UpdateRegion"), [&] {
        run(QStringLiteral("UPDATE Lead SET regioncode = ? WHERE leadid = ?"), {regionCode, leadId},
            QStringLiteral("UpdateRegion"));
    });
}

void Leads::UpdateAdCampaign(const QString &regionCode, const QString &campaignCode)
{
    asOperation(QStringLiteral("UpdateAdCampaign"), [&] {
        // The stored code is compared without its leading spaces and without regard to ASCII case,
        // so a stored "  ab12" matches "AB12". Trailing spaces still count, and campaignCode
        // itself is not trimmed.
        run(QStringLiteral("UPDATE Lead SET regioncode = ? WHERE UPPER(LTRIM(leadcode)) = UPPER(?)"), {regionCode, campaignCode},
            QStringLiteral("UpdateAdCampaign"));
    });
}

bool Leads::SendLeadtoRep(const QString &recipient, bool recipientHasTW, bool receiptRequested,
                          qint64 repId, qint64 leadId)
{
    // Set inside the lambda and returned after it. A database failure leaves as an exception, so
    // false means that the writer gave a result other than Queued.
    bool queued = false;
    asOperation(QStringLiteral("SendLeadtoRep"), [&] {
        StatementCache statements(GetConnection());
        const LeadQueueWriter::Row row{.leadId = leadId, .repId = repId, .recipient = recipient,
                                       .recipientHasTW = recipientHasTW, .subtype = 1,
                                       .receiptRequested = receiptRequested};
        queued = LeadQueueWriter(statements).Queue(row, QStringLiteral("SendLeadtoRep"))
                 == LeadQueueWriter::Result::Queued;
    });
    return queued;
}

void Leads::UpdateRep(qint64 newRepId, qint64 leadId)
{
    asOperation(QStringLiteral("UpdateRep"), [&] {
        Leads one;
        one.Load(Leads::ById, {leadId});
        // This return leaves only the lambda, so an unknown lead ends the call quietly with
        // nothing written.
        if (one.Count() == 0)
            return;
        const Ptr lead = one.Item(1);
        // Choosing the rep the lead already has stops here, which avoids a note and a message
        // about a change that did not happen.
        if (lead->RepID() == newRepId)
            return;
        Reps reps;
        reps.Load(Reps::ById, {newRepId});
        const auto rep = reps.Item(1);

        // The lead and its note are saved before the owner installation is told, and the
        // three stand or fall together, so no message ever announces a change not made.
        Transaction tx(GetConnection());
        Leadnotes notes;
        notes.Create(0, QStringLiteral("Lead Manually Assigned to ") + rep->Firstname() + QLatin1Char(' ')
                            + rep->Lastname(),
                     QDateTime::currentDateTime(), leadId, Leadnote::UserNote, true);
        lead->setRepID(newRepId);
        lead->Save(false);

        // The owner installation is told only when both addresses are known and differ after
        // trimming. When they are equal the lead belongs to this installation, and there is nobody
        // else to inform.
        const QString ownerEmail = GetLeadOwnerEmail(leadId).trimmed();
        const QString myEmail = GetMyOwnerEmail().trimmed();
        if (!ownerEmail.isEmpty() && !myEmail.isEmpty() && ownerEmail != myEmail)
            CopyReptoOwner(*rep, lead->OwnerEmail(), lead->TrackingID());
        tx.commit();
    });
}

// Only adds a row to the outgoing mail queue and sends nothing itself. Called from UpdateRep, it
// writes inside the transaction open there, so the message is kept or dropped together with the
// new rep.
void Leads::CopyReptoOwner(const Rep &rep, const QString &ownerAddress, const QString &trackingId)
{
    asOperation(QStringLiteral("CopyReptoOwner"), [&] {
        const QString crlf = QStringLiteral("\r\n");
        // The body holds one "name: value" line for each field, each ended by CRLF, the last one
        // included. An empty value keeps its line, so a rep without a middle name still gives
        // "repmi: ".
        const QString body = QStringLiteral("trackingid: ") + trackingId + crlf
            + QStringLiteral("repemail: ") + rep.Email() + crlf
            + QStringLiteral("repfirst: ") + rep.Firstname() + crlf
            + QStringLiteral("replast: ") + rep.Lastname() + crlf
            + QStringLiteral("repmi: ") + rep.Middle() + crlf
            + QStringLiteral("repownername: ") + GetOwnerName() + crlf;
        // Five columns take four binds, because inprogress is the literal 0 in second place. The
        // date is today's local midnight, so messages queued on the same day share one origdate
        // and cannot be ordered by it.
        run(QStringLiteral("INSERT INTO OutboundEmailQueue (body, inprogress, origdate, sendto, subject) "
                           "VALUES (?, 0, ?, ?, ?)"),
            {body, QDate::currentDate().startOfDay(), ownerAddress, kRepUpdateSubject},
            QStringLiteral("CopyReptoOwner"));
    });
}
