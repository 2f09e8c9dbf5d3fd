#include "leadgrid.h"
#include "ui_leadgrid.h"

#include "currentuser.h"
#include "databaseconnection.h"
#include "gridsettings.h"
#include "groupingmodel.h"
#include "leaddetailpanel.h"
#include "leadgridmodel.h"
#include "leads.h"
#include "messageservice.h"
#include "modconnection.h"
#include "recordstore.h"
#include "rep.h"
#include "roles.h"
#include "twerror.h"
#include "waitcursor.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <algorithm>

namespace {

// Hourglass for the length of a reload, restored on every way out.

QIcon notesImage()
{
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(120, 100, 20));
    p.setBrush(QColor(255, 236, 140));
    p.drawRect(1, 0, 9, 11);
    p.drawLine(3, 3, 8, 3);
    p.drawLine(3, 6, 8, 6);
    p.drawLine(3, 9, 6, 9);
    return QIcon(pm);
}

QIcon followupsImage()
{
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(30, 60, 140));
    p.setBrush(QColor(210, 225, 255));
    p.drawEllipse(0, 0, 11, 11);
    p.drawLine(6, 6, 6, 2);
    p.drawLine(6, 6, 9, 6);
    return QIcon(pm);
}

// 1 twip is 1/1440 inch; at 96 dots per inch 15 twips make a pixel.
int twips(int value)
{
    return value / 15;
}

} // namespace

LeadGrid::LeadGrid(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::LeadGrid>()), m_ownLeads(std::make_unique<Leads>())
{
    ui->setupUi(this);
    m_leads = m_ownLeads.get();
    m_model = new LeadGridModel(this);
    m_model->SetImages(notesImage(), followupsImage());
    m_grouping = new GroupingModel(this);
    m_grouping->SetSourceModel(m_model);

    QTreeView *view = ui->GridEX2;
    view->setModel(m_grouping);
    QHeaderView *header = view->header();
    header->setSortIndicator(-1, Qt::AscendingOrder);   // the query's order until a heading is clicked
    view->setSortingEnabled(true);
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setSectionResizeMode(LeadGridModel::ColDateIn, QHeaderView::Interactive);
    header->resizeSection(LeadGridModel::ColDateIn, twips(1700));
    header->resizeSection(LeadGridModel::ColHasFollowups, twips(220));
    // A group heading is one cell across the whole row, with its expand mark at the left
    // edge. The view draws such a row from the first model column and the tree mark in the
    // tree column, so that column stays shown, at no width, and holds the tree.
    view->setTreePosition(LeadGridModel::ColHasNotes);
    header->setSectionResizeMode(LeadGridModel::ColHasNotes, QHeaderView::Fixed);
    header->setMinimumSectionSize(0);
    header->resizeSection(LeadGridModel::ColHasNotes, 0);
    for (int column : {LeadGridModel::ColHasFollowups, LeadGridModel::ColLeadId,
                       LeadGridModel::ColRead, LeadGridModel::ColDeleted, LeadGridModel::ColOwnerEmail,
                       LeadGridModel::ColRepId})
        view->setColumnHidden(column, true);

    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &LeadGrid::onSelectionChanged);
    connect(view, &QTreeView::doubleClicked, this, &LeadGrid::onDoubleClicked);
    connect(view, &QWidget::customContextMenuRequested, this, &LeadGrid::onContextMenu);
    connect(m_model, &LeadGridModel::indexCompleted, this, [this] {
        emit captionChanged(Caption());
        updatePollTimer();
    });
    connect(m_model, &LeadGridModel::indexFailed, this, [this](const TwError &e) {
        MessageService::ShowError(this, e.rethrownAs(e.number(), QStringLiteral("LoadLeads")));
        updatePollTimer();
    });
    connect(m_grouping, &QAbstractItemModel::modelReset, this, &LeadGrid::spanHeadings);
    connect(m_grouping, &QAbstractItemModel::layoutChanged, this, &LeadGrid::spanHeadings);
    connect(m_grouping, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent) {
        if (!parent.isValid())
            spanHeadings();
    });

    m_mnuAction = new QMenu(this);
    m_mnuAction->setObjectName(QStringLiteral("mnuAction"));
    m_mnuAction->addActions({ui->mnuOpen, ui->mnuAssign, ui->mnuAssignSend, ui->mnuRegion, ui->mnuStatus,
                             ui->mnuSendOnly, ui->mnuRemove, ui->mnuArchive, ui->mnuPrintLead});
    m_mnuActionDelete = new QMenu(this);
    m_mnuActionDelete->setObjectName(QStringLiteral("mnuActionDelete"));
    m_mnuActionDelete->addActions({ui->mnuDeletePerm, ui->mnuRestoreDeletion});
    m_mnuNoneArchive = new QMenu(this);
    m_mnuNoneArchive->setObjectName(QStringLiteral("mnuNoneArchive"));
    m_mnuNoneArchive->addActions({ui->mnuMarkforDel, ui->mnuUnarchive});

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer2"));
    m_timer->setInterval(PollInterval);
    connect(m_timer, &QTimer::timeout, this, &LeadGrid::onPollTick);
}

