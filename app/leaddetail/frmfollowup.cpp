/*
 * Edits one follow-up, held in m_followup and shared with the opener; a null pointer means the
 * next save creates a new one. SetLeadFollowupObject clears the form and then fills it from the
 * object. Saving checks the dates, writes the fields into a copy, stores it and only then updates
 * the shared object. Adding, a completed removal and Escape all let go of the object, so later
 * steps cannot touch it through this window.
 */
#include "frmfollowup.h"
#include "ui_frmfollowup.h"

#include "followupschedule.h"
#include "leadfollowup.h"
#include "messageservice.h"

#include <QKeyEvent>
#include <QStyle>

namespace {

// Selects the entry that equals the given time exactly, including case. An empty or unlisted time
// falls back to the first row, so the list never ends up without a selection.
void selectTime(QComboBox *list, const QString &time)
{
    const int row = time.isEmpty() ? -1 : list->findText(time, Qt::MatchExactly | Qt::MatchCaseSensitive);
    list->setCurrentIndex(row < 0 ? 0 : row);
}

} // namespace

frmFollowup::frmFollowup(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), ui(std::make_unique<Ui::frmFollowup>())
{
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ui->tlbAdd->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    ui->tlbRemove->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    ui->tlbSaveClose->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));

    ui->pvDate1->SetValue(QDate::currentDate());
    ui->pvDate2->SetValue(QDate::currentDate());
    ui->cboType->addItems(FollowupSchedule::Subjects());
    ui->cboType->setCurrentIndex(0);
    ui->cboTime1->addItems(FollowupSchedule::TimeEntries());
    ui->cboTime2->addItems(FollowupSchedule::TimeEntries());
    ui->cboRemind->addItems(FollowupSchedule::ReminderIntervals());
    ui->cboRemind->setCurrentIndex(0);
    ui->optType_1->setChecked(true);
    ui->chkRemindMe->setEnabled(false);

    connect(ui->tlbSaveClose, &QToolButton::clicked, this, &frmFollowup::onSave);
    connect(ui->tlbRemove, &QToolButton::clicked, this, &frmFollowup::onRemove);
    connect(ui->tlbAdd, &QToolButton::clicked, this, &frmFollowup::onAdd);
    connect(ui->chkRemindMe, &QCheckBox::toggled, ui->cboRemind, &QWidget::setEnabled);
}

frmFollowup::~frmFollowup() = default;

// Leaves the type blank, whereas the constructor preselects the first subject. The object in
// m_followup is not touched; callers replace or drop it themselves.
void frmFollowup::ClearForm()
{
    ui->txtContact->clear();
    ui->txtMemo->clear();
    ui->cboType->setCurrentIndex(-1);
    ui->cboType->setEditText(QString());
    ui->pvDate1->SetValue(QDate::currentDate());
    ui->pvDate2->SetValue(QDate::currentDate());
    ui->cboTime1->setCurrentIndex(0);
    ui->cboTime2->setCurrentIndex(0);
    ui->chkComplete->setChecked(false);
    ui->chkRemindMe->setChecked(false);
    ui->optType_1->setChecked(true);
    ui->chkRemindMe->setEnabled(false);
}

// Null is accepted and shown as a fresh follow-up. Otherwise the window keeps the opener's own
// object, so a successful save is visible to the opener through its pointer.
void frmFollowup::SetLeadFollowupObject(std::shared_ptr<Leadfollowup> followup)
{
    ClearForm();
    m_followup = followup ? std::move(followup) : std::make_shared<Leadfollowup>();
    ShowFollowup();
}

// Needs a non-null m_followup, which SetLeadFollowupObject assigns just before the call.
void frmFollowup::ShowFollowup()
{
    const Leadfollowup &f = *m_followup;
    ui->txtMemo->setPlainText(f.Followupmemo());
    ui->txtContact->setText(f.LeadFullName());
    ui->cboType->setEditText(f.Followuptype());
    ui->pvDate1->SetValue(f.Followupdate().date());
    ui->pvDate2->SetValue(f.FollowupDateEnd().date());
    selectTime(ui->cboTime1, f.FollowupTime());
    selectTime(ui->cboTime2, f.FollowupTimeEnd());
    ui->chkComplete->setChecked(f.Completed());
    ui->chkRemindMe->setChecked(f.ReminderSet());
    if (f.ReminderSet())
        ui->cboRemind->setCurrentText(f.ReminderValue());
    // Set directly because toggled fires only when the check state changes; an unchanged box would
    // leave the list's enabled state as it was.
    ui->cboRemind->setEnabled(f.ReminderSet());
    (f.IsTask() ? ui->optType_1 : ui->optType_0)->setChecked(true);
}

