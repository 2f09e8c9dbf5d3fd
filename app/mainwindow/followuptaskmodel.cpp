/*
 * Turns one list of a month's follow-ups into the rows, texts and styles a table view asks for.
 * SetTasks() swaps the whole list inside a model reset, and after that data() works out each cell
 * from the task at that row, keeping nothing beside the list. FirstRowOf() depends on the tasks
 * arriving in order of their start day, because it searches by halves and no method here sorts
 * them.
 */
#include "followuptaskmodel.h"

#include <QColor>
#include <QFont>
#include <QLocale>
#include <algorithm>

FollowupTaskModel::FollowupTaskModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void FollowupTaskModel::SetTasks(QList<FollowupMonth::Task> tasks)
{
    // The reset makes views drop their selection and indexes, so a row number taken before it must
    // not be used afterwards.
    beginResetModel();
    m_tasks = std::move(tasks);
    endResetModel();
}

int FollowupTaskModel::FirstRowOf(const QDate &day) const
{
    // With starts on the 3rd, 5th, 5th and 9th, the 5th gives row 1. The 6th stops at the 9th,
    // fails the day comparison and gives -1, as does a day past the end.
    const auto at = std::lower_bound(m_tasks.cbegin(), m_tasks.cend(), day,
                                     [](const FollowupMonth::Task &t, const QDate &d) { return t.start.date() < d; });
    return at != m_tasks.cend() && at->start.date() == day ? int(at - m_tasks.cbegin()) : -1;
}

int FollowupTaskModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_tasks.size());
}

int FollowupTaskModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FollowupTaskModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_tasks.size())
        return {};
    const FollowupMonth::Task &t = m_tasks.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Date:
            return t.dateOnly ? QLocale().toString(t.start.date(), QLocale::ShortFormat)
                              : QLocale().toString(t.start, QLocale::ShortFormat);
        case Type: return t.type;
        case Prospect: return t.prospect;
        case Memo: return t.memo;
        case Done: return t.completed;
        case ID: return t.id;
        // A task that is not overdue gives an empty cell rather than the word false.
        case Overdue: return t.overdue ? QVariant(true) : QVariant();
        case LeadID: return t.leadId;
        default: return {};
        }
    case Qt::CheckStateRole:
        if (index.column() == Status)
            return t.completed ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::FontRole: {
        if (!t.completed && !t.overdue)
            return {};
        QFont font;
        font.setItalic(t.completed);
        font.setStrikeOut(t.completed);
        font.setBold(t.overdue);
        return font;
    }
    case Qt::ForegroundRole:
        return t.overdue ? QVariant(QColor(Qt::red)) : QVariant();
    default:
        return {};
    }
}

QVariant FollowupTaskModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const captions[ColumnCount] = {" ", "Due Date", "Type", "Prospect", "Memo",
                                                     "Done", "ID", "Overdue", ""};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(captions[section]) : QVariant();
}

Qt::ItemFlags FollowupTaskModel::flags(const QModelIndex &index) const
{
    // Completion is stored through the scheduler only, so no cell takes input.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

int FollowupTaskModel::Width(int column)
{
    // The list's widths in twips, at fifteen to the pixel.
    static const int twips[ColumnCount] = {600, 1605, 1395, 1995, 1200, 495, 1200, 1200, 1200};
    // The Date column's 1605 twips make 107 pixels; a column outside the enum gives 0.
    return column >= 0 && column < ColumnCount ? twips[column] / 15 : 0;
}
