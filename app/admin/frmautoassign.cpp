/*
 * Edits the automatic assignment mode and its rules. The constructor loads the settings record,
 * the reps, the fields and the stored rules, then shows the stored mode through ChooseOption;
 * choosing a rule fills the editor from the database. Save passes through IsValidAssignment, which
 * decides between refusing, storing the mode alone and storing the chosen option. A saved rule
 * keeps the window open with the editor reset, while the other successful saves and a deletion
 * close it. The slots run inside MessageService::Guard, so the methods below may throw.
 */
#include "frmautoassign.h"

#include "autoassignments.h"
#include "currstates.h"
#include "frmassignprogress.h"
#include "frmedit.h"
#include "generalinfos.h"
#include "leadcampaigns.h"
#include "leadcustomcolumnss.h"
#include "messageservice.h"
#include "modconnection.h"
#include "modsharedobject.h"
#include "regioncodes.h"
#include "reps.h"
#include "statuss.h"
#include "twerror.h"
#include "ui_frmautoassign.h"

#include <QButtonGroup>
#include <QIntValidator>
#include <QSignalBlocker>
#include <algorithm>
#include <climits>

namespace {

// Both texts are compared in the code as well as shown. SaveRule writes the no-exception text into
// the rule as its exception field and LoadAssignment tests for it, so changing the wording would
// make rules already stored look as if they had an exception.
const QString kAddNew = QStringLiteral(" <- Add New ->");
const QString kNoException = QStringLiteral(" -- No Exception --");
const QString kSaveSource = QStringLiteral("Saving Assignment Info");

// These captions are stored in the rules as column names, looked up again by exact text on
// loading, and passed to TableForField. A changed caption would no longer be found for an existing
// rule.
QStringList FixedFields()
{
    return {QStringLiteral("City"),    QStringLiteral("State"),
            QStringLiteral("Zip"),     QStringLiteral("County"),
            QStringLiteral("Country"), QStringLiteral("Ad Campaign\\Referral Source"),
            QStringLiteral("Region\\Distrib Code"), QStringLiteral("Status"),
            QStringLiteral("Origin")};
}

void RefuseRule(QWidget *parent, const QString &text)
{
    MessageService::Critical(parent, QStringLiteral("Can NOT Save Record"), text);
}

} // namespace

frmAutoAssign::frmAutoAssign(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::frmAutoAssign>())
{
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ui->fra->setStyleSheet(QStringLiteral("QFrame#fra { background-color: white; border: 1px solid palette(mid); }"));
    // The validator limits what can be typed, but an emptied box still has to be caught on saving,
    // which IsValidAssignment does.
    ui->pvLimit->setValidator(new QIntValidator(0, INT_MAX, ui->pvLimit));

    m_options = new QButtonGroup(this);
    // The button ids are the stored mode numbers: 0 for no assignment, 1 for the limit, 2 for
    // rules. Option() and SaveAssignment depend on this match.
    m_options->addButton(ui->optAuto_0, 0);
    m_options->addButton(ui->optAuto_1, 1);
    m_options->addButton(ui->optAuto_2, 2);
    // idClicked comes only from clicks, so the setChecked call inside ChooseOption does not lead
    // back here.
    connect(m_options, &QButtonGroup::idClicked, this,
            [this](int id) { MessageService::Guard(this, [&] { ChooseOption(id); }); });
    // Clearing the selection reports index -1, which is no rule to load.
    connect(ui->cboAssigns, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            MessageService::Guard(this, [&] { OnRule(index); });
    });
    connect(ui->cboFields, &QComboBox::currentIndexChanged, this,
            [this] { MessageService::Guard(this, [&] { FillValues(ui->cboFields, ui->cboValues); }); });
    connect(ui->cboFields2, &QComboBox::currentIndexChanged, this, [this] {
        MessageService::Guard(this, [&] {
            FillValues(ui->cboFields2, ui->cboValues2);
            OnExceptionField();
        });
    });
    connect(ui->cmdSave, &QPushButton::clicked, this,
            [this] { MessageService::Guard(this, [&] { SaveAssignment(); }); });
    connect(ui->cmdDelete, &QPushButton::clicked, this,
            [this] { MessageService::Guard(this, [&] { DeleteRule(); }); });
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    m_info = GetCurrentGeneralinfo();
    // The opening stops at a failing step and the window shows what was loaded before it.
    MessageService::Guard(this, [&] {
        // Without a current record the first stored one serves, and failing that a new one, so the
        // steps below can use m_info without a null check. Item counts from 1.
        if (!m_info) {
            Generalinfos infos;
            infos.Load(Generalinfos::All);
            m_info = infos.Count() > 0 ? infos.Item(1) : std::make_shared<Generalinfo>();
        }
        LoadRepList();
        for (QComboBox *box : {ui->cboOperator, ui->cboOperator2})
            box->addItems({QStringLiteral("Equals"), QStringLiteral("Like")});
        LoadFieldLists();
        LoadAssignmentList();
        const int mode = m_info->AutoAssign();
        if (mode == 1)
            ui->pvLimit->setText(QString::number(m_info->AutoLimit()));
        // The mode is applied last, when the lists it enables are filled. Any stored number other
        // than 1 or 2 is shown as option 0.
        ChooseOption(mode == 1 ? 1 : mode == 2 ? 2 : 0);
    });
}

