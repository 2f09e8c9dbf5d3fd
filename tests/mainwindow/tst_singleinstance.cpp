// The single running copy: a later start asks the running copy over its local socket to
// show its window and hears back; without a running copy, or when it does not answer, the
// ask fails within its second and the later start ends all the same.

#include "singleinstance.h"
#include "testsupport.h"

#include <QLocalServer>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QtTest>
#include <atomic>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void askTheRunningCopy_data()
    {
        QTest::addColumn<QString>("running");   // what holds the socket
        QTest::addColumn<bool>("answered");
        QTest::newRow("running copy") << "copy" << true;
        QTest::newRow("nobody") << "none" << false;
        QTest::newRow("listener that never answers") << "silent" << false;
    }

    void askTheRunningCopy()
    {
        QFETCH(QString, running);
        QFETCH(bool, answered);
        QTemporaryDir dir;
        const QString lock = dir.filePath(QStringLiteral("Tarnwick.lock"));
        SingleInstance first(lock);
        QVERIFY(first.TryLock());
        int shown = 0;
        QLocalServer silent;
        if (running == QLatin1String("copy")) {
            QVERIFY(first.Listen([&shown] { ++shown; }));
        } else if (running == QLatin1String("silent")) {
            QLocalServer::removeServer(first.ChannelName());
            QVERIFY(silent.listen(first.ChannelName()));
        }

        SingleInstance second(lock);
        QVERIFY(!second.TryLock());
        QCOMPARE(second.ChannelName(), first.ChannelName());
        // The later start blocks on its socket; this thread serves the running copy meanwhile.
        std::atomic<int> result{-1};
        std::unique_ptr<QThread> asker(QThread::create([&] { result = second.AskRunningCopyToShow(1000) ? 1 : 0; }));
        asker->start();
        QTRY_VERIFY_WITH_TIMEOUT(result != -1, 10000);
        asker->wait();
        QCOMPARE(result == 1, answered);
        QCOMPARE(shown, answered ? 1 : 0);
    }

    // Another lock (another user or installation) has its own socket.
    void channelPerLock()
    {
        QTemporaryDir a, b;
        SingleInstance one(a.filePath(QStringLiteral("Tarnwick.lock")));
        SingleInstance two(b.filePath(QStringLiteral("Tarnwick.lock")));
        QVERIFY(one.ChannelName() != two.ChannelName());
        QVERIFY(!one.Listen({}));   // only the lock's holder listens
    }

    void bringToFrontRestoresAMinimisedWindow()
    {
        QWidget window;
        window.showMinimized();
        SingleInstance::BringToFront(&window);
        QVERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());
    }
};

TW_TEST_MAIN_GUI(TestSingleInstance)
#include "tst_singleinstance.moc"
