#pragma once
// Creates, changes, saves or removes one follow-up (an appointment or a task). The opener
// hands over the follow-up to show; Save writes the window's values into that very
// object, stores it and, for a follow-up of a lead, notes it on the lead.
//
// Use: frmFollowup dlg(this); dlg.SetLeadFollowupObject(followup); dlg.exec();
//      dlg.IsCancelled() is false once Save stored the follow-up.

#include <QDialog>
#include <memory>

namespace Ui {
class frmFollowup;
}
class Leadfollowup;

class frmFollowup : public QDialog
{
    Q_OBJECT
public:
    explicit frmFollowup(QWidget *parent = nullptr);
    ~frmFollowup() override;

    // Empties the window and shows the follow-up (a new one when none is given); errors
    // reach the caller unchanged.
    void SetLeadFollowupObject(std::shared_ptr<Leadfollowup> followup);
    // The follow-up the window works on; null after Add or Remove.
    std::shared_ptr<Leadfollowup> LeadFollowupObject() const { return m_followup; }
    bool IsCancelled() const { return m_cancelled; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ClearForm();
    void ShowFollowup();
    // True when the follow-up was stored; refusals and errors keep the window open.
    bool ValidateAndSave();
    void onSave();
    void onRemove();
    void onAdd();

    std::unique_ptr<Ui::frmFollowup> ui;
    std::shared_ptr<Leadfollowup> m_followup;
    bool m_cancelled = true;
};