frmAutoAssign::~frmAutoAssign() = default;

void frmAutoAssign::Open(QWidget *parent, const std::function<void()> &refresh, const std::function<void()> &send)
{
    if (GetSystemRepId() == 0) {
        MessageService::Show(parent, {QMessageBox::NoIcon, QStringLiteral("Tarnwick"),
                                      QStringLiteral("Please setup your User Profile before setting these options"),
                                      QMessageBox::Ok});
        return;
    }
    frmAutoAssign dlg(parent);
    dlg.SetRefresh(refresh);
    dlg.SetSend(send);
    dlg.exec();
}

int frmAutoAssign::Option() const
{
    return m_options->checkedId();
}

void frmAutoAssign::LoadRepList()
{
    ui->lstReps->clear();
    // The system rep is no one to give leads to: a rule naming him would hand them back
    // to "unassigned".
    Reps reps;
    reps.Load(Reps::NotSystem);
    for (const auto &rep : reps) {
        auto *entry = new QListWidgetItem(rep->Firstname() + QLatin1Char(' ') + rep->Lastname(), ui->lstReps);
        entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
        // The row carries the rep's id, since names may repeat; LoadAssignment ticks by this id
        // and SaveRule collects it.
        entry->setData(Qt::UserRole, rep->RepID());
    }
}

void frmAutoAssign::LoadFieldLists()
{
    QStringList fields = FixedFields();
    Leadcustomcolumnss custom;
    custom.Load(Leadcustomcolumnss::ByLeadType, {1});
    for (const auto &column : custom)
        fields << column->ColumnName();
    {
        // Clearing and refilling would fire the change handlers and query the value lists on the
        // way. With signals blocked, the value boxes are filled once each, by the explicit calls
        // below.
        const QSignalBlocker b1(ui->cboFields), b2(ui->cboFields2);
        ui->cboFields->clear();
        ui->cboFields->addItems(fields);
        ui->cboFields2->clear();
        ui->cboFields2->addItem(kNoException);
        ui->cboFields2->addItems(fields);
        ui->cboFields->setCurrentIndex(0);
        ui->cboFields2->setCurrentIndex(0);
    }
    FillValues(ui->cboFields, ui->cboValues);
    FillValues(ui->cboFields2, ui->cboValues2);
    OnExceptionField();
}

void frmAutoAssign::LoadAssignmentList()
{
    Autoassignments rules;
    rules.Load(Autoassignments::All);
    QList<std::pair<QString, qint64>> entries;
    for (const auto &rule : rules)
        entries.append({rule->Autoname(), rule->AutoAssignID()});
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    // Adding the first entry to an empty box selects it, which would start OnRule; the blocker
    // prevents that. "Add New" takes row 0 with id 0, so stored rules begin at row 1, and OnRule,
    // SaveRule and DeleteRule count on it. The box ends with nothing selected, which
    // IsValidAssignment reads as no rule touched.
    const QSignalBlocker block(ui->cboAssigns);
    ui->cboAssigns->clear();
    ui->cboAssigns->addItem(kAddNew, qint64(0));
    for (const auto &entry : entries)
        ui->cboAssigns->addItem(entry.first, entry.second);
    ui->cboAssigns->setCurrentIndex(-1);
}

