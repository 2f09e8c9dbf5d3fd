#include "leadbatch.h"

#include "databaseconnection.h"
#include "leadnote.h"
#include "leads.h"
#include "modconnection.h"
#include "recordstore.h"
#include "reps.h"
#include "transaction.h"
#include "twerror.h"

#include <algorithm>

using namespace RecordStore;

namespace {

// Each lead once, in the order of their ids: a lead listed twice is changed once, and the
// groups walk the table and its indexes in one direction, as one statement over the whole
// set would (a grid selection comes newest first, and groups taken in that order split more
// index pages than they fill).
QList<qint64> distinct(QList<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

QString placeholders(qsizetype count)
{
    QString s = QStringLiteral("(");
    for (qsizetype i = 0; i < count; ++i)
        s += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return s + QLatin1Char(')');
}

// One group of leads: "leadid IN (...)" and its values.
struct Group
{
    QString in;
    QVariantList ids;

    // The group's values after the ones that come before "IN" in the statement.
    QVariantList after(QVariantList head) const { return head + ids; }
    QVariantList before(const QVariantList &tail) const { return ids + tail; }
};

// The page cache a change of many leads works with: 10,000 leads given a new rep dirty
// about 8 MB of table and index pages, twice SQLite's default cache.
constexpr int kChangeCacheKib = 32 * 1024;

// The whole change in one transaction, the leads in groups of kGroupSize; failures carry
// the operation's name as their source.
template <class Fn>
void inGroups(const QList<qint64> &leadIds, const LeadBatch::Progress &progress, const QString &source, Fn perGroup)
{
    try {
        const QList<qint64> ids = distinct(leadIds);
        const qint64 total = ids.size();
        if (progress)
            progress(0, total);
        // Widened for the change and put back after it, committed or not.
        const DatabaseConnection::WidePageCache cache(GetConnection(), kChangeCacheKib);
        Transaction tx(GetConnection());
        StatementCache statements(GetConnection());
        for (qint64 start = 0; start < total; start += LeadBatch::kGroupSize) {
            const QList<qint64> part = ids.mid(start, LeadBatch::kGroupSize);
            Group group{QStringLiteral("leadid IN ") + placeholders(part.size()), {}};
            group.ids.reserve(part.size());
            for (const qint64 id : part)
                group.ids << id;
            perGroup(statements, group);
            if (progress)
                progress(start + part.size(), total);
        }
        tx.commit();
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), source);
    }
}

qint64 lastNoteId(StatementCache &statements, const QString &source)
{
    QSqlQuery &q = statements.Select(QStringLiteral("SELECT MAX(leadnoteid) FROM LeadNotes"), {}, source);
    const qint64 id = q.next() ? Long(q.value(0)) : 0;
    q.finish();
    return id;
}

// Whether saved notes go to their lead's owner installation at all (a mail account is set
// up), and this installation's code to tell the leads owned elsewhere; read once per change.
struct NoteForwarding
{
    bool on = false;
    QString myCode;

    static NoteForwarding Read()
    {
        if (GetMailType() <= 0)
            return {};
        return {true, GetOwnerCode()};
    }
};

// The notes written after afterNoteId go to their lead's owner installation when that is
// another one, as every saved note of such a lead does.
void forwardNotes(StatementCache &statements, qint64 afterNoteId, const QString &myCode, const QString &source)
{
    struct Forward
    {
        QVariant trackingId, noteId, sendTo, leadId;
    };
    QList<Forward> forwards;
    {
        QSqlQuery &q = statements.Select(QStringLiteral("SELECT n.leadnoteid, n.leadid, l.trackingid, l.owneremail, "
                                                        "l.ownercode FROM LeadNotes n INNER JOIN Lead l "
                                                        "ON l.leadid = n.leadid WHERE n.leadnoteid > ?"),
                                         {afterNoteId}, source);
        while (q.next()) {
            const QString ownerEmail = Text(q.value(3));
            if (!ownerEmail.trimmed().isEmpty() && Text(q.value(4)) != myCode)
                forwards << Forward{Text(q.value(2)), q.value(0), ownerEmail, q.value(1)};
        }
    }
    for (const Forward &f : forwards)
        statements.Execute(QStringLiteral("INSERT INTO OutboundNoteQueue (leadtrackingid, noteid, sendto, leadid) "
                                          "VALUES (?, ?, ?, ?)"),
                           {f.trackingId, f.noteId, f.sendTo, f.leadId}, source);
}

