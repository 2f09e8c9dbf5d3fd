#pragma once
// A date field that may also be empty: an empty box reads as no date, so the dialog that
// owns it can ask for one. The date is typed whole in the user's locale (or picked from
// the calendar drop-down); Tab leaves the field like any other text box.

#include <QDate>
#include <QLineEdit>
#include <QLocale>

class QCalendarWidget;

class DateBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateBox(QWidget *parent = nullptr);

    bool HasDate() const;
    // The date shown; an invalid date when the box is empty or holds no date.
    QDate Value() const;
    // An invalid date empties the box.
    void SetValue(const QDate &date);

    // The form a date is shown in: the locale's short form with the whole year.
    static QString DisplayFormat(const QLocale &locale);
    // Reads a typed date in the order of the locale's short form; the parts may be
    // separated by any non-digit, a two-digit year is this century's. Empty text and
    // text that is no date give an invalid date.
    static QDate Parse(const QString &text, const QLocale &locale);

    // Opens the calendar on the date shown (today when empty).
    void ShowCalendar();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QCalendarWidget *m_calendar = nullptr;
};