bool frmAutoAssign::MailAccountReady()
{
    if (m_info->MailSet() != 0)
        return true;
    MessageService::Critical(this, QStringLiteral("Caution"),
                             QStringLiteral("You do NOT have any E-Mail Accounts setup at this time.\n"
                                            "Leads will NOT distributed unless you enter this information !!\n"
                                            "Please add an E-Mail account by using the User Profile"));
    return false;
}

void frmAutoAssign::ChooseOption(int option)
{
    // Options 1 and 2 need a mail account; without one the choice falls back to 0. This also
    // applies on opening, where a stored mode 2 is then shown as 0 while m_info still holds 2.
    if (option != 0 && !MailAccountReady())
        option = 0;
    m_options->button(option)->setChecked(true);
    // The mode itself changes only when Save stores it, so leaving by Cancel keeps the
    // stored mode in memory too.
    const bool rules = option == 2;
    const bool limit = option == 1;
    ui->fra->setEnabled(rules);
    for (QWidget *w : {static_cast<QWidget *>(ui->pvLimit), static_cast<QWidget *>(ui->lblLimit_0),
                       static_cast<QWidget *>(ui->lblLimit_1)})
        w->setEnabled(limit);
    // Qt keeps a widget disabled if it was disabled by itself, even when its parent is enabled
    // again. ResetRule does that to these boxes, so enabling the frame alone would not bring them
    // back.
    if (rules) {
        for (QWidget *w : {static_cast<QWidget *>(ui->cboFields), static_cast<QWidget *>(ui->cboOperator),
                           static_cast<QWidget *>(ui->cboValues), static_cast<QWidget *>(ui->lstReps),
                           static_cast<QWidget *>(ui->cboAssigns), static_cast<QWidget *>(ui->lblDesc)})
            w->setEnabled(true);
    }
    if (limit)
        ui->pvLimit->setFocus();
}

// Offers the known values for the chosen field. A field whose table is none of the four below gets
// an empty list, and its value is typed in.
void frmAutoAssign::FillValues(QComboBox *field, QComboBox *values)
{
    values->clear();
    const QString caption = field->currentText();
    if (caption.isEmpty())
        return;
    const QString table = Autoassignment::TableForField(caption);
    QStringList entries;
    if (table == QLatin1String("LeadCampaign")) {
        Leadcampaigns campaigns;
        campaigns.Load(Leadcampaigns::AllCampaigns, {});
        for (const auto &c : campaigns)
            entries << c->LeadCode();
    } else if (table == QLatin1String("RegionCodes")) {
        Regioncodes regions;
        regions.Load(Regioncodes::All);
        for (const auto &r : regions)
            entries << r->regioncode();
    } else if (table == QLatin1String("Status")) {
        Statuss statuses;
        statuses.Load(Statuss::All);
        for (const auto &s : statuses)
            entries << s->Statusdescription();
    } else if (table == QLatin1String("Stage")) {
        CurrStates stages;
        stages.Load(CurrStates::All);
        for (const auto &s : stages)
            entries << s->StateName();
    }
    values->addItems(entries);
    // Adding entries selects the first one; clearing that keeps an unchosen value from being saved
    // as if the user had picked it.
    values->setCurrentIndex(-1);
}

void frmAutoAssign::OnExceptionField()
{
    const bool exception = ui->cboFields2->currentText() != kNoException;
    ui->cboOperator2->setEnabled(exception);
    ui->cboValues2->setEnabled(exception);
}

void frmAutoAssign::SelectText(QComboBox *box, const QString &text)
{
    // A text that is not in the box leaves the selection as it was, so callers set a default first
    // where they need one.
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        box->setCurrentIndex(index);
}

