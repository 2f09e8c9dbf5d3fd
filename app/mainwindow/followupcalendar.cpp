/*
 * Keeps contact names per day and paints the days that have them. The map of names decides alone:
 * a day counts as marked as soon as it has an entry, and paintCell leaves the other days to the
 * base class. Each method that changes the map then asks for a repaint, of the whole calendar or
 * of one cell.
 */
#include "followupcalendar.h"

#include <QPainter>
#include <QStyle>
#include <QTextCharFormat>

FollowupCalendar::FollowupCalendar(QWidget *parent)
    : QCalendarWidget(parent)
{
    setGridVisible(true);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_mark = style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(12, 12);
}

void FollowupCalendar::ClearMonth(const QDate &date)
{
    const QDate first(date.year(), date.month(), 1);
    for (QDate d = first; d.month() == first.month(); d = d.addDays(1))
        m_names.remove(d);
    updateCells();
}

void FollowupCalendar::SetMonth(const QDate &date, const QMap<QDate, QStringList> &names)
{
    const QDate first(date.year(), date.month(), 1);
    for (QDate d = first; d.month() == first.month(); d = d.addDays(1))
        m_names.remove(d);
    // Days outside the month weren't cleared above, so names given for them join those already
    // there.
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        m_names[it.key()] += it.value();
    updateCells();
}

void FollowupCalendar::AddName(const QDate &day, const QString &name)
{
    m_names[day] << name;
    updateCell(day);
}

void FollowupCalendar::paintCell(QPainter *painter, const QRect &rect, QDate date) const
{
    const auto marked = m_names.constFind(date);
    if (marked == m_names.cend()) {
        QCalendarWidget::paintCell(painter, rect, date);
        return;
    }
    painter->save();
    painter->fillRect(rect, MarkedBackground());
    if (date == selectedDate()) {
        painter->setPen(QPen(palette().highlight().color(), 2));
        painter->drawRect(rect.adjusted(1, 1, -1, -1));
    }
    const QRect inner = rect.adjusted(3, 2, -3, -2);
    painter->setPen(Qt::red);
    QFont font = painter->font();
    font.setBold(true);
    painter->setFont(font);
    painter->drawText(inner, Qt::AlignLeft | Qt::AlignTop, QString::number(date.day()));
    // right() is the last pixel inside: with 99 and a 12 pixel mark, x is 88 and the mark covers
    // 88 to 99.
    painter->drawPixmap(inner.right() - m_mark.width() + 1, inner.top(), m_mark);
    font.setBold(false);
    // A font of 10 points shrinks to 8, while 7 would give 5.6 and is held at 6.
    font.setPointSizeF(qMax(6.0, font.pointSizeF() * 0.8));
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const QRect names = inner.adjusted(0, metrics.height() + 1, 0, 0);
    // A busy day holds hundreds of names: only those the cell has room for are measured.
    const qsizetype room = qMax(1, names.height() / qMax(1, metrics.lineSpacing()) + 1);
    // A height of 40 with a line spacing of 12 gives room for 3 + 1 = 4 lines, the last one cut by
    // the bottom edge.
    QStringList lines;
    for (const QString &name : *marked) {
        if (lines.size() >= room)
            break;
        lines << metrics.elidedText(name, Qt::ElideRight, names.width());
    }
    painter->drawText(names, Qt::AlignLeft | Qt::AlignTop, lines.join(QLatin1Char('\n')));
    painter->restore();
}
