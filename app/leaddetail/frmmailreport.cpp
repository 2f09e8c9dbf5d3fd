/*
 * Shows a report in a fixed-size, read-only text window; the text is put in through the widget
 * that txtLog() returns.
 */
#include "frmmailreport.h"
#include "ui_frmmailreport.h"

#include <QApplication>

frmMailReport::frmMailReport(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), ui(std::make_unique<Ui::frmMailReport>())
{
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ui->txtLog->setReadOnly(true);
}

frmMailReport::~frmMailReport() = default;

QPlainTextEdit *frmMailReport::txtLog() const
{
    return ui->txtLog;
}

void frmMailReport::CloseAll()
{
    // The windows are found among the application's top-level widgets, so no register of open
    // reports is needed.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *report = qobject_cast<frmMailReport *>(w))
            report->close();
    }
}
