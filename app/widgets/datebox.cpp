#include "datebox.h"

#include <QAction>
#include <algorithm>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStyle>

DateBox::DateBox(QWidget *parent)
    : QLineEdit(parent)
{
    setPlaceholderText(DisplayFormat(QLocale()).toLower());
    QAction *drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("actCalendar"));
    drop->setToolTip(QStringLiteral("Calendar (Alt+Down)"));
    connect(drop, &QAction::triggered, this, &DateBox::ShowCalendar);
}

QString DateBox::DisplayFormat(const QLocale &locale)
{
    // A period may lie in any century, so the year is always shown whole.
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

namespace {

// The month a typed name stands for (a month's full or short name, or its start of at
// least three letters); 0 when none.
int monthNamed(const QString &name, const QLocale &locale)
{
    if (name.size() < 3)
        return 0;
    for (int month = 1; month <= 12; ++month) {
        for (const QString &known :
             {locale.monthName(month, QLocale::LongFormat), locale.monthName(month, QLocale::ShortFormat),
              locale.standaloneMonthName(month, QLocale::LongFormat),
              locale.standaloneMonthName(month, QLocale::ShortFormat)}) {
            QString plain = known;
            plain.remove(QLatin1Char('.'));
            if (plain.startsWith(name, Qt::CaseInsensitive))
                return month;
        }
    }
    return 0;
}

} // namespace

QDate DateBox::Parse(const QString &text, const QLocale &locale)
{
    // Runs of digits and runs of letters; whatever stands between them separates.
    QStringList parts;
    static const QRegularExpression token(QStringLiteral("\\d+|\\p{L}+"));
    for (auto it = token.globalMatch(text); it.hasNext();)
        parts << it.next().captured();
    if (parts.size() != 3)
        return {};
    // The order of day, month and year is the one the locale writes.
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QList<std::pair<qsizetype, QChar>> order;
    for (const QChar c : {QLatin1Char('d'), QLatin1Char('M'), QLatin1Char('y')}) {
        const qsizetype at = format.indexOf(c);
        if (at < 0)
            return {};
        order.append({at, c});
    }
    std::sort(order.begin(), order.end());
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const QString &part = parts[i];
        const bool digits = part.at(0).isDigit();
        switch (order[i].second.unicode()) {
        case 'd':
            if (!digits || part.size() > 2)
                return {};
            day = part.toInt();
            break;
        case 'M':
            month = digits ? (part.size() > 2 ? 0 : part.toInt()) : monthNamed(part, locale);
            break;
        default:
            if (!digits || (part.size() != 2 && part.size() != 4))
                return {};
            year = part.size() == 2 ? 2000 + part.toInt() : part.toInt();
        }
    }
    return QDate(year, month, day);
}

bool DateBox::HasDate() const
{
    return Value().isValid();
}

QDate DateBox::Value() const
{
    return Parse(text(), locale());
}

void DateBox::SetValue(const QDate &date)
{
    setText(date.isValid() ? locale().toString(date, DisplayFormat(locale())) : QString());
}

void DateBox::ShowCalendar()
{
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setObjectName(QStringLiteral("calendarPopup"));
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setGridVisible(true);
        const auto take = [this](QDate date) {
            SetValue(date);
            m_calendar->close();
            emit textEdited(text());
            emit editingFinished();
            setFocus();
        };
        connect(m_calendar, &QCalendarWidget::clicked, this, take);
        connect(m_calendar, &QCalendarWidget::activated, this, take);
    }
    const QDate shown = Value();
    m_calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    m_calendar->adjustSize();
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus();
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (altDown || event->key() == Qt::Key_F4) {
        ShowCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateBox::focusOutEvent(QFocusEvent *event)
{
    // A date typed in another accepted form is shown in the usual one once left; text that
    // is no date stays as typed, for the dialog to point out.
    const QDate typed = Value();
    if (typed.isValid())
        SetValue(typed);
    QLineEdit::focusOutEvent(event);
}
