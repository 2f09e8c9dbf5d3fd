#include "followupspane.h"

#include "followupcalendar.h"
#include "followupmonth.h"
#include "followuptaskmodel.h"
#include "frmfollowup.h"
#include "leadfollowups.h"
#include "messageservice.h"
#include "modconnection.h"
#include "twerror.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QMenu>
#include <QStyle>
#include <QTableView>

FollowupsPane::FollowupsPane(const Controls &controls, Leadfollowups &followups,
                             std::function<void(qint64)> openLead, std::function<void(const QString &)> setTitle)
    : QObject(controls.owner), m_controls(controls), m_followups(followups), m_openLead(std::move(openLead)),
      m_setTitle(std::move(setTitle))
{
    m_model = new FollowupTaskModel(this);
    QTableView *grid = m_controls.grid;
    grid->setModel(m_model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(false);
    // Fitting a column measures the rows on screen; FitColumns adds the longest texts.
    grid->horizontalHeader()->setResizeContentsPrecision(0);
    for (int c = 0; c < FollowupTaskModel::ColumnCount; ++c) {
        grid->setColumnHidden(c, FollowupTaskModel::IsHidden(c));
        grid->setColumnWidth(c, FollowupTaskModel::Width(c));
    }
    FitColumns();
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, &FollowupsPane::onContextMenu);
    connect(m_controls.calendar, &QCalendarWidget::clicked, this, &FollowupsPane::onDatePicked);
    connect(m_controls.viewFollowup, &QAction::triggered, this, &FollowupsPane::ViewSelectedFollowup);
    connect(m_controls.openLead, &QAction::triggered, this,
            [this] { MessageService::Guard(m_controls.owner, [this] { OpenSelectedLead(); }); });
}

QDate FollowupsPane::CurrentDate() const
{
    return m_controls.calendar->selectedDate();
}

void FollowupsPane::DisplayFollowups(const QDate &date)
{
    try {
        m_model->SetTasks({});
        m_shownMonth = {};
        // Taken before the load: a change made meanwhile makes the next pick load again.
        const QByteArray mark = ChangeMark();
        QList<FollowupMonth::Task> tasks = FollowupMonth::LoadTasks(m_followups, date, QDateTime::currentDateTime());
        // A follow-up moved to another day leaves nothing behind on its old one.
        m_controls.calendar->SetMonth(date, FollowupMonth::DayNames(m_followups));
        m_model->SetTasks(std::move(tasks));
        FitColumns();
        m_shownMonth = QDate(date.year(), date.month(), 1);
        m_shownMark = mark;
    } catch (const TwError &e) {
        throw TwError(e.number(), QStringLiteral("DisplayFollowups"), e.description());
    }
}

void FollowupsPane::FitColumns()
{
    // The list's own widths are the least; a column grows to show its caption and every
    // value whole, the memo up to a readable line (the rest shows in the scheduler). The
    // view measures the rows on screen; of the rest only the longest text of each column is
    // measured, in bold as an overdue row shows it: a month can hold thousands of rows.
    QTableView *grid = m_controls.grid;
    const int memoLimit = grid->fontMetrics().averageCharWidth() * 48;
    QFont bold = grid->font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 2;
    int longest[FollowupTaskModel::ColumnCount] = {};
    for (int c = 0; c < FollowupTaskModel::ColumnCount; ++c)
        longest[c] = -1;
    qsizetype length[FollowupTaskModel::ColumnCount] = {};
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const FollowupMonth::Task &t = m_model->Task(r);
        const qsizetype sizes[] = {t.type.size(), t.prospect.size(), t.memo.size()};
        const int columns[] = {FollowupTaskModel::Type, FollowupTaskModel::Prospect, FollowupTaskModel::Memo};
        for (int i = 0; i < 3; ++i) {
            if (sizes[i] > length[columns[i]]) {
                length[columns[i]] = sizes[i];
                longest[columns[i]] = r;
            }
        }
        // A start with a time of day is the longest a date shows.
        if (longest[FollowupTaskModel::Date] < 0 && !t.dateOnly)
            longest[FollowupTaskModel::Date] = r;
    }
    for (int c = 0; c < FollowupTaskModel::ColumnCount; ++c) {
        if (grid->isColumnHidden(c))
            continue;
        grid->resizeColumnToContents(c);
        int width = qMax(FollowupTaskModel::Width(c), grid->columnWidth(c));
        if (longest[c] >= 0) {
            const QString text = m_model->index(longest[c], c).data().toString();
            width = qMax(width, boldMetrics.horizontalAdvance(text) + margin);
        }
        if (c == FollowupTaskModel::Memo)
            width = qMin(width, qMax(memoLimit, FollowupTaskModel::Width(c)));
        grid->setColumnWidth(c, width);
    }
}

