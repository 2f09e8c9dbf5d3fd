#pragma once
// A text window for a report of mail activity. Nothing opens it yet; the main window
// closes it at shutdown when it is open.

#include <QDialog>
#include <memory>

namespace Ui {
class frmMailReport;
}
class QPlainTextEdit;

class frmMailReport : public QDialog
{
    Q_OBJECT
public:
    explicit frmMailReport(QWidget *parent = nullptr);
    ~frmMailReport() override;

    QPlainTextEdit *txtLog() const;

    // Closes every open mail report window.
    static void CloseAll();

private:
    std::unique_ptr<Ui::frmMailReport> ui;
};
