#pragma once
// The follow-ups pane's month calendar: a marked day carries its follow-ups' contact names,
// one a line, in red on a sand-coloured ground with the day-mark picture.

#include <QCalendarWidget>
#include <QMap>
#include <QPixmap>
#include <QStringList>

class FollowupCalendar : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit FollowupCalendar(QWidget *parent = nullptr);

    // Makes every day of the date's month plain (days of other months keep their marks).
    void ClearMonth(const QDate &date);
    // Adds a contact name to the day's text and marks the day.
    void AddName(const QDate &day, const QString &name);
    // Makes every day of the date's month plain, then marks the days given with their names
    // (days of other months keep their marks); the calendar is drawn again once.
    void SetMonth(const QDate &date, const QMap<QDate, QStringList> &names);
    // The names the day carries, in the order they were added; empty for a plain day.
    QStringList DayNames(const QDate &day) const { return m_names.value(day); }
    bool IsMarked(const QDate &day) const { return m_names.contains(day); }

    static QColor MarkedBackground() { return QColor(191, 165, 125); }

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;

private:
    QMap<QDate, QStringList> m_names;
    QPixmap m_mark;
};
