/*
 * Turns the focus arrivals reported by the wrappers into Validate, LostFocus and GotFocus. Init
 * wraps the controls, HandleGotFocus compares the arriving control with m_current, and a refusal
 * sends the focus back. The answer comes through a bool reference, so listeners must be connected
 * directly for it to be read in time.
 */
#include "controlscollection.h"

#include "controlobject.h"

#include <QWidget>

ControlsCollection::ControlsCollection(QObject *parent) : QObject(parent) {}

ControlsCollection::~ControlsCollection()
{
    Destroy();
}

void ControlsCollection::Init(QWidget *frm, bool reverseEventsOrder)
{
    ReverseEventsOrder = reverseEventsOrder;
    Destroy();
    QList<QWidget *> taken;
    for (QWidget *child : frm->findChildren<QWidget *>()) {
        // The inner parts of a taken control (a combo's editor, a list's viewport) belong to it.
        bool inner = false;
        for (QWidget *t : taken) {
            if (t->isAncestorOf(child)) {
                inner = true;
                break;
            }
        }
        if (inner)
            continue;
        auto *wrapper = new ControlObject(this);
        if (wrapper->Init(child, this)) {
            m_wrappers << wrapper;
            taken << child;
        } else {
            delete wrapper;
        }
    }
}

void ControlsCollection::Destroy()
{
    qDeleteAll(m_wrappers);
    m_wrappers.clear();
}

void ControlsCollection::HandleGotFocus(QWidget *control)
{
    // setFocus below can deliver its FocusIn while it runs; the flag makes that nested call return
    // at once.
    if (m_refocusing || control == m_current)
        return;
    QWidget *previous = m_current;
    // Read from the control being entered, not the one being left: a button with the property set
    // to false can be reached while the previous field is invalid. An unset property counts as
    // true.
    const QVariant causes = control->property("causesValidation");
    if (previous && (!causes.isValid() || causes.toBool())) {
        bool cancel = false;
        emit Validate(previous, cancel);
        if (cancel) {
            m_refocusing = true;
            previous->setFocus(Qt::OtherFocusReason);
            m_refocusing = false;
            return;
        }
    }
    if (!ReverseEventsOrder) {
        emit GotFocus(control);
        if (previous)
            emit LostFocus(previous);
    } else {
        if (previous)
            emit LostFocus(previous);
        emit GotFocus(control);
    }
    // Changed only after the signals, so CurrentControl still gives the control being left while
    // LostFocus and GotFocus run.
    m_current = control;
}

bool ControlsCollection::ValidateControls()
{
    if (!m_current)
        return true;
    bool cancel = false;
    emit Validate(m_current, cancel);
    return !cancel;
}

bool ControlsCollection::ValidateAllControls()
{
    for (ControlObject *w : std::as_const(m_wrappers)) {
        QWidget *control = w->Control();
        if (!control)
            continue;
        bool cancel = false;
        // Raised whatever the control's "causesValidation" says; that property only matters for
        // focus moves.
        emit Validate(control, cancel);
        if (cancel) {
            control->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}
