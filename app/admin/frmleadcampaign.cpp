/*
 * Edits ad campaigns and their cost periods through a Leadcampaigns collection keyed by lead code.
 * The hidden lblID holds the stored code of the campaign in the fields: empty means a campaign not
 * yet created, otherwise it is the key by which saving, the cost grid and the cost buttons find
 * their campaign. Picking a list entry fills the fields and loads the periods. Saving creates or
 * edits the row, passes the region to the leads, and the save buttons then reload the list. Period
 * changes are written at once, without waiting for a campaign save.
 */
#include "frmleadcampaign.h"

#include "currencybox.h"
#include "datebox.h"
#include "frmleadcampedit.h"
#include "leads.h"
#include "messageservice.h"
#include "regioncodes.h"
#include "ui_frmleadcampaign.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QScopeGuard>

namespace {

// ColID is hidden from the user and carries each period's ID as text; SelectedPeriod reads it back
// as the key into the cost collection.
enum CostColumn { ColFrom = 0, ColTo = 1, ColCost = 2, ColID = 3 };

QString DateText(const QDateTime &d)
{
    return QLocale().toString(d.date(), QLocale::ShortFormat);
}

// Period dates carry no time of day: a picked 5 March becomes 5 March 00:00, for the last day as
// well as the first.
QDateTime DayStart(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

} // namespace

frmLeadCampaign::frmLeadCampaign(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::frmLeadCampaign>())
{
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ui->lblID->hide();
    ui->SGGrid1->setColumnHidden(ColID, true);
    ui->SGGrid1->setWordWrap(false);
    ui->SGGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->SGGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    // Wraps a member handler so that it runs inside MessageService::Guard. The inner lambda copies
    // the handler pointer because it outlives this constructor. It takes no arguments, so the
    // clicked item or cell is dropped and the handlers read the current selection instead.
    const auto guarded = [this](void (frmLeadCampaign::*handler)()) {
        return [this, handler] { MessageService::Guard(this, [&] { (this->*handler)(); }); };
    };
    connect(ui->lstCamp, &QListWidget::itemClicked, this, guarded(&frmLeadCampaign::onShowCampaign));
    connect(ui->tlbAdd, &QAbstractButton::clicked, this, guarded(&frmLeadCampaign::onAdd));
    connect(ui->tlbRemove, &QAbstractButton::clicked, this, guarded(&frmLeadCampaign::onRemove));
    connect(ui->tlbSaveClose, &QAbstractButton::clicked, this, guarded(&frmLeadCampaign::onSaveClose));
    connect(ui->tlbSaveAdd, &QAbstractButton::clicked, this, guarded(&frmLeadCampaign::onSaveAdd));
    // The title bar's close box is not always at hand (a first-run step): a button ends the window too.
    connect(ui->cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->cmdAdd, &QAbstractButton::clicked, this, guarded(&frmLeadCampaign::onAddCost));
    connect(ui->cmdRemove, &QAbstractButton::clicked, this, guarded(&frmLeadCampaign::onRemoveCost));
    connect(ui->SGGrid1, &QTableWidget::cellDoubleClicked, this, guarded(&frmLeadCampaign::onEditCost));

    // Loading has no handler of its own: a failure reaches the opener.
    ui->lbl1->setText(QStringLiteral("Lead Campaigns are used to list any advertising or external sources for each type of your leads.")
                      + QStringLiteral(" This allows you to determine the cost effectiveness as well as the success of the source.")
                      + QStringLiteral("\n"));
    m_campaigns = std::make_unique<Leadcampaigns>();
    LoadCampaigns();
    QStringList sources{QStringLiteral("Newspaper"), QStringLiteral("Magazine"), QStringLiteral("Fax Broadcast"),
                        QStringLiteral("Email Broadcast"), QStringLiteral("Television"),
                        QStringLiteral("Personal Referral"), QStringLiteral("Internet"), QStringLiteral("Billboard"),
                        QStringLiteral("Radio"), QStringLiteral("Other"), QStringLiteral("Telemarketing")};
    sources.sort();
    ui->cboLeadSource->addItems(sources);
    // Filling an empty combo box selects its first entry. Setting -1 undoes that, so Save can tell
    // that no source was chosen.
    ui->cboLeadSource->setCurrentIndex(-1);
    LoadRegions();
    EnableFields(false);
}

frmLeadCampaign::~frmLeadCampaign() = default;

// Save writes this fixed date into the campaign row's own start and end, since the real dates
// belong to the cost periods.
QDateTime frmLeadCampaign::NoDate()
{
    return QDateTime(QDate(1902, 1, 1), QTime(0, 0));
}

void frmLeadCampaign::LoadCampaigns()
{
    ui->lstCamp->clear();
    m_campaigns->Load(Leadcampaigns::EditableCampaigns, {});
    for (const auto &campaign : *m_campaigns)
        ui->lstCamp->addItem(campaign->LeadCode());
    if (ui->lstCamp->count() == 0) {
        ResetCosts();
        return;
    }
    // The campaign still in the fields keeps working on its stored periods.
    const QString shown = ui->lblID->text();
    if (!shown.isEmpty() && m_campaigns->Contains(shown)) {
        m_campaigns->Item(shown)->LoadCosts();
        // The match covers the whole text but ignores case. Making the entry current does not emit
        // itemClicked, so onShowCampaign does not run and the fields keep what they show.
        const QList<QListWidgetItem *> found = ui->lstCamp->findItems(shown, Qt::MatchFixedString);
        if (!found.isEmpty())
            ui->lstCamp->setCurrentItem(found.first());
    }
}

void frmLeadCampaign::LoadRegions()
{
    ui->cboRegions->clear();
    Regioncodes regions;
    regions.Load(Regioncodes::All, {});
    QStringList codes;
    for (const auto &region : regions)
        codes << region->regioncode();
    codes.sort();
    ui->cboRegions->addItems(codes);
    ui->cboRegions->setCurrentIndex(-1);
}

// The cost buttons are switched here too, so a caller preparing a new campaign must call
// ResetCosts afterwards to turn them off again.
void frmLeadCampaign::EnableFields(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(ui->txtLeadCode), static_cast<QWidget *>(ui->cboLeadSource),
                       static_cast<QWidget *>(ui->cboRegions), static_cast<QWidget *>(ui->lblDescription),
                       static_cast<QWidget *>(ui->lblLeadSource), static_cast<QWidget *>(ui->cmdAdd),
                       static_cast<QWidget *>(ui->cmdRemove)})
        w->setEnabled(on);
}

