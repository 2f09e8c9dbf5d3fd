#pragma once
// The status bar panel that shows the Caps Lock state and follows it. Qt offers no call for
// the state: on X11 the keyboard indicator is read through XKB; where the platform gives no
// way to read it (Wayland, the offscreen platform) the panel stays empty.

#include <QObject>
#include <optional>

class QLabel;

class CapsLockPanel : public QObject
{
    Q_OBJECT
public:
    // Shows the state on the panel now, again on each Caps Lock key and on each Refresh.
    CapsLockPanel(QLabel *panel, QObject *parent);

    void Refresh();

    // The keyboard's Caps Lock indicator; no value where the platform gives no reading.
    static std::optional<bool> Read();
    // "CAPS" when on, "CAPS" greyed when off, nothing without a reading.
    static void Show(QLabel *panel, std::optional<bool> state);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_panel;
};
