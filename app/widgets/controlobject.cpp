/*
 * Installs itself as an event filter on one control and passes each FocusIn to the tracker, which
 * decides what the move means.
 */
#include "controlobject.h"

#include "controlscollection.h"

#include <QEvent>
#include <QWidget>

ControlObject::ControlObject(QObject *parent) : QObject(parent) {}

bool ControlObject::Init(QWidget *control, ControlsCollection *tracker)
{
    if (!control || control->focusPolicy() == Qt::NoFocus)
        return false;
    control->installEventFilter(this);
    m_control = control;
    m_tracker = tracker;
    return true;
}

bool ControlObject::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_control && event->type() == QEvent::FocusIn)
        ForwardGotFocus();
    // False lets the event go on to the control, which still has to handle the focus itself.
    return false;
}

void ControlObject::ForwardGotFocus()
{
    if (m_tracker && m_control)
        m_tracker->HandleGotFocus(m_control);
}
