#pragma once
// One dated note on a lead. Saving a note on a lead that another installation owns also
// queues it to be mailed to that installation.

#include <QDateTime>
#include <QString>

class Leadnote
{
public:
    // How a note arose, kept in LeadNotes.notetype.
    enum NoteKind : long {
        History = 0,        // history line; also every row inserted without a type
        UserNote = 1,       // typed by a user, or a manual re-assignment
        AutoAssigned = 2,   // automatic assignment, or a follow-up scheduled
        Created = 3,        // lead record created
        StatusChange = 4,   // status change, or mark for deletion
    };

    // Inserts when Leadnoteid is 0, else updates (0 when the row is gone); then queues the
    // note for the owner installation when a mail account is set up and the lead carries
    // an owner e-mail and another installation's owner code.
    qint64 Save();
    void ForwardtoOwner(const QString &ownerAddress);
    bool Delete();

    QDateTime NotesDate() const { return m_notesDate; }
    void setNotesDate(const QDateTime &v);   // kept to the whole second
    QString Notes() const { return m_notes; }
    void setNotes(const QString &v) { m_notes = v; }
    long NoteType() const { return m_noteType; }
    void setNoteType(long v) { m_noteType = v; }
    qint64 Leadnoteid() const { return m_leadnoteid; }
    void setLeadnoteid(qint64 v) { m_leadnoteid = v; }
    qint64 LeadID() const { return m_leadId; }
    void setLeadID(qint64 v) { m_leadId = v; }

private:
    void queue(const QString &ownerAddress);

    QString m_notes;
    qint64 m_leadnoteid = 0;
    QDateTime m_notesDate;
    qint64 m_leadId = 0;
    long m_noteType = 0;
};