LeadGrid::~LeadGrid() = default;

QTreeView *LeadGrid::View() const
{
    return ui->GridEX2;
}

void LeadGrid::SetLeads(Leads *leads)
{
    m_leads = leads ? leads : m_ownLeads.get();
}

void LeadGrid::SetDetailPanel(LeadDetailPanel *panel)
{
    m_detailPanel = panel;
}

void LeadGrid::LoadFolder(int folder)
{
    m_folder = folder;
    LoadLeads();
}

void LeadGrid::LoadLeads()
{
    reload(QStringLiteral("LoadLeads"), true);
}

void LeadGrid::UpdateView()
{
    reload(QStringLiteral("UpdateView"), false);
}

bool LeadGrid::TryUpdateView()
{
    return MessageService::Guard(this, [this] { UpdateView(); });
}

void LeadGrid::reload(const QString &source, bool clearDetails)
{
    PollPause pause(this);
    WaitCursor wait;
    try {
        // The poll looks only at leads that arrive after the grid first showed its folder.
        if (!m_pollMarked) {
            m_lastLeadId = Leads::GetLastLeadId();
            m_pollMarked = true;
        }
        if (clearDetails && m_detailPanel)
            m_detailPanel->Clear();
        // Without grouping or sorting the first screen is shown at once and the rest of a
        // large folder follows; grouped or sorted the rows need the whole folder first.
        if (groupColumnOfSettings() == GroupingModel::NoGroup && m_grouping->GroupColumn() == GroupingModel::NoGroup
            && m_grouping->SortColumn() < 0)
            m_model->LoadInParts(CurrentUser().Role(), m_folder);
        else
            m_model->Load(*m_leads, CurrentUser().Role(), m_folder);
        emit captionChanged(Caption());
        ApplyGrouping();
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), source);
    }
}

int LeadGrid::groupColumnOfSettings()
{
    switch (GridSettings::Stored()) {
    case GridSettings::ByRegion: return LeadGridModel::ColRegion;
    case GridSettings::ByRep: return LeadGridModel::ColRepName;
    case GridSettings::ByStatus: return LeadGridModel::ColStatus;
    case GridSettings::NoGrouping: break;
    }
    return GroupingModel::NoGroup;
}

void LeadGrid::ApplyGrouping()
{
    const int column = groupColumnOfSettings();
    // No setting chosen: the grouping the grid has stays. The message loop is not run
    // here, so no poll check can change the rows in the middle of a reload.
    if (column == GroupingModel::NoGroup || column == m_grouping->GroupColumn())
        return;
    m_grouping->SetGroupColumn(column);
}

QString LeadGrid::Caption() const
{
    return m_model->ItemCaption();
}

