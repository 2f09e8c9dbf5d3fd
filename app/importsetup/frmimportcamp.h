#pragma once
// The campaign rules of one e-mail import map: the campaign a lead gets when up to three
// field conditions hold. Edits the map's rule list in memory; the map editor stores it.

#include "emailimportmap.h"

#include <QDialog>
#include <memory>

namespace Ui {
class frmImportCamp;
}
class LeadImportRule;
class LeadImportRules;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;

class frmImportCamp : public QDialog
{
    Q_OBJECT
public:
    explicit frmImportCamp(QWidget *parent = nullptr);
    ~frmImportCamp() override;

    // Keeps a reference to the map's very list and fills the window's lists from it; their
    // failures reach the caller.
    void SetRulesObject(LeadImportRules *rules);
    LeadImportRules *RulesObject() const { return m_rules; }

    bool m_IsCancelled = false;

private:
    struct ConditionRow
    {
        QComboBox *field;
        QLabel *equals;
        QLineEdit *value;
        QComboBox *next;
    };

    void LoadRuleList();
    void LoadCampaignList();
    void LoadConditionFields();
    void EnableRow(int row, bool on);
    void ConnectorChosen(int row);
    void SetConnector(int row, const QString &text);
    void Save();
    void SaveRule();
    void ClearConditions();
    void EditRule(const class QListWidgetItem *item);
    void DeleteRule();
    void Done();
    std::shared_ptr<LeadImportRule> RuleOfEntry(const QListWidgetItem *item) const;

    std::unique_ptr<Ui::frmImportCamp> ui;
    ConditionRow m_rows[3];
    LeadImportRules *m_rules = nullptr;
    QMenu *m_mnuAction = nullptr;
    bool m_IsEditing = false;
    QString m_EditCampaign;
    std::shared_ptr<LeadImportRule> m_editRule;
};
