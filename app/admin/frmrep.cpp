/*
 * Edits the users in one form beside a list: clicking an entry copies its record from m_reps into
 * the fields, and saving checks the fields and stores them. The hidden label lblID carries the
 * state between the handlers: it holds the id of the user being edited, and an empty one makes
 * Save create a new user. A list entry stores the user's id, which as text is his key in m_reps,
 * so the list and m_reps are reloaded together.
 */
#include "frmrep.h"

#include "messageservice.h"
#include "roles.h"
#include "systemhelpers.h"
#include "twerror.h"
#include "ui_frmrep.h"

#include <QCloseEvent>
#include <QShortcut>

namespace {
QString FullName(const Rep &rep)
{
    return rep.Firstname() + QLatin1Char(' ') + rep.Lastname();
}

// Selects the entry whose stored value is value; none when no entry has it.
void SelectValue(QComboBox *box, qint64 value)
{
    box->setCurrentIndex(box->findData(value));
}
} // namespace

frmRep::frmRep(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::frmRep>())
{
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ui->lblID->hide();

    // Runs a handler inside MessageService::Guard, because an exception must not pass through Qt's
    // signal delivery. The handler pointer is captured by value since the slot outlives this
    // constructor.
    const auto guarded = [this](void (frmRep::*handler)()) {
        return [this, handler] { MessageService::Guard(this, [&] { (this->*handler)(); }); };
    };
    connect(ui->lstReps, &QListWidget::itemClicked, this, guarded(&frmRep::onShowUser));
    connect(ui->tlbAdd, &QAbstractButton::clicked, this, guarded(&frmRep::onAdd));
    connect(ui->tlbRemove, &QAbstractButton::clicked, this, guarded(&frmRep::onRemove));
    connect(ui->tlbSaveAdd, &QAbstractButton::clicked, this, guarded(&frmRep::onSaveAdd));
    connect(ui->tlbSaveClose, &QAbstractButton::clicked, this, guarded(&frmRep::onSaveClose));
    connect(ui->cboRole, &QComboBox::currentIndexChanged, this, [this] { UpdateManagerEnabled(); });
    // Esc leaves the window from any field, a dropped-down list aside.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QDialog::reject);
    for (QLineEdit *box : {ui->txtEmail, ui->txtFName, ui->txtLName, ui->txtMI})
        box->installEventFilter(this);

    // Loading has no handler of its own: a failure reaches the opener.
    m_reps = std::make_unique<Reps>();
    LoadALL();
    LoadManagers();
    // Must come last: LoadRoles changes the index of the role box, and the slot on that box
    // enables the manager box again.
    EnableFields(false);
}

frmRep::~frmRep() = default;

void frmRep::LoadALL()
{
    try {
        ui->cboStatus->clear();
        ui->cboStatus->addItems({QStringLiteral("Active"), QStringLiteral("Inactive")});
        ui->cboStatus->setCurrentIndex(0);
        LoadUsers();
        LoadRoles();
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), QStringLiteral("LoadALL"));
    }
}

void frmRep::LoadUsers()
{
    ui->lstReps->clear();
    m_reps->Load(Reps::NotSystem);
    for (const auto &rep : *m_reps) {
        // The list widget given as parent takes the entry in and owns it.
        auto *entry = new QListWidgetItem(FullName(*rep), ui->lstReps);
        entry->setData(Qt::UserRole, rep->RepID());
    }
}

void frmRep::LoadRoles()
{
    ui->cboRole->clear();
    ui->cboRole->addItem(QStringLiteral("Administrator"), qint64(RoleAdministrator));
    ui->cboRole->addItem(QStringLiteral("Manager"), qint64(RoleManager));
    ui->cboRole->addItem(QStringLiteral("Sales Rep"), qint64(RoleSalesRep));
    // Adding to an empty box selects its first entry, which would preset Administrator; at -1 Save
    // refuses until a role is picked.
    ui->cboRole->setCurrentIndex(-1);
}

void frmRep::LoadManagers()
{
    ui->cboManager->clear();
    Reps managers;
    managers.Load(Reps::ActiveManagers);
    for (const auto &rep : managers)
        ui->cboManager->addItem(FullName(*rep), rep->RepID());
    ui->cboManager->setCurrentIndex(-1);
}

void frmRep::EnableFields(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->txtFName, ui->txtMI, ui->txtLName, ui->cboStatus, ui->txtEmail, ui->txtUsername, ui->txtPWD,
             ui->cboManager, ui->cboRole, ui->chkReceivesLeads, ui->lblFName, ui->lblMI, ui->lblLName,
             ui->lblStatus, ui->lblEmail, ui->lblRole, ui->lblUsername, ui->lblPWD, ui->lblManager})
        w->setEnabled(on);
}

