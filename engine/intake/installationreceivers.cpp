/*
 * Checks each message about a shared lead against its sender and writes what it carries to the
 * database. ReceiveInstallationMessage picks the receiver by kind; the receiver parses the body,
 * looks up the lead by tracking id, tests the sender and only then writes. Lead messages are
 * judged by WhyLeadMessageRefused and stored through LeadMessageStore, while notes and rep changes
 * share leadFromItsRep. The permission test has to stay ahead of the first write, since nothing
 * after it looks at the sender again.
 */
#include "installationreceivers.h"

#include "databaseconnection.h"
#include "enginecall.h"
#include "engineconnection.h"
#include "enginelog.h"
#include "enginesettings.h"
#include "installationmessages.h"
#include "intakelimits.h"
#include "leadmessagestore.h"
#include "leadnotemessage.h"
#include "messageclassification.h"
#include "messagelines.h"
#include "recordstore.h"
#include "repupdatemessage.h"
#include "systemhelpers.h"
#include "transaction.h"
#include "twerror.h"

#include <QSqlQuery>

using RecordStore::ColumnValue;
using RecordStore::SaveRequest;
using RecordStore::SaveRow;
using RecordStore::Select;

namespace Engine {

namespace {
// Addresses and owner codes compare as the database compares them: without case. An empty
// text matches nothing, so a lead without an owner is nobody else's to change.
bool sameText(const QString &a, const QString &b)
{
    // Testing one side for emptiness is enough: once x holds text, an empty b cannot equal it.
    const QString x = a.trimmed();
    return !x.isEmpty() && x.compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Only logs; the caller still has to return its own refusal. The three texts go into one arg call,
// so a "%2" inside a subject is not taken for a placeholder.
void refuse(const QString &subject, const QString &sender, const QString &why)
{
    LogMail(QStringLiteral("Message \"%1\" from %2 was not applied: %3").arg(subject, sender, why), true);
}

// The e-mail of the rep a lead is assigned to; notes and rep changes come from him.
QString repEmail(const QSqlDatabase &db, qint64 repId, const QString &source)
{
    // A rep id without a row gives an empty text, which sameText matches with nothing, so a lead
    // without a known rep accepts no notes or rep changes.
    QSqlQuery q = Select(db, QStringLiteral("SELECT email FROM Rep WHERE repid = ?"), {repId}, source);
    return q.next() ? RecordStore::Text(q.value(0)) : QString();
}

// Why a note or a rep change for this lead may not come from this sender, or empty: the
// lead must be one this installation owns, and the sender its rep.
QString whyNotFromRep(const QSqlDatabase &db, const QString &leadOwnerCode, qint64 leadRepId,
                      const QString &sender, const QString &source)
{
    // Ownership is tested first, so a foreign lead is refused without reading the Rep table.
    if (!sameText(leadOwnerCode, GetOwnerCode()))
        return QStringLiteral("the lead is not owned by this installation");
    if (!sameText(repEmail(db, leadRepId, source), sender))
        return QStringLiteral("the sender is not the lead's rep");
    return {};
}

// NoLead and Refused are kept apart because ProcessLeadNote answers them differently: a note for
// an unknown lead is done with, a refused one is not.
enum class RepLead { Found, NoLead, Refused };

void addNote(const QSqlDatabase &db, qint64 leadId, const QString &note, qint64 type, const QDateTime &date)
{
    SaveRow(db, SaveRequest{.table = QStringLiteral("LeadNotes"), .keyColumn = QStringLiteral("leadnoteid"), .insert = true,
                            .autoKey = true,
                            .values = {ColumnValue(QStringLiteral("notes"), note), ColumnValue(QStringLiteral("leadid"), leadId),
                                       ColumnValue(QStringLiteral("notetype"), type),
                                       ColumnValue(QStringLiteral("notedate"), date)}});
}

// The lead a note or rep change names, when it is ours and the sender is its rep; a refusal
// is logged with its reason.
RepLead leadFromItsRep(const QSqlDatabase &db, const QString &trackingId, const QString &sender,
                       const QString &subject, const QString &source, qint64 &leadId)
{
    // When several leads share a tracking id, the lowest leadid is taken, the same choice
    // LeadMessageStore::Find makes.
    QSqlQuery q = Select(db, QStringLiteral("SELECT leadid, ownercode, repid FROM Lead WHERE trackingid = ? ORDER BY leadid"),
                         {trackingId}, source);
    if (!q.next())
        return RepLead::NoLead;
    // Filled before the sender is checked, so callers may use leadId only when the result is
    // Found.
    leadId = q.value(0).toLongLong();
    const QString why = whyNotFromRep(db, RecordStore::Text(q.value(1)), q.value(2).toLongLong(), sender, source);
    if (!why.isEmpty()) {
        refuse(subject, sender, why);
        return RepLead::Refused;
    }
    return RepLead::Found;
}

} // namespace

bool RegionExists(const QString &regionCode)
{
    return LeadMessageStore::RegionExists(EngineConnection::GetConnection(), regionCode);
}

QString GetSystemRegion()
{
    return LeadMessageStore::SystemRegion(EngineConnection::GetConnection());
}

// Gives 0 for a name without a custom field. SaveCustomValues forgets the "customid/" entries when
// it is about to add a field, so a remembered 0 does not outlive the new row; both places must
// keep the same prefix.
qint64 GetLeadCustomID(const QString &columnName)
{
    // Every label of every web lead asks, most of them for no field at all: each name is
    // read once per call.
    return CallCache::Value(QStringLiteral("customid/") + columnName, [&] {
               return QVariant(LeadMessageStore::CustomFieldId(EngineConnection::GetConnection(), columnName));
           })
        .toLongLong();
}

// Needs no database, and the first failing test supplies the reason. Say this installation is A1
// and the message names B2 with the sender's own address: with no lead stored it passes, but if
// the stored lead has that address and code C3, the last test refuses it.
QString WhyLeadMessageRefused(const LeadMessage &message, const QString &sender, const QString &ownCode,
                              const LeadOwner *stored)
{
    // The owner checked is the owner stored: both come from the same lines.
    const LeadOwner owner = message.Owner();
    if (owner.email.trimmed().isEmpty() || owner.code.trimmed().isEmpty())
        return QStringLiteral("the message does not name its owner installation");
    if (!sameText(owner.email, sender))
        return QStringLiteral("the sender is not the owner the message names");
    // A lead owned here is changed here, so a message that claims this installation's own code is
    // turned away.
    if (sameText(owner.code, ownCode))
        return QStringLiteral("the lead is owned by this installation");
    // The tests above only show that the message agrees with itself. Without this one, an
    // installation naming itself as owner could overwrite a lead stored under another owner.
    if (stored && !sameText(stored->email, sender))
        return QStringLiteral("the sender is not the lead's owner installation");
    if (stored && !sameText(stored->code, owner.code))
        return QStringLiteral("the owner code does not match the lead's");
    return {};
}

bool ParseLeadText(const QString &senderAddress, const QString &subject, const QString &body)
{
    const QString source = QStringLiteral("ParseLeadText");
    // The body may carry a prospect's details: the trace names the message, never its text.
    DebugLog(source, QStringLiteral("Message from %1, %2 characters").arg(senderAddress).arg(body.size()));
    const QSqlDatabase db = EngineConnection::GetConnection();
    // The column names come from the table itself, so Read can tell a lead column from a custom
    // field.
    const LeadMessage message = LeadMessage::Read(body, DatabaseConnection::TableColumns(db, QStringLiteral("Lead")));
    if (message.trackingId.isEmpty())
        return false;

    // One store serves one message, because it counts the custom fields it adds towards the limit
    // for a message.
    LeadMessageStore store(db);
    DebugLog(source, QStringLiteral("Looking for duplicate..."));
    const std::optional<LeadMessageStore::StoredLead> stored = store.Find(message.trackingId);
    if (!stored)
        DebugLog(source, QStringLiteral("No Duplicate found creating new Lead..."));

    // Decided before the transaction opens, so a refused message leaves no region codes or
    // statuses behind. A null owner means the lead is new and the two comparisons with the stored
    // one are skipped.
    const QString why = WhyLeadMessageRefused(message, senderAddress, GetOwnerCode(), stored ? &stored->owner : nullptr);
    if (!why.isEmpty()) {
        refuse(subject, senderAddress, why);
        return false;
    }

    Transaction tx(db);
    // Has to run before SaveLead, which replaces a region code missing from the RegionCode table
    // with the system region.
    store.AddListEntries(message);
    DebugLog(source, QStringLiteral("Attempting Update"));
    qint64 leadId = 0;
    // Only SaveLead is guarded here. A TwError from another step leaves this function, unlike in
    // the note and rep receivers, which turn it into false. This return skips the commit.
    try {
        leadId = store.SaveLead(message, stored);
    } catch (const TwError &e) {
        DebugLog(source, QStringLiteral("Update failed: ") + e.description());
        return false;
    }
    DebugLog(source, QStringLiteral("Update successful. New Lead # %1").arg(leadId));
    // Starts with what Read left out and grows by the values SaveCustomValues finds no field for,
    // so one log row covers both: 3 dropped while reading and 2 while storing are reported as 5.
    qsizetype dropped = message.dropped;
    if (leadId != 0) {
        DebugLog(source, QStringLiteral("Update Successful Added Lead: %1").arg(leadId));
        dropped += store.SaveCustomValues(leadId, message);
    }
    // The mail-log rows below come after the commit, so they speak only of messages that were
    // applied.
    tx.commit();
    if (!message.ignored.isEmpty())
        LogMail(QStringLiteral("Message \"%1\" from %2: the lines %3 name what this installation sets; they were ignored")
                    .arg(subject, senderAddress, message.ignored.join(QStringLiteral(", "))),
                true);
    if (dropped > 0)
        LogMail(QStringLiteral("Message \"%1\" from %2: %3 custom values, region codes or statuses were dropped; one "
                               "message adds at most %4 of each and keeps at most %5 custom values")
                    .arg(subject, senderAddress)
                    .arg(dropped)
                    .arg(MaxNewEntries)
                    .arg(MaxCustomValues),
                true);
    return true;
}

bool ProcessLeadNote(const QString &senderAddress, const QString &subject, const QString &body)
{
    const QString source = QStringLiteral("ProcessLeadNote");
    try {
        const LeadNoteMessage message = LeadNoteMessage::Read(body);
        if (message.trackingId.isEmpty())
            return false;

        const QSqlDatabase db = EngineConnection::GetConnection();
        qint64 leadId = 0;
        const RepLead found = leadFromItsRep(db, message.trackingId, senderAddress, subject, source, leadId);
        // Without a lead here there is nothing to attach the note to, now or by refusing it, so
        // the message counts as done; a refusal gives false.
        if (found != RepLead::Found)
            return found == RepLead::NoLead;
        // An empty note stores no row, yet the message is still done with.
        if (!message.note.isEmpty())
            addNote(db, leadId, message.note, message.noteType, message.noteDate);
        return true;
    } catch (const TwError &e) {
        DebugLog(source, QStringLiteral("Note not applied: ") + e.description());
        return false;
    }
}

bool ProcessRepUpdate(const QString &senderAddress, const QString &subject, const QString &body)
{
    const QString source = QStringLiteral("ProcessRepUpdate");
    try {
        const RepUpdateMessage message = RepUpdateMessage::Read(body);
        if (message.trackingId.isEmpty())
            return false;

        const QSqlDatabase db = EngineConnection::GetConnection();
        qint64 leadId = 0;
        // Unlike a note, a rep change for an unknown lead gives false, the same as a refused one.
        if (leadFromItsRep(db, message.trackingId, senderAddress, subject, source, leadId) != RepLead::Found)
            return false;

        // The note, a new rep and the lead's new repid belong together; a TwError in between skips
        // the commit for all three.
        Transaction tx(db);
        // Written before the rep is looked up, so the request is on record even when no rep can be
        // found or made from it.
        addNote(db, leadId, message.NoteText(), 1, QDateTime::currentDateTime());

        qint64 repId = 0;
        if (!message.email.isEmpty()) {
            QSqlQuery rep = Select(db, QStringLiteral("SELECT repid FROM Rep WHERE email = ? ORDER BY repid"),
                                   {message.email}, source);
            if (rep.next())
                repId = rep.value(0).toLongLong();
        }
        // A rep is made only when the email is unknown and both names are there. With an unknown
        // email and no last name, repId stays 0: the note is kept, the lead keeps its rep and the
        // result is still true.
        if (repId == 0 && !message.email.isEmpty() && !message.first.isEmpty() && !message.last.isEmpty()) {
            repId = SaveRow(db, SaveRequest{.table = QStringLiteral("Rep"), .keyColumn = QStringLiteral("repid"),
                                            .insert = true, .autoKey = true,
                                            .values = {ColumnValue(QStringLiteral("lastname"), message.last),
                                                       ColumnValue(QStringLiteral("firstname"), message.first),
                                                       ColumnValue(QStringLiteral("middle"), NonEmpty(message.middle)),
                                                       ColumnValue(QStringLiteral("email"), message.email)}})
                        .toLongLong();
        }
        // From here on leadFromItsRep compares senders with the new rep's email, so later notes
        // from the former rep are refused unless both share one address.
        if (repId != 0)
            SaveRow(db, SaveRequest{.table = QStringLiteral("Lead"), .keyColumn = QStringLiteral("leadid"), .key = leadId,
                                    .values = {ColumnValue(QStringLiteral("repid"), repId)}});
        tx.commit();
        return true;
    } catch (const TwError &e) {
        DebugLog(source, QStringLiteral("Rep change not applied: ") + e.description());
        return false;
    }
}

bool ReceiveInstallationMessage(long kind, const QString &senderAddress, const QString &subject, const QString &body)
{
    switch (kind) {
    case NewLead:
    // Both kinds take the same path: whether a lead is inserted or updated depends on its tracking
    // id being found, not on the kind announced.
    case LeadUpdate:
        return ParseLeadText(senderAddress, subject, body);
    case LeadNote:
        return ProcessLeadNote(senderAddress, subject, body);
    case RepUpdate:
        return ProcessRepUpdate(senderAddress, subject, body);
    default:
        return false;
    }
}

} // namespace Engine
