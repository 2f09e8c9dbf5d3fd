#pragma once
// Lets the user pick one value (a sales rep, a status or a region code) that the main
// window then gives every lead selected in its grid. The reps offered follow the role of
// the signed-in user.
//
// Use: frmModify dlg(this); dlg.ModifyType(LeadModify::StatusCode);
//      dlg.setWindowTitle("Select a new Status Code"); dlg.exec();
//      if (!dlg.IsCancelled()) apply dlg.SelectedValue();

#include <QDialog>
#include <QVariant>
#include <memory>

namespace Ui {
class frmModify;
}
class QListWidget;

class frmModify : public QDialog
{
    Q_OBJECT
public:
    explicit frmModify(QWidget *parent = nullptr);
    ~frmModify() override;

    // Fills the list for the kind (LeadModify::Kind); errors are raised with the source
    // "ModifyType".
    void ModifyType(int kind);

    bool IsCancelled() const { return m_cancelled; }
    // The rep id (a whole number) for reps, the entry's text otherwise; invalid until a
    // value was accepted.
    QVariant SelectedValue() const { return m_selected; }
    QListWidget *lstMod() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void fill(int kind);
    void AcceptSelection();

    std::unique_ptr<Ui::frmModify> ui;
    int m_kind = 0;
    QVariant m_selected;
    bool m_cancelled = true;
};
