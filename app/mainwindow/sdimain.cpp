/*
 * Runs the main window: it ties menus, toolbar, navigation list and panes to their commands and
 * owns the lists the panes share. The constructor builds and connects; Load needs a signed-in
 * user, cuts the menus by role, loads the lists and starts the mail engine. A navigation click
 * goes through Navigate to ShowPane, which arranges the panes, and then to Parsekey, which fills
 * them. Many commands run inside Handle, which shows their errors and drops them while a window
 * command is under way. Closing passes through closeEvent, which waits for a running job, and ends
 * in Unload.
 */
#include "sdimain.h"
#include "ui_sdimain.h"

#include "currentuser.h"
#include "debuglogtail.h"
#include "frmabout.h"
#include "frmautoassign.h"
#include "frmcustomcolumn.h"
#include "frmimport.h"
#include "frmimporttext.h"
#include "frmmailreport.h"
#include "frmpath.h"
#include "followupcalendar.h"
#include "followupspane.h"
#include "frmsort.h"
#include "gridsettings.h"
#include "groupingmodel.h"
#include "leadmodify.h"
#include "frmleadcampaign.h"
#include "frmlog.h"
#include "frmregion.h"
#include "frmrep.h"
#include "frmsettings.h"
#include "frmstatus.h"
#include "frmtechsupport.h"
#include "helppage.h"
#include "installsettings.h"
#include "capslockpanel.h"
#include "leaddetailpanel.h"
#include "leadgrid.h"
#include "leadcommandcontroller.h"
#include "leadgridmodel.h"
#include "leadopener.h"
#include "maillog.h"
#include "mailutil.h"
#include "messageservice.h"
#include "modconnection.h"
#include "modsharedobject.h"
#include "modstartup.h"
#include "outboxmodel.h"
#include "recordstore.h"
#include "reportspane.h"
#include "repstatspanel.h"
#include "rep.h"
#include "roles.h"
#include "twerror.h"
#include "usersettings.h"
#include "waitcursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

// Where the web help command points; the page's path is fixed, the site is ours to choose.
const char *const kWebHelpAddress = "https://www.velmora.com/tarnwick/help";

QString LongDate(const QDate &date)
{
    return QLocale().toString(date, QLocale::LongFormat);
}

// The Outbox's pictures: an envelope, filled and marked once the row was submitted.
QIcon Envelope(bool filled, bool marked)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(filled ? QColor(60, 60, 90) : QColor(150, 150, 150));
    p.setBrush(filled ? QColor(250, 240, 200) : QColor(Qt::transparent));
    p.drawRect(1, 3, 13, 9);
    p.drawLine(1, 3, 8, 8);
    p.drawLine(14, 3, 8, 8);
    if (marked) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 140, 60));
        p.drawEllipse(9, 9, 6, 6);
    }
    return QIcon(pm);
}

// 1 twip is 1/1440 inch; at 96 dots per inch 15 twips make a pixel.
int Twips(int value)
{
    // Whole division drops the rest: 330 twips make 22 pixels, and 305 make 20, not 20.33.
    return value / 15;
}

} // namespace

