/*
 * Loads notes by running one SELECT, narrowed by the load kind, and passing its rows to Create,
 * which builds each note and appends it without a key.
 */
#include "leadnotes.h"

using namespace RecordStore;

void Leadnotes::Load(LoadKind loadType, const QVariantList &values)
{
    const QString select = QStringLiteral("SELECT leadnoteid, notes, notedate, leadid, notetype FROM LeadNotes");
    QString sql;
    QVariantList binds;
    switch (loadType) {
    case All: sql = select; break;
    case ById: sql = select + QStringLiteral(" WHERE leadnoteid = ?"); binds = {values.value(0)}; break;
    case OfLead: sql = select + QStringLiteral(" WHERE leadid = ?"); binds = {values.value(0)}; break;
    default: break;
    }
    LoadRows(sql, binds, [&](const QSqlQuery &q) {
        // The arguments follow the column order of the SELECT above, so the two must change
        // together. Saving is off, since these rows are already stored.
        Create(Long(q.value(0)), Text(q.value(1)), Date(q.value(2)), Long(q.value(3)),
               long(Long(q.value(4))), false);
    });
}

Leadnotes::Ptr Leadnotes::Create(qint64 noteId, const QString &notes, const QDateTime &notesDate,
                                 qint64 leadId, long noteType, bool save)
{
    auto note = std::make_shared<Leadnote>();
    note->setNoteType(noteType);
    note->setLeadID(leadId);
    note->setLeadnoteid(noteId);
    note->setNotes(notes);
    // The setter cuts the date to whole seconds, so a note created with milliseconds does not keep
    // them.
    note->setNotesDate(notesDate);
    if (save)
        note->Save();
    Add(note);
    return note;
}
