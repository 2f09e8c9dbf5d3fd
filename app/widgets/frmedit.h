#pragma once
// Asks for one line of text (a new list entry's name, a rule's description); refuses an
// empty answer and tells the opener whether the user confirmed.

#include <QDialog>
#include <memory>

namespace Ui {
class frmEdit;
}
class QLineEdit;

class frmEdit : public QDialog
{
    Q_OBJECT
public:
    explicit frmEdit(QWidget *parent = nullptr);
    ~frmEdit() override;

    bool IsCancelled() const { return m_cancelled; }
    QLineEdit *txtEdit() const;

    // Puts the current value in and selects it, so that typing replaces it.
    void SetValue(const QString &value);
    QString Value() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void onOk();
    void onCancel();

    std::unique_ptr<Ui::frmEdit> ui;
    bool m_cancelled = true;
};
