/*
 * Offers the grouping choices with the stored one preselected and saves the new choice on request.
 * The row number itself is the stored value, so the texts must keep the order of the enum they are
 * converted to.
 */
#include "frmsort.h"
#include "ui_frmsort.h"

#include "gridsettings.h"
#include "messageservice.h"

// The list's rows in the order of GridSettings::Grouping.
frmSort::frmSort(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), ui(std::make_unique<Ui::frmSort>())
{
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ui->lstColumns->addItems({QStringLiteral("[None]"), QStringLiteral("Region Code"), QStringLiteral("Sales Rep"),
                              QStringLiteral("Status")});
    ui->lstColumns->setCurrentRow(GridSettings::Chosen());
    connect(ui->cmdSave, &QPushButton::clicked, this, &frmSort::onSave);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

frmSort::~frmSort() = default;

QListWidget *frmSort::lstColumns() const
{
    return ui->lstColumns;
}

void frmSort::onSave()
{
    const int row = ui->lstColumns->currentRow();
    if (!MessageService::Guard(this, [row] {
            // With no current row the list gives -1, which is stored as no grouping. If saving
            // fails, the window stays open.
            GridSettings::Save(row < 0 ? GridSettings::NoGrouping : GridSettings::Grouping(row));
        }))
        return;
    accept();
}