void LeadGrid::spanHeadings()
{
    QTreeView *view = ui->GridEX2;
    const bool grouped = m_grouping->GroupColumn() != GroupingModel::NoGroup;
    view->setRootIsDecorated(grouped);
    if (!grouped)
        return;
    // A heading is drawn across the whole row, so its value and count are never cut to the
    // width of its column.
    for (int g = 0; g < m_grouping->rowCount(); ++g) {
        view->setFirstColumnSpanned(g, QModelIndex(), true);
        view->expand(m_grouping->index(g, 0));
    }
}

// --- selection ---

qint64 LeadGrid::firstSelectedLead() const
{
    const QItemSelectionModel *selection = ui->GridEX2->selectionModel();
    QModelIndex first = selection->currentIndex();
    if (!first.isValid() || !selection->isSelected(first)) {
        const QModelIndexList rows = selection->selectedRows();
        first = rows.isEmpty() ? QModelIndex() : rows.first();
    }
    const int row = m_grouping->SourceRow(first);
    return row < 0 ? 0 : m_model->LeadId(row);
}

qint64 LeadGrid::SelectedLeadId() const
{
    return firstSelectedLead();
}

QList<qint64> LeadGrid::SelectedLeadIds() const
{
    QList<QModelIndex> rows = ui->GridEX2->selectionModel()->selectedRows();
    QList<std::pair<std::pair<int, int>, qint64>> shown;
    for (const QModelIndex &index : rows) {
        const int row = m_grouping->SourceRow(index);
        if (row >= 0)
            shown.append({{index.parent().isValid() ? index.parent().row() : -1, index.row()}, m_model->LeadId(row)});
    }
    std::sort(shown.begin(), shown.end());
    QList<qint64> ids;
    for (const auto &s : shown)
        ids << s.second;
    return ids;
}

void LeadGrid::MarkLeadRead(qint64 leadId)
{
    m_leads->UpdateRead(leadId);
    m_model->SetRead(m_model->RowOfLead(leadId));
}

void LeadGrid::onSelectionChanged()
{
    const qint64 leadId = firstSelectedLead();
    if (leadId == 0)
        return;
    try {
        if (!m_model->IsRead(m_model->RowOfLead(leadId)))
            MarkLeadRead(leadId);
        if (m_detailPanel)
            m_detailPanel->DisplayDetails(leadId);
    } catch (const TwError &e) {
        MessageService::Critical(this, QStringLiteral("Application Error"), e.description());
        return;
    }
    emit leadSelected(leadId);
}

void LeadGrid::onDoubleClicked(const QModelIndex &index)
{
    const int row = m_grouping->SourceRow(index);
    if (row < 0)
        return;
    emit openRequested(m_model->LeadId(row));
}

// --- popup menus ---

QMenu *LeadGrid::PopupMenu()
{
    const long role = CurrentUser().Role();
    const bool known = role == RoleAdministrator || role == RoleManager || role == RoleSalesRep;
    switch (m_folder) {
    case Leads::FolderDeleted:
        return role == RoleAdministrator || role == RoleManager ? m_mnuActionDelete : nullptr;
    case Leads::FolderArchive:
        return m_mnuNoneArchive;
    default:
        if (!known)
            return nullptr;
        // Entries a role may not use stay hidden for the rest of the run.
        if (role == RoleManager || role == RoleSalesRep)
            ui->mnuPrintLead->setVisible(false);
        if (role == RoleSalesRep)
            ui->mnuArchive->setVisible(false);
        return m_mnuAction;
    }
}

QAction *LeadGrid::Action(const QString &name) const
{
    return findChild<QAction *>(name);
}

void LeadGrid::onContextMenu(const QPoint &pos)
{
    MessageService::Guard(this, [&] {
        if (QMenu *menu = PopupMenu())
            menu->popup(ui->GridEX2->viewport()->mapToGlobal(pos));
    });
}

// --- the new-lead poll ---

void LeadGrid::StartPoll(int intervalMs)
{
    m_timer->setInterval(intervalMs);
    m_pollWanted = true;
    updatePollTimer();
}

void LeadGrid::StopPoll()
{
    m_pollWanted = false;
    updatePollTimer();
}

bool LeadGrid::IsPolling() const
{
    return m_pollWanted;
}

