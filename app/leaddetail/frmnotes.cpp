/*
 * Takes the typed text and stores it as a note on the lead given through setLeadID, which has to
 * be called before the user saves. m_cancelled starts true and turns false once the note is
 * stored, so Esc, Cancel, the close box or a failed save leave it true.
 */
#include "frmnotes.h"
#include "ui_frmnotes.h"

#include "leadnotes.h"
#include "messageservice.h"
#include "twerror.h"

#include <QCloseEvent>

frmNotes::frmNotes(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), ui(std::make_unique<Ui::frmNotes>())
{
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(ui->cmdSave, &QPushButton::clicked, this, &frmNotes::onSave);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmNotes::onCancel);
}

frmNotes::~frmNotes() = default;

void frmNotes::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui->txtMemo->setFocus();
}

void frmNotes::onSave()
{
    const QString memo = ui->txtMemo->toPlainText();
    if (memo.isEmpty()) {
        MessageService::Critical(this, QStringLiteral("Can NOT save record"),
                                 QStringLiteral("Please enter notes before saving"));
        return;
    }
    // A failure keeps the window and the typed note, so nothing the user wrote is lost.
    const bool saved = MessageService::Guard(this, [&] {
        // Thrown inside the guard so that a missing lead id (0, the field's initial value) ends
        // like a failed store, with the window still open.
        if (m_leadId == 0)
            throw TwError(NoIdPassed, QStringLiteral("SAVE_NOTES"), QStringLiteral("No ID Passed"));
        Leadnotes notes;
        notes.Create(0, memo, QDateTime::currentDateTime(), m_leadId, Leadnote::UserNote, true);
    });
    if (!saved)
        return;
    m_cancelled = false;
    accept();
}

void frmNotes::onCancel()
{
    m_cancelled = true;
    reject();
}

void frmNotes::closeEvent(QCloseEvent *event)
{
    m_cancelled = true;
    QDialog::closeEvent(event);
}