void frmLeadCampaign::ClearForm()
{
    ui->txtLeadCode->clear();
    // Emptying the stored code is what makes the next Save create a campaign instead of editing
    // the last one shown.
    ui->lblID->clear();
    ui->cboLeadSource->setCurrentIndex(-1);
    ui->cboRegions->setCurrentIndex(-1);
}

void frmLeadCampaign::ShowCosts(LeadCampCosts &costs)
{
    ui->SGGrid1->setRowCount(0);
    ui->SGGrid1->setRowCount(costs.Count());
    int row = 0;
    for (const auto &period : costs) {
        const auto cell = [](const QString &text) {
            auto *item = new QTableWidgetItem(text);
            // Leaving out the editable flag keeps a double click from opening a cell editor; it
            // opens the period dialog through onEditCost instead.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            return item;
        };
        ui->SGGrid1->setItem(row, ColFrom, cell(DateText(period->Dateofcampaignstart())));
        ui->SGGrid1->setItem(row, ColTo, cell(DateText(period->Dateofcampaignend())));
        QTableWidgetItem *cost = cell(CurrencyBox::Format(period->Costofcampaign()));
        cost->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ui->SGGrid1->setItem(row, ColCost, cost);
        ui->SGGrid1->setItem(row, ColID, cell(QString::number(period->ID())));
        ++row;
    }
    ui->SGGrid1->setEnabled(row > 0);
}

void frmLeadCampaign::ResetCosts()
{
    ui->cmdAdd->setEnabled(false);
    ui->cmdRemove->setEnabled(false);
    ui->SGGrid1->setRowCount(0);
    ui->SGGrid1->setEnabled(false);
}

// Needs lblID to name a campaign in the collection. Callers make sure it is not empty first,
// either directly or through a successful SelectedPeriod.
Leadcampaign &frmLeadCampaign::CurrentCampaign() const
{
    return *m_campaigns->Item(ui->lblID->text());
}

bool frmLeadCampaign::AskPeriod(frmLeadCampEdit &dlg)
{
    dlg.exec();
    return !dlg.m_IsCancelled();
}

