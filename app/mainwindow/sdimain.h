#pragma once
// The program's one application window: the navigation bar and rep statistics on the left,
// the lead folders (or the follow-ups, reports and outbox) on the right, the menus and
// toolbar cut down by the user's role, the status bar, and the mail engine it hands
// Receive to. It holds the reference collections every lead command reads.

#include "currstates.h"
#include "jobrunner.h"
#include "leadbatch.h"
#include "leadcampaigns.h"
#include "leadfollowups.h"
#include "leads.h"
#include "regioncodes.h"
#include "reps.h"
#include "statuss.h"

#include <QMainWindow>
#include <functional>
#include <memory>

namespace Ui {
class SDIMain;
}
class FollowupsPane;
class LeadCommandController;
class LeadGrid;
class MailUtil;
class OutboxModel;
class frmAbout;
class QAction;
class QLabel;
class QListWidgetItem;
class QSplitter;
class QTimer;
class QToolButton;

class SDIMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit SDIMain(QWidget *parent = nullptr);
    ~SDIMain() override;

    // The window-load sequence. A failure before the window is ready is raised (TwError)
    // for the start-up to report; a mail engine that cannot be set up is reported here and
    // leaves the window usable without Receive.
    void Load();

    // Puts the mail status panel into its error state.
    void MailError();

    // Reloads the current folder and the rep statistics.
    void RefreshLeads();
    // Shows the lead window for that lead (0: a new one) and reloads the lead list when
    // the window stored anything.
    void OpenLead(qint64 leadId);

    // The reference collections, loaded at window load and kept until unload.
    Leads &leads() const { return *m_leads; }
    Reps &reps() const { return *m_reps; }
    Statuss &statuses() const { return *m_statuses; }
    Regioncodes &regionCodes() const { return *m_regions; }
    Leadcampaigns &campaigns() const { return *m_campaigns; }
    CurrStates &stages() const { return *m_stages; }
    Leadfollowups &followups() const { return *m_followups; }
    // The follow-ups pane's behaviour over the calendar and the task list.
    FollowupsPane *followupsPane() const { return m_followupsPane; }
    // Null when the mail engine could not be set up. It lives on the job runner's thread:
    // the window calls it only through jobs.
    MailUtil *mailEngine() const { return m_mail.get(); }

    // 0 Active, 1 Deleted, 2 Outbox, 3 Archive.
    int CurrentFolder() const;
    // The lead grid of the content area.
    LeadGrid *Grid() const;
    // True while a job runs or a reload is under way (the runner's window command): a close
    // waits for either. During a job the runner disables only what the job would disturb.
    bool IsBusy() const { return JobRunner::Instance().IsBusy(); }

    // The edition title, held but not shown, and the title above the content area.
    QString EditionTitle() const;
    QString ContentTitle() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The lead commands and job starts work on the window's grid, collections and engine.
    friend class LeadCommandController;

    void ConnectCommands();
    void SetUpStatusBar();
    void SetUpToolbar();
    // Items whose windows are not part of the program yet stay disabled.
    void ApplyRoleMenus();
    void HideEntry(QAction *action);
    void HideNavigationItem(const QString &key);

    void ShowPane(const QString &key);
    void Parsekey(const QString &key, const QString &caption);
    void ReleaseMailEngine();
    // The status bar's job panel and the mail panel follow the job runner.
    void onJobStarted(JobRunner::Job job, const QString &caption);
    void onJobProgressed(JobRunner::Job job, int done, int total);
    void onJobFinished(JobRunner::Job job, bool cancelled, const QStringList &failures);
    void EditUserProfile();
    void ShowMailLog();
    void ReloadRegionCodes();
    void LoadLeads();
    void UpdateView();
    void RefreshRepStats();
    void ClearLeadPane();

    // Lists the outbound lead queue in the Outbox pane.
    void FillOutboxGrid();
    void SetUpOutbox();

    void ShowMailReady();
    void ShowMailSearching();
    void SetMailStatus(const QIcon &picture, const QString &text);

    void Unload();
    // Carries out a close that came in while a long command ran.
    void ClosePending();

    // Runs a window handler: refused while a long command runs (so nothing reloads under it),
    // errors shown in the standard box.
    void Handle(const std::function<void()> &handler);
    void Navigate(const QString &key, const QString &caption);
    void onNavigationClick(QListWidgetItem *item);
    void onToolbar(const QString &key);
    void onExit();
    void onNewLead();
    void onCompact();
    void onEnableLog();
    void onSendLogFile();
    void onLocalHelp();
    void onWebHelp();
    void onAbout();
    void onLeadCampaigns();
    void onCustomData();
    void onRegionCodes();
    void onStatusEdit();
    void onUsers();
    void onTextImport();

    void SortGroupLeads();

    void SetSplitterPos(QSplitter *splitter, int percent);
    void SetViewMode(int mode);
    QListWidgetItem *NavigationItem(const QString &key) const;
    void tickClock();

    std::unique_ptr<Ui::SDIMain> ui;
    std::unique_ptr<CurrStates> m_stages;
    std::unique_ptr<Leadcampaigns> m_campaigns;
    std::unique_ptr<Reps> m_reps;
    std::unique_ptr<Regioncodes> m_regions;
    std::unique_ptr<Statuss> m_statuses;
    std::unique_ptr<Leads> m_leads;
    std::unique_ptr<Leadfollowups> m_followups;
    std::unique_ptr<MailUtil> m_mail;
    std::unique_ptr<LeadCommandController> m_commands;
    OutboxModel *m_outbox = nullptr;
    FollowupsPane *m_followupsPane = nullptr;  // child of the window
    std::unique_ptr<frmAbout> m_about;  // shown modeless by Help > About

    QTimer *m_clock = nullptr;  // keeps the date and time panels current
    QLabel *m_panels[6] = {};
    QLabel *m_mailPicture = nullptr;
    QLabel *m_jobPanel = nullptr;        // what runs, and how far it got
    QToolButton *m_jobStop = nullptr;    // stops the running job at its next step
    bool m_closePending = false;
    bool m_statsPending = false;
    bool m_unloaded = false;
};
