#include "followupspane.h"

#include "followupcalendar.h"
#include "followupmonth.h"
#include "followuptaskmodel.h"
#include "frmfollowup.h"
#include "leadfollowups.h"
#include "messageservice.h"
#include "twerror.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QMenu>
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
        FollowupMonth::Load(m_followups, date);
        // A follow-up moved to another day leaves nothing behind on its old one.
        FollowupCalendar *calendar = m_controls.calendar;
        calendar->ClearMonth(date);
        for (const auto &f : m_followups)
            calendar->AddName(f->Followupdate().date(), f->LeadFullName().trimmed());
        m_model->SetTasks(FollowupMonth::Tasks(m_followups, QDateTime::currentDateTime()));
        FitColumns();
    } catch (const TwError &e) {
        throw TwError(e.number(), QStringLiteral("DisplayFollowups"), e.description());
    }
}

void FollowupsPane::FitColumns()
{
    // The list's own widths are the least; a column grows to show its caption and every
    // value whole, the memo up to a readable line (the rest shows in the scheduler).
    QTableView *grid = m_controls.grid;
    const int memoLimit = grid->fontMetrics().averageCharWidth() * 48;
    for (int c = 0; c < FollowupTaskModel::ColumnCount; ++c) {
        if (grid->isColumnHidden(c))
            continue;
        grid->resizeColumnToContents(c);
        int width = qMax(FollowupTaskModel::Width(c), grid->columnWidth(c));
        if (c == FollowupTaskModel::Memo)
            width = qMin(width, qMax(memoLimit, FollowupTaskModel::Width(c)));
        grid->setColumnWidth(c, width);
    }
}

void FollowupsPane::onDatePicked(const QDate &date)
{
    if (MessageService::Guard(m_controls.owner, [&] { DisplayFollowups(date); }) && m_setTitle)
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
