#include "outboundsenders.h"

#include "enginecall.h"
#include "engineconnection.h"
#include "enginelog.h"
#include "imail.h"
#include "installationmessages.h"
#include "enginehistory.h"
#include "recordstore.h"
#include "transaction.h"
#include "twerror.h"

#include <QDateTime>
#include <QSqlQuery>
#include <functional>

using namespace RecordStore;

namespace {

const QString kSendersSource = QStringLiteral("OutboundSenders");
const QString kSending = QStringLiteral("Sending");
// The status column holds at most this much of a reason.
constexpr int kStatusLength = 255;

QSqlDatabase db()
{
    return EngineConnection::GetConnection();
}

QVariant now()
{
    return RecordStore::StoredValue(QDateTime::currentDateTime());
}

void run(const QString &sql, const QVariantList &binds)
{
    Execute(db(), sql, binds, kSendersSource);
}

// One message on its way, with the queue row that is settled by its outcome.
struct Outgoing
{
    qint64 rowKey = 0;
    qint64 leadId = 0;
    QString subject;
    QString body;
    QString sendTo;
};

// The queue tables and their columns are this file's own names, never data.
struct Queue
{
    const char *table;
    const char *key;
    bool counted;  // has attempts and lastsubmission
    QString readError;
};

const Queue kLeads{"OutboundLeadQueue", "outboundleadid", true, QStringLiteral("Error in Get Outboundleads function: ")};
const Queue kNotes{"OutboundNoteQueue", "outboundnoteid", true, QStringLiteral("Error in Get Outboundnotes function: ")};
const Queue kEmails{"OutboundEmailQueue", "outboundemailid", false,
                    QStringLiteral("Error in Get Outbound Emails function: ")};
const Queue kReceipts{"OutboundRecptQueue", "outboundrecptid", false,
                      QStringLiteral("Error in Get Outbound Receipts function: ")};

QString table(const Queue &q)
{
    return QLatin1String(q.table);
}

// Every row of the queue is this run's: waiting, failed and rows a broken run left behind.
void claim(const Queue &q)
{
    Transaction tx(db());
    run(QStringLiteral("UPDATE %1 SET inprogress = 1").arg(table(q)), {});
    if (q.counted)
        run(QStringLiteral("UPDATE %1 SET attempts = attempts + 1, lastsubmission = ? WHERE inprogress = 1").arg(table(q)),
            {now()});
    tx.commit();
}

// The claimed rows, read whole before any of them changes, in queue order.
QList<QVariantList> claimedRows(const Queue &q, const QString &columns)
{
    QSqlQuery rows = Select(db(),
                            QStringLiteral("SELECT %1 FROM %2 WHERE inprogress = 1 ORDER BY %3")
                                .arg(columns, table(q), QLatin1String(q.key)),
                            {}, kSendersSource);
    QList<QVariantList> out;
    const int n = columns.count(QLatin1Char(',')) + 1;
    while (rows.next()) {
        QVariantList row;
        for (int i = 0; i < n; ++i)
            row << rows.value(i);
        out << row;
    }
    return out;
}

void removeRow(const Queue &q, qint64 rowKey)
{
    run(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table(q), QLatin1String(q.key)), {rowKey});
}

// A row that goes no further this run: it waits for the next one with its reason.
void holdRow(const Queue &q, qint64 rowKey, const QString &reason)
{
    run(QStringLiteral("UPDATE %1 SET inprogress = 0, status = ? WHERE %2 = ?").arg(table(q), QLatin1String(q.key)),
        {reason.left(kStatusLength), rowKey});
}

void markBuilt(const Queue &q, qint64 rowKey)
{
    run(QStringLiteral("UPDATE %1 SET lastsubmission = ?, inprogress = 0, status = ? WHERE %2 = ?")
            .arg(table(q), QLatin1String(q.key)),
        {now(), kSending, rowKey});
}

// What a lead or note row carries once built; an empty body means its lead or note is gone.
struct Built
{
    QString subject;
    QString body;
    QString reason;  // not empty: the row is not sent, and this says why
};

