#include "installationreceivers.h"

#include "databaseconnection.h"
#include "engineconnection.h"
#include "enginelog.h"
#include "enginesettings.h"
#include "installationmessages.h"
#include "messageclassification.h"
#include "messagelines.h"
#include "recordstore.h"
#include "systemhelpers.h"
#include "transaction.h"
#include "twerror.h"

#include <QMap>
#include <QSet>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

using RecordStore::Execute;
using RecordStore::Select;

namespace Engine {

namespace {
const int kCustomValueLength = 254;

// Addresses and owner codes compare as the database compares them: without case. An empty
// text matches nothing, so a lead without an owner is nobody else's to change.
bool sameText(const QString &a, const QString &b)
{
    const QString x = a.trimmed();
    return !x.isEmpty() && x.compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

void refuse(const QString &subject, const QString &sender, const QString &why)
{
    LogMail(QStringLiteral("Message \"%1\" from %2 was not applied: %3").arg(subject, sender, why), true);
}

// The e-mail of the rep a lead is assigned to; notes and rep changes come from him.
QString repEmail(const QSqlDatabase &db, qint64 repId, const QString &source)
{
    QSqlQuery q = Select(db, QStringLiteral("SELECT email FROM Rep WHERE repid = ?"), {repId}, source);
    return q.next() ? RecordStore::Text(q.value(0)) : QString();
}

// Why a note or a rep change for this lead may not come from this sender, or empty: the
// lead must be one this installation owns, and the sender its rep.
QString whyNotFromRep(const QSqlDatabase &db, const QString &leadOwnerCode, qint64 leadRepId,
                      const QString &sender, const QString &source)
{
    if (!sameText(leadOwnerCode, GetOwnerCode()))
        return QStringLiteral("the lead is not owned by this installation");
    if (!sameText(repEmail(db, leadRepId, source), sender))
        return QStringLiteral("the sender is not the lead's rep");
    return {};
}

enum class RepLead { Found, NoLead, Refused };

// The lead a note or rep change names, when it is ours and the sender is its rep; a refusal
// is logged with its reason.
RepLead leadFromItsRep(const QSqlDatabase &db, const QString &trackingId, const QString &sender,
                       const QString &subject, const QString &source, qint64 &leadId)
{
    QSqlQuery q = Select(db, QStringLiteral("SELECT leadid, ownercode, repid FROM Lead WHERE trackingid = ? ORDER BY leadid"),
                         {trackingId}, source);
    if (!q.next())
        return RepLead::NoLead;
    leadId = q.value(0).toLongLong();
    const QString why = whyNotFromRep(db, RecordStore::Text(q.value(1)), q.value(2).toLongLong(), sender, source);
    if (!why.isEmpty()) {
        refuse(subject, sender, why);
        return RepLead::Refused;
    }
    return RepLead::Found;
}

bool isWholeNumber(const QString &text)
{
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

struct FoundLead
{
    qint64 leadId = 0;
    QString ownerCode;
    QString ownerEmail;
    QVariant fname;
    QVariant lname;
    QVariant regioncode;
};

bool findLead(const QSqlDatabase &db, const QString &trackingId, FoundLead &lead, const QString &source)
{
    QSqlQuery q = Select(db,
                         QStringLiteral("SELECT leadid, ownercode, owneremail, fname, lname, regioncode, repid "
                                        "FROM Lead WHERE trackingid = ? ORDER BY leadid"),
                         {trackingId}, source);
    if (!q.next())
        return false;
    lead.leadId = q.value(0).toLongLong();
    lead.ownerCode = RecordStore::Text(q.value(1));
    lead.ownerEmail = RecordStore::Text(q.value(2));
    lead.fname = q.value(3);
    lead.lname = q.value(4);
    lead.regioncode = q.value(5);
    return true;
}

void addLookupRow(const QSqlDatabase &db, const QString &table, const QString &column, const QString &value,
                  const QString &source)
{
    if (RecordStore::CountWhere(db, table, column, value) == 0)
        Execute(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column), {value}, source);
}
} // namespace

bool RegionExists(const QString &regionCode)
{
    QSqlQuery q = Select(EngineConnection::GetConnection(),
                         QStringLiteral("SELECT regioncode FROM RegionCode WHERE regioncode = ?"), {regionCode},
                         QStringLiteral("RegionExists"));
    return q.next();
}

QString GetSystemRegion()
{
    QSqlQuery q = Select(EngineConnection::GetConnection(),
                         QStringLiteral("SELECT regioncode FROM RegionCode WHERE is_systemtype <> 0"), {},
                         QStringLiteral("GetSystemRegion"));
    return q.next() ? RecordStore::Text(q.value(0)) : QString();
}

qint64 GetLeadCustomID(const QString &columnName)
{
    QSqlQuery q = Select(EngineConnection::GetConnection(),
                         QStringLiteral("SELECT leadcustomid FROM LeadCustomColumns WHERE columnname = ?"), {columnName},
                         QStringLiteral("GetLeadCustomID"));
    return q.next() ? q.value(0).toLongLong() : 0;
}

bool ParseLeadText(const QString &senderAddress, const QString &subject, const QString &body)
{
    const QString source = QStringLiteral("ParseLeadText");
    // The body may carry a prospect's details: the trace names the message, never its text.
    DebugLog(source, QStringLiteral("Message from %1, %2 characters").arg(senderAddress).arg(body.size()));
    const MessageLines message(body);

    QString trackingId;
    for (const MessageLines::Line &l : message.lines()) {
        if (l.key == QLatin1String("trackingid") || l.key == QLatin1String("Tracking ID")) {
            trackingId = l.value;
            break;
        }
    }
    if (trackingId.isEmpty())
        return false;

    const QSqlDatabase db = EngineConnection::GetConnection();
    DebugLog(source, QStringLiteral("Looking for duplicate..."));
    FoundLead existing;
    const bool found = findLead(db, trackingId, existing, source);
    if (!found)
        DebugLog(source, QStringLiteral("No Duplicate found creating new Lead..."));

    // Only the owner installation sends a lead: it names itself in the message, and a lead
    // already here must carry that same owner.
    const QString messageOwnerEmail = message.first(QStringLiteral("owneremail"));
    const QString messageOwnerCode = message.first(QStringLiteral("ownercode"));
    QString why;
    if (messageOwnerEmail.trimmed().isEmpty() || messageOwnerCode.trimmed().isEmpty())
        why = QStringLiteral("the message does not name its owner installation");
    else if (!sameText(messageOwnerEmail, senderAddress))
        why = QStringLiteral("the sender is not the owner the message names");
    else if (sameText(messageOwnerCode, GetOwnerCode()))
        why = QStringLiteral("the lead is owned by this installation");
    else if (found && !sameText(existing.ownerEmail, senderAddress))
        why = QStringLiteral("the sender is not the lead's owner installation");
    else if (found && !sameText(existing.ownerCode, messageOwnerCode))
        why = QStringLiteral("the owner code does not match the lead's");
    if (!why.isEmpty()) {
        refuse(subject, senderAddress, why);
        return false;
    }

    const QStringList columns = DatabaseConnection::TableColumns(db, QStringLiteral("Lead"));
    const QSqlRecord columnTypes = db.record(QStringLiteral("Lead"));
    // Which column a key names, checked against the table; the lead's identity, its rep and
    // its state (sold, deleted, marked) are this installation's to decide, never the message's.
    // Lines naming such a column are named once in the mail log: a peer never sends them.
    QStringList ignored;
    auto columnOf = [&](const QString &key) -> QString {
        static const QStringList kState{QStringLiteral("leadid"), QStringLiteral("repid"), QStringLiteral("trackingid"),
                                        QStringLiteral("issold"), QStringLiteral("deleted"), QStringLiteral("marked")};
        for (const QString &c : columns) {
            if (c.compare(key, Qt::CaseInsensitive) == 0) {
                if (kState.contains(c, Qt::CaseInsensitive)) {
                    if (c != QLatin1String("trackingid") && !ignored.contains(key))
                        ignored << key;
                    return {};
                }
                return c;
            }
        }
        return {};
    };

    Transaction tx(db);
    QMap<QString, QVariant> values;
    for (const MessageLines::Line &l : message.lines()) {
        if (l.key == QLatin1String("Region Code")) {
            if (!l.value.isEmpty())
                addLookupRow(db, QStringLiteral("RegionCode"), QStringLiteral("regioncode"), l.value, source);
        } else if (l.key == QLatin1String("statusid")) {
            if (!l.value.isEmpty())
                addLookupRow(db, QStringLiteral("Status"), QStringLiteral("statusdescription"), l.value, source);
        } else if (l.key == QLatin1String("Last Name")) {
            if (!l.value.isNull())
                values[QStringLiteral("lname")] = NonEmpty(l.value);
        } else if (l.key == QLatin1String("First Name")) {
            if (!l.value.isNull())
                values[QStringLiteral("fname")] = NonEmpty(l.value);
        } else {
            const QString column = columnOf(l.key);
            if (column.isEmpty() || l.value.isNull())
                continue;
            if (columnTypes.field(column).metaType().id() == QMetaType::Int
                || columnTypes.field(column).metaType().id() == QMetaType::LongLong) {
                if (isWholeNumber(l.value))
                    values[column] = l.value.toLongLong();
            } else {
                values[column] = NonEmpty(l.value);
            }
        }
    }

    values[QStringLiteral("trackingid")] = trackingId;
    values[QStringLiteral("repid")] = GetSystemRepId();

    // A name that came as one text ("John Smith") with no first name is split in two.
    const QVariant fname = values.value(QStringLiteral("fname"), existing.fname);
    const QString lname = values.value(QStringLiteral("lname"), existing.lname).toString();
    if (!fname.isNull() && fname.toString().trimmed().isEmpty()) {
        const QStringList parts = lname.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() >= 2) {
            values[QStringLiteral("fname")] = parts.at(0);
            values[QStringLiteral("lname")] = parts.at(1);
        }
    }