void frmAutoAssign::UntickReps()
{
    for (int i = 0; i < ui->lstReps->count(); ++i)
        ui->lstReps->item(i)->setCheckState(Qt::Unchecked);
}

void frmAutoAssign::EnableRuleControls(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(ui->cboFields), static_cast<QWidget *>(ui->cboOperator),
                       static_cast<QWidget *>(ui->cboValues), static_cast<QWidget *>(ui->lstReps),
                       static_cast<QWidget *>(ui->cboFields2), static_cast<QWidget *>(ui->cboOperator2),
                       static_cast<QWidget *>(ui->cboValues2)})
        w->setEnabled(on);
}

// Brings the editor to a starting state before loading, so that ticks and values of the previously
// shown rule do not carry over. Row 0, "Add New", stops after that; a stored rule goes on to
// LoadAssignment.
void frmAutoAssign::OnRule(int index)
{
    UntickReps();
    SelectText(ui->cboOperator, QStringLiteral("Equals"));
    {
        const QSignalBlocker block(ui->cboFields);
        ui->cboFields->setCurrentIndex(0);
    }
    FillValues(ui->cboFields, ui->cboValues);
    if (ui->cboValues->count() > 0)
        ui->cboValues->setCurrentIndex(0);
    // This also enables the exception's operator and value, so it has to precede LoadAssignment,
    // whose closing OnExceptionField disables them again for a rule without an exception.
    EnableRuleControls(true);
    ui->cboFields->setFocus();
    if (index >= 1)
        LoadAssignment(ui->cboAssigns->itemData(index).toLongLong());
}

// Reads the rule afresh by its id, so a rule deleted since the list was filled is reported instead
// of shown from old data.
void frmAutoAssign::LoadAssignment(qint64 id)
{
    try {
        Autoassignments rules;
        rules.Load(Autoassignments::ById, {id});
        if (rules.Count() == 0)
            throw TwError(TwErr::Fail, QStringLiteral("Load Assignments"),
                          QStringLiteral("This assignment is no longer in the database."));
        const auto rule = rules.Item(1);
        // Selects a field and refills its values with one query. The refill is called directly
        // because an unchanged index would send no signal, and a sent one would fill the box
        // twice. A field that no longer exists leaves both boxes alone.
        const auto selectField = [this](QComboBox *field, QComboBox *values, const QString &text) {
            const int index = field->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (index < 0)
                return;
            {
                const QSignalBlocker block(field);
                field->setCurrentIndex(index);
            }
            FillValues(field, values);
        };
        selectField(ui->cboFields, ui->cboValues, rule->ColumnName());
        SelectText(ui->cboOperator, rule->Operator());
        // Set after selectField, since FillValues clears the box. The text is written instead of
        // selected because a rule's value need not be among the offered entries.
        ui->cboValues->setEditText(rule->ColumnValue());

        UntickReps();
        rule->AutoRepObject().Load(AutoReps::OfRule, {id});
        for (const auto &rep : rule->AutoRepObject()) {
            // Matches by id; a rep of the rule who is not in the list, such as the system rep,
            // ticks nothing.
            for (int i = 0; i < ui->lstReps->count(); ++i) {
                if (ui->lstReps->item(i)->data(Qt::UserRole).toLongLong() == rep->RepID())
                    ui->lstReps->item(i)->setCheckState(Qt::Checked);
            }
        }

        if (rule->ExColName() != kNoException) {
            selectField(ui->cboFields2, ui->cboValues2, rule->ExColName());
            SelectText(ui->cboOperator2, rule->ExOperator());
            ui->cboValues2->setEditText(rule->ExColValue());
        } else {
            {
                const QSignalBlocker block(ui->cboFields2);
                ui->cboFields2->setCurrentIndex(0);
            }
            FillValues(ui->cboFields2, ui->cboValues2);
            ui->cboOperator2->setCurrentIndex(0);
            ui->cboValues2->setEditText(QString());
        }
        OnExceptionField();
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), QStringLiteral("Load Assignments"));
    }
}

