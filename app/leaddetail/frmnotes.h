#pragma once
// Takes one free-text note on a lead from the user and stores it as a note typed by a
// person; the opener reads whether a note was stored.

#include <QDialog>
#include <memory>

namespace Ui {
class frmNotes;
}

class frmNotes : public QDialog
{
    Q_OBJECT
public:
    // The error raised when the opener gave no lead.
    static constexpr int32_t NoIdPassed = int32_t(0x800405E9);

    explicit frmNotes(QWidget *parent = nullptr);
    ~frmNotes() override;

    void setLeadID(qint64 leadId) { m_leadId = leadId; }
    bool IsCancelled() const { return m_cancelled; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void onSave();
    void onCancel();

    std::unique_ptr<Ui::frmNotes> ui;
    qint64 m_leadId = 0;
    bool m_cancelled = true;
};