// One note of that text, time and type on every lead of the group that exists and meets
// the condition (extra values bound after the group's), then their forwards.
void addNotes(StatementCache &statements, const Group &group, const QString &condition, const QVariantList &conditionValues,
              const QString &text, const QDateTime &when, long noteType, const NoteForwarding &forwarding,
              const QString &source)
{
    const qint64 before = forwarding.on ? lastNoteId(statements, source) : 0;
    statements.Execute(QStringLiteral("INSERT INTO LeadNotes (notes, leadid, notedate, notetype, notecode) "
                                      "SELECT ?, leadid, ?, ?, 'None' FROM Lead WHERE ")
                           + group.in + condition,
                       group.after({text, when, qint64(noteType)}) + conditionValues, source);
    if (forwarding.on)
        forwardNotes(statements, before, forwarding.myCode, source);
}

} // namespace

void LeadBatch::MarkForDeletion(const QList<qint64> &leadIds, bool mark, const QString &reason, const Progress &progress)
{
    const QString source = QStringLiteral("MarkLeadforDeletion");
    const QDateTime now = WholeSeconds(QDateTime::currentDateTime());
    const NoteForwarding forwarding = mark ? NoteForwarding::Read() : NoteForwarding();
    inGroups(leadIds, progress, source, [&](StatementCache &statements, const Group &group) {
        statements.Execute(QStringLiteral("UPDATE Lead SET deleted = ? WHERE ") + group.in,
                           group.after({mark ? 1 : 0}), source);
        if (mark)
            addNotes(statements, group, QString(), {}, QStringLiteral("Marked: [") + reason + QLatin1Char(']'), now,
                     Leadnote::StatusChange, forwarding, source);
    });
}

void LeadBatch::Archive(const QList<qint64> &leadIds, bool archive, const Progress &progress)
{
    const QString source = QStringLiteral("Archive");
    inGroups(leadIds, progress, source, [&](StatementCache &statements, const Group &group) {
        statements.Execute(QStringLiteral("UPDATE Lead SET substate = ? WHERE ") + group.in,
                           group.after({archive ? 1 : 0}), source);
    });
}

void LeadBatch::Delete(const QList<qint64> &leadIds, const Progress &progress)
{
    const QString source = QStringLiteral("DeleteLead");
    inGroups(leadIds, progress, source, [&](StatementCache &statements, const Group &group) {
        statements.Execute(QStringLiteral("DELETE FROM Lead WHERE ") + group.in, group.ids, source);
        statements.Execute(QStringLiteral("DELETE FROM OutboundLeadQueue WHERE ") + group.in, group.ids, source);
    });
}

