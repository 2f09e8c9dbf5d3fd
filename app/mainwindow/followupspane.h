#pragma once
// The follow-ups pane's behaviour over the main window's calendar and task list: a month's
// follow-ups marked on the calendar and listed as tasks, refreshed when the pane is shown,
// a day is picked or the scheduler closes; the task list's popup opens a follow-up in the
// scheduler or its lead in the lead window.

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <functional>

class FollowupCalendar;
class FollowupTaskModel;
class Leadfollowups;
class QAction;
class QMenu;
class QTableView;
class QWidget;

class FollowupsPane : public QObject
{
    Q_OBJECT
public:
    struct Controls
    {
        QWidget *owner = nullptr;   // parent of the boxes and the scheduler
        FollowupCalendar *calendar = nullptr;
        QTableView *grid = nullptr;
        QMenu *popup = nullptr;
        QAction *viewFollowup = nullptr;
        QAction *openLead = nullptr;
    };

    // followups is the window's collection, refilled by every refresh; openLead shows a
    // lead; setTitle gets the picked day for the pane's title.
    FollowupsPane(const Controls &controls, Leadfollowups &followups, std::function<void(qint64)> openLead,
                  std::function<void(const QString &)> setTitle);

    // Loads the month of the date and shows it; raises with the source "DisplayFollowups".
    void DisplayFollowups(const QDate &date);
    // A day picked on the calendar: the month shown again when it is another month or the
    // database changed since it was read, then the list scrolled to the day's first
    // follow-up. Raises as DisplayFollowups.
    void PickDay(const QDate &date);
    // The calendar's date.
    QDate CurrentDate() const;
    FollowupTaskModel *Model() const { return m_model; }

    // The popup's commands on the selected rows.
    void ViewSelectedFollowup();
    void OpenSelectedLead();

private:
    void FitColumns();
    void onDatePicked(const QDate &date);
    void onContextMenu(const QPoint &pos);
    // The rows of the selection, range by range, each range from its first row on.
    QList<int> SelectedRows() const;

    Controls m_controls;
    Leadfollowups &m_followups;
    FollowupTaskModel *m_model = nullptr;
    std::function<void(qint64)> m_openLead;
    std::function<void(const QString &)> m_setTitle;
    QDate m_shownMonth;        // the first day of the month shown; null before the first load
    QByteArray m_shownMark;    // the database's change mark when it was read
};
