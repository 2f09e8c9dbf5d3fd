/*
 * Installs the responders that answer message boxes during window tests, and reads a folder's last
 * names through the Leads loader of a given role. Each RecordBoxes overload appends the request
 * first and then settles the reply, falling back on answerFor for whatever its own rule does not
 * decide.
 */
#include "windowsupport.h"

#include "leads.h"
#include "roles.h"
#include "rowarray.h"

namespace TestSupport {

namespace {
QMessageBox::StandardButton answerFor(const MessageRequest &r, QMessageBox::StandardButton answer)
{
    if (r.buttons & answer)
        return answer;
    return (r.buttons & QMessageBox::Ok) ? QMessageBox::Ok : answer;
}
} // namespace

void RecordBoxes(QList<MessageRequest> &boxes, QMessageBox::StandardButton answer)
{
    MessageService::SetResponder([&boxes, answer](const MessageRequest &r) {
        boxes << r;
        return answerFor(r, answer);
    });
}

void RecordBoxes(QList<MessageRequest> &boxes, const QMessageBox::StandardButton *answer)
{
    MessageService::SetResponder([&boxes, answer](const MessageRequest &r) {
        boxes << r;
        // Dereferenced when the box shows, so a test can change its answer between two boxes.
        return answerFor(r, *answer);
    });
}

void RecordBoxes(QList<MessageRequest> &boxes, QList<QMessageBox::StandardButton> &replies,
                 QMessageBox::StandardButton whenNone)
{
    MessageService::SetResponder([&boxes, &replies, whenNone](const MessageRequest &r) {
        boxes << r;
        if ((r.buttons & QMessageBox::Yes) && !replies.isEmpty())
            return replies.takeFirst();
        return answerFor(r, whenNone);
    });
}

QStringList FolderLastNames(int folder, long role)
{
    Leads leads;
    bool has = false;
    RowArray rows;
    switch (role) {
    case RoleAdministrator: rows = leads.LoadArrayA(folder, has); break;
    case RoleManager: rows = leads.LoadArrayM(folder, has); break;
    default: rows = leads.LoadArrayS(folder, has); break;
    }
    QStringList names;
    // The list stays empty unless the loader sets has; Value takes the column first, then the row.
    for (int r = 0; has && r < rows.RowCount(); ++r)
        names << rows.Value(5, r).toString();
    return names;
}

} // namespace TestSupport