void FollowupsPane::PickDay(const QDate &date)
{
    // A day of the month shown, with nothing stored since it was read, is answered from what
    // the pane holds: a busy month takes longer to read than a click may.
    bool current = false;
    try {
        current = m_shownMonth.isValid() && m_shownMonth == QDate(date.year(), date.month(), 1)
            && !m_shownMark.isEmpty() && m_shownMark == ChangeMark();
    } catch (const TwError &e) {
        throw TwError(e.number(), QStringLiteral("DisplayFollowups"), e.description());
    }
    if (!current) {
        DisplayFollowups(date);
        // The scroll range follows the new rows only once the list is laid out.
        m_controls.grid->doItemsLayout();
    }
    // The list keeps the whole month and shows the day's first follow-up at its top.
    const int row = m_model->FirstRowOf(date);
    if (row >= 0)
        m_controls.grid->scrollTo(m_model->index(row, FollowupTaskModel::Date), QAbstractItemView::PositionAtTop);
}

void FollowupsPane::onDatePicked(const QDate &date)
{
    if (MessageService::Guard(m_controls.owner, [&] { PickDay(date); }) && m_setTitle)
        m_setTitle(QLocale().toString(date, QLocale::LongFormat));
}

void FollowupsPane::onContextMenu(const QPoint &pos)
{
    // Only over a row: the empty area below the rows offers nothing.
    const QModelIndex index = m_controls.grid->indexAt(pos);
    if (!index.isValid())
        return;
    QItemSelectionModel *selection = m_controls.grid->selectionModel();
    if (!selection->isRowSelected(index.row(), {}))
        m_controls.grid->selectRow(index.row());
    m_controls.popup->popup(m_controls.grid->viewport()->mapToGlobal(pos));
}

QList<int> FollowupsPane::SelectedRows() const
{
    QList<int> rows;
    for (const QItemSelectionRange &range : m_controls.grid->selectionModel()->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows << r;
    }
    return rows;
}

void FollowupsPane::ViewSelectedFollowup()
{
    try {
        const QList<int> rows = SelectedRows();
        if (rows.isEmpty())
            return;
        const qint64 id = m_model->Task(rows.first()).id;
        std::shared_ptr<Leadfollowup> found;
        for (const auto &f : m_followups) {
            if (f->Leadfollowupid() == id) {
                found = f;
                break;
            }
        }
        if (!found)
            return;
        frmFollowup scheduler(m_controls.owner);
        scheduler.SetLeadFollowupObject(found);
        scheduler.exec();
        DisplayFollowups(CurrentDate());
    } catch (const TwError &) {
        // The scheduler reported its own failures; the list stays as it was.
    }
}

void FollowupsPane::OpenSelectedLead()
{
    qint64 leadId = 0;
    // The first row of the last range wins.
    for (const QItemSelectionRange &range : m_controls.grid->selectionModel()->selection()) {
        if (range.top() <= range.bottom())
            leadId = m_model->Task(range.top()).leadId;
    }
    if (leadId != 0 && m_openLead)
        m_openLead(leadId);
}
