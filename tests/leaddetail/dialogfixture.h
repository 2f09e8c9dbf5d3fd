#pragma once
// What the lead dialog tests share: a fresh database holding one lead, the message boxes
// the dialog showed (answered with a button the test chooses), and controls by name.

#include "messageservice.h"
#include "testsupport.h"
#include "windowsupport.h"

#include <QWidget>

class DialogFixture
{
public:
    QList<MessageRequest> boxes;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    qint64 leadId = 0;

    // Call from the test's init(): a fresh database with the lead "Mary Ann Van Dyke".
    void Reset()
    {
        TestSupport::FreshDatabase();
        TestSupport::Exec(QStringLiteral("INSERT INTO Lead (fname, lname) VALUES ('Mary Ann', 'Van Dyke')"));
        leadId = TestSupport::Scalar(QStringLiteral("SELECT MAX(leadid) FROM Lead"));
        boxes.clear();
        answer = QMessageBox::Yes;
        TestSupport::RecordBoxes(boxes, &answer);
    }

    template <class T> static T *Control(QWidget &w, const char *name)
    {
        return w.findChild<T *>(QString::fromLatin1(name));
    }
};
