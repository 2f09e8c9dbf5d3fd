/*
 * Shows the maps it is given and keeps the id of the one picked. LoadMaps fills the list, Select
 * stores the id and accepts, and reject puts both results back to their cancelled state, so the
 * caller can read them after either end.
 */
#include "frmimportselect.h"
#include "ui_frmimportselect.h"

#include "importmaps.h"
#include "messageservice.h"
#include "twerror.h"

frmImportSelect::frmImportSelect(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::frmImportSelect>())
{
    ui->setupUi(this);
    setFixedSize(size());
    connect(ui->cmdSelect, &QPushButton::clicked, this, [this] {
        MessageService::Guard(this, [this] {
            const QListWidgetItem *item = ui->lstMaps->currentItem();
            // An item can remain current after its selection is removed, so both are checked
            // before it counts as picked.
            if (!item || !item->isSelected()) {
                MessageService::Show(this, {QMessageBox::NoIcon, QStringLiteral("Tarnwick"),
                                            QStringLiteral("Please select a Lead Type"), QMessageBox::Ok});
                return;
            }
            Select(item);
        });
    });
    connect(ui->lstMaps, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { MessageService::Guard(this, [&] { Select(item); }); });
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmImportSelect::reject);
}

frmImportSelect::~frmImportSelect() = default;

void frmImportSelect::LoadMaps(const Importmaps *maps)
{
    ui->lstMaps->clear();
    if (!maps)
        return;
    try {
        for (const auto &m : *maps) {
            auto *item = new QListWidgetItem(m->Mapname());
            item->setData(Qt::UserRole, m->MapID());
            ui->lstMaps->addItem(item);
        }
    } catch (const TwError &e) {
        // Rethrown with its number kept, so a caller can still tell failures apart by it.
        throw e.rethrownAs(e.number(), QStringLiteral("Map Object"));
    }
}

void frmImportSelect::Select(const QListWidgetItem *item)
{
    m_selectedMapId = item->data(Qt::UserRole).toLongLong();
    m_isCancelled = false;
    accept();
}

void frmImportSelect::reject()
{
    // Clears a choice left from an earlier showing of the same window.
    m_selectedMapId = 0;
    m_isCancelled = true;
    QDialog::reject();
}
