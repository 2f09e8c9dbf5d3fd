#pragma once
// The users of the system: sales reps, managers and administrators, each with a role, a
// manager and the user name and password he signs in with.

#include "reps.h"

#include <QDialog>
#include <memory>

namespace Ui {
class frmRep;
}

class frmRep : public QDialog
{
    Q_OBJECT
public:
    // Loading the users fails with TwError, for the opener to report.
    explicit frmRep(QWidget *parent = nullptr);
    ~frmRep() override;

    // True when the window was closed through its close box; "&Save" and Esc leave it false.
    bool IsCancelled() const { return m_isCancelled; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LoadALL();
    void LoadUsers();
    void LoadRoles();
    void LoadManagers();
    void EnableFields(bool on);
    void ClearForm();
    // The user as the fields describe him, for the user in the hidden label (0: a new one).
    Rep Entered() const;
    // Writes the user in the fields; false when a check or the user refused it.
    bool Save();
    // Asks before saving after over the user repId, or removing him (after null), leaves
    // nobody to sign in; true to go on.
    bool AcceptSignInOff(qint64 repId, const Rep *after);
    void UpdateManagerEnabled();

    void onShowUser();
    void onAdd();
    void onRemove();
    void onSaveAdd();
    void onSaveClose();

    std::unique_ptr<Ui::frmRep> ui;
    std::unique_ptr<Reps> m_reps;
    bool m_isCancelled = false;
};
