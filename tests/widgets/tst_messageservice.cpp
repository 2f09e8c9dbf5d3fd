// Window handlers report errors through one guard that shows the standard error box.

#include "messageservice.h"
#include "testsupport.h"
#include "twerror.h"

#include <QApplication>
#include <QtTest>

class TestMessageService : public QObject
{
    Q_OBJECT
private slots:
    void guardShowsTheStandardErrorBox()
    {
        QList<MessageRequest> boxes;
        MessageService::SetResponder([&](const MessageRequest &r) {
            boxes << r;
            return QMessageBox::Ok;
        });
        QVERIFY(MessageService::Guard(nullptr, [] {}));
        QVERIFY(boxes.isEmpty());
        QVERIFY(!MessageService::Guard(nullptr, [] { throw TwError(TwErr::DuplicateKey, QStringLiteral("Create"), QStringLiteral("dup")); }));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Error in Tarnwick"));
        QCOMPARE(boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(boxes[0].text, QStringLiteral("The following error number occurred: 457\r\nIn routine: Create\r\ndup"));
    }

    void confirmIsYes()
    {
        MessageService::SetResponder([](const MessageRequest &r) {
            return r.title == QStringLiteral("Confirmation") ? QMessageBox::Yes : QMessageBox::No;
        });
        QVERIFY(MessageService::Confirm(nullptr, QStringLiteral("Confirmation"), QStringLiteral("Sure?")));
        QVERIFY(!MessageService::Confirm(nullptr, QStringLiteral("Other"), QStringLiteral("Sure?")));
        MessageService::SetResponder({});
    }
};

TW_TEST_MAIN_GUI(TestMessageService)
#include "tst_messageservice.moc"