    const QVariant region = values.value(QStringLiteral("regioncode"), existing.regioncode);
    if (region.isNull() || !RegionExists(region.toString()))
        values[QStringLiteral("regioncode")] = NonEmpty(GetSystemRegion());

    DebugLog(source, QStringLiteral("Attempting Update"));
    qint64 leadId = existing.leadId;
    try {
        QStringList quoted;
        QVariantList binds;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            quoted << DatabaseConnection::QuotedColumn(db, QStringLiteral("Lead"), it.key());
            binds << it.value();
        }
        if (found) {
            binds << leadId;
            Execute(db, QStringLiteral("UPDATE Lead SET %1 = ? WHERE leadid = ?").arg(quoted.join(QStringLiteral(" = ?, "))),
                    binds, source);
        } else {
            QStringList marks;
            for (qsizetype i = 0; i < quoted.size(); ++i)
                marks << QStringLiteral("?");
            Execute(db,
                    QStringLiteral("INSERT INTO Lead (%1) VALUES (%2)")
                        .arg(quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                    binds, source);
            leadId = DatabaseConnection::LastInsertId(db);
        }
    } catch (const TwError &e) {
        DebugLog(source, QStringLiteral("Update failed: ") + e.description());
        return false;
    }
    DebugLog(source, QStringLiteral("Update successful. New Lead # %1").arg(leadId));

