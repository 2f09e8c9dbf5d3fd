#pragma once
// The mail log viewer: what the mail engine recorded while reading and sending mail,
// newest first, with the command that empties the log.

#include <QDialog>
#include <memory>

namespace Ui {
class frmLog;
}

class frmLog : public QDialog
{
    Q_OBJECT
public:
    explicit frmLog(QWidget *parent = nullptr);
    ~frmLog() override;

private:
    void LoadLog();
    void onClear();

    std::unique_ptr<Ui::frmLog> ui;
};