SDIMain::SDIMain(QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::SDIMain>()),
      m_commands(std::make_unique<LeadCommandController>(*this))
{
    ui->setupUi(this);

    // Keys go to the entries by position, the first row getting AL and the eighth EV, so the list
    // in the form must keep this order. ApplyRoleMenus and onNavigationClick go by these keys, not
    // by the captions.
    static const char *const keys[] = {"AL", "DL", "AV", "OB", "CL", "RT", "ST", "EV"};
    for (int i = 0; i < ui->suiNav->count() && i < int(std::size(keys)); ++i)
        ui->suiNav->item(i)->setData(Qt::UserRole, QString::fromLatin1(keys[i]));

    // Pane titles read as title bars over their panes.
    for (QLabel *title : {ui->lblNavCaption, ui->lblRepsTitle, ui->lblMainTitle1, ui->lblLeadsTitle0}) {
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        title->setFrameShape(QFrame::StyledPanel);
        title->setMargin(3);
        title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // Selecting a row here loads nothing, as navigation listens to itemClicked; Load fills the
    // first folder later.
    ui->suiNav->setCurrentRow(0);

    connect(ui->leadGrid, &LeadGrid::captionChanged, ui->lblLeadsTitle0, &QLabel::setText);
    // Opening a row waits, as the grid's Open entry does, while a job keeps lead opening out.
    connect(ui->leadGrid, &LeadGrid::openRequested, this, [this](qint64 leadId) {
        if (JobRunner::Instance().IsAllowed(QStringLiteral("mnuOpen")))
            Handle([this, leadId] { OpenLead(leadId); });
    });
    // A poll check may offer several leads; the statistics are redrawn once after it.
    connect(ui->leadGrid, &LeadGrid::leadOffered, this, [this](qint64, bool appended) {
        if (appended && !m_statsPending) {
            // The flag stays set until the timer fires, so three leads appended in one check queue
            // one refresh, not three. The zero timer runs it from the event loop, after the
            // present handler has returned.
            m_statsPending = true;
            QTimer::singleShot(0, this, [this] {
                m_statsPending = false;
                if (!m_unloaded)
                    ui->suiReps->TryRefreshRepStats();
            });
        }
    });

    SetUpToolbar();
    SetUpStatusBar();
    SetUpOutbox();
    ConnectCommands();
}

// After Unload this call finds m_mail empty and returns at once. It matters when the window is
// destroyed without having been closed.
SDIMain::~SDIMain()
{
    ReleaseMailEngine();
}

QString SDIMain::EditionTitle() const
{
    return ui->lblMainTitle0->text();
}

QString SDIMain::ContentTitle() const
{
    return ui->lblMainTitle1->text();
}

void SDIMain::SetUpToolbar()
{
    QStyle *s = style();
    ui->tbrAN->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    ui->tbrRM->setIcon(s->standardIcon(QStyle::SP_TrashIcon));
    ui->tbrSH->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    ui->tbrOpen->setIcon(s->standardIcon(QStyle::SP_DirOpenIcon));
    ui->tbrAssign->setIcon(s->standardIcon(QStyle::SP_ArrowRight));
    ui->tbrEdit->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    ui->tbrPR->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    ui->tbrRCV->setIcon(s->standardIcon(QStyle::SP_ArrowDown));

    // The two separators are cut by role, so they need names.
    int sep = 0;
    for (QAction *a : ui->Toolbar1->actions()) {
        if (a->isSeparator())
            a->setObjectName(sep++ == 0 ? QStringLiteral("tbrSep1") : QStringLiteral("tbrSep2"));
    }

    // The menu holds the same two actions that ConnectCommands ties to the region and status
    // pickers, so they need no handlers of their own here.
    auto *editMenu = new QMenu(this);
    editMenu->setObjectName(QStringLiteral("tbrEditMenu"));
    editMenu->addAction(ui->tbrRC);
    editMenu->addAction(ui->tbrSS);
    ui->tbrEdit->setMenu(editMenu);
    if (auto *button = qobject_cast<QToolButton *>(ui->Toolbar1->widgetForAction(ui->tbrEdit)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
}

void SDIMain::SetUpStatusBar()
{
    // The array counts from 0 and the object names from 1: m_panels[5] is sb1Panel6, the mail
    // panel, and m_panels[4] is sb1Panel5.
    for (int i = 0; i < 6; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("sb1Panel%1").arg(i + 1));
    }
    m_mailPicture = new QLabel(this);
    m_mailPicture->setObjectName(QStringLiteral("sb1Panel6Picture"));
    // A double-click on the mail panel opens the mail log.
    m_panels[5]->installEventFilter(this);
    m_mailPicture->installEventFilter(this);
    // Panels 5 and 6 carry text of their own and take the free width; the clock panels sit
    // at the right edge as permanent panels.
    ui->sb1->addWidget(m_panels[4], 1);
    ui->sb1->addWidget(m_mailPicture);
    ui->sb1->addWidget(m_panels[5], 1);
    // What the job runner runs, with the button that stops it; empty and hidden when idle.
    m_jobPanel = new QLabel(this);
    m_jobPanel->setObjectName(QStringLiteral("sb1Job"));
    m_jobStop = new QToolButton(this);
    m_jobStop->setObjectName(QStringLiteral("sb1JobStop"));
    m_jobStop->setText(QStringLiteral("Stop"));
    m_jobStop->setToolTip(QStringLiteral("Stop after the current step"));
    m_jobStop->hide();
    connect(m_jobStop, &QToolButton::clicked, this, [this] {
        JobRunner::Instance().Cancel();
        // One request is enough, so the button goes grey until onJobStarted enables it for the
        // next job.
        m_jobStop->setEnabled(false);
    });
    ui->sb1->addWidget(m_jobPanel);
    ui->sb1->addWidget(m_jobStop);
    JobRunner &runner = JobRunner::Instance();
    connect(&runner, &JobRunner::Started, this, &SDIMain::onJobStarted);
    connect(&runner, &JobRunner::Progressed, this, &SDIMain::onJobProgressed);
    connect(&runner, &JobRunner::Finished, this, &SDIMain::onJobFinished);
    for (int i = 0; i < 4; ++i)
        ui->sb1->addPermanentWidget(m_panels[i]);

    // Caps Lock is also toggled in other programs; the clock's tick catches that.
    auto *capsLock = new CapsLockPanel(m_panels[2], this);
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &SDIMain::tickClock);
    connect(m_clock, &QTimer::timeout, capsLock, &CapsLockPanel::Refresh);
    m_clock->start();
    // The timer's first tick comes only after a second, so the date and time are filled in at once
    // here.
    tickClock();
}

// Shows the new job and enables the stop button again, which a stop of the job before may have
// left grey. A receive also changes the mail panel, which onJobFinished sets right at the end.
void SDIMain::onJobStarted(JobRunner::Job job, const QString &caption)
{
    m_jobPanel->setText(caption);
    m_jobStop->setEnabled(true);
    m_jobStop->show();
    if (job == JobRunner::Job::Receive)
        ShowMailSearching();
}

void SDIMain::onJobProgressed(JobRunner::Job job, int done, int total)
{
    m_jobPanel->setText(JobRunner::Caption(job) + QStringLiteral(" %1 of %2").arg(done).arg(total));
}

// Clears the job panel and then sets the mail panel, but only for mail work. A failure gives the
// warning picture and a success takes it away. A mail job stopped without a failure leaves the
// panel as it was, except a receive, whose searching text would otherwise stay.
void SDIMain::onJobFinished(JobRunner::Job job, bool cancelled, const QStringList &failures)
{
    m_jobPanel->clear();
    m_jobStop->hide();
    // A close that was waiting for this job goes on from the event loop, so that the window is not
    // taken down inside the runner's own signal.
    if (m_closePending)
        QTimer::singleShot(0, this, &SDIMain::ClosePending);
    // The mail panel shows a failure of mail work until mail work succeeds again.
    switch (job) {
    // The jobs listed here leave the mail panel alone. A new kind of job that is not added to them
    // counts as mail work and sets the panel.
    case JobRunner::Job::FolderList:
    case JobRunner::Job::ConnectionTest:
    case JobRunner::Job::SupportMessage:
    case JobRunner::Job::UpdateAutoAssignments:
    case JobRunner::Job::Reassignment:
    case JobRunner::Job::Report:
    case JobRunner::Job::TextImport:
        return;
    default:
        break;
    }
    // A stopped receive searches no more.
    if (!failures.isEmpty())
        MailError();
    else if (!cancelled || job == JobRunner::Job::Receive)
        ShowMailReady();
}

void SDIMain::tickClock()
{
    const QLocale locale;
    m_panels[0]->setText(locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    m_panels[1]->setText(locale.toString(QTime::currentTime(), QLocale::ShortFormat));
}

void SDIMain::ConnectCommands()
{
    connect(ui->suiNav, &QListWidget::itemClicked, this, &SDIMain::onNavigationClick);

    const QList<QPair<QAction *, QString>> toolbar = {
        {ui->tbrAN, QStringLiteral("AN")},         {ui->tbrRM, QStringLiteral("RM")},
        {ui->tbrSH, QStringLiteral("SH")},         {ui->tbrOpen, QStringLiteral("Open")},
        {ui->tbrAssign, QStringLiteral("Assign")}, {ui->tbrEdit, QStringLiteral("Edit")},
        {ui->tbrPR, QStringLiteral("PR")},         {ui->tbrRCV, QStringLiteral("RCV")}};
    for (const auto &[action, key] : toolbar) {
        action->setData(key);
        // The key is copied into the handler, since the loop's names are gone by the time a button
        // is pressed.
        connect(action, &QAction::triggered, this, [this, key = key] { onToolbar(key); });
    }

    connect(ui->mnuNew, &QAction::triggered, this, &SDIMain::onNewLead);
    connect(ui->mnuExit, &QAction::triggered, this, &SDIMain::onExit);
    connect(ui->mnuExitApp, &QAction::triggered, this, &SDIMain::onExit);
    connect(ui->mnuCompact, &QAction::triggered, this, &SDIMain::onCompact);
    connect(ui->mnuEnableLog, &QAction::triggered, this, &SDIMain::onEnableLog);
    connect(ui->mnuLocalHelp, &QAction::triggered, this, &SDIMain::onLocalHelp);
    connect(ui->mnuWebHelp, &QAction::triggered, this, &SDIMain::onWebHelp);
    connect(ui->mnuAbout, &QAction::triggered, this, &SDIMain::onAbout);
    connect(ui->mnuLeadCampaigns, &QAction::triggered, this, &SDIMain::onLeadCampaigns);
    connect(ui->mnuCustomData, &QAction::triggered, this, &SDIMain::onCustomData);
    connect(ui->mnuAssignments, &QAction::triggered, this,
            [this] {
                Handle([this] {
                    // The first callback reloads the leads, the second sends the queue. The second
                    // goes through Guard and not Handle, which would drop it while a window
                    // command is under way.
                    frmAutoAssign::Open(this, [this] { RefreshLeads(); },
                                        [this] {
                                            MessageService::Guard(this, [this] {
                                                m_commands->SendLeadQueue(JobRunner::Job::AssignAndSend);
                                            });
                                        });
                });
            });
    connect(ui->mnuWorkflow, &QAction::triggered, this, [this] {
        Handle([this] {
            frmPath dlg(this);
            dlg.exec();
        });
    });
    connect(ui->mnuEditRegionCodes, &QAction::triggered, this, &SDIMain::onRegionCodes);
    connect(ui->mnuStatusEdit, &QAction::triggered, this, &SDIMain::onStatusEdit);
    connect(ui->mnuReps, &QAction::triggered, this, &SDIMain::onUsers);
    connect(ui->mnuText, &QAction::triggered, this, &SDIMain::onTextImport);
    connect(ui->mnuUpdateAuto, &QAction::triggered, this, [this] { m_commands->UpdateAutoAssignments(); });
    connect(ui->mnuImport, &QAction::triggered, this, [this] {
        Handle([this] {
            frmImport dlg(this);
            dlg.exec();
        });
    });
    connect(ui->mnuSendLogFile, &QAction::triggered, this, &SDIMain::onSendLogFile);
    connect(ui->mnuSettings, &QAction::triggered, this, [this] { Handle([this] { EditUserProfile(); }); });
    connect(ui->tbrSS, &QAction::triggered, this,
            [this] { Handle([this] { m_commands->PickAndModify(LeadModify::StatusCode, QStringLiteral("Select a new Status Code")); }); });
    connect(ui->tbrRC, &QAction::triggered, this,
            [this] { Handle([this] { m_commands->PickAndModify(LeadModify::RegionCode, QStringLiteral("Select a new Region Code")); }); });
    connect(ui->mnuInsertButton, &QAction::triggered, this, [this] { Handle([this] { SortGroupLeads(); }); });
    const QList<QPair<QString, QAction *>> popup = {{QStringLiteral("mnuAssign"), ui->tbrAssign},
                                                    {QStringLiteral("mnuStatus"), ui->tbrSS},
                                                    {QStringLiteral("mnuRegion"), ui->tbrRC}};
    for (const auto &[name, same] : popup) {
        // A popup entry triggers the toolbar's action, so both run one handler: mnuAssign fires
        // tbrAssign, which calls onToolbar with Assign and so reaches AssignLeads.
        QAction *entry = ui->leadGrid->Action(name);
        entry->setEnabled(true);
        connect(entry, &QAction::triggered, same, &QAction::trigger);
    }

    // The lead commands of the grid's popup menus.
    const auto command = [this](const char *name, const std::function<void()> &command) {
        // Entries are enabled here, in the constructor, and ApplyRoleMenus later disables those
        // the role may not use. The other order would bring them back.
        QAction *a = ui->leadGrid->Action(QString::fromLatin1(name));
        a->setEnabled(true);
        // The command is captured by copy, as the parameter refers to a function object that ends
        // with the call.
        connect(a, &QAction::triggered, this, [this, command] { Handle(command); });
    };
    // "Open" opens the selected lead, as opening its row does.
    command("mnuOpen", [this] {
        // An id of 0 would make OpenLead start a new lead, as onNewLead does, so it is not passed
        // on.
        if (const qint64 leadId = ui->leadGrid->SelectedLeadId())
            OpenLead(leadId);
    });
    command("mnuSendOnly", [this] { m_commands->ForwardToRep(); });
    command("mnuAssignSend", [this] { m_commands->AssignAndSend(); });
    // The argument says whether the mark is taken back: false sets it, for mnuRemove and
    // mnuMarkforDel alike, and true restores the lead. ArchiveLeads below reads its argument the
    // same way.
    command("mnuRemove", [this] { m_commands->SetDeletionMark(false); });
    command("mnuMarkforDel", [this] { m_commands->SetDeletionMark(false); });
    command("mnuRestoreDeletion", [this] { m_commands->SetDeletionMark(true); });
    command("mnuArchive", [this] { m_commands->ArchiveLeads(false); });
    command("mnuUnarchive", [this] { m_commands->ArchiveLeads(true); });
    command("mnuDeletePerm", [this] { m_commands->DeleteLeads(); });

    // These menu entries share Navigate with a click in the navigation list, but they do not move
    // the list's selection.
    connect(ui->mnuFollowups, &QAction::triggered, this,
            [this] { Navigate(QStringLiteral("CL"), QStringLiteral("Followups")); });
    connect(ui->mnuReports, &QAction::triggered, this,
            [this] { Navigate(QStringLiteral("RT"), QStringLiteral("Reports")); });
    QAction *printEntry = ui->leadGrid->Action(QStringLiteral("mnuPrintLead"));
    printEntry->setEnabled(true);
    connect(printEntry, &QAction::triggered, ui->tbrPR, &QAction::trigger);
    connect(ui->mnuActive, &QAction::triggered, this,
            [this] { Navigate(QStringLiteral("AL"), QStringLiteral("Active Leads")); });
    connect(ui->mnuInactive, &QAction::triggered, this,
            [this] { Navigate(QStringLiteral("DL"), QStringLiteral("Inactive Leads")); });
}

QListWidgetItem *SDIMain::NavigationItem(const QString &key) const
{
    for (int i = 0; i < ui->suiNav->count(); ++i) {
        if (ui->suiNav->item(i)->data(Qt::UserRole).toString() == key)
            return ui->suiNav->item(i);
    }
    return nullptr;
}

void SDIMain::HideEntry(QAction *action)
{
    if (!action)
        return;
    // Hidden means gone: a hidden entry's shortcut must not reach its command either.
    action->setVisible(false);
    action->setEnabled(false);
}

void SDIMain::HideNavigationItem(const QString &key)
{
    if (QListWidgetItem *item = NavigationItem(key)) {
        item->setHidden(true);
        // Taking the enabled flag away backs up the hiding, because onNavigationClick refuses an
        // entry without it.
        item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
}

// Takes away what the signed-in user's role may not use, starting from the full set the
// constructor made. It only hides and disables, so calling it again for another role would not
// bring anything back.
void SDIMain::ApplyRoleMenus()
{
    const long role = CurrentUser().Role();
    // The Outbox lists every rep's queued leads.
    if (role != RoleAdministrator)
        HideNavigationItem(QStringLiteral("OB"));
    // An administrator keeps the rest, and so does a role not named here, which loses the Outbox
    // alone.
    if (role != RoleManager && role != RoleSalesRep)
        return;
    const bool rep = role == RoleSalesRep;

    // The popup entries live in the lead grid, which shows the folder's menu.
    const auto popup = [this](const char *name) { return ui->leadGrid->Action(QString::fromLatin1(name)); };
    for (QAction *a : {popup("mnuAssign"), ui->mnuAssignments, popup("mnuAssignSend")})
        HideEntry(a);
    if (rep)
        HideEntry(ui->mnuCustomData);
    for (QAction *a : {ui->mnuEditRegionCodes, ui->mnuEnableLog, ui->mnuImport, ui->mnuLeadCampaigns,
                       ui->mnuLeadTypes, popup("mnuRegion"), ui->mnuReports, ui->mnuReps, ui->mnuSendLogFile,
                       popup("mnuSendOnly"), ui->mnuSettings, popup("mnuStatus"), ui->mnuWorkflow})
        HideEntry(a);
    // A whole menu goes with every entry in it, so none of their shortcuts stays alive.
    for (QMenu *menu : {ui->mnuTools, ui->mnuEdit}) {
        HideEntry(menu->menuAction());
        for (QAction *a : menu->actions())
            a->setEnabled(false);
    }

    if (rep) {
        HideEntry(ui->tbrEdit);
        HideEntry(ui->tbrAssign);
        ui->Toolbar1->removeAction(ui->tbrAssign);
        for (QAction *a : ui->Toolbar1->actions()) {
            if (a->isSeparator())
                HideEntry(a);
        }
    }

    HideNavigationItem(QStringLiteral("ST"));
    if (rep) {
        HideNavigationItem(QStringLiteral("RT"));
        HideNavigationItem(QStringLiteral("AV"));
    }
}

// Must run after sign-in, since it reads CurrentUser, and before any command that uses the lists,
// which do not exist until here. The order matters: roles, then lists, then the panes that point
// to them, then the first load, the poll, and last the mail engine. An error from the lists or the
// first load leaves the method before the window is marked ready.
void SDIMain::Load()
{
    ApplyRoleMenus();
    ClearLeadPane();
    setWindowTitle(QStringLiteral("Tarnwick"));

    bool pollByRole = false;
    switch (CurrentUser().Role()) {
    case RoleManager:
        ui->lblMainTitle0->setText(QStringLiteral("Manager Edition"));
        pollByRole = true;
        break;
    case RoleSalesRep:
        ui->lblMainTitle0->setText(QStringLiteral("Sales Edition"));
        pollByRole = true;
        break;
    case RoleAdministrator:
        ui->lblMainTitle0->setText(QStringLiteral("Manager's Edition"));
        break;
    default:
        break;
    }

    m_statuses = std::make_unique<Statuss>();
    m_reps = std::make_unique<Reps>();
    m_regions = std::make_unique<Regioncodes>();
    m_campaigns = std::make_unique<Leadcampaigns>();
    m_stages = std::make_unique<CurrStates>();

    m_stages->Load(CurrStates::All);
    m_campaigns->Load(Leadcampaigns::AllCampaigns, {});
    m_reps->Load(Reps::All);
    m_regions->Load(Regioncodes::All);
    m_statuses->Load(Statuss::All);

    ShowMailReady();

    SetSplitterPos(ui->asMain, 16);
    SetSplitterPos(ui->asLeft, 65);
    SetSplitterPos(ui->asLeads, 40);
    ui->asLeadsStack0->setCurrentWidget(ui->picGridEXMain);
    ui->asLeadsStack1->setCurrentWidget(ui->Picture1);

    m_leads = std::make_unique<Leads>();
    m_followups = std::make_unique<Leadfollowups>();
    m_followupsPane = new FollowupsPane(
        {this, ui->pvCal, ui->SGGrid1, ui->mnuFollowup, ui->mnuViewFollowup, ui->mnuFollowupOpen}, *m_followups,
        [this](qint64 leadId) {
            // As from the grid: not while a command of this window is under way, nor while a
            // job runs that keeps lead opening waiting.
            if (!JobRunner::Instance().IsAllowed(QStringLiteral("mnuOpen")))
                return;
            OpenLead(leadId);
        },
        [this](const QString &title) { ui->lblLeadsTitle0->setText(title); });
    ui->rptPane->SetUpReportList();
    m_about = std::make_unique<frmAbout>(this);
    // The grid and the panels get bare pointers to the lists, which this window goes on owning
    // until Unload frees them.
    ui->leadGrid->SetLeads(m_leads.get());
    ui->leadGrid->SetDetailPanel(ui->sui1);
    ui->sui1->SetLeads(m_leads.get());
    // This has to come before RefreshRepStats, which reloads the same collection by role:
    // afterwards m_reps holds a manager's team, or a sales rep alone, instead of all the reps
    // loaded above.
    ui->suiReps->SetReps(m_reps.get());

    RefreshRepStats();
    m_panels[4]->clear();
    // LoadLeads takes no argument and goes by the grid's current folder, so that is set first.
    ui->leadGrid->SetCurrentFolder(Leads::FolderActive);
    LoadLeads();
    // Started once the first load has noted where the poll begins.
    if (pollByRole)
        ui->leadGrid->StartPoll();
    ui->lblMainTitle1->setText(QStringLiteral("Leads (ALL)"));
    SetMainWindowReady(true);
    if (QWidget *splash = SplashWindow())
        splash->hide();

    // The job runner disables what a running job would disturb, after the roles had their say.
    JobRunner &runner = JobRunner::Instance();
    // Only named actions are registered, as the runner is asked about commands by name, such as
    // mnuOpen.
    for (QAction *action : findChildren<QAction *>())
        if (!action->objectName().isEmpty())
            runner.AddCommand(action);

    // From here on the window is complete; the mail engine is an extra it can do without.
    // It lives on the job runner's thread, which keeps its connection for the window's life.
    try {
        const QString connection = InstallSettings::BuildConnectionString();
        runner.RunBlocking([this, connection] {
            m_mail = std::make_unique<MailUtil>();
            m_mail->SetServerString(connection);
        });
        // The hook keeps a bare pointer to the engine, so ReleaseMailEngine clears it before the
        // engine is destroyed.
        runner.SetStopHook([mail = m_mail.get()](bool stop) { mail->Stop(stop); });
        // Quick calls on this thread (and tests) find the engine's database too.
        m_mail->SetServerString(connection);
    } catch (const TwError &e) {
        // If the engine was never made, this finds m_mail empty and does nothing. The window works
        // on with m_mail null, and OpenLead passes that null along.
        ReleaseMailEngine();
        MessageService::ShowError(this, e);
    }
}

// The percentage is the first pane's share: 16 gives the sizes 160 and 840, and 40 gives 400 and
// 600. It must lie between 0 and 100, or one of the sizes turns negative.
void SDIMain::SetSplitterPos(QSplitter *splitter, int percent)
{
    // Sizes are taken as proportions when the splitter has not been laid out yet.
    splitter->setSizes({percent * 10, (100 - percent) * 10});
}

// Mode 0 shows the first pane alone, 1 the second alone and 2 both.
void SDIMain::SetViewMode(int mode)
{
    ui->asLeadsPane0->setVisible(mode != 1);
    ui->asLeadsStack1->setVisible(mode != 0);
}

// Runs a command with its errors shown through Guard. A command that comes in while a window
// command is under way, such as a click handled during a reload, is dropped and not kept for
// later. The handler has run by the time this returns, so callers may capture their locals by
// reference.
void SDIMain::Handle(const std::function<void()> &handler)
{
    if (JobRunner::Instance().InWindowCommand())
        return;
    MessageService::Guard(this, handler);
}

// Sorts a click by the first two letters of the entry's key. ST and EV open a dialog and leave the
// panes as they are, RO does nothing, and the others go to Navigate.
void SDIMain::onNavigationClick(QListWidgetItem *item)
{
    if (!item || !(item->flags() & Qt::ItemIsEnabled))
        return;
    const QString fullKey = item->data(Qt::UserRole).toString();
    const QString k = fullKey.left(2);
    if (k == QLatin1String("RO"))
        return;
    if (k == QLatin1String("ST")) {
        Handle([this] { EditUserProfile(); });
        return;
    }
    if (k == QLatin1String("EV")) {
        Handle([this] { ShowMailLog(); });
        return;
    }
    if (k == QLatin1String("RP")) {
        QString rest = fullKey;
        Navigate(QStringLiteral("RP"), rest.remove(QStringLiteral("RP")));
        return;
    }
    Navigate(k, item->text());
}

// ShowPane comes first because Parsekey refines what it set: for AL the title goes from Leads to
// Leads (ALL). If loading then fails, the pane has already changed when the error is shown.
void SDIMain::Navigate(const QString &key, const QString &caption)
{
    Handle([&] {
        ShowPane(key);
        Parsekey(key, caption);
    });
}

// Arranges panes, toolbar and title for a key but loads no leads, which is Parsekey's part. A key
// not named here gets the lead grid, which is how AL, DL and AV are served. Nothing is reset
// beforehand, so a new branch has to set the view mode, the stack pages and the title itself.
void SDIMain::ShowPane(const QString &key)
{
    if (key == QLatin1String("OB")) {
        ui->Toolbar1->setEnabled(false);
        SetViewMode(0);
        ui->asLeadsStack0->setCurrentWidget(ui->picOutbox);
        ui->lblMainTitle1->setText(QStringLiteral("Outbox"));
    } else if (key == QLatin1String("RT")) {
        ui->Toolbar1->setEnabled(false);
        SetSplitterPos(ui->asLeads, 20);
        SetViewMode(1);
        ui->asLeadsStack1->setCurrentWidget(ui->picReport);
        ui->lblMainTitle1->setText(QStringLiteral("Reports"));
        if (ui->lblLeadsTitle0->text().isEmpty())
            ui->lblLeadsTitle0->setText(LongDate(QDate::currentDate()));
    } else if (key == QLatin1String("EM")) {
        SetSplitterPos(ui->asLeads, 20);
        SetViewMode(1);
        ui->asLeadsStack1->setCurrentWidget(ui->picLog);
        ui->lblMainTitle1->setText(QStringLiteral("Email Monitor"));
    } else if (key == QLatin1String("CL")) {
        ui->Toolbar1->setEnabled(false);
        SetSplitterPos(ui->asLeads, 75);
        SetViewMode(2);
        ui->asLeadsStack0->setCurrentWidget(ui->Picture3);
        ui->asLeadsStack1->setCurrentWidget(ui->picTask);
        ui->lblMainTitle1->setText(QStringLiteral("Followups"));
        if (ui->lblLeadsTitle0->text().isEmpty())
            ui->lblLeadsTitle0->setText(LongDate(QDate::currentDate()));
        m_followupsPane->DisplayFollowups(m_followupsPane->CurrentDate());
    } else {
        ui->Toolbar1->setEnabled(true);
        SetViewMode(2);
        SetSplitterPos(ui->asLeads, 40);
        ui->asLeadsStack0->setCurrentWidget(ui->picGridEXMain);
        ui->asLeadsStack1->setCurrentWidget(ui->Picture1);
        ui->lblMainTitle1->setText(QStringLiteral("Leads"));
    }
}

void SDIMain::Parsekey(const QString &key, const QString &caption)
{
    Q_UNUSED(caption);
    WaitCursor busy;
    try {
        if (key == QLatin1String("AL")) {
            ui->leadGrid->SetCurrentFolder(Leads::FolderActive);
            LoadLeads();
            ui->lblMainTitle1->setText(QStringLiteral("Leads (ALL)"));
        } else if (key == QLatin1String("AV")) {
            ui->leadGrid->SetCurrentFolder(Leads::FolderArchive);
            LoadLeads();
            ui->lblMainTitle1->setText(QStringLiteral("Archive"));
        } else if (key == QLatin1String("DL")) {
            ui->leadGrid->SetCurrentFolder(Leads::FolderDeleted);
            LoadLeads();
            ui->lblMainTitle1->setText(QStringLiteral("Leads (Deleted)"));
        } else if (key == QLatin1String("OB")) {
            // The folder must be set before the fill, since FillOutboxGrid writes the item count
            // only when the current folder is FolderNonSystem.
            ui->leadGrid->SetCurrentFolder(Leads::FolderNonSystem);
            FillOutboxGrid();
        } else {
            // The other keys have no lead list, so the grid is emptied and no lead chosen earlier
            // stays there for a command to act on.
            ui->lblLeadsTitle0->clear();
            ClearLeadPane();
            m_panels[4]->clear();
        }
    } catch (const TwError &e) {
        // The error is raised anew with its number and text kept and this method as its source;
        // RefreshLeads does the same.
        throw TwError(e.number(), QStringLiteral("Parsekey"), e.description());
    }
}

// Holds the poll and marks a window command for as long as the load lasts. Both objects must stay
// named locals: they end with the method, also when the load throws, while an unnamed one would
// end at once and leave the load uncovered. UpdateView works the same way.
void SDIMain::LoadLeads()
{
    LeadGrid::PollPause pause(ui->leadGrid);
    JobRunner::WindowCommand busy;
    ui->leadGrid->LoadLeads();
}

void SDIMain::UpdateView()
{
    LeadGrid::PollPause pause(ui->leadGrid);
    JobRunner::WindowCommand busy;
    ui->leadGrid->UpdateView();
}

void SDIMain::RefreshRepStats()
{
    ui->suiReps->RefreshRepStats();
}

void SDIMain::ClearLeadPane()
{
    ui->leadGrid->Model()->Clear();
}

int SDIMain::CurrentFolder() const
{
    return ui->leadGrid->CurrentFolder();
}

LeadGrid *SDIMain::Grid() const
{
    return ui->leadGrid;
}

// The leads come first, so when they fail to load the statistics keep their old figures.
void SDIMain::RefreshLeads()
{
    try {
        LoadLeads();
        RefreshRepStats();
    } catch (const TwError &e) {
        throw TwError(e.number(), QStringLiteral("RefreshLeads"), e.description());
    }
}

void SDIMain::onToolbar(const QString &key)
{
    Handle([&] {
        if (key == QLatin1String("RCV"))
            m_commands->ReceiveLeads();
        else if (key == QLatin1String("AN"))
            OpenLead(0);
        else if (key == QLatin1String("SH"))
            m_commands->FindLead();
        else if (key == QLatin1String("Assign"))
            m_commands->AssignLeads();
        else if (key == QLatin1String("RM"))
            m_commands->SetDeletionMark(false);
        else if (key == QLatin1String("PR"))
            m_commands->PrintLead();
        // "Open" and "Edit" have no click action of their own; the others are disabled
        // until their commands exist.
    });
}

// Sets up the Outbox table once; its rows come later, through FillOutboxGrid, when the user goes
// there. The columns get fixed widths first, and some are then widened to suit the font in use.
void SDIMain::SetUpOutbox()
{
    m_outbox = new OutboxModel(this);
    m_outbox->SetImages(Envelope(true, false), QIcon(), Envelope(true, true));
    QTableView *grid = ui->sgOB;
    grid->setModel(m_outbox);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setAlternatingRowColors(true);
    grid->setWordWrap(false);
    grid->verticalHeader()->setFixedWidth(Twips(330));
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setHighlightSections(false);
    // The widths are in twips, one for each column in the model's order: 1995 makes 133 pixels and
    // 3000 makes 200.
    const int widths[OutboxModel::ColumnCount] = {305, 1995, 1905, 1905, 795, 2400, 3000};
    for (int c = 0; c < OutboxModel::ColumnCount; ++c)
        grid->setColumnWidth(c, Twips(widths[c]));
    // Dates and the heading "Attempts" are never cut, whatever the font.
    const QFontMetrics metrics(grid->font());
    // With a header margin of 4 this comes to 16 pixels. A date text 130 wide then needs 146, so a
    // column of 127 grows to 146, while one that is already wider keeps its width.
    const int margin = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin) + 8;
    for (int c : {int(OutboxModel::ColSent), int(OutboxModel::ColLastAttempt)})
        grid->setColumnWidth(c, std::max(grid->columnWidth(c),
                                         metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + margin));
    grid->setColumnWidth(OutboxModel::ColAttempts,
                         std::max(grid->columnWidth(OutboxModel::ColAttempts),
                                  metrics.horizontalAdvance(QStringLiteral("Attempts")) + margin));
    grid->horizontalHeader()->setStretchLastSection(true);
}

void SDIMain::FillOutboxGrid()
{
    WaitCursor busy;
    m_outbox->Load();
    // The title belongs to whichever pane is on show, so the count is written only while the
    // Outbox is the current folder.
    if (CurrentFolder() == Leads::FolderNonSystem)
        ui->lblLeadsTitle0->setText(QString::number(m_outbox->rowCount()) + QStringLiteral(" item(s)"));
}

// Opens a lead, or a new one for id 0, and reloads grid and statistics when LeadOpener returns
// true. The lists are dereferenced here, so Load must have made them and Unload must not have run.
// The mail engine may be null when it could not be started.
void SDIMain::OpenLead(qint64 leadId)
{
    const LeadOpener::Lists lists{*m_leads, *m_reps, *m_regions, *m_statuses, *m_campaigns};
    if (LeadOpener::OpenLead(this, leadId, lists, m_mail.get()))
        RefreshLeads();
}

// Does the work of Handle itself, with the same check for a window command, because it shows an
// error in a box with the program's title and the description alone.
void SDIMain::onNewLead()
{
    if (JobRunner::Instance().InWindowCommand())
        return;
    try {
        OpenLead(0);
    } catch (const TwError &e) {
        MessageService::Critical(this, QStringLiteral("Tarnwick"), e.description());
    }
}

// Takes the mail engine down and may be called again, as it returns when m_mail is empty. The
// order is fixed: ask the job to stop, wait until it has, close this thread's connection, then
// close the other one and destroy the engine on the runner's thread. Destroying it earlier would
// take it from under a running job.
void SDIMain::ReleaseMailEngine()
{
    if (!m_mail)
        return;
    JobRunner &runner = JobRunner::Instance();
    runner.Cancel();
    runner.SetStopHook({});
    m_mail->Quit();
    // A job still running on the engine ends at its next step before the engine goes.
    runner.WaitForStop();
    // The engine's connection belongs to the runner's thread and is closed there.
    m_mail->SetServerString(QString()); // this thread's engine connection
    runner.RunBlocking([this] {
        m_mail->SetServerString(QString());
        m_mail.reset();
    });
}

void SDIMain::ShowMailReady()
{
    SetMailStatus(style()->standardIcon(QStyle::SP_DialogApplyButton), QString());
}

void SDIMain::ShowMailSearching()
{
    SetMailStatus(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Searching for leads.."));
}

void SDIMain::MailError()
{
    SetMailStatus(style()->standardIcon(QStyle::SP_MessageBoxWarning), QStringLiteral("Error/Warning"));
}

void SDIMain::SetMailStatus(const QIcon &picture, const QString &text)
{
    m_mailPicture->setPixmap(picture.pixmap(16, 16));
    m_panels[5]->setText(text);
}

void SDIMain::ReloadRegionCodes()
{
    m_regions->Load(Regioncodes::All);
}

void SDIMain::ShowMailLog()
{
    frmLog dlg(this);
    dlg.exec();
}

// Sees the events of the mail text and its picture, where SetUpStatusBar installed it. Returning
// true ends the double-click here; other events go on to the base class.
bool SDIMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && (watched == m_panels[5] || watched == m_mailPicture)) {
        Handle([this] { ShowMailLog(); });
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void SDIMain::EditUserProfile()
{
    frmSettings dlg(this);
    dlg.exec();
}

// Only asks and calls close; closeEvent then deals with a running job and may still refuse.
void SDIMain::onExit()
{
    if (MessageService::Show(this, {QMessageBox::NoIcon, QStringLiteral("Confirmation"),
                                    QStringLiteral("Are you sure you wish to close Tarnwick"),
                                    QMessageBox::Yes | QMessageBox::No})
        == QMessageBox::Yes)
        close();
}

void SDIMain::onCompact()
{
    Handle([&] {
        if (MessageService::Show(this, {QMessageBox::Information, QStringLiteral("Confirmation"),
                                        QStringLiteral("Are you sure you wish to Compact the Database?"),
                                        QMessageBox::Yes | QMessageBox::No})
            != QMessageBox::Yes)
            return;
        InstallSettings::SetCompactFlag(false);
        MessageService::Information(
            this, QStringLiteral("Compact and Repair Complete"),
            QStringLiteral("You must close and reopen the application for the Compact and Repair to take effect."));
        // This close also goes through closeEvent, so a running job can still hold it up.
        close();
    });
}

void SDIMain::onEnableLog()
{
    // The action toggled its own check mark already.
    const QString value = ui->mnuEnableLog->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    UserSettings::Save(UserSettings::Setting::MailLogDebug, value);
}

void SDIMain::onSendLogFile()
{
    Handle([&] {
        QFile log(InstallSettings::DebugLogPath());
        if (!log.exists()) {
            MessageService::Show(this, {QMessageBox::NoIcon, QStringLiteral("Tarnwick"),
                                        QStringLiteral("Debug Log does not exist. \nPlease check the Enable Log "
                                                       "File menu prior to setting this option."),
                                        QMessageBox::Ok});
            return;
        }
        frmTechSupport dlg(this);
        dlg.m_filetext = DebugLogTail::Read(log.fileName()).text;
        dlg.exec();
    });
}

void SDIMain::onLocalHelp()
{
    // The page ships with the program; when it cannot be shown the user is told why.
    try {
        const QString page = HelpPage::Find();
        // A false from openUrl is turned into an error, so it reaches the same box as one raised
        // while finding the page.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
            throw TwError(TwErr::Fail, QStringLiteral("mnuLocalHelp"),
                          QStringLiteral("The help page %1 could not be opened: no program to show web pages is "
                                         "set up on this computer.")
                              .arg(QDir::toNativeSeparators(page)));
    } catch (const TwError &e) {
        MessageService::Critical(this, QStringLiteral("Tarnwick"), e.description());
    }
}

void SDIMain::onAbout()
{
    // The box exists from Load to Unload; before and after that there is nothing to show.
    if (!m_about)
        return;
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void SDIMain::onWebHelp()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kWebHelpAddress)));
}

