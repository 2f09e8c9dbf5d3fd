#pragma once
// The task list's rows: one per follow-up of the month, completed ones italic and struck
// through, overdue ones in bold red. The list stores nothing: its check box only shows.

#include "followupmonth.h"

#include <QAbstractTableModel>

class FollowupTaskModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Status, Date, Type, Prospect, Memo, Done, ID, Overdue, LeadID, ColumnCount };

    explicit FollowupTaskModel(QObject *parent = nullptr);

    void SetTasks(QList<FollowupMonth::Task> tasks);
    const FollowupMonth::Task &Task(int row) const { return m_tasks.at(row); }
    // The first row that starts on the day (rows stand in day order); -1 when none does.
    int FirstRowOf(const QDate &day) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The width of a shown column in pixels.
    static int Width(int column);
    static bool IsHidden(int column) { return column >= Done; }

private:
    QList<FollowupMonth::Task> m_tasks;
};
