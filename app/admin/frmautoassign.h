#pragma once
// The assignment mode and rule editor: no automatic assignment, least-loaded assignment
// under a global limit, or assignment by rules with an exception and the reps each rule
// shares its leads among. After a rule is saved it offers to run the rules over the
// leads nobody holds yet.

#include "generalinfo.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class frmAutoAssign;
}
class QButtonGroup;
class QComboBox;

class frmAutoAssign : public QDialog
{
    Q_OBJECT
public:
    explicit frmAutoAssign(QWidget *parent = nullptr);
    ~frmAutoAssign() override;

    // Shows the window modally; without a system rep it only says that the profile comes
    // first. refresh reloads the main window's leads after a re-assignment run; send sends
    // the outbound lead queue (the run queues each lead a rule gives to a rep).
    static void Open(QWidget *parent, const std::function<void()> &refresh, const std::function<void()> &send = {});

    void SetRefresh(std::function<void()> refresh) { m_refresh = std::move(refresh); }
    void SetSend(std::function<void()> send) { m_send = std::move(send); }

private:
    enum class Check { Valid, Refused, CloseWithMode };

    void LoadRepList();
    void LoadFieldLists();
    void LoadAssignmentList();
    void ChooseOption(int option);
    // False when the option needs a mail account and there is none (option 0 is shown).
    bool MailAccountReady();
    void FillValues(QComboBox *field, QComboBox *values);
    void OnExceptionField();
    void OnRule(int index);
    void LoadAssignment(qint64 id);
    void EnableRuleControls(bool on);
    void UntickReps();
    void ResetRule();
    Check IsValidAssignment();
    void SaveAssignment();
    void SaveRule();
    void DeleteRule();
    int Option() const;
    static void SelectText(QComboBox *box, const QString &text);

    std::unique_ptr<Ui::frmAutoAssign> ui;
    QButtonGroup *m_options = nullptr;
    std::shared_ptr<Generalinfo> m_info;
    std::function<void()> m_refresh;
    std::function<void()> m_send;
};