void LeadGrid::PausePoll()
{
    ++m_pauses;
    updatePollTimer();
}

void LeadGrid::ResumePoll()
{
    if (m_pauses > 0)
        --m_pauses;
    updatePollTimer();
}

void LeadGrid::updatePollTimer()
{
    // While the rest of the folder is read the poll waits: it skips the leads shown.
    const bool run = m_pollWanted && m_pauses == 0 && !m_checking && m_model->IsComplete();
    if (run && !m_timer->isActive())
        m_timer->start();
    else if (!run && m_timer->isActive())
        m_timer->stop();
}

void LeadGrid::onPollTick()
{
    // A tick that comes while a command of this window holds a transaction open (a box of
    // it shown, say) would read and write inside that command's change: the next tick checks.
    if (DatabaseConnection::InTransaction(GetConnection()))
        return;
    m_checking = true;
    updatePollTimer();
    const bool ok = MessageService::Guard(this, [this] { CheckforLeads(); });
    m_checking = false;
    // A failed check ends the polling until the program starts again.
    if (!ok)
        m_pollWanted = false;
    updatePollTimer();
}

void LeadGrid::CheckforLeads()
{
    PollPause pause(this);
    try {
        if (!m_pollMarked) {
            m_lastLeadId = Leads::GetLastLeadId();
            m_pollMarked = true;
            return;
        }
        m_model->CompleteIndex();
        const qint64 checkMark = Leads::GetLastLeadId();
        qint64 seen = std::max(m_lastLeadId, checkMark);
        if (m_leads->GetNewCount(m_lastLeadId) >= 1) {
            const long role = CurrentUser().Role();
            const QString letter = role == RoleManager    ? QStringLiteral("M")
                                 : role == RoleSalesRep ? QStringLiteral("S")
                                                        : QStringLiteral("A");
            bool hasData = false;
            const RowArray rows = m_leads->LoadArray(letter, hasData, {m_lastLeadId});
            for (int row = 0; row < rows.RowCount(); ++row) {
                seen = std::max(seen, RecordStore::Long(rows.Value(QStringLiteral("leadid"), row)));
                addLeadRow(rows, row);
            }
        }
        m_lastLeadId = seen;
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), QStringLiteral("CheckforLeads"));
    }
}

void LeadGrid::addLeadRow(const RowArray &rows, int row)
{
    using namespace RecordStore;
    LeadGridModel::NewLead lead;
    lead.leadId = Long(rows.Value(QStringLiteral("leadid"), row));
    bool appended = false;
    // A lead that cannot be added is reported and the check goes on with the next one.
    MessageService::Guard(this, [&] {
        lead.repName = Text(rows.Value(QStringLiteral("repname"), row));
        lead.regionCode = Text(rows.Value(QStringLiteral("regioncode"), row));
        lead.status = Text(rows.Value(QStringLiteral("statusid"), row));
        lead.hasFollowups = YesNo(rows.Value(QStringLiteral("hasfollowups"), row));
        lead.hasNotes = YesNo(rows.Value(QStringLiteral("hasnotes"), row));
        lead.lastName = Text(rows.Value(QStringLiteral("lname"), row));
        lead.firstName = Text(rows.Value(QStringLiteral("fname"), row));
        lead.dateIn = rows.Value(QStringLiteral("datein"), row).toDateTime();
        lead.read = YesNo(rows.Value(QStringLiteral("readlead"), row));
        lead.deleted = YesNo(rows.Value(QStringLiteral("deleted"), row));
        lead.ownerEmail = Text(rows.Value(QStringLiteral("owneremail"), row));
        lead.repId = Long(rows.Value(QStringLiteral("repid"), row));
        appended = m_model->AppendLead(lead);
    });
    emit captionChanged(Caption());
    emit leadOffered(lead.leadId, appended);
}

void LeadGrid::EndLeadSearch(bool found, const QString &message)
{
    if (found)
        CheckforLeads();
    if (!message.isEmpty())
        MessageService::Show(this, {QMessageBox::NoIcon, QApplication::applicationName(), message, QMessageBox::Ok});
}
