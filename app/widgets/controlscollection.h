#pragma once
// Watches the focusable controls of one window and turns its focus moves into Validate
// (which the window may refuse, keeping the focus where it was), LostFocus and GotFocus.
// A control opts out of validation with the dynamic property "causesValidation" = false.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class ControlObject;

class ControlsCollection : public QObject
{
    Q_OBJECT
public:
    explicit ControlsCollection(QObject *parent = nullptr);
    ~ControlsCollection() override;

    bool ReverseEventsOrder = false;

    // Takes every focusable control of the window, in the window's child order.
    void Init(QWidget *frm, bool reverseEventsOrder);
    // Drops every wrapper; no event is raised afterwards.
    void Destroy();

    // Called by the wrappers with the control that has just received the focus.
    void HandleGotFocus(QWidget *control);

    // Validate for the current control; false when the window refused.
    bool ValidateControls();
    // Validate for every taken control in order; the first refused one gets the focus.
    bool ValidateAllControls();

    QWidget *CurrentControl() const { return m_current; }
    int Count() const { return m_wrappers.size(); }

signals:
    void Validate(QWidget *control, bool &cancel);
    void LostFocus(QWidget *control);
    void GotFocus(QWidget *control);

private:
    QList<ControlObject *> m_wrappers;
    QPointer<QWidget> m_current;
    bool m_refocusing = false;
};
