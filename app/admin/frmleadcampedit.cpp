/*
 * Runs the form for one cost period: the opener may fill the boxes beforehand and reads them back
 * once the window has ended. Save checks the dates and clears the cancelled flag, which starts out
 * true. Escape and the close box both click the Cancel button, so disabling that button blocks
 * them too.
 */
#include "frmleadcampedit.h"

#include "messageservice.h"
#include "ui_frmleadcampedit.h"

#include <QCloseEvent>
#include <QKeyEvent>

frmLeadCampEdit::frmLeadCampEdit(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::frmLeadCampEdit>())
{
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(ui->cmdSave, &QPushButton::clicked, this, [this] { MessageService::Guard(this, [&] { onSave(); }); });
    connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { MessageService::Guard(this, [&] { onCancel(); }); });
}

frmLeadCampEdit::~frmLeadCampEdit() = default;

DateBox *frmLeadCampEdit::pvFrom() const
{
    return ui->pvFrom;
}

DateBox *frmLeadCampEdit::pvTo() const
{
    return ui->pvTo;
}

CurrencyBox *frmLeadCampEdit::pvCost() const
{
    return ui->pvCost;
}

QPushButton *frmLeadCampEdit::cmdCancel() const
{
    return ui->cmdCancel;
}

void frmLeadCampEdit::onSave()
{
    const auto refuse = [this](const QString &text) {
        MessageService::Critical(this, QStringLiteral("Tarnwick"), text);
    };
    // Both boxes must hold a date before their values are compared below.
    if (!ui->pvFrom->HasDate()) {
        refuse(QStringLiteral("Please enter a valid From Date"));
        return;
    }
    if (!ui->pvTo->HasDate()) {
        refuse(QStringLiteral("Please enter a valid To Date"));
        return;
    }
    // Equal dates pass, so a period may last a single day.
    if (ui->pvTo->Value() < ui->pvFrom->Value()) {
        refuse(QStringLiteral("From Date can NOT be greater than To Date"));
        return;
    }
    m_cancelled = false;
    accept();
}

void frmLeadCampEdit::onCancel()
{
    m_cancelled = true;
    reject();
}

void frmLeadCampEdit::keyPressEvent(QKeyEvent *event)
{
    // Escape is Cancel, as long as Cancel may be used.
    if (event->key() == Qt::Key_Escape) {
        if (ui->cmdCancel->isEnabled())
            ui->cmdCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmLeadCampEdit::closeEvent(QCloseEvent *event)
{
    // The title bar's close box is Cancel too; the caller reads the cancelled flag.
    event->ignore();
    // The close event itself is refused; the window ends through onCancel's reject, or stays open
    // while Cancel is disabled.
    if (ui->cmdCancel->isEnabled())
        ui->cmdCancel->click();
}