// Tells what Save may do with the current input. Only the chosen option is checked, so a missing
// limit does not stop a rule from being saved. Each refusal has already shown its message when it
// returns.
frmAutoAssign::Check frmAutoAssign::IsValidAssignment()
{
    const int option = Option();
    if (option == 1 && ui->pvLimit->text().isEmpty()) {
        RefuseRule(this, QStringLiteral("No limit entered"));
        ui->pvLimit->setFocus();
        return Check::Refused;
    }
    if (option != 2)
        return Check::Valid;
    // The count includes the "Add New" row, so more than 1 means rules are stored. With three
    // rules the count is 4, and if none is selected only the mode is saved. With no rules the
    // count is 1 and the checks below go on to refuse.
    if (ui->cboAssigns->currentIndex() < 0 && ui->cboAssigns->count() > 1)
        return Check::CloseWithMode;
    if (ui->cboValues->currentText().isEmpty()) {
        RefuseRule(this, QStringLiteral("No select/enter a value"));
        ui->cboValues->setFocus();
        return Check::Refused;
    }
    // Reached only while no rule is stored: the user has to pick "Add New" to create the first
    // one.
    if (ui->cboAssigns->currentIndex() < 0) {
        RefuseRule(this, QStringLiteral("No select an Assignment or Add New"));
        return Check::Refused;
    }
    if (ui->lstReps->count() == 0) {
        RefuseRule(this, QStringLiteral("No Sales Reps are listed"));
        return Check::Refused;
    }
    for (int i = 0; i < ui->lstReps->count(); ++i) {
        if (ui->lstReps->item(i)->checkState() == Qt::Checked)
            return Check::Valid;
    }
    RefuseRule(this, QStringLiteral("No Sales Reps have been selected"));
    return Check::Refused;
}

void frmAutoAssign::SaveAssignment()
{
    const Check check = IsValidAssignment();
    if (check == Check::Refused)
        return;
    try {
        if (check == Check::CloseWithMode) {
            // Rules are stored and the user chose the rules mode without touching one:
            // the mode is what he asked to save.
            m_info->setAutoAssign(2);
            m_info->Save();
            accept();
            return;
        }
        switch (Option()) {
        case 1: {
            bool whole = false;
            const int limit = ui->pvLimit->text().toInt(&whole);
            // toInt reports failure for an empty text and for a number beyond the int range, such
            // as 3000000000, so neither is stored as a limit of 0.
            if (!whole || limit < 0)
                throw TwError(TwErr::InvalidCall, kSaveSource, QStringLiteral("The limit must be a whole number from 0."));
            m_info->setAutoAssign(1);
            m_info->setAutoLimit(limit);
            m_info->Save();
            accept();
            return;
        }
        case 2:
            // Returns without closing the window, so that further rules can be entered.
            SaveRule();
            return;
        default:
            m_info->setAutoAssign(0);
            m_info->Save();
            accept();
            return;
        }
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), kSaveSource);
    }
}

