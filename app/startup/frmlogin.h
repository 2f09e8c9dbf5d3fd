#pragma once
// Sign-in: a user name and password that exactly one active user carries make that user
// the current user of the run.

#include <QDialog>
#include <memory>

namespace Ui {
class frmLogin;
}

class frmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);
    ~frmLogin() override;

    // True once a user signed in; Cancel and the close box leave it false.
    bool SignedIn() const { return m_signedIn; }

private:
    void onOk();

    std::unique_ptr<Ui::frmLogin> ui;
    bool m_signedIn = false;
};