void LeadBatch::UpdateStatus(const QList<qint64> &leadIds, const QString &status, const Progress &progress)
{
    const QString source = QStringLiteral("UpdateStatus");
    // A status changed here sets off its workflow items as a saved lead's does. Which items
    // apply depends on the status alone, so when there are none the leads need no reading.
    static const QStringList labels = {QStringLiteral("None"), QStringLiteral("In Progress"),
                                       QStringLiteral("Rejected"), QStringLiteral("Sold")};
    bool workflow = false;
    for (int i = 0; i < labels.size() && !workflow; ++i) {
        if (status.compare(labels.at(i), Qt::CaseInsensitive) == 0) {
            QSqlQuery q = Select(GetConnection(),
                                 QStringLiteral("SELECT COUNT(*) FROM LeadAssignments a INNER JOIN Rep r ON r.repid = a.repid "
                                                "WHERE a.leadevent = ? AND a.leadeventid = ?"),
                                 {QStringLiteral("SC"), QString::number(i + 1)}, source);
            workflow = q.next() && Long(q.value(0)) > 0;
        }
    }
    inGroups(leadIds, progress, source, [&](StatementCache &statements, const Group &group) {
        // The leads whose status changes, read as they were, for their workflow items.
        QList<Leads::Ptr> changed;
        if (workflow) {
            QList<qint64> ids;
            {
                QSqlQuery &q = statements.Select(QStringLiteral("SELECT leadid FROM Lead WHERE ") + group.in
                                                     + QStringLiteral(" AND statusid <> ?"),
                                                 group.before({status}), source);
                while (q.next())
                    ids << Long(q.value(0));
            }
            for (const qint64 id : ids) {
                Leads one;
                one.Load(Leads::ById, {id});
                if (one.Count() > 0)
                    changed << one.Item(1);
            }
        }
        statements.Execute(QStringLiteral("UPDATE Lead SET statusid = ? WHERE ") + group.in, group.after({status}),
                           source);
        for (const Leads::Ptr &lead : changed) {
            lead->setStatusid(status);
            lead->ApplyLeadAssignments();
        }
    });
}

void LeadBatch::UpdateRegion(const QList<qint64> &leadIds, const QString &regionCode, const Progress &progress)
{
    const QString source = QStringLiteral("UpdateRegion");
    inGroups(leadIds, progress, source, [&](StatementCache &statements, const Group &group) {
        statements.Execute(QStringLiteral("UPDATE Lead SET regioncode = ? WHERE ") + group.in,
                           group.after({regionCode}), source);
    });
}

void LeadBatch::UpdateRep(const QList<qint64> &leadIds, qint64 repId, const Progress &progress)
{
    const QString source = QStringLiteral("UpdateRep");
    Reps reps;
    std::shared_ptr<Rep> rep;
    QString myEmail;
    NoteForwarding forwarding;
    try {
        reps.Load(Reps::ById, {repId});
        myEmail = GetMyOwnerEmail().trimmed();
        forwarding = NoteForwarding::Read();
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), source);
    }
    // With no address of our own no rep update goes out, so the leads that move need
    // reading only to tell whether any does while the rep is missing.
    const bool readMoved = !myEmail.isEmpty() || reps.Count() == 0;
    const QDateTime today = QDate::currentDate().startOfDay();
    inGroups(leadIds, progress, source, [&](StatementCache &statements, const Group &group) {
        const QString moving = QStringLiteral(" AND repid <> ?");
        struct Moved
        {
            QString ownerEmail, trackingId;
        };
        QList<Moved> moved;
        if (readMoved) {
            QSqlQuery &q = statements.Select(QStringLiteral("SELECT owneremail, trackingid FROM Lead WHERE ") + group.in
                                                 + moving,
                                             group.before({repId}), source);
            while (q.next())
                moved << Moved{Text(q.value(0)), Text(q.value(1))};
            if (moved.isEmpty())
                return;
        }
        // Only a lead that moves needs the rep: a rep id with no rep fails here.
        if (!rep)
            rep = reps.Item(1);
        // Note, lead and message to the owner stand or fall together (one transaction), so
        // no message ever announces a change not made.
        addNotes(statements, group, moving, {repId},
                 QStringLiteral("Lead Manually Assigned to ") + rep->Firstname() + QLatin1Char(' ') + rep->Lastname(),
                 today, Leadnote::UserNote, forwarding, source);
        statements.Execute(QStringLiteral("UPDATE Lead SET repid = ? WHERE ") + group.in + moving,
                           group.after({repId}) + QVariantList{repId}, source);
        if (myEmail.isEmpty())
            return;
        Leads leads;
        for (const Moved &m : moved) {
            const QString ownerEmail = m.ownerEmail.trimmed();
            if (!ownerEmail.isEmpty() && ownerEmail != myEmail)
                leads.CopyReptoOwner(*rep, m.ownerEmail, m.trackingId);
        }
    });
}
