/*
 * Turns three rows of field, value and connector into rules in the list that SetRulesObject hands
 * over, which this window does not own. A row's connector opens the row after it, and a row's
 * enabled state decides whether SaveRule counts it. The same rows serve new rules and edits:
 * EditRule sets m_IsEditing and m_editRule, and SaveRule goes by them. Making a rule takes its
 * campaign out of the campaign box, and deleting the rule puts it back. SetRulesObject has to run
 * before a new rule can be saved.
 */
#include "frmimportcamp.h"
#include "ui_frmimportcamp.h"

#include "leadcampaigns.h"
#include "leadimportrules.h"
#include "messageservice.h"
#include "twerror.h"

#include <QMenu>

namespace {
const QString kBlank = QStringLiteral(" ");

// This window reports a failure by its description alone, under the program's title.
template <class F>
void Trap(QWidget *parent, F &&f)
{
    try {
        f();
    } catch (const TwError &e) {
        MessageService::Critical(parent, QStringLiteral("Tarnwick"), e.description());
    }
}

void RefuseCampaignMap(QWidget *parent, const QString &text)
{
    MessageService::Critical(parent, QStringLiteral("Invalid Save"), text);
}

bool NoField(const QComboBox *c)
{
    return c->currentIndex() < 0;
}
} // namespace

frmImportCamp::frmImportCamp(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::frmImportCamp>())
{
    ui->setupUi(this);
    m_rows[0] = {ui->cboFld_0, ui->Label6_0, ui->txtVal_0, ui->cboNext_0};
    m_rows[1] = {ui->cboFld_1, ui->Label6_1, ui->txtVal_1, ui->cboNext_1};
    m_rows[2] = {ui->cboFld_2, ui->Label6_2, ui->txtVal_2, ui->cboNext_2};
    // The last row has nothing after it to join.
    ui->cboNext_2->setVisible(false);

    m_mnuAction = new QMenu(this);
    m_mnuAction->setObjectName(QStringLiteral("mnuAction"));
    QAction *remove = m_mnuAction->addAction(QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("mnuDelete"));
    connect(remove, &QAction::triggered, this, [this] { Trap(this, [this] { DeleteRule(); }); });
    connect(ui->lstCamps, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (ui->lstCamps->count() > 0 && ui->lstCamps->currentItem())
            m_mnuAction->popup(ui->lstCamps->viewport()->mapToGlobal(pos));
    });
    connect(ui->lstCamps, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { Trap(this, [&] { EditRule(item); }); });
    connect(ui->cmdSave, &QPushButton::clicked, this, [this] { Trap(this, [this] { Save(); }); });
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmImportCamp::Done);
    // The loop stops at 2 because ConnectorChosen(i) switches row i + 1: a signal from the last
    // row would reach for m_rows[3], past the end of the array.
    for (int i = 0; i < 2; ++i)
        connect(m_rows[i].next, &QComboBox::currentIndexChanged, this, [this, i] { ConnectorChosen(i); });

    Trap(this, [this] {
        for (const ConditionRow &r : m_rows)
            r.next->addItems({kBlank, QStringLiteral("And"), QStringLiteral("Or")});
        ClearConditions();
    });
}

frmImportCamp::~frmImportCamp() = default;

void frmImportCamp::SetRulesObject(LeadImportRules *rules)
{
    // Set first, since the rule list reads it and the campaign box leaves out the codes it already
    // holds. A null list gives an empty rule list and every campaign in the box.
    m_rules = rules;
    LoadRuleList();
    LoadCampaignList();
    LoadConditionFields();
}

void frmImportCamp::LoadRuleList()
{
    ui->lstCamps->clear();
    if (!m_rules)
        return;
    for (const auto &rule : *m_rules) {
        auto *item = new QListWidgetItem(rule->LeadCode());
        item->setData(Qt::UserRole, rule->ID());
        ui->lstCamps->addItem(item);
    }
}

void frmImportCamp::LoadCampaignList()
{
    ui->cboCamp->clear();
    Leadcampaigns campaigns;
    campaigns.Load(Leadcampaigns::AllCampaigns, {});
    for (const auto &c : campaigns) {
        if (!m_rules || !m_rules->HasCode(c->LeadCode()))
            ui->cboCamp->addItem(c->LeadCode());
    }
    ui->cboCamp->model()->sort(0);
    ui->cboCamp->setCurrentIndex(-1);
}

