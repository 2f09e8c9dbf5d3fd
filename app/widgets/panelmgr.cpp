/*
 * Moves a window through its panels, which are numbered from 1; the current number is 0 until
 * StartWizard shows the first. Clicks on Next and Prev emit a Before signal that can cancel, then
 * swap the panels, set the buttons and emit an After signal. Panels are looked up through Panel(),
 * which throws when there is none to give. Add the panels and set the buttons before StartWizard,
 * which sets the starting state of those it knows at that moment.
 */
#include "panelmgr.h"

#include "messageservice.h"
#include "twerror.h"

#include <QAbstractButton>
#include <QWidget>

namespace {
const QString kAddPanel = QStringLiteral("cWizardEngine::AddPanel()");
const QString kStart = QStringLiteral("cWizardEngine::StartWizard()");
const QString kNext = QStringLiteral("cWizardEngine::m_cmdNextButton_Click()");
const QString kPrev = QStringLiteral("cWizardEngine::m_cmdPrevButton_Click()");
} // namespace

PanelMgr::PanelMgr(QObject *parent) : QObject(parent) {}

QWidget *PanelMgr::Panel(int number, const QString &source) const
{
    // The list holds QPointers, so a panel deleted elsewhere reads as null and is reported like a
    // number out of range.
    if (number < 1 || number > m_panels.size() || !m_panels[number - 1])
        throw TwError(TwErr::SubscriptOutOfRange, source, QStringLiteral("Subscript out of range"));
    return m_panels[number - 1];
}

void PanelMgr::Enable(QAbstractButton *button, bool enabled)
{
    if (button)
        button->setEnabled(enabled);
}

void PanelMgr::AddPanel(QWidget *panelToAdd)
{
    if (!panelToAdd)
        throw TwError(TwErr::InvalidCall, kAddPanel, QStringLiteral("Invalid procedure call or argument"));
    m_panels << panelToAdd;
    if (m_panels.size() > 1)
        panelToAdd->setGeometry(Panel(1, kAddPanel)->geometry());
}

void PanelMgr::StartWizard()
{
    // Looked up before any button changes, so a wizard without panels throws and leaves the
    // buttons as they were.
    QWidget *first = Panel(1, kStart);
    Enable(m_cancel, true);
    Enable(m_finish, m_finishOnAll);
    Enable(m_next, true);
    Enable(m_prev, false);
    first->setVisible(true);
    for (int i = 2; i <= m_panels.size(); ++i)
        Panel(i, kStart)->setVisible(false);
    m_current = 1;
}

void PanelMgr::NextClick()
{
    MessageService::Guard(nullptr, [this] {
        const int n = m_current;
        bool cancel = false;
        // The answer comes back through the reference, so a listener has to be connected directly,
        // not queued.
        emit BeforeNext(n, cancel);
        if (cancel)
            return;
        // The new panel is looked up before the old one is hidden. On panel 3 of 3, Panel(4)
        // throws, Guard shows the error, and panel 3 stays visible and current.
        Panel(n + 1, kNext)->setVisible(true);
        Panel(n, kNext)->setVisible(false);
        m_current = n + 1;
        Enable(m_prev, true);
        if (m_current == m_panels.size()) {
            Enable(m_finish, true);
            Enable(m_next, false);
        }
        emit AfterNext(m_current);
    });
}

void PanelMgr::PrevClick()
{
    MessageService::Guard(nullptr, [this] {
        const int n = m_current;
        bool cancel = false;
        emit BeforePrev(n, cancel);
        if (cancel)
            return;
        Panel(n - 1, kPrev)->setVisible(true);
        Panel(n, kPrev)->setVisible(false);
        m_current = n - 1;
        Enable(m_next, true);
        if (!m_finishOnAll)
            Enable(m_finish, false);
        if (m_current == 1)
            Enable(m_prev, false);
        emit AfterPrev(m_current);
    });
}

void PanelMgr::setCancelButton(QAbstractButton *button)
{
    m_cancel = button;
}

void PanelMgr::setFinishButton(QAbstractButton *button)
{
    m_finish = button;
}

void PanelMgr::setNextButton(QAbstractButton *button)
{
    // Cuts the old button off first, so only the latest one drives the wizard, and setting the
    // same button twice does not make one click move two panels.
    if (m_next)
        disconnect(m_next, nullptr, this, nullptr);
    m_next = button;
    if (button)
        connect(button, &QAbstractButton::clicked, this, &PanelMgr::NextClick);
}

void PanelMgr::setPrevButton(QAbstractButton *button)
{
    if (m_prev)
        disconnect(m_prev, nullptr, this, nullptr);
    m_prev = button;
    if (button)
        connect(button, &QAbstractButton::clicked, this, &PanelMgr::PrevClick);
}
