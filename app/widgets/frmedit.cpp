/*
 * Prompts for one line of text and lets the user leave only through its two buttons. Each sets
 * m_cancelled before it closes the dialog, so the opener can ask IsCancelled afterwards; Esc and
 * close events are ignored.
 */
#include "frmedit.h"

#include "messageservice.h"
#include "ui_frmedit.h"

#include <QCloseEvent>
#include <QKeyEvent>

frmEdit::frmEdit(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::frmEdit>())
{
    ui->setupUi(this);
    // Ties the window to the layout's size hint, so it cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(ui->cmdOk, &QPushButton::clicked, this, &frmEdit::onOk);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmEdit::onCancel);
}

frmEdit::~frmEdit() = default;

QLineEdit *frmEdit::txtEdit() const
{
    return ui->txtEdit;
}

void frmEdit::SetValue(const QString &value)
{
    ui->txtEdit->setText(value);
    ui->txtEdit->selectAll();
}

QString frmEdit::Value() const
{
    return ui->txtEdit->text();
}

void frmEdit::onOk()
{
    if (ui->txtEdit->text().isEmpty()) {
        MessageService::Critical(this, QStringLiteral("No Value Entered"),
                                 QStringLiteral("Please enter a valid value"));
        return;
    }
    // The flag starts out true and turns false only here, so a prompt that was never confirmed
    // reads as cancelled.
    m_cancelled = false;
    accept();
}

void frmEdit::onCancel()
{
    m_cancelled = true;
    reject();
}

void frmEdit::keyPressEvent(QKeyEvent *event)
{
    // Only the two buttons close the prompt; Esc is not a way out.
    if (event->key() == Qt::Key_Escape) {
        // QDialog's own handling of Esc would call reject, so the key must not reach it.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmEdit::closeEvent(QCloseEvent *event)
{
    // No close box: the answer comes from Ok or Cancel only.
    event->ignore();
}