void frmImportCamp::LoadConditionFields()
{
    const QStringList fields = EmailImportMap::ConditionFields();
    for (const ConditionRow &r : m_rows) {
        r.field->clear();
        r.field->addItems(fields);
        r.field->setCurrentIndex(-1);
    }
}

void frmImportCamp::EnableRow(int row, bool on)
{
    const ConditionRow &r = m_rows[row];
    for (QWidget *w : std::initializer_list<QWidget *>{r.field, r.equals, r.value, r.next})
        w->setEnabled(on);
}

// Row must be 0 or 1. A blank connector, or none, closes the next row but leaves its field and
// text in place; And or Or opens it again with them.
void frmImportCamp::ConnectorChosen(int row)
{
    const QString text = m_rows[row].next->currentText();
    EnableRow(row + 1, text == QLatin1String("And") || text == QLatin1String("Or"));
}

// setCurrentIndex signals only when the index changes, so the next row is set by a direct call as
// well; its state is then right even if the connector already stood there.
void frmImportCamp::SetConnector(int row, const QString &text)
{
    m_rows[row].next->setCurrentIndex(m_rows[row].next->findText(text));
    ConnectorChosen(row);
}

// The required row is checked first, then rows without a field are dropped, and only then are the
// values of the rows still open checked. With And after the first row but no field in the second,
// the connector turns blank, the second row closes and its empty value is not asked for.
void frmImportCamp::Save()
{
    if (!m_IsEditing && ui->cboCamp->currentIndex() < 0)
        return RefuseCampaignMap(this, QStringLiteral("Please select an Ad Campaign"));
    if (NoField(m_rows[0].field) || m_rows[0].field->currentText() == QLatin1String("--"))
        return RefuseCampaignMap(this, QStringLiteral("Please select a Field"));
    if (m_rows[0].value->text().isEmpty())
        return RefuseCampaignMap(this, QStringLiteral("Please enter a Value"));
    // A following row without a field drops out.
    for (int i = 1; i < 3; ++i) {
        if (m_rows[i].field->isEnabled() && NoField(m_rows[i].field))
            SetConnector(i - 1, kBlank);
    }
    for (int i = 1; i < 3; ++i) {
        if (m_rows[i].field->isEnabled() && m_rows[i].field->currentText() == QLatin1String("--"))
            SetConnector(i - 1, kBlank);
    }
    for (int i = 1; i < 3; ++i) {
        if (m_rows[i].field->isEnabled() && m_rows[i].value->text().isEmpty())
            return RefuseCampaignMap(this, QStringLiteral("Please enter a Value"));
    }
    SaveRule();
}

void frmImportCamp::SaveRule()
{
    EmailImportMap::Condition rows[3];
    for (int i = 0; i < 3; ++i) {
        const ConditionRow &r = m_rows[i];
        // The first row counts in any case; the others go by their enabled state, so text left in
        // a closed row is passed on with a false flag.
        rows[i] = {i == 0 || r.field->isEnabled(), NoField(r.field) ? QString() : r.field->currentText(),
                   r.value->text(), r.next->currentIndex() < 0 ? QString() : r.next->currentText()};
    }
    if (m_IsEditing) {
        m_IsEditing = false;
        if (m_editRule)
            EmailImportMap::FillConditions(*m_editRule, rows);
        m_editRule.reset();
        m_EditCampaign.clear();
    } else {
        const QString campaign = ui->cboCamp->currentText();
        auto rule = m_rules->Create(campaign, 0, QString(), QString(), QString(), QString(), QString(), QString(),
                                    QString(), QString(), 0, false);
        EmailImportMap::FillConditions(*rule, rows);
        auto *item = new QListWidgetItem(rule->LeadCode());
        // 0 marks a rule that has no stored id yet; RuleOfEntry then finds it by its campaign
        // code.
        item->setData(Qt::UserRole, qint64(0));
        ui->lstCamps->addItem(item);
        ui->cboCamp->removeItem(ui->cboCamp->findText(campaign, Qt::MatchExactly | Qt::MatchCaseSensitive));
        ui->cboCamp->setCurrentIndex(-1);
    }
    ClearConditions();
}

