#pragma once
// The ad campaign editor: the campaigns leads come from, each with its kind of source, its
// region code and the cost periods that tell what the campaign cost.

#include "leadcampaigns.h"

#include <QDialog>
#include <memory>

namespace Ui {
class frmLeadCampaign;
}
class frmLeadCampEdit;

class frmLeadCampaign : public QDialog
{
    Q_OBJECT
public:
    explicit frmLeadCampaign(QWidget *parent = nullptr);
    ~frmLeadCampaign() override;

    // The no-date value of the campaign row's own dates.
    static QDateTime NoDate();

private:
    void LoadCampaigns();
    void LoadRegions();
    void EnableFields(bool on);
    void ClearForm();
    void ShowCosts(LeadCampCosts &costs);
    // Empties the cost grid and disables it with the cost buttons.
    void ResetCosts();
    // Writes the campaign in the fields; false when a check refused it.
    bool Save();
    // The period of the first selected grid row, or none.
    LeadCampCosts::Ptr SelectedPeriod(QString *key) const;
    Leadcampaign &CurrentCampaign() const;
    // Every lead of the campaign takes its region code.
    void ApplyRegionToLeads(const QString &region, const QString &code);
    // Asks for a period; false when the user cancelled.
    bool AskPeriod(frmLeadCampEdit &dlg);

    void onShowCampaign();
    void onAdd();
    void onRemove();
    void onSaveClose();
    void onSaveAdd();
    void onAddCost();
    void onEditCost();
    void onRemoveCost();

    std::unique_ptr<Ui::frmLeadCampaign> ui;
    std::unique_ptr<Leadcampaigns> m_campaigns;
};