void frmAutoAssign::SaveRule()
{
    // The mode is stored before a name is asked for, so leaving the prompt without a name still
    // keeps the rules mode.
    m_info->setAutoAssign(2);
    m_info->Save();

    const QString field = ui->cboFields->currentText();
    const QString exField = ui->cboFields2->currentText();
    // A missing exception operator or value is stored as "--". LoadAssignment does not read either
    // of them when the rule has no exception field.
    const QString exOperator = ui->cboOperator2->currentIndex() < 0 ? QStringLiteral("--")
                                                                    : ui->cboOperator2->currentText();
    const QString exValue = ui->cboValues2->currentText().isEmpty() ? QStringLiteral("--")
                                                                    : ui->cboValues2->currentText();
    const int index = ui->cboAssigns->currentIndex();
    std::shared_ptr<Autoassignment> rule;
    Autoassignments stored;
    if (index == 0) {
        frmEdit prompt(this);
        prompt.setWindowTitle(QStringLiteral("Please enter a Description for this Assignment"));
        prompt.exec();
        if (prompt.IsCancelled() || prompt.Value().isEmpty()) {
            MessageService::Critical(this, QStringLiteral("Save Abort"),
                                     QStringLiteral("Can NOT save record without a valid name"));
            return;
        }
        rule = std::make_shared<Autoassignment>();
        rule->setAutoname(prompt.Value());
    } else {
        // The stored record is loaded and then overwritten, so the changes go to the existing rule
        // rather than to a second one. A rule deleted meanwhile ends in the error below.
        stored.Load(Autoassignments::ById, {ui->cboAssigns->itemData(index).toLongLong()});
        if (stored.Count() == 0)
            throw TwError(TwErr::Fail, kSaveSource, QStringLiteral("This assignment is no longer in the database."));
        rule = stored.Item(1);
        rule->setAutoname(ui->cboAssigns->itemText(index));
    }
    rule->setColumnName(field);
    rule->setColumnValue(ui->cboValues->currentText());
    rule->setOperator(ui->cboOperator->currentText());
    rule->setTableName(Autoassignment::TableForField(field));
    rule->setExTable(Autoassignment::TableForField(exField));
    rule->setExColName(exField);
    rule->setExOperator(exOperator);
    rule->setExColValue(exValue);

    QList<qint64> repIds;
    for (int i = 0; i < ui->lstReps->count(); ++i) {
        if (ui->lstReps->item(i)->checkState() == Qt::Checked)
            repIds << ui->lstReps->item(i)->data(Qt::UserRole).toLongLong();
    }
    // The ticked ids go along with the rule in one call; IsValidAssignment has made sure that
    // there is at least one.
    rule->SaveWithReps(repIds);

    if (MessageService::Show(this, {QMessageBox::NoIcon, QStringLiteral("Assign and Send Existing Leads?"),
                                    QStringLiteral("Do you wish to apply this Assignment to Un-Assigned leads "
                                                   "currently in the database"),
                                    QMessageBox::Yes | QMessageBox::No})
        == QMessageBox::Yes) {
        // The question offers to send: the leads the rules give to reps are queued for
        // them and the queue is sent, as the engine does with the leads it receives.
        frmAssignProgress progress(this);
        progress.SetRefresh(m_refresh);
        // The progress window queues leads only if its send function is set. An empty one is
        // therefore replaced by a function that does nothing: the leads are still queued, and only
        // the immediate sending is left out.
        progress.SetSend(m_send ? m_send : [] {});
        progress.exec();
    }
    // Runs whether the question was answered with Yes or No, because the rule is stored by now.
    ResetRule();
}

// Reloads the rules, so a new one appears in the list, and empties the editor. Nothing is selected
// afterwards, so pressing Save again straight away stores the mode alone and closes the window.
void frmAutoAssign::ResetRule()
{
    LoadAssignmentList();
    {
        const QSignalBlocker b1(ui->cboFields), b2(ui->cboFields2);
        ui->cboFields->setCurrentIndex(0);
        ui->cboFields2->setCurrentIndex(0);
    }
    FillValues(ui->cboFields, ui->cboValues);
    FillValues(ui->cboFields2, ui->cboValues2);
    ui->cboOperator->setCurrentIndex(0);
    ui->cboOperator2->setCurrentIndex(0);
    // Comes after FillValues, which leaves the box without a selection; the typed text is emptied
    // explicitly.
    ui->cboValues->setEditText(QString());
    ui->cboValues2->setEditText(QString());
    UntickReps();
    // The inputs stay disabled until OnRule enables them for the next choice or the rules option
    // is clicked again.
    EnableRuleControls(false);
}

void frmAutoAssign::DeleteRule()
{
    const int index = ui->cboAssigns->currentIndex();
    // Below 1 lie both "nothing selected" (-1) and "Add New" (0), neither of which has a record to
    // delete.
    if (index < 1 || ui->cboAssigns->currentText() == kAddNew)
        return;
    if (MessageService::Show(this, {QMessageBox::NoIcon, QStringLiteral("Confirmation"),
                                    QStringLiteral("Are you sure you wish to delete this Assignment?"),
                                    QMessageBox::Yes | QMessageBox::No})
        != QMessageBox::Yes)
        return;
    Autoassignments rules;
    rules.Delete(ui->cboAssigns->itemData(index).toLongLong());
    accept();
}
