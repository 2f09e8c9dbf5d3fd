#pragma once
// The rows of the lead window's notes grid: date, note text and the hidden note id of each
// note the lead holds, in the order the database returned them. The window hands in the
// lead's notes again whenever it reloads them.

#include "leadnotes.h"

#include <QAbstractTableModel>
#include <memory>

class LeadNotesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColDate = 0, ColNote = 1, ColNoteId = 2 };
    // The value a column sorts by: the date as a date, the id as a number.
    static constexpr int SortRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    // Shows these notes (none: an empty grid).
    void SetNotes(std::shared_ptr<Leadnotes> notes);
    QString NoteText(int row) const;
    // A note's date as the grid shows it: the day alone when the note carries no time of day.
    static QString DateText(const QDateTime &when);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<Leadnotes> m_notes;
};
