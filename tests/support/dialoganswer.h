#pragma once
// Answers the next modal dialog of a given class while a window's handler waits in it: the
// test says what to do with the dialog before it clicks the button that opens it.

#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>

class DialogAnswer
{
public:
    // Arms an answer for the next dialog of class D that becomes the active modal window.
    template <class D>
    void Next(std::function<void(D *)> answer)
    {
        m_answered = std::make_shared<bool>(false);
        auto done = m_answered;
        // Owned by the application, so a dialog that never comes leaves no timer behind.
        auto *timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(5);
        auto ticks = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [timer, answer, done, ticks] {
            if (auto *dlg = qobject_cast<D *>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                *done = true;
                answer(dlg);
            } else if (++*ticks > 400) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start();
    }
    // True when the last armed answer found its dialog.
    bool Answered() const { return m_answered && *m_answered; }

private:
    std::shared_ptr<bool> m_answered;
};
