/*
 * Loads the values of one kind into a list and keeps the entry the user confirms. ModifyType has
 * to run before the dialog is shown, because it fills the list and also records the kind by which
 * AcceptSelection reads the chosen item. The OK button and a double-click take the same path
 * through the checks and the question; a Yes there is what clears m_cancelled, so the opener tests
 * that flag first.
 */
#include "frmmodify.h"
#include "ui_frmmodify.h"

#include "currentuser.h"
#include "leadmodify.h"
#include "messageservice.h"
#include "regioncodes.h"
#include "rep.h"
#include "reps.h"
#include "roles.h"
#include "statuss.h"
#include "twerror.h"

#include <QCloseEvent>
#include <QKeyEvent>

frmModify::frmModify(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::frmModify>())
{
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(ui->cmdOk, &QPushButton::clicked, this, &frmModify::AcceptSelection);
    connect(ui->lstMod, &QListWidget::itemDoubleClicked, this, &frmModify::AcceptSelection);
    connect(ui->cmdCancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        reject();
    });
}

frmModify::~frmModify() = default;

QListWidget *frmModify::lstMod() const
{
    return ui->lstMod;
}

void frmModify::ModifyType(int kind)
{
    // Old entries and the old value go first, so a dialog filled again for another kind carries
    // nothing over.
    ui->lstMod->clear();
    m_selected = QVariant();
    m_kind = kind;
    try {
        fill(kind);
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), QStringLiteral("ModifyType"));
    }
}

void frmModify::fill(int kind)
{
    switch (kind) {
    case LeadModify::SalesRep: {
        Reps reps;
        // The role decides which reps are offered: a manager gets the team, a sales rep the one
        // entry with their own id, an administrator all. For another role the list stays empty,
        // which AcceptSelection reports.
        switch (CurrentUser().Role()) {
        case RoleManager: reps.Load(Reps::CurrentUserTeam); break;
        case RoleSalesRep: reps.Load(Reps::ById, {CurrentUser().RepID()}); break;
        case RoleAdministrator: reps.Load(Reps::All); break;
        default: return;
        }
        for (const auto &rep : reps) {
            auto *item = new QListWidgetItem(rep->Firstname() + QLatin1Char(' ') + rep->Lastname(), ui->lstMod);
            // Two reps can share a name, so the id travels with the item and AcceptSelection reads
            // it back from there.
            item->setData(Qt::UserRole, rep->RepID());
        }
        break;
    }
    case LeadModify::StatusCode: {
        Statuss statuses;
        statuses.Load(Statuss::All);
        for (const auto &s : statuses)
            ui->lstMod->addItem(s->Statusdescription());
        break;
    }
    case LeadModify::RegionCode: {
        Regioncodes regions;
        regions.Load(Regioncodes::All);
        for (const auto &r : regions)
            ui->lstMod->addItem(r->regioncode());
        break;
    }
    default:
        break;
    }
}

void frmModify::AcceptSelection()
{
    if (ui->lstMod->count() == 0) {
        MessageService::Critical(this, QStringLiteral("Can NOT save record"),
                                 QStringLiteral("No item is listed to be selected!!"));
        return;
    }
    QListWidgetItem *item = ui->lstMod->currentItem();
    // An item can be current without being selected, so both are checked before it counts as a
    // choice.
    if (!item || !item->isSelected()) {
        MessageService::Critical(this, QStringLiteral("Can NOT save record"), QStringLiteral("No item selected!!"));
        return;
    }
    if (MessageService::Show(this, {QMessageBox::Information, QStringLiteral("Confirmation"),
                                    QStringLiteral("Are you sure you wish to modify the selected lead(s)?"),
                                    QMessageBox::Yes | QMessageBox::No})
        != QMessageBox::Yes)
        return;
    // Status and region entries carry no user data, so their text is the value; a rep's entry
    // gives the id that fill() stored.
    if (m_kind == LeadModify::StatusCode || m_kind == LeadModify::RegionCode)
        m_selected = item->text();
    else
        m_selected = item->data(Qt::UserRole).toLongLong();
    m_cancelled = false;
    accept();
}

void frmModify::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        m_cancelled = true;
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmModify::closeEvent(QCloseEvent *event)
{
    // No close box: the answer comes from the buttons or Esc.
    event->ignore();
}
