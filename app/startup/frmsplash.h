#pragma once
// The window on screen while the main window loads. The main window hides it once it is
// ready; the splash's own timer hides it only when the ready flag is set and it still shows.

#include <QTimer>
#include <QWidget>
#include <memory>

namespace Ui {
class frmSplash;
}

class frmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);
    ~frmSplash() override;

    QTimer *Timer1() { return &m_timer; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Load();
    void onTimer();

    std::unique_ptr<Ui::frmSplash> ui;
    QTimer m_timer;
};