// The inner block ends the dialog before the campaigns are read again. They are reloaded whether
// or not the user changed anything, and UpdateView then brings the grid up to date with the new
// list. Region and status codes are handled the same way.
void SDIMain::onLeadCampaigns()
{
    Handle([&] {
        {
            frmLeadCampaign dlg(this);
            dlg.exec();
        }
        m_campaigns->Load(Leadcampaigns::AllCampaigns, {});
        UpdateView();
    });
}

void SDIMain::onCustomData()
{
    Handle([&] {
        frmCustomColumn dlg(this);
        dlg.exec();
    });
}

void SDIMain::onRegionCodes()
{
    Handle([&] {
        {
            frmRegion dlg(this);
            dlg.exec();
        }
        ReloadRegionCodes();
        UpdateView();
    });
}

// Unlike the campaign, region and status dialogs, this one leads to a reload only when it was not
// cancelled, which is read while the dialog still exists. All reps are loaded first, then
// RefreshRepStats loads the same collection again for the manager, sales rep or administrator
// role, so that result is what stays.
void SDIMain::onUsers()
{
    Handle([&] {
        bool saved = false;
        {
            frmRep dlg(this);
            dlg.exec();
            saved = !dlg.IsCancelled();
        }
        if (!saved)
            return;
        m_reps->Load(Reps::All);
        RefreshRepStats();
    });
}

