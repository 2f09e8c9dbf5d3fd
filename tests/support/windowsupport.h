#pragma once
// What the tests of windows share: message boxes answered and recorded instead of shown,
// and a folder's leads as a role's list gives them.

#include "messageservice.h"

#include <QList>
#include <QStringList>

namespace TestSupport {

// Installs a responder for the windows' message boxes: each box is appended to `boxes`; a
// box that offers `answer` gets it, another one its Ok (or `answer` when it has no Ok).
// What the responder refers to must outlive it; MessageService::SetResponder({}) restores
// the real boxes.
void RecordBoxes(QList<MessageRequest> &boxes, QMessageBox::StandardButton answer = QMessageBox::Ok);
// As above with the answer the test holds when the box shows.
void RecordBoxes(QList<MessageRequest> &boxes, const QMessageBox::StandardButton *answer);
// As above; a box that offers Yes takes the first of `replies` first, `whenNone` once they
// are used up.
void RecordBoxes(QList<MessageRequest> &boxes, QList<QMessageBox::StandardButton> &replies,
                 QMessageBox::StandardButton whenNone);

// The last names of a folder (Leads::FolderActive, ...) in the order the role's list gives them.
QStringList FolderLastNames(int folder, long role);

} // namespace TestSupport
