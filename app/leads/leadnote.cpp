#include "leadnote.h"

#include "modconnection.h"
#include "recordstore.h"
#include "transaction.h"

using namespace RecordStore;

void Leadnote::setNotesDate(const QDateTime &v)
{
    m_notesDate = v.isValid() ? QDateTime(v.date(), QTime(v.time().hour(), v.time().minute(), v.time().second()))
                              : v;
}

qint64 Leadnote::Save()
{
    qint64 result = 0;
    AsRecordOperation(QStringLiteral("Save"), [&] {
        // The note and its queued forward are one change.
        Transaction tx(GetConnection());
        SaveRequest r{.table = QStringLiteral("LeadNotes"), .keyColumn = QStringLiteral("leadnoteid"),
                      .key = m_leadnoteid, .insert = m_leadnoteid == 0, .autoKey = true};
        r.values = {ColumnValue(QStringLiteral("notes"), m_notes),
                    ColumnValue(QStringLiteral("leadid"), m_leadId),
                    ColumnValue(QStringLiteral("notedate"), m_notesDate),
                    ColumnValue(QStringLiteral("notetype"), qint64(m_noteType)),
                    ColumnValue(QStringLiteral("notecode"), QStringLiteral("None"))};
        // A note without a date takes the time it is written.
        if (!m_notesDate.isValid())
            r.values.removeAt(2);
        result = StoreNumberedKey(SaveRow(GetConnection(), r), m_leadnoteid);
        if (result == 0)
            return;

        if (GetMailType() > 0) {
            const QString ownerEmail = GetLeadOwnerEmail(m_leadId);
            if (!ownerEmail.trimmed().isEmpty() && GetLeadOwnerCode(m_leadId) != GetOwnerCode())
                queue(ownerEmail);
        }
        tx.commit();
    });
    return result;
}

void Leadnote::ForwardtoOwner(const QString &ownerAddress)
{
    AsRecordOperation(QStringLiteral("ForwardNote"), [&] { queue(ownerAddress); });
}

void Leadnote::queue(const QString &ownerAddress)
{
    QSqlQuery q = Select(GetConnection(), QStringLiteral("SELECT trackingid FROM Lead WHERE leadid = ?"),
                         {m_leadId}, QStringLiteral("ForwardNote"));
    if (!q.next())
        return;
    const QString trackingId = Text(q.value(0));
    q.finish();
    // A note is forwarded once: saved again while its forward waits, the waiting one takes
    // the note as it then reads. One already on its way took the note as it was, so the
    // change goes in a forward of its own.
    QSqlQuery waiting = Select(GetConnection(),
                               QStringLiteral("SELECT sendto FROM OutboundNoteQueue "
                                              "WHERE noteid = ? AND notes IS NULL AND status <> 'Sending'"),
                               {m_leadnoteid}, QStringLiteral("ForwardNote"));
    while (waiting.next()) {
        if (Text(waiting.value(0)).trimmed().compare(ownerAddress.trimmed(), Qt::CaseInsensitive) == 0)
            return;
    }
    Execute(GetConnection(),
            QStringLiteral("INSERT INTO OutboundNoteQueue (leadtrackingid, noteid, sendto, leadid) "
                           "VALUES (?, ?, ?, ?)"),
            {trackingId, m_leadnoteid, ownerAddress, m_leadId}, QStringLiteral("ForwardNote"));
}

bool Leadnote::Delete()
{
    return DeleteRecord(GetConnection(), QStringLiteral("LeadNotes"), QStringLiteral("leadnoteid"), m_leadnoteid);
}