// Returns true only once the follow-up is stored. A refused check, an answer other than Yes or a
// failure while storing returns false, and onSave then keeps the window open with the input
// intact.
bool frmFollowup::ValidateAndSave()
{
    const auto refuse = [this](const QString &text) {
        MessageService::Information(this, QStringLiteral("Can NOT save record"), text);
        return false;
    };
    if (!ui->pvDate1->HasDate())
        return refuse(QStringLiteral("Please enter a value Start Date"));
    if (!ui->pvDate2->HasDate())
        return refuse(QStringLiteral("Please enter a value End Date"));
    const QDate start = ui->pvDate1->Value();
    const QDate end = ui->pvDate2->Value();
    // Only the days count: an end earlier in the same day passes.
    if (end < start)
        return refuse(QStringLiteral("End date can Not be earlier than Start Date"));
    // A start of today passes silently, while yesterday brings up the question. Closing the
    // question without choosing Yes also stops the save.
    if (start < QDate::currentDate()) {
        const auto answer = MessageService::Show(
            this, {QMessageBox::Information, QStringLiteral("Confirm Record"),
                   QStringLiteral("This followup is set for date in the past.\n"
                                  "Are you sure you wish to create this followup?"),
                   QMessageBox::Yes | QMessageBox::No});
        if (answer != QMessageBox::Yes)
            return false;
    }

    return MessageService::Guard(this, [&] {
        // The values go into a copy first, so a failed save leaves the opener's object as it was.
        Leadfollowup f = m_followup ? *m_followup : Leadfollowup();
        f.setCompleted(ui->chkComplete->isChecked());
        f.setFollowupdate(start.startOfDay());
        f.setFollowupTime(ui->cboTime1->currentText());
        f.setFollowupmemo(ui->txtMemo->toPlainText());
        f.setFollowupDateEnd(end.startOfDay());
        f.setFollowupTimeEnd(ui->cboTime2->currentText());
        // Anything but optType_0 counts as a task, matching the choice ShowFollowup makes.
        f.setIsTask(!ui->optType_0->isChecked());
        f.setReminderSet(ui->chkRemindMe->isChecked());
        f.setReminderValue(ui->cboRemind->currentText());
        f.setLeadFullName(ui->txtContact->text());
        f.setFollowuptype(ui->cboType->currentText());
        // Reads the time and interval back from the copy, so it must follow their setters. With
        // the reminder off, or no interval chosen, the copy keeps the reminder date it already
        // had.
        if (f.ReminderSet() && !f.ReminderValue().isEmpty())
            f.setReminderDate(FollowupSchedule::GetReminderTime(
                FollowupSchedule::StartMoment(start, f.FollowupTime()), f.ReminderValue()));
        FollowupSchedule::Store(f);
        // Reached only if Store did not throw. After onAdd there is no object to update, so a new
        // one is made here, and the one the opener passed in stays unchanged.
        if (!m_followup)
            m_followup = std::make_shared<Leadfollowup>();
        *m_followup = f;
    });
}

void frmFollowup::onSave()
{
    if (!ValidateAndSave())
        return;
    m_cancelled = false;
    accept();
}

void frmFollowup::onRemove()
{
    // An id of 0 is taken as not yet stored, so there is nothing to delete.
    if (!m_followup || m_followup->Leadfollowupid() == 0)
        return;
    if (MessageService::Show(this, {QMessageBox::Information, QStringLiteral("Confirmation"),
                                    QStringLiteral("Are you sure you wish to Delete this item?"),
                                    QMessageBox::Yes | QMessageBox::No})
        != QMessageBox::Yes)
        return;
    if (!MessageService::Guard(this, [this] { m_followup->Delete(); }))
        return;
    // Dropped only after the delete succeeded; on failure the window stays open with the object
    // still attached.
    m_followup.reset();
    reject();
}

void frmFollowup::onAdd()
{
    // Without this the next save would start from the follow-up shown before and overwrite it
    // instead of creating another.
    m_followup.reset();
    ClearForm();
    ui->txtContact->setFocus();
}

void frmFollowup::keyPressEvent(QKeyEvent *event)
{
    // Handled before QDialog sees the key, since its own Escape handling would close the window
    // but leave m_followup set.
    if (event->key() == Qt::Key_Escape) {
        m_followup.reset();
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
