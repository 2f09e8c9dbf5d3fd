// The debug log a support message carries: whole while small, else its most recent part
// from a whole line (or character) on, under a note saying older entries were left out.

#include "debuglogtail.h"
#include "testsupport.h"
#include "twerror.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kNote = QStringLiteral("[The debug log holds %1 KiB; only its last 512 KiB follow, older entries "
                                     "were left out.]\r\n");

// A log of the given size: numbered lines of the given line length (line break included).
QByteArray Log(qint64 size, int lineLength, const QByteArray &fill = "x")
{
    QByteArray log;
    log.reserve(size);
    int n = 0;
    while (log.size() < size) {
        QByteArray line = QByteArray::number(n++) + ' ';
        while (line.size() + fill.size() < lineLength)
            line += fill;
        line += '\n';
        log += line;
    }
    log.truncate(size);
    return log;
}
} // namespace

class TestDebugLogTail : public QObject
{
    Q_OBJECT

private slots:
    void tail_data()
    {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QByteArray>("firstLine");   // what the kept part starts with, when cut

        const qint64 limit = DebugLogTail::Limit;
        QTest::newRow("small log") << Log(2000, 80) << false << QByteArray();
        QTest::newRow("exactly the limit") << Log(limit, 100) << false << QByteArray();
        // 100-byte lines: the cut falls inside the first line; the part starts at the second.
        QTest::newRow("one byte over") << Log(limit + 1, 100) << true << QByteArray("1 x");
        QTest::newRow("much longer, multi-byte text") << Log(3 * limit + 7, 61, "\xc3\xa9") << true << QByteArray();
        // No line break at all, and the cut falls inside a three-byte character.
        QTest::newRow("one long line, multi-byte text") << QByteArray("\xe2\x82\xac").repeated(200000) << true
                                                        << QByteArray();
    }

    void tail()
    {
        QFETCH(QByteArray, log);
        QFETCH(bool, cut);
        QFETCH(QByteArray, firstLine);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("DebugLog.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(log);
        f.close();

        const DebugLogTail tail = DebugLogTail::Read(path);
        QCOMPARE(tail.cut, cut);
        if (!cut) {
            QCOMPARE(tail.text, QString::fromUtf8(log));
            return;
        }
        const QString note = kNote.arg((log.size() + 1023) / 1024);
        QVERIFY2(tail.text.startsWith(note), qPrintable(tail.text.left(120)));
        const QByteArray kept = tail.text.mid(note.size()).toUtf8();
        QVERIFY(kept.size() <= DebugLogTail::Limit);
        QVERIFY(kept.size() > DebugLogTail::Limit - 200);
        // The kept part is the end of the log, whole characters only.
        QVERIFY(log.endsWith(kept));
        QVERIFY(!tail.text.contains(QChar::ReplacementCharacter));
        if (!firstLine.isEmpty())
            QVERIFY2(kept.startsWith(firstLine), kept.left(20).constData());
        else if (log.contains('\n'))
            QCOMPARE(log.at(log.size() - kept.size() - 1), '\n');
    }

    void unreadableLog()
    {
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(TwError, DebugLogTail::Read(dir.filePath(QStringLiteral("missing.txt"))));
    }
};

TW_TEST_MAIN_CORE(TestDebugLogTail)
#include "tst_debuglogtail.moc"
