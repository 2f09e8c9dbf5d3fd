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

    // A box is as wide as its title needs in a title bar (in the bar's bold font, beside
    // its picture and buttons), so that the window manager shows the whole title even over
    // a short text; a long text is not cut either.
    void boxWideEnoughForItsTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("text import end") << "Tarnwick Text Import Function" << "Leads Imported Successfully";
        QTest::newRow("short title") << "Tarnwick" << "OK";
        QTest::newRow("long text") << "Tarnwick" << QString(300, QLatin1Char('x'));
    }

    void boxWideEnoughForItsTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        const auto box = MessageService::MakeBox(nullptr, {QMessageBox::Information, title, text, QMessageBox::Ok});
        box->show();
        QFont font = QApplication::font("QMdiSubWindowTitleBar");
        font.setBold(true);
        QVERIFY(box->width() >= QFontMetrics(font).horizontalAdvance(title) + 100);
        QCOMPARE(box->windowTitle(), title);
        box->close();
    }
};

TW_TEST_MAIN_GUI(TestMessageService)
#include "tst_messageservice.moc"