    if (leadId != 0) {
        DebugLog(source, QStringLiteral("Update Successful Added Lead: %1").arg(leadId));
        // Custom values: every line whose key is not one of the lead's own columns. A value
        // sent again replaces the one stored, so updates never pile up copies.
        QSet<qint64> replaced;
        for (const MessageLines::Line &l : message.lines()) {
            // Column names are without case in the database, so "LeadID" names a column too.
            if (columns.contains(l.key, Qt::CaseInsensitive) || l.key.trimmed().isEmpty())
                continue;
            try {
                qint64 customId = GetLeadCustomID(l.key);
                if (customId == 0) {
                    Execute(db,
                            QStringLiteral("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) "
                                           "VALUES (?, 'NA', 1)"),
                            {l.key}, source);
                    customId = GetLeadCustomID(l.key);
                }
                if (customId == 0)
                    continue;
                if (!replaced.contains(customId)) {
                    Execute(db, QStringLiteral("DELETE FROM customdata WHERE leadid = ? AND leadcustomid = ?"),
                            {leadId, customId}, source);
                    replaced.insert(customId);
                }
                Execute(db, QStringLiteral("INSERT INTO customdata (customdata, leadcustomid, leadid) VALUES (?, ?, ?)"),
                        {NonEmpty(l.value.left(kCustomValueLength).trimmed()), customId, leadId}, source);
            } catch (const TwError &e) {
                DebugLog(source, QStringLiteral("Custom value %1 not stored: %2").arg(l.key, e.description()));
            }
        }
    }
    tx.commit();
    if (!ignored.isEmpty()) {
        constexpr qsizetype kNamed = 10;
        LogMail(QStringLiteral("Message \"%1\" from %2: the lines %3 name what this installation sets; they were ignored")
                    .arg(subject, senderAddress,
                         ignored.mid(0, kNamed).join(QStringLiteral(", "))
                             + (ignored.size() > kNamed ? QStringLiteral(", ...") : QString())),
                true);
    }
    return true;
}

bool ProcessLeadNote(const QString &senderAddress, const QString &subject, const QString &body)
{
    const QString source = QStringLiteral("ProcessLeadNote");
    try {
        const MessageLines message(body);
        const QString trackingId = message.first(QStringLiteral("trackingid"));
        // The note is the last line of its message and may hold colons and line breaks of
        // its own: it runs to the end of the body.
        const QString note = message.rest(QStringLiteral("note"));
        QDateTime noteDate = QDate(1899, 12, 30).startOfDay();
        const QString dateText = message.first(QStringLiteral("notedate"));
        if (!dateText.isEmpty()) {
            noteDate = InstallationMessages::NoteDateFromText(dateText);
            if (!noteDate.isValid())
                throw TwError(TwErr::TypeMismatch, source, QStringLiteral("Type mismatch"));
        }
        qint64 noteType = 0;
        const QString typeText = message.first(QStringLiteral("notetype"));
        if (!typeText.isEmpty()) {
            bool ok = false;
            noteType = typeText.toLongLong(&ok);
            if (!ok)
                throw TwError(TwErr::TypeMismatch, source, QStringLiteral("Type mismatch"));
        }
        if (trackingId.isEmpty())
            return false;

        const QSqlDatabase db = EngineConnection::GetConnection();
        qint64 leadId = 0;
        const RepLead found = leadFromItsRep(db, trackingId, senderAddress, subject, source, leadId);
        if (found != RepLead::Found)
            return found == RepLead::NoLead;
        if (!note.isEmpty()) {
            Execute(db, QStringLiteral("INSERT INTO LeadNotes (notes, leadid, notetype, notedate) VALUES (?, ?, ?, ?)"),
                    {note, leadId, noteType, noteDate}, source);
        }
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
        const MessageLines message(body);
        const QString trackingId = message.first(QStringLiteral("trackingid"));
        const QString email = message.first(QStringLiteral("repemail"));
        const QString first = message.first(QStringLiteral("repfirst"));
        const QString last = message.first(QStringLiteral("replast"));
        const QString middle = message.first(QStringLiteral("repmi"));
        const QString ownerName = message.first(QStringLiteral("repownername"));
        if (trackingId.isEmpty())
            return false;

        const QSqlDatabase db = EngineConnection::GetConnection();
        qint64 leadId = 0;
        if (leadFromItsRep(db, trackingId, senderAddress, subject, source, leadId) != RepLead::Found)
            return false;

        Transaction tx(db);
        Execute(db, QStringLiteral("INSERT INTO LeadNotes (notes, leadid, notetype, notedate) VALUES (?, ?, 1, ?)"),
                {ownerName + QStringLiteral(" assigned Lead to ") + first + QLatin1Char(' ') + last, leadId,
                 QDate::currentDate().startOfDay()},
                source);

        qint64 repId = 0;
        if (!email.isEmpty()) {
            QSqlQuery rep = Select(db, QStringLiteral("SELECT repid FROM Rep WHERE email = ? ORDER BY repid"), {email}, source);
            if (rep.next())
                repId = rep.value(0).toLongLong();
        }
        if (repId == 0 && !email.isEmpty() && !first.isEmpty() && !last.isEmpty()) {
            RecordStore::SaveRequest r{.table = QStringLiteral("Rep"), .keyColumn = QStringLiteral("repid"),
                                       .insert = true, .autoKey = true};
            r.values = {RecordStore::ColumnValue(1, last), RecordStore::ColumnValue(2, first),
                        RecordStore::ColumnValue(3, NonEmpty(middle)), RecordStore::ColumnValue(5, email)};
            repId = RecordStore::SaveRow(db, r).toLongLong();
        }
        if (repId != 0)
            Execute(db, QStringLiteral("UPDATE Lead SET repid = ? WHERE leadid = ?"), {repId, leadId}, source);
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
