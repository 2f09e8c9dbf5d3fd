#pragma once
// Wraps one focusable control of a tracked window and reports each focus arrival on it to
// the window's tracker.

#include <QObject>
#include <QPointer>
#include <QWidget>

class ControlsCollection;

class ControlObject : public QObject
{
    Q_OBJECT
public:
    explicit ControlObject(QObject *parent = nullptr);

    // False for controls that never take the focus (labels, frames and the like); those are
    // left out. A control reached only by clicking (no tab stop) is still taken.
    bool Init(QWidget *control, ControlsCollection *tracker);

    QWidget *Control() const { return m_control; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ForwardGotFocus();

    QPointer<QWidget> m_control;
    ControlsCollection *m_tracker = nullptr;
};