void frmLeadCampaign::onShowCampaign()
{
    EnableFields(true);
    ClearForm();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Puts the cursor back on each way out: the early return, the normal end and an exception from
    // loading the periods.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    const QListWidgetItem *entry = ui->lstCamp->currentItem();
    if (!entry || !entry->isSelected())
        return;
    const auto campaign = m_campaigns->Item(entry->text());
    ui->txtLeadCode->setText(campaign->LeadCode());
    ui->lblID->setText(campaign->LeadCode());
    // A stored source that is not in the fixed list gives index -1, which leaves the box blank,
    // and Save then refuses until one is chosen.
    ui->cboLeadSource->setCurrentIndex(
        ui->cboLeadSource->findText(campaign->Leadsource(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    // A campaign without a region shows the first code in sorted order, or a blank box when there
    // are no codes. A code that is not listed also leaves the box blank.
    if (campaign->Regioncode().isEmpty())
        ui->cboRegions->setCurrentIndex(ui->cboRegions->count() > 0 ? 0 : -1);
    else
        ui->cboRegions->setCurrentIndex(
            ui->cboRegions->findText(campaign->Regioncode(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    campaign->LoadCosts();
    ShowCosts(campaign->CostObject());
}

void frmLeadCampaign::onAdd()
{
    ClearForm();
    EnableFields(true);
    // Must follow EnableFields, which has just enabled the cost buttons: a campaign that is not
    // stored yet has no code to attach a period to.
    ResetCosts();
    ui->txtLeadCode->setFocus();
}

bool frmLeadCampaign::Save()
{
    const auto refuse = [this](const QString &text) {
        MessageService::Critical(this, QStringLiteral("Can NOT save record"), text);
        return false;
    };
    if (ui->txtLeadCode->text().isEmpty())
        return refuse(QStringLiteral("Please enter a Description for this Lead Campaign"));
    if (ui->cboLeadSource->currentIndex() < 0)
        return refuse(QStringLiteral("Please enter a Source for this Lead Campaign"));
    if (ui->cboRegions->currentIndex() < 0)
        return refuse(QStringLiteral("Please select a Region Code value for this Lead Campaign"));

    const QString description = ui->txtLeadCode->text().trimmed();
    const QString source = ui->cboLeadSource->currentText();
    const QString region = ui->cboRegions->currentText();
    try {
        // An empty stored code means create; anything else edits the campaign found under that
        // code, even if the description field now reads differently.
        if (ui->lblID->text().isEmpty()) {
            const auto campaign = m_campaigns->Create(0, NoDate(), NoDate(), description, source, region, true);
            ApplyRegionToLeads(region, campaign->LeadCode());
            // Set before the period is asked for, so that if storing the period fails, the next
            // Save edits this campaign instead of creating it a second time.
            ui->lblID->setText(campaign->LeadCode());
            // The first period is asked for at once, but the user may give it later (the
            // cost may not be known yet): Cancel leaves the campaign without one.
            frmLeadCampEdit dlg(this);
            if (AskPeriod(dlg)) {
                // The last day is passed ahead of the first day here, and onAddCost uses the same
                // order; keep it when changing either call.
                campaign->CostObject().Create(dlg.pvCost()->Value(), DayStart(dlg.pvTo()->Value()),
                                              DayStart(dlg.pvFrom()->Value()), campaign->LeadCode(), 0, true);
                ShowCosts(campaign->CostObject());
            }
            ui->cmdAdd->setEnabled(true);
            ui->cmdRemove->setEnabled(true);
        } else {
            // Found under the old code, before Edit changes it. With "Spring" stored and "Spring
            // Fair" typed, the lookup uses "Spring".
            Leadcampaign &campaign = CurrentCampaign();
            campaign.setCostofcampaign(0);
            campaign.setDateofcampaignend(NoDate());
            campaign.setDateofcampaignstart(NoDate());
            campaign.setLeadsource(source);
            campaign.setRegioncode(region);
            // The database carries a new description to the periods, leads, maps and rules.
            campaign.Edit(description);
            // Runs after Edit and asks the campaign for its code again, so the region goes to the
            // leads under the code it has after the change.
            ApplyRegionToLeads(region, campaign.LeadCode());
            // An edited campaign leaves the fields, so the list reload that follows has nothing to
            // select again. A newly created one stays in them, ready for more periods.
            ClearForm();
            ResetCosts();
        }
    } catch (const TwError &e) {
        // Keeps the error number and names Save as the place, then lets the error travel on to the
        // Guard around the button's handler.
        throw e.rethrownAs(e.number(), QStringLiteral("Save"));
    }
    return true;
}

void frmLeadCampaign::ApplyRegionToLeads(const QString &region, const QString &code)
{
    Leads().UpdateAdCampaign(region, code);
}

void frmLeadCampaign::onSaveClose()
{
    Save();
    LoadCampaigns();
}

void frmLeadCampaign::onSaveAdd()
{
    // A refused save stops here, so what the user typed stays in the fields to be corrected.
    if (!Save())
        return;
    LoadCampaigns();
    // Comes after the reload, which may have selected the campaign just created. Clearing the
    // stored code makes the next save start another campaign.
    ClearForm();
    EnableFields(true);
    ResetCosts();
    ui->txtLeadCode->setFocus();
}

void frmLeadCampaign::onRemove()
{
    const QListWidgetItem *entry = ui->lstCamp->currentItem();
    if (!entry || !entry->isSelected())
        return;
    // Removal goes by the entry selected in the list, not by the campaign in the fields.
    const QString description = entry->text();
    if (!m_campaigns->CanDelete(description)) {
        MessageService::Information(
            this, QStringLiteral("Tarnwick"),
            QStringLiteral("You can NOT remove this Ad Campaign because there is at least one\n"
                           "Email Import Mapping that relates to this campaign. Please remove the\n"
                           "mapping (in the Email Import Setup screen) prior to deleting this Ad Campaign."));
        return;
    }
    if (!MessageService::Confirm(this, QStringLiteral("Delete?"),
                                 QStringLiteral("Are you sure you wish to remove this Ad Campaign?")))
        return;
    // The campaign's cost periods go with its row.
    m_campaigns->Remove(description);
    // Clears the stored code before the reload, so LoadCampaigns does not look for the campaign
    // just removed.
    ClearForm();
    // The grid showed the removed campaign's periods; nothing is left to add them to.
    ResetCosts();
    LoadCampaigns();
}

void frmLeadCampaign::onAddCost()
{
    // Without a stored code there is no campaign row to own the period, so nothing is asked.
    if (ui->lblID->text().isEmpty())
        return;
    frmLeadCampEdit dlg(this);
    if (!AskPeriod(dlg))
        return;
    Leadcampaign &campaign = CurrentCampaign();
    campaign.CostObject().Create(dlg.pvCost()->Value(), DayStart(dlg.pvTo()->Value()), DayStart(dlg.pvFrom()->Value()),
                                 campaign.LeadCode(), 0, true);
    ShowCosts(campaign.CostObject());
}

LeadCampCosts::Ptr frmLeadCampaign::SelectedPeriod(QString *key) const
{
    const QList<QTableWidgetItem *> chosen = ui->SGGrid1->selectedItems();
    if (chosen.isEmpty() || ui->lblID->text().isEmpty())
        return nullptr;
    // Qt does not promise selected items in row order, so the smallest row is searched for: with
    // rows 4 and 2 selected, row 2 is used.
    int row = chosen.first()->row();
    for (const QTableWidgetItem *item : chosen)
        row = qMin(row, item->row());
    const QTableWidgetItem *id = ui->SGGrid1->item(row, ColID);
    // Text that is not a number converts to 0, so this turns away both unreadable and zero IDs.
    // The key is filled in only when a period is about to be looked up.
    if (!id || id->text().toLongLong() == 0)
        return nullptr;
    *key = id->text();
    return CurrentCampaign().CostObject().Item(*key);
}

void frmLeadCampaign::onEditCost()
{
    QString key;
    const auto period = SelectedPeriod(&key);
    if (!period)
        return;
    frmLeadCampEdit dlg(this);
    dlg.pvFrom()->SetValue(period->Dateofcampaignstart().date());
    dlg.pvTo()->SetValue(period->Dateofcampaignend().date());
    dlg.pvCost()->SetValue(period->Costofcampaign());
    if (!AskPeriod(dlg))
        return;
    // The period object is changed only after the dialog was accepted, so Cancel leaves both it
    // and the grid as they were.
    period->setDateofcampaignstart(DayStart(dlg.pvFrom()->Value()));
    period->setDateofcampaignend(DayStart(dlg.pvTo()->Value()));
    period->setCostofcampaign(dlg.pvCost()->Value());
    period->Save();
    ShowCosts(CurrentCampaign().CostObject());
}

void frmLeadCampaign::onRemoveCost()
{
    QString key;
    // Only the key is needed here. A found period also means lblID is filled, which
    // CurrentCampaign relies on below.
    if (!SelectedPeriod(&key))
        return;
    if (!MessageService::Confirm(this, QStringLiteral("Confirmation"),
                                 QStringLiteral("Are you sure you wish to Delete this Campaign Period?")))
        return;
    LeadCampCosts &costs = CurrentCampaign().CostObject();
    costs.Remove(key);
    ShowCosts(costs);
}
