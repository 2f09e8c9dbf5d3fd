/*
 * Offers three ways to start and holds the answer until the caller reads it through ChosenOption,
 * SelectedMapId and PastedText. The option buttons open and close the map box and the paste box.
 * Ok checks what the chosen option needs before it clears m_IsCancelled and accepts.
 */
#include "frmimportnew.h"
#include "ui_frmimportnew.h"

#include "importmaps.h"
#include "messageservice.h"
#include "twerror.h"

#include <QKeyEvent>

namespace {
const QString kImportNewTitle = QStringLiteral("Tarnwick");
// The sample map shipped for demonstrations is no map to copy from.
const QString kSampleMap = QStringLiteral("Sample Website from Tarnwick");
} // namespace

frmImportNew::frmImportNew(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::frmImportNew>())
{
    ui->setupUi(this);
    setFixedSize(size());
    for (QRadioButton *o : {ui->Option1, ui->Option2, ui->Option3})
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            // A change of choice signals twice, once for the button going off; reacting to the one
            // going on is enough.
            if (on)
                OptionChosen();
        });
    connect(ui->cmdOk, &QPushButton::clicked, this, [this] { MessageService::Guard(this, [this] { Ok(); }); });
    ui->Option1->setChecked(true);
    try {
        LoadMaps();
    } catch (const TwError &e) {
        MessageService::Critical(this, kImportNewTitle, e.description());
    }
    ui->Text1->setEnabled(false);
}

frmImportNew::~frmImportNew() = default;

void frmImportNew::keyPressEvent(QKeyEvent *event)
{
    // Esc does not leave this dialog; only Ok or the close box do.
    if (event->key() == Qt::Key_Escape) {
        // QDialog's own handler would reject the dialog on Esc, so the key ends here.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmImportNew::LoadMaps()
{
    Importmaps maps;
    maps.Load(Importmaps::EmailMaps, {});
    for (const auto &m : maps) {
        if (m->Mapname() != kSampleMap)
            ui->cboMaps->addItem(m->Mapname(), m->MapID());
    }
    // The box selects its first entry by itself when filled; clearing that makes the user pick,
    // and Ok refuses the copy while the index is -1.
    ui->cboMaps->setCurrentIndex(-1);
    const bool any = ui->cboMaps->count() > 0;
    ui->Option2->setEnabled(any);
    ui->cboMaps->setEnabled(any);
}

void frmImportNew::OptionChosen()
{
    ui->Text1->setEnabled(ui->Option3->isChecked());
    ui->cboMaps->setEnabled(ui->Option2->isChecked() && ui->cboMaps->count() > 0);
}

frmImportNew::Option frmImportNew::ChosenOption() const
{
    if (ui->Option2->isChecked())
        return CopyMap;
    if (ui->Option3->isChecked())
        return CopyText;
    return Blank;
}

qint64 frmImportNew::SelectedMapId() const
{
    return ui->cboMaps->currentIndex() < 0 ? 0 : ui->cboMaps->currentData().toLongLong();
}

QString frmImportNew::PastedText() const
{
    return ui->Text1->toPlainText();
}

void frmImportNew::Ok()
{
    if (ui->Option2->isChecked() && ui->cboMaps->currentIndex() < 0) {
        MessageService::Critical(this, kImportNewTitle, QStringLiteral("Please select a Map to copy from"));
        return;
    }
    if (ui->Option3->isChecked()) {
        const QString text = ui->Text1->toPlainText();
        if (text.isEmpty()) {
            MessageService::Critical(this, kImportNewTitle, QStringLiteral("Please copy and paste your lead into the box"));
            return;
        }
        // The text needs at least one colon: "Name: Ann" passes, "Name Ann" is refused.
        if (!text.contains(QLatin1Char(':'))) {
            MessageService::Critical(this, QStringLiteral("Invalid Lead"),
                                     QStringLiteral("There was no Semicolon (:) found in this text"));
            return;
        }
    }
    // Reached once the checks have passed; a refused Ok leaves the dialog open and still marked as
    // cancelled.
    m_IsCancelled = false;
    accept();
}