void frmImportCamp::ClearConditions()
{
    for (int i = 0; i < 3; ++i) {
        // The enabled states are set outright below, so ConnectorChosen is kept from running while
        // the rows are half cleared.
        const QSignalBlocker block(m_rows[i].next);
        m_rows[i].field->setCurrentIndex(-1);
        m_rows[i].value->clear();
        m_rows[i].next->setCurrentIndex(-1);
        EnableRow(i, i == 0);
    }
}

// An id of 1 or more finds the rule with that id: an entry holding 42 gives rule 42. An entry
// holding 0 stands for a rule not yet stored and is matched by its text among the rules whose id
// is also 0. Null means no list, no entry or no match.
std::shared_ptr<LeadImportRule> frmImportCamp::RuleOfEntry(const QListWidgetItem *item) const
{
    if (!m_rules || !item)
        return nullptr;
    const qint64 id = item->data(Qt::UserRole).toLongLong();
    for (const auto &rule : *m_rules) {
        if (id >= 1 ? rule->ID() == id : (rule->ID() == 0 && rule->LeadCode() == item->text()))
            return rule;
    }
    return nullptr;
}

void frmImportCamp::EditRule(const QListWidgetItem *item)
{
    if (MessageService::Show(this, {QMessageBox::NoIcon, QStringLiteral("Confirmation"),
                                    QStringLiteral("Are you sure you wish to edit the Import Rule?"),
                                    QMessageBox::Yes | QMessageBox::No})
        != QMessageBox::Yes)
        return;
    ClearConditions();
    const auto rule = RuleOfEntry(item);
    if (!rule)
        return;
    m_IsEditing = true;
    m_EditCampaign = item->text();
    m_editRule = rule;

    const auto connector = [](const QString &op) {
        return op == QLatin1String("And") || op == QLatin1String("Or") ? op : kBlank;
    };
    // findText gives -1 for a field the box does not list; the row then shows no field, and Save
    // refuses it.
    m_rows[0].field->setCurrentIndex(m_rows[0].field->findText(rule->Field1()));
    m_rows[0].value->setText(rule->Val1());
    if (!rule->Operator1().isEmpty())
        SetConnector(0, connector(rule->Operator1()));
    if (rule->Field2() != QLatin1String("--")) {
        m_rows[1].field->setCurrentIndex(m_rows[1].field->findText(rule->Field2()));
        m_rows[1].value->setText(rule->Val2());
        if (!rule->Operator2().isEmpty())
            SetConnector(1, connector(rule->Operator2()));
    }
    if (rule->Field3() != QLatin1String("--")) {
        m_rows[2].field->setCurrentIndex(m_rows[2].field->findText(rule->Field3()));
        m_rows[2].value->setText(rule->Val3());
    }
}

void frmImportCamp::DeleteRule()
{
    QListWidgetItem *item = ui->lstCamps->currentItem();
    const auto rule = RuleOfEntry(item);
    if (!rule)
        return;
    // Taken from the map's list only; the map's next save deletes a stored rule's row.
    int position = 1;
    // RemoveElement is given a position counted from 1, so the third rule goes out as 3.
    for (const auto &r : *m_rules) {
        if (r == rule)
            break;
        ++position;
    }
    m_rules->RemoveElement(position);
    // If the rule being edited is the one deleted, the edit ends too; a later Save would otherwise
    // write to a rule no longer in the list.
    if (m_editRule == rule) {
        m_IsEditing = false;
        m_editRule.reset();
        m_EditCampaign.clear();
        ClearConditions();
    }
    // Deleting the entry also takes it out of the list widget. The rule itself is still alive
    // through the local shared pointer, so its code can go back to the box.
    delete item;
    ui->cboCamp->addItem(rule->LeadCode());
    ui->cboCamp->model()->sort(0);
    ui->cboCamp->setCurrentIndex(-1);
}

void frmImportCamp::Done()
{
    ClearConditions();
    m_IsEditing = false;
    m_editRule.reset();
    m_IsCancelled = true;
    accept();
}
