#pragma once
// The about box: the program's title and version, and the system-information command,
// which has no tool to start on this platform.

#include <QDialog>
#include <memory>

namespace Ui {
class frmAbout;
}

class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);
    ~frmAbout() override;

private:
    void onSysInfo();

    std::unique_ptr<Ui::frmAbout> ui;
};
