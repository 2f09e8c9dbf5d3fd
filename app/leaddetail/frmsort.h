#pragma once
// Lets the user choose the column that groups the lead grid (none, region code, sales rep
// or status) and stores the choice in the per-user grid settings; the opener regroups
// its grid from the settings afterwards.

#include <QDialog>
#include <memory>

namespace Ui {
class frmSort;
}
class QListWidget;

class frmSort : public QDialog
{
    Q_OBJECT
public:
    explicit frmSort(QWidget *parent = nullptr);
    ~frmSort() override;

    QListWidget *lstColumns() const;

private:
    void onSave();

    std::unique_ptr<Ui::frmSort> ui;
};