// Claims and builds one counted queue. Rows that cannot be built are held or removed here
// and make the run incomplete.
QList<Outgoing> readCounted(const Queue &q, const QString &columns, const QString &goneText,
                            const std::function<Outgoing(const QVariantList &, Built &)> &build, bool &complete)
{
    QList<Outgoing> messages;
    QList<QVariantList> rows;
    try {
        claim(q);
        rows = claimedRows(q, columns);
    } catch (const TwError &e) {
        Engine::LogMail(q.readError + e.description(), true);
        complete = false;
        return messages;
    }
    for (const QVariantList &row : rows) {
        Built built;
        Outgoing m = build(row, built);
        if (built.reason.isEmpty()) {
            m.subject = built.subject;
            m.body = built.body;
            if (m.body.isEmpty()) {
                // Nothing left to tell anyone: the row goes, and the log says so.
                removeRow(q, m.rowKey);
                Engine::LogMail(goneText.arg(m.leadId).arg(m.sendTo), true);
                complete = false;
                continue;
            }
            markBuilt(q, m.rowKey);
            messages << m;
        } else {
            holdRow(q, m.rowKey, built.reason);
            complete = false;
        }
    }
    return messages;
}

// Sends the messages in order; each outcome settles its own row, and a failure never
// stops the others, except a server that stopped answering: every message after it would
// wait the stall limit for it in turn, so they wait for the next send instead.
bool sendAll(IMail &client, const QList<Outgoing> &messages, const std::function<void(const Outgoing &)> &sent,
             const std::function<void(const Outgoing &, const QString &)> &failed)
{
    bool all = true;
    qsizetype left = 0;
    for (const Outgoing &m : messages) {
        // A stop between messages gives the rest back to the queue for the next send.
        if (EngineStop::Requested()) {
            failed(m, QStringLiteral("Not sent: the send was stopped; it goes with the next send"));
            all = false;
            continue;
        }
        if (left > 0) {
            failed(m, QStringLiteral("Not sent: the mail server did not answer an earlier message of this send; it goes "
                                     "with the next send"));
            ++left;
            continue;
        }
        QString err;
        if (client.SendMail(m.subject, m.body, m.sendTo, err)) {
            sent(m);
        } else {
            all = false;
            // The status must say something: an address the client cannot use gives no text.
            failed(m, err.isEmpty() ? QStringLiteral("Not sent: the mail client refused the address \"%1\"").arg(m.sendTo) : err);
            if (client.SendStalled())
                left = 1;
        }
    }
    if (left > 1)
        Engine::LogMail(QStringLiteral("%1 more message(s) of this send were not sent: the mail server did not answer. "
                                       "They go with the next send.")
                            .arg(left - 1),
                        true);
    return all;
}

QString buildFailure(const TwError &e)
{
    return QStringLiteral("Not sent: ") + e.description();
}

} // namespace

