#include "capslockpanel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>


CapsLockPanel::CapsLockPanel(QLabel *panel, QObject *parent) : QObject(parent), m_panel(panel)
{
    // The key may be pressed in any of the program's windows.
    QCoreApplication::instance()->installEventFilter(this);
    Refresh();
}

void CapsLockPanel::Refresh()
{
    Show(m_panel, Read());
}

bool CapsLockPanel::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_CapsLock)
        Refresh();
    return QObject::eventFilter(watched, event);
}

void CapsLockPanel::Show(QLabel *panel, std::optional<bool> state)
{
    if (!panel)
        return;
    panel->setText(state ? QStringLiteral("CAPS") : QString());
    panel->setEnabled(state.value_or(false));
}

// Xlib comes last: its macros (KeyPress, None, Bool, Status) clash with Qt's names above.
#ifdef TW_HAVE_X11
#include <QtGui/qguiapplication_platform.h>
#include <X11/XKBlib.h>
#endif

std::optional<bool> CapsLockPanel::Read()
{
#ifdef TW_HAVE_X11
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    // The indicator by its name, as keyboard layouts may place it on any bit.
    static const Atom capsName = XInternAtom(display, "Caps Lock", False);
    Bool on = False;
    if (XkbGetNamedIndicator(display, capsName, nullptr, &on, nullptr, nullptr))
        return on != False;
    unsigned int state = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &state) == Success)
        return (state & 1u) != 0;
#endif
    return std::nullopt;
}