void frmRep::ClearForm()
{
    for (QLineEdit *box : {ui->txtFName, ui->txtLName, ui->txtMI, ui->txtEmail, ui->txtUsername, ui->txtPWD})
        box->clear();
    ui->lblID->clear();
    ui->cboStatus->setCurrentIndex(-1);
    ui->cboManager->setCurrentIndex(-1);
    ui->cboRole->setCurrentIndex(-1);
    ui->chkReceivesLeads->setChecked(false);
}

// With no role chosen currentData() is invalid and reads as 0, so the index test is what keeps the
// manager box open, whatever number RoleAdministrator has.
void frmRep::UpdateManagerEnabled()
{
    // An administrator answers to nobody; a manager already shown stays shown.
    ui->cboManager->setEnabled(ui->cboRole->currentData().toLongLong() != RoleAdministrator
                               || ui->cboRole->currentIndex() < 0);
}

// Tidies a box when the focus leaves it, not while the user types: the e-mail goes to lower case,
// first and last name through ProperCase, the middle name to upper case. The event is passed on,
// since QLineEdit needs its own focus handling.
bool frmRep::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == ui->txtEmail)
            ui->txtEmail->setText(ui->txtEmail->text().toLower());
        else if (watched == ui->txtFName || watched == ui->txtLName) {
            auto *box = static_cast<QLineEdit *>(watched);
            box->setText(ProperCase(box->text()));
        } else if (watched == ui->txtMI)
            ui->txtMI->setText(ui->txtMI->text().toUpper());
    }
    return QDialog::eventFilter(watched, event);
}

void frmRep::onShowUser()
{
    EnableFields(true);
    // Clearing first matters for what is set only under a condition below: a user without a
    // manager would otherwise show the manager of the user clicked before.
    ClearForm();
    const QListWidgetItem *entry = ui->lstReps->currentItem();
    if (!entry || !entry->isSelected())
        return;
    // The id goes back to text for the lookup: an entry with id 12 finds the record under "12".
    const auto rep = m_reps->Item(QString::number(entry->data(Qt::UserRole).toLongLong()));
    ui->txtFName->setText(rep->Firstname());
    ui->txtLName->setText(rep->Lastname());
    ui->txtMI->setText(rep->Middle());
    ui->txtEmail->setText(rep->Email());
    ui->txtUsername->setText(rep->Username());
    ui->lblID->setText(QString::number(rep->RepID()));
    // The password box is never filled: the stored form cannot be shown, and an empty box
    // keeps it.
    ui->cboStatus->setCurrentIndex(rep->Inactive() ? 1 : 0);
    SelectValue(ui->cboRole, rep->Role());
    ui->chkReceivesLeads->setChecked(rep->HasTW());
    if (rep->Manager() != 0)
        SelectValue(ui->cboManager, rep->Manager());
    UpdateManagerEnabled();
}

void frmRep::onAdd()
{
    EnableFields(true);
    ClearForm();
    ui->txtFName->setFocus();
}

Rep frmRep::Entered() const
{
    Rep rep;
    // An empty label converts to 0, the id of a user not stored yet.
    rep.setRepID(ui->lblID->text().toLongLong());
    rep.setFirstname(ui->txtFName->text().trimmed());
    rep.setLastname(ui->txtLName->text().trimmed());
    rep.setMiddle(ui->txtMI->text());
    rep.setInactive(ui->cboStatus->currentText() == QLatin1String("Inactive"));
    rep.setEmail(ui->txtEmail->text().trimmed());
    rep.setHasTW(ui->chkReceivesLeads->isChecked());
    rep.setUsername(ui->txtUsername->text());
    rep.setPassword(ui->txtPWD->text());
    rep.setRole(long(ui->cboRole->currentData().toLongLong()));
    // Without a choice the manager id is 0, which onShowUser reads as no manager.
    rep.setManager(ui->cboManager->currentIndex() < 0 ? 0 : ui->cboManager->currentData().toLongLong());
    return rep;
}

// Save and onRemove both come through here before they change anything, so a "no" leaves the
// stored users as they were.
bool frmRep::AcceptSignInOff(qint64 repId, const Rep *after)
{
    if (!Reps::EndsSignIn(repId, after))
        return true;
    return MessageService::Confirm(
        this, QStringLiteral("Confirmation"),
        QStringLiteral("After this change no active Administrator has a User Name and Password, so nobody "
                       "will be asked to sign in: every start of Tarnwick will then run as Administrator, "
                       "with every lead and every menu.\n\nDo you wish to continue?"));
}