void SDIMain::onStatusEdit()
{
    Handle([&] {
        {
            frmStatus dlg(this);
            dlg.exec();
        }
        m_statuses->Load(Statuss::All);
        UpdateView();
    });
}

// The user's choice is read back from GridSettings and not from the dialog, which is gone by then.
void SDIMain::SortGroupLeads()
{
    {
        frmSort dlg(this);
        dlg.exec();
    }
    // "[None]" ungroups the grid; a stored choice regroups it.
    if (GridSettings::Stored() == GridSettings::NoGrouping)
        ui->leadGrid->Grouping()->SetGroupColumn(GroupingModel::NoGroup);
    ui->leadGrid->ApplyGrouping();
    UpdateView();
}

// LeadsToSend is read before the dialog ends. The leads are reloaded before the queue is sent, so
// the grid is up to date without waiting for the mail.
void SDIMain::onTextImport()
{
    Handle([&] {
        bool send = false;
        {
            frmImportText dlg(this);
            dlg.exec();
            send = dlg.LeadsToSend();
        }
        RefreshLeads();
        // The import's end message told what was placed into the Outbox; now it goes.
        if (send)
            m_commands->SendLeadQueue(JobRunner::Job::AssignAndSend);
    });
}

// There are three ways out: refuse when the user says no, put the close off while the runner is
// busy, or unload and accept. A close put off for a job is ignored now and made again by
// ClosePending once the job has ended.
void SDIMain::closeEvent(QCloseEvent *event)
{
    // A close that arrives while a job runs asks whether to stop it; the window then waits
    // for the job to stop at its next step (the engine it runs on must outlive it) and
    // closes. A close during a reload waits for the reload.
    JobRunner &runner = JobRunner::Instance();
    // The flag keeps a second close, made while the first still waits, from asking the question
    // again.
    if (runner.IsRunning() && !m_closePending) {
        // The question uses the caption without its last two characters, so a job's caption must
        // have at least two.
        const QString caption = JobRunner::Caption(*runner.Running());
        if (MessageService::Show(this, {QMessageBox::Question, QStringLiteral("Confirmation"),
                                        QStringLiteral("This work is still running: %1\nDo you wish to stop it and "
                                                       "close Tarnwick?")
                                            .arg(caption.chopped(2)),
                                        QMessageBox::Yes | QMessageBox::No})
            != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        m_closePending = true;
        runner.Cancel();
    }
    // Cancel only asks for the stop, so a job may well be running still; the event is then ignored
    // and the window stays open until the job ends.
    if (runner.IsBusy()) {
        m_closePending = true;
        event->ignore();
        return;
    }
    Unload();
    event->accept();
}

// Runs from the event loop after a job has ended. If the runner is busy again by then, the flag
// stays set and the end of the next job tries once more. The flag is cleared before close, so that
// closeEvent treats it as a new close.
void SDIMain::ClosePending()
{
    if (m_closePending && !JobRunner::Instance().IsBusy()) {
        m_closePending = false;
        close();
    }
}

// Does its work once, however many closes arrive. The flag is set before anything else, so the
// delayed statistics refresh sees it and stays away, and the poll stops before the leads are
// freed. The lists go last, after the mail engine has been released.
void SDIMain::Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    ui->leadGrid->StopPoll();

    // Each step runs even when an earlier one failed, so the program still ends cleanly.
    MessageService::Guard(this, [] {
        UserSettings::Save(UserSettings::Setting::EngineQuit, QStringLiteral("1"));
    });
    MessageService::Guard(this, [] { MailLog::Clear(); });
    frmMailReport::CloseAll();
    CloseConnection();
    ReleaseCurrentGeneralinfo();
    ReleaseMailEngine();

    // The grid and the panels were given bare pointers to some of these lists, so nothing may load
    // or refresh them from here on.
    m_about.reset();
    m_followups.reset();
    m_stages.reset();
    m_reps.reset();
    m_statuses.reset();
    m_regions.reset();
    m_leads.reset();
    m_campaigns.reset();
}
