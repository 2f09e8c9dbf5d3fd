/*
 * Fills the about box from its designed form, sets the version text and connects its two buttons.
 */
#include "frmabout.h"

#include "messageservice.h"
#include "programversion.h"
#include "ui_frmabout.h"

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::frmAbout>())
{
    ui->setupUi(this);
    // Ties the dialog to its layout's size hint, so it cannot be resized by hand and follows its
    // contents.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setWindowTitle(QStringLiteral("About Tarnwick"));
    ui->lblVersion->setText(QStringLiteral("Version ") + ProgramVersion());
    // Esc rejects the dialog, which closes it like OK.
    connect(ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cmdSysInfo, &QPushButton::clicked, this, &frmAbout::onSysInfo);
}

// Defined here because unique_ptr needs the complete Ui::frmAbout to delete it, and the header
// only declares that class.
frmAbout::~frmAbout() = default;

void frmAbout::onSysInfo()
{
    // There is no system-information tool to start here.
    MessageService::Show(this, {QMessageBox::NoIcon, QStringLiteral("Tarnwick"),
                                QStringLiteral("System Information Is Unavailable At This Time"),
                                QMessageBox::Ok});
}
