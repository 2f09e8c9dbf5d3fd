#pragma once
// The one way windows show message boxes and ask for files, so that tests can answer
// them without a display: a test installs a responder that records each request and
// returns the button (or file name) the test chooses.

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;
class TwError;

struct MessageRequest
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

namespace MessageService {

using Responder = std::function<QMessageBox::StandardButton(const MessageRequest &)>;
using FileResponder = std::function<QString(const QString &caption, const QString &filter)>;

// Shows the box (or hands it to the responder) and returns the button chosen.
QMessageBox::StandardButton Show(QWidget *parent, const MessageRequest &request);
// The box Show shows: at least as wide as its title needs beside the title bar's buttons,
// so that no window manager cuts the title short.
std::unique_ptr<QMessageBox> MakeBox(QWidget *parent, const MessageRequest &request);
// The width a title needs in a window's title bar, the bar's picture and buttons included.
int TitleWidth(const QString &title);

QMessageBox::StandardButton Critical(QWidget *parent, const QString &title, const QString &text);
QMessageBox::StandardButton Information(QWidget *parent, const QString &title, const QString &text);
QMessageBox::StandardButton Exclamation(QWidget *parent, const QString &title, const QString &text);
// Yes/No question; true for Yes.
bool Confirm(QWidget *parent, const QString &title, const QString &text);

// The standard error box: the error text in a critical box titled "Error in Tarnwick".
void ShowError(QWidget *parent, const TwError &error);

// Runs a window's handler and shows any error it raises in the standard error box.
// Returns false when the handler failed.
bool Guard(QWidget *parent, const std::function<void()> &handler);

QString GetOpenFileName(QWidget *parent, const QString &caption, const QString &filter);
// The file to write, the dialog opened on the suggested path when one is given; a test's
// file responder answers it as it answers the open dialog.
QString GetSaveFileName(QWidget *parent, const QString &caption, const QString &filter,
                        const QString &suggested = QString());

// For tests: answer boxes (and file dialogs) instead of showing them; an empty function
// restores the real dialogs.
void SetResponder(Responder responder);
void SetFileResponder(FileResponder responder);

} // namespace MessageService