namespace OutboundSenders {

bool SendLeads(IMail &client)
{
    bool complete = true;
    const QList<Outgoing> messages = readCounted(
        kLeads, QStringLiteral("outboundleadid, leadid, recipientsemail, recipienthastw, subtype"),
        QStringLiteral("Lead %1 no longer exists: its message to %2 was not sent and left the Outbox."),
        [](const QVariantList &row, Built &built) {
            Outgoing m;
            m.rowKey = Long(row.at(0));
            m.leadId = Long(row.at(1));
            m.sendTo = Text(row.at(2)).trimmed();
            const bool hasTW = YesNo(row.at(3));
            const qint64 subtype = Long(row.at(4));
            if (subtype == 1) {
                built.subject = InstallationMessages::NewLeadSubject;
            } else if (subtype == 2) {
                built.subject = InstallationMessages::LeadUpdateSubject;
            } else {
                built.reason = QStringLiteral("Not sent: message type %1 is neither a New Lead (1) nor a Lead Update (2)")
                                   .arg(subtype);
                return m;
            }
            try {
                // An installation reads updates, whoever the recipient is.
                built.body = InstallationMessages::LeadText(m.leadId, subtype == 2 || hasTW);
            } catch (const TwError &e) {
                built.reason = buildFailure(e);
            }
            return m;
        },
        complete);

    const bool all = sendAll(
        client, messages,
        [](const Outgoing &m) {
            removeRow(kLeads, m.rowKey);
            try {
                Engine::AddLeadHistory(m.leadId, QStringLiteral("Lead sent to ") + m.sendTo);
            } catch (const TwError &e) {
                Engine::LogMail(QStringLiteral("Error in Add History function: ") + e.description(), true);
            }
        },
        [](const Outgoing &m, const QString &err) { holdRow(kLeads, m.rowKey, err); });
    return complete && all;
}

bool SendNotes(IMail &client)
{
    bool complete = true;
    const QList<Outgoing> messages = readCounted(
        kNotes, QStringLiteral("outboundnoteid, leadtrackingid, noteid, sendto, leadid, notedate, notetype, notes"),
        QStringLiteral("A note of lead %1 no longer exists: its forward to %2 was not sent and left the queue."),
        [](const QVariantList &row, Built &built) {
            Outgoing m;
            m.rowKey = Long(row.at(0));
            const QString trackingId = Text(row.at(1));
            m.sendTo = Text(row.at(3)).trimmed();
            m.leadId = Long(row.at(4));
            built.subject = InstallationMessages::LeadNoteSubject;
            try {
                // A forward whose lead was deleted carries its own copy of the note.
                built.body = row.at(7).isNull() ? InstallationMessages::NoteText(Long(row.at(2)), trackingId)
                                                : InstallationMessages::NoteBody(trackingId, row.at(5), row.at(6), row.at(7));
            } catch (const TwError &e) {
                built.reason = buildFailure(e);
            }
            return m;
        },
        complete);

    const bool all = sendAll(
        client, messages, [](const Outgoing &m) { removeRow(kNotes, m.rowKey); },
        [](const Outgoing &m, const QString &err) { holdRow(kNotes, m.rowKey, err); });
    return complete && all;
}

bool SendMail(IMail &client)
{
    QList<Outgoing> messages;
    try {
        claim(kEmails);
        for (const QVariantList &row : claimedRows(kEmails, QStringLiteral("outboundemailid, subject, body, sendto"))) {
            Outgoing m;
            m.rowKey = Long(row.at(0));
            m.subject = Text(row.at(1));
            m.body = Text(row.at(2));
            m.sendTo = Text(row.at(3));  // as the writer stored it
            messages << m;
        }
    } catch (const TwError &e) {
        Engine::LogMail(kEmails.readError + e.description(), true);
        return false;
    }
    return sendAll(
        client, messages, [](const Outgoing &m) { removeRow(kEmails, m.rowKey); },
        [](const Outgoing &m, const QString &err) { holdRow(kEmails, m.rowKey, err); });
}

bool SendReceipts(IMail &client)
{
    QList<Outgoing> messages;
    try {
        claim(kReceipts);
        for (const QVariantList &row : claimedRows(kReceipts, QStringLiteral("outboundrecptid, transid, sendto"))) {
            Outgoing m;
            m.rowKey = Long(row.at(0));
            m.subject = InstallationMessages::ReceiptSubjectPrefix + Text(row.at(1));
            m.body = InstallationMessages::ReceiptBody;
            m.sendTo = Text(row.at(2));
            messages << m;
        }
    } catch (const TwError &e) {
        Engine::LogMail(kReceipts.readError + e.description(), true);
        return false;
    }
    // A receipt leaves its queue only once it went.
    return sendAll(
        client, messages, [](const Outgoing &m) { removeRow(kReceipts, m.rowKey); },
        [](const Outgoing &m, const QString &err) { holdRow(kReceipts, m.rowKey, err); });
}

void ProcessReceipt(const QString &subject)
{
    const QStringList pieces = subject.split(QLatin1Char('|'));
    if (pieces.size() < 2 || pieces.at(1).isEmpty())
        return;
    const QString transId = pieces.at(1);
    const auto step = [](const std::function<void()> &fn) {
        try {
            fn();
        } catch (const TwError &e) {
            Engine::LogMail(QStringLiteral("Error in ProcessReceipt: ") + e.description(), true);
        }
    };

    bool found = false;
    qint64 leadId = 0;
    step([&] {
        QSqlQuery q = Select(db(), QStringLiteral("SELECT leadid FROM OutboundLeadQueue WHERE transid = ?"), {transId},
                             kSendersSource);
        if (q.next()) {
            found = true;
            leadId = Long(q.value(0));
        }
    });
    if (!found)
        return;
    step([&] { Engine::AddLeadHistory(leadId, QStringLiteral("Receipt returned for transaction ") + transId); });
    step([&] { run(QStringLiteral("DELETE FROM OutboundLeadQueue WHERE transid = ?"), {transId}); });
}

} // namespace OutboundSenders
