#pragma once
// Takes one cost period of an ad campaign (first day, last day, cost); it checks the dates
// and tells its opener whether the period was accepted. It writes nothing itself.

#include <QDialog>
#include <memory>

namespace Ui {
class frmLeadCampEdit;
}
class DateBox;
class CurrencyBox;
class QPushButton;

class frmLeadCampEdit : public QDialog
{
    Q_OBJECT
public:
    explicit frmLeadCampEdit(QWidget *parent = nullptr);
    ~frmLeadCampEdit() override;

    // True after Cancel, false after an accepted Save.
    bool m_IsCancelled() const { return m_cancelled; }

    DateBox *pvFrom() const;
    DateBox *pvTo() const;
    CurrencyBox *pvCost() const;
    QPushButton *cmdCancel() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void onSave();
    void onCancel();

    std::unique_ptr<Ui::frmLeadCampEdit> ui;
    bool m_cancelled = true;
};