// Checks the fields, asks about signing in, then writes, and stops at the first refusal. On false
// its callers return at once, so the fields stay as typed. A TwError from the write goes on to the
// guard around the handler, and the window stays open.
bool frmRep::Save()
{
    const auto refuse = [this](const QString &text) {
        MessageService::Critical(this, QStringLiteral("Can NOT save record"), text);
        return false;
    };
    if (ui->txtFName->text().isEmpty())
        return refuse(QStringLiteral("Please enter a First Name"));
    if (ui->txtLName->text().isEmpty())
        return refuse(QStringLiteral("Please enter a Last Name"));
    if (ui->cboStatus->currentIndex() < 0)
        return refuse(QStringLiteral("Please select a Status"));
    if (ui->cboRole->currentIndex() < 0)
        return refuse(QStringLiteral("Please select a Role"));

    const Rep entered = Entered();
    try {
        if (!AcceptSignInOff(entered.RepID(), &entered))
            return false;
        if (ui->lblID->text().isEmpty()) {
            const auto created = m_reps->Create(entered.Email(), QString(), entered.Firstname(), QString(),
                                                entered.Inactive(), entered.Lastname(), entered.Middle(), 0,
                                                QString(), entered.HasTW(), entered.Username(), entered.Password(),
                                                entered.Role(), entered.Manager(), true);
            created->setPassword(QString());
        } else {
            // The record already loaded is changed, not replaced by the one from Entered(), so
            // what the form has no field for keeps its loaded value.
            const auto rep = m_reps->Item(ui->lblID->text());
            rep->setFirstname(entered.Firstname());
            rep->setLastname(entered.Lastname());
            rep->setMiddle(entered.Middle());
            rep->setInactive(entered.Inactive());
            rep->setEmail(entered.Email());
            rep->setHasTW(entered.HasTW());
            rep->setUsername(entered.Username());
            rep->setPassword(entered.Password());
            rep->setRole(entered.Role());
            rep->setManager(entered.Manager());
            rep->Save();
            // Blanked after Save, which still needs the text.
            rep->setPassword(QString());
        }
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), QStringLiteral("Save"));
    }
    // The password is stored as its hash only: neither the box nor an object keeps the text.
    ui->txtPWD->clear();
    return true;
}

void frmRep::onSaveAdd()
{
    if (!Save())
        return;
    // Reloading brings the saved user into both the list and m_reps. ClearForm then empties lblID,
    // so the next save creates another user and does not overwrite this one.
    LoadUsers();
    ClearForm();
    EnableFields(true);
    ui->txtFName->setFocus();
}

void frmRep::onSaveClose()
{
    if (!Save())
        return;
    // Takes back the mark of an earlier close box, in case the same dialog object is shown again.
    m_isCancelled = false;
    accept();
}

// Three hurdles stand before the removal: leads still held, the plain confirmation, and the
// question about signing in. Held leads are a hard stop with no way to go on, so they are checked
// first and the user is not asked in vain.
void frmRep::onRemove()
{
    const QListWidgetItem *entry = ui->lstReps->currentItem();
    if (!entry || !entry->isSelected())
        return;
    const qint64 repId = entry->data(Qt::UserRole).toLongLong();
    // His leads would drop out of every lead list with him.
    const qint64 leads = Reps::LeadCount(repId);
    if (leads > 0) {
        MessageService::Critical(this, QStringLiteral("Can NOT remove user"),
                                 QStringLiteral("%1 still holds %2 lead(s). Please give the leads to another user "
                                                "first, or set this user Inactive instead.")
                                     .arg(entry->text())
                                     .arg(leads));
        return;
    }
    if (!MessageService::Confirm(this, QStringLiteral("Confirmation"),
                                 QStringLiteral("Are you sure you wish to remove %1?").arg(entry->text())))
        return;
    if (!AcceptSignInOff(repId, nullptr))
        return;
    m_reps->Remove(QString::number(repId));
    // The list is rebuilt from a fresh load and not edited by hand, so its entries match the
    // records in m_reps again.
    LoadUsers();
    EnableFields(false);
    ui->lblID->clear();
}

void frmRep::closeEvent(QCloseEvent *event)
{
    // Only the close box sends a close event: Esc and "&Save" end the dialog without one.
    m_isCancelled = true;
    QDialog::closeEvent(event);
}
