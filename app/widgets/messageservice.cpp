/*
 * Show and the two file-name functions first look for an installed responder and open a real
 * dialog only when there is none. The one-button helpers and Confirm fill in a MessageRequest and
 * pass it to Show; ShowError goes through Critical, and Guard turns exceptions from a handler into
 * ShowError. The two responders are file-level variables with no lock around them, and one that is
 * set answers every later call until it is replaced.
 */
#include "messageservice.h"

#include "modstatic.h"
#include "twerror.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QSpacerItem>

namespace MessageService {

namespace {
Responder g_responder;
FileResponder g_fileResponder;
} // namespace

QMessageBox::StandardButton Show(QWidget *parent, const MessageRequest &request)
{
    if (g_responder)
        return g_responder(request);
    // The box is deleted on return, whether or not it has a parent, so repeated messages do not
    // pile up under a long-lived window.
    const std::unique_ptr<QMessageBox> box = MakeBox(parent, request);
    return QMessageBox::StandardButton(box->exec());
}

// Adds a fixed 160 pixels to the measured text, so a title that measures 200 gives 360.
int TitleWidth(const QString &title)
{
    // Window managers draw titles in a bold font, often larger than the dialog's, beside a
    // picture and three buttons; the box's own reckoning leaves room for neither.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    return QFontMetrics(font).horizontalAdvance(title) + 160;
}

// The spacer goes in the first free row and spans every column, so it widens the box without
// moving its contents. The layout takes ownership of it. A layout that is not a grid leaves the
// box at its own width.
std::unique_ptr<QMessageBox> MakeBox(QWidget *parent, const MessageRequest &request)
{
    auto box = std::make_unique<QMessageBox>(request.icon, request.title, request.text, request.buttons, parent);
    // The box sizes itself to its layout: a spacer across it carries the title's width.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(TitleWidth(request.title), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

QMessageBox::StandardButton Critical(QWidget *parent, const QString &title, const QString &text)
{
    return Show(parent, {QMessageBox::Critical, title, text, QMessageBox::Ok});
}

QMessageBox::StandardButton Information(QWidget *parent, const QString &title, const QString &text)
{
    return Show(parent, {QMessageBox::Information, title, text, QMessageBox::Ok});
}

QMessageBox::StandardButton Exclamation(QWidget *parent, const QString &title, const QString &text)
{
    return Show(parent, {QMessageBox::Warning, title, text, QMessageBox::Ok});
}

bool Confirm(QWidget *parent, const QString &title, const QString &text)
{
    // Any answer other than Yes counts as No, a responder's included.
    return Show(parent, {QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No})
        == QMessageBox::Yes;
}

void ShowError(QWidget *parent, const TwError &error)
{
    Critical(parent, QStringLiteral("Error in Tarnwick"), FormatErrorText(error));
}

// An exception that does not derive from TwError or std::exception still passes through to the
// caller.
bool Guard(QWidget *parent, const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const TwError &e) {
        ShowError(parent, e);
    } catch (const std::exception &e) {
        ShowError(parent, TwError(TwErr::Fail, QStringLiteral("Tarnwick"), QString::fromLocal8Bit(e.what())));
    }
    return false;
}

QString GetOpenFileName(QWidget *parent, const QString &caption, const QString &filter)
{
    if (g_fileResponder)
        return g_fileResponder(caption, filter);
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString GetSaveFileName(QWidget *parent, const QString &caption, const QString &filter, const QString &suggested)
{
    // The responder is not given the suggested path.
    if (g_fileResponder)
        return g_fileResponder(caption, filter);
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

void SetResponder(Responder responder)
{
    g_responder = std::move(responder);
}

void SetFileResponder(FileResponder responder)
{
    g_fileResponder = std::move(responder);
}

} // namespace MessageService
