#pragma once
// Turns a window's panels and its Cancel, Finish, Next and Prev buttons into a step-by-step
// wizard: one panel shown at a time, the buttons enabled to suit the position, and the
// window asked before each move (it may refuse) and told after it.

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

class PanelMgr : public QObject
{
    Q_OBJECT
public:
    explicit PanelMgr(QObject *parent = nullptr);

    // Panels after the first take the first one's place and size at the moment they are added.
    void AddPanel(QWidget *panelToAdd);
    void StartWizard();

    void setCancelButton(QAbstractButton *button);
    void setFinishButton(QAbstractButton *button);
    void setNextButton(QAbstractButton *button);
    void setPrevButton(QAbstractButton *button);

    bool FinishEnabledOnAllPanels() const { return m_finishOnAll; }
    void setFinishEnabledOnAllPanels(bool v) { m_finishOnAll = v; }
    int CurrentPanelNbr() const { return m_current; }

signals:
    void BeforeNext(int currentPanelNbr, bool &cancel);
    void AfterNext(int newPanelNbr);
    void BeforePrev(int currentPanelNbr, bool &cancel);
    void AfterPrev(int newPanelNbr);

private:
    void NextClick();
    void PrevClick();
    QWidget *Panel(int number, const QString &source) const;
    static void Enable(QAbstractButton *button, bool enabled);

    QList<QPointer<QWidget>> m_panels;
    int m_current = 0;
    bool m_finishOnAll = false;
    QPointer<QAbstractButton> m_cancel, m_finish, m_next, m_prev;
};
