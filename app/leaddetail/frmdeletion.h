#pragma once
// Asks the reason for marking a lead for deletion from the reasons the database holds.
// The opener may keep the window between showings: OK and Cancel only hide it, so the
// next showing offers the last choice; after the close box the reasons are read again.
//
// Use: frmDeletion dlg(this);   // raises TwError when the reasons cannot be read
//      dlg.exec(); if (!dlg.IsCancelled()) mark with dlg.Reason();

#include <QDialog>
#include <memory>

namespace Ui {
class frmDeletion;
}
class QComboBox;

class frmDeletion : public QDialog
{
    Q_OBJECT
public:
    explicit frmDeletion(QWidget *parent = nullptr);
    ~frmDeletion() override;

    bool IsCancelled() const { return m_cancelled; }
    // The reason chosen in Combo1.
    QString Reason() const;
    QComboBox *Combo1() const;

    // Reads the reasons again first when the last showing ended with the close box; that
    // read's failure reaches the opener and the window does not open.
    int exec() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void LoadReasons();

    std::unique_ptr<Ui::frmDeletion> ui;
    bool m_cancelled = true;
    bool m_reload = false;
};
