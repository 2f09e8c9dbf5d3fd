#pragma once
// The lead grid of the main window: the leads of the current folder that the signed-in
// user's role may see, sorted by a clicked heading and grouped by the user's grid
// settings, with the popup menu of the folder and the new-lead poll that appends
// arriving leads. The main window embeds it, chooses the folder and listens to it.
// Without grouping or sorting a large folder shows its first screen at once and its
// other leads follow from a background read (the caption then counts them); sorting,
// grouping and the poll wait for them.
//
// Use from the main window:
//   grid->SetLeads(&leads);                 // the window's Leads object (else its own)
//   grid->SetDetailPanel(detailPanel);      // selection shows the lead there
//   grid->LoadFolder(Leads::FolderActive);  // notes the poll mark first, then loads
//   if (role is Manager or Sales Rep) grid->StartPoll();
//   connect(grid, &LeadGrid::captionChanged, ...);  // "n item(s)" for the lead pane
//   connect(grid, &LeadGrid::leadOffered, ...);     // refresh the rep statistics
//   connect(grid, &LeadGrid::openRequested, ...);   // open the lead
//   grid->Action("mnuOpen")->setEnabled(true) once its command is connected.
// Long commands wrap their work in LeadGrid::PollPause so no poll check runs inside it.

#include <QWidget>
#include <memory>

namespace Ui {
class LeadGrid;
}
class GroupingModel;
class LeadDetailPanel;
class LeadGridModel;
class Leads;
class QAction;
class QMenu;
class QTimer;
class QTreeView;

class LeadGrid : public QWidget
{
    Q_OBJECT
public:
    // The poll's period.
    static constexpr int PollInterval = 40000;

    explicit LeadGrid(QWidget *parent = nullptr);
    ~LeadGrid() override;

    void SetLeads(Leads *leads);
    void SetDetailPanel(LeadDetailPanel *panel);

    // --- folders (Leads::Folder values) ---
    int CurrentFolder() const { return m_folder; }
    // Sets the folder without loading it (the Outbox shows its own pane).
    void SetCurrentFolder(int folder) { m_folder = folder; }
    // Sets the folder and loads it.
    void LoadFolder(int folder);
    // Reloads the current folder for the user's role, empties the detail panel, shows the
    // count and regroups. Raises errors with the source "LoadLeads".
    void LoadLeads();
    // The same after a command, leaving the detail panel as it is. Source "UpdateView".
    void UpdateView();
    // UpdateView with the error box instead of a raised error; false when it failed.
    bool TryUpdateView();
    // Groups by the first of the grid settings "Region", "Rep", "Status" that is "1";
    // with none the grid keeps the grouping it has.
    void ApplyGrouping();
    QString Caption() const;

    // --- selection ---
    // The lead of the first selected record row (the current row when it is selected);
    // 0 when only headings or nothing is selected.
    qint64 SelectedLeadId() const;
    // Every selected lead, in the order the grid shows them.
    QList<qint64> SelectedLeadIds() const;
    // Sets the read flag in the database and in the grid's row.
    void MarkLeadRead(qint64 leadId);

    // --- the popup menu of the folder and role ---
    // The menu the right button shows now, its entries cut by the role; nullptr when the
    // folder offers none to the role.
    QMenu *PopupMenu();
    // A menu entry by name ("mnuOpen", "mnuDeletePerm", ...). Every entry starts disabled:
    // the command that implements it enables it.
    QAction *Action(const QString &name) const;

    // --- the new-lead poll ---
    void StartPoll(int intervalMs = PollInterval);
    void StopPoll();
    bool IsPolling() const;
    // Suspends the poll while a reload or a long command runs; pauses nest.
    void PausePoll();
    void ResumePoll();
    class PollPause
    {
    public:
        explicit PollPause(LeadGrid *grid) : m_grid(grid) { m_grid->PausePoll(); }
        ~PollPause() { m_grid->ResumePoll(); }
        PollPause(const PollPause &) = delete;
        PollPause &operator=(const PollPause &) = delete;

    private:
        LeadGrid *m_grid;
    };
    // One check: appends the leads of the user's scope that arrived since the last check,
    // oldest first, skipping those the grid shows. Raises errors with the source
    // "CheckforLeads".
    void CheckforLeads();
    // After a search: when found, CheckforLeads; then the message, when there is one.
    void EndLeadSearch(bool found, const QString &message);

    QTreeView *View() const;
    LeadGridModel *Model() const { return m_model; }
    GroupingModel *Grouping() const { return m_grouping; }

signals:
    // The lead pane's caption changed ("n item(s)").
    void captionChanged(const QString &caption);
    // A record row was selected (after it was marked read and shown in the detail panel).
    void leadSelected(qint64 leadId);
    // A record row was double-clicked.
    void openRequested(qint64 leadId);
    // The poll offered a lead, appended or already shown; once per lead offered.
    void leadOffered(qint64 leadId, bool appended);

private:
    static int groupColumnOfSettings();
    void reload(const QString &source, bool clearDetails);
    void onSelectionChanged();
    void onDoubleClicked(const QModelIndex &index);
    void onContextMenu(const QPoint &pos);
    void onPollTick();
    void addLeadRow(const class RowArray &rows, int row);
    void updatePollTimer();
    void spanHeadings();
    qint64 firstSelectedLead() const;

    std::unique_ptr<Ui::LeadGrid> ui;
    std::unique_ptr<Leads> m_ownLeads;
    Leads *m_leads = nullptr;
    LeadDetailPanel *m_detailPanel = nullptr;
    LeadGridModel *m_model = nullptr;
    GroupingModel *m_grouping = nullptr;
    QMenu *m_mnuAction = nullptr;
    QMenu *m_mnuActionDelete = nullptr;
    QMenu *m_mnuNoneArchive = nullptr;
    QTimer *m_timer = nullptr;
    int m_folder = 0;
    bool m_pollMarked = false;
    qint64 m_lastLeadId = 0;
    bool m_pollWanted = false;
    bool m_checking = false;
    int m_pauses = 0;
};
