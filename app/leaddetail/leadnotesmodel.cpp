/*
 * Presents a lead's notes as a flat, read-only table. SetNotes swaps the whole collection, and the
 * other methods read from it on demand, so nothing is copied into the model. Rows count from 0
 * while the collection's Item() counts from 1, hence the + 1 at each access.
 */
#include "leadnotesmodel.h"

#include <QLocale>

QString LeadNotesModel::DateText(const QDateTime &when)
{
    // Notes stored with the day alone (a manual assignment's) carry midnight: a time of
    // 00:00 would tell a moment nobody chose.
    if (when.time() == QTime(0, 0))
        return QLocale().toString(when.date(), QLocale::ShortFormat);
    return QLocale().toString(when, QLocale::ShortFormat);
}

void LeadNotesModel::SetNotes(std::shared_ptr<Leadnotes> notes)
{
    beginResetModel();
    // The swap sits between the reset calls so that views drop their indexes into the old notes.
    m_notes = std::move(notes);
    endResetModel();
}

QString LeadNotesModel::NoteText(int row) const
{
    if (!m_notes || row < 0 || row >= m_notes->Count())
        return QString();
    return m_notes->Item(row + 1)->Notes();
}

int LeadNotesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_notes ? 0 : m_notes->Count();
}

int LeadNotesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant LeadNotesModel::data(const QModelIndex &index, int role) const
{
    // Without notes rowCount() is 0, so this test also keeps m_notes from being used while null.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto note = m_notes->Item(index.row() + 1);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case ColDate: return DateText(note->NotesDate());
        // The cell shows the note on one line, with line breaks and runs of blanks reduced to
        // single spaces; the tooltip keeps the text as written.
        case ColNote: return role == Qt::DisplayRole ? note->Notes().simplified() : note->Notes();
        case ColNoteId: return note->Leadnoteid();
        default: return {};
        }
    case SortRole:
        switch (index.column()) {
        // The date itself is returned, since formatted dates would sort as text, with "10" before
        // "9".
        case ColDate: return note->NotesDate();
        case ColNote: return note->Notes();
        case ColNoteId: return note->Leadnoteid();
        default: return {};
        }
    default:
        return {};
    }
}

QVariant LeadNotesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColDate: return QStringLiteral("Date");
    case ColNote: return QStringLiteral("Note/History");
    case ColNoteId: return QStringLiteral("NoteID");
    default: return {};
    }
}
