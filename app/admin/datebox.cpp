#include "datebox.h"

#include <QCalendarWidget>
#include <QEvent>

namespace {
// The lowest date of the box stands for "empty" and is shown as nothing.
const QDate EmptyDate(1900, 1, 1);
} // namespace

DateBox::DateBox(QWidget *parent)
    : QDateEdit(parent)
{
    setCalendarPopup(true);
    setMinimumDate(EmptyDate);
    setSpecialValueText(QStringLiteral(" "));
    // The locale's short form, but with the whole year: a period may lie in any century.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    setDisplayFormat(format);
    setDate(EmptyDate);
    calendarWidget()->installEventFilter(this);
}

bool DateBox::HasDate() const
{
    return date().isValid() && date() != EmptyDate;
}

QDate DateBox::Value() const
{
    return HasDate() ? date() : QDate();
}

void DateBox::SetValue(const QDate &value)
{
    setDate(value.isValid() ? value : EmptyDate);
}

bool DateBox::eventFilter(QObject *watched, QEvent *event)
{
    // An empty box opens its calendar on today, not on the placeholder date.
    if (watched == calendarWidget() && event->type() == QEvent::Show && !HasDate())
        calendarWidget()->setSelectedDate(QDate::currentDate());
    return QDateEdit::eventFilter(watched, event);
}
