// The receive's download thread: messages come back parsed and in the mailbox's order, it
// stays a bounded number of messages ahead, what the caller posts runs on it, and after
// the connection dropped it sends nothing more.

#include "messageprefetch.h"
#include "twerror.h"

#include <QtTest>
#include <atomic>
#include <mutex>

namespace {
QByteArray message(int index)
{
    return "From: forms@site.example\r\nSubject: Lead " + QByteArray::number(index) + "\r\n\r\nbody\r\n";
}
} // namespace

class TestMessagePrefetch : public QObject
{
    Q_OBJECT
private slots:
    void messagesInOrderAndJobsOnTheDownloadThread()
    {
        const int count = MessagePrefetch::MaxAhead * 2 + 7;
        std::atomic<int> taken{0};
        std::atomic<int> furthestAhead{0};
        std::thread::id downloader;
        std::mutex mutex;
        QList<int> downloaded;
        QStringList jobs;
        {
            MessagePrefetch prefetch(
                count,
                [&](int index, QByteArray *raw, bool *) {
                    const std::lock_guard<std::mutex> lock(mutex);
                    downloader = std::this_thread::get_id();
                    downloaded << index;
                    furthestAhead = qMax(furthestAhead.load(), index - taken.load());
                    *raw = message(index);
                    return MailResult();
                },
                [] { return false; });
            for (int i = 0; i < count; ++i) {
                const MessagePrefetch::Message got = prefetch.Take();
                ++taken;
                QVERIFY(got.result.Ok());
                QCOMPARE(got.message.Subject(), QStringLiteral("Lead %1").arg(i));
                QCOMPARE(got.bytes, message(i).size());
                if (i % 50 == 0)
                    prefetch.Post([&, i] {
                        const std::lock_guard<std::mutex> lock(mutex);
                        jobs << QStringLiteral("after %1 on the download thread: %2")
                                    .arg(i)
                                    .arg(std::this_thread::get_id() == downloader);
                    });
            }
            prefetch.Finish();
        }
        QCOMPARE(downloaded.size(), count);
        QVERIFY(std::is_sorted(downloaded.cbegin(), downloaded.cend()));
        QVERIFY2(furthestAhead <= MessagePrefetch::MaxAhead, qPrintable(QString::number(furthestAhead)));
        QCOMPARE(jobs.size(), (count + 49) / 50);
        for (const QString &job : std::as_const(jobs))
            QVERIFY2(job.endsWith(QLatin1String(": 1")), qPrintable(job));
    }

    // A download that parses a header hands the parse over and sends the next posted job
    // meanwhile: each job runs once, in the order posted, and each header reads right.
    void headersParsedWhileJobsRun()
    {
        const int count = 5;
        QSemaphore started, posted;
        std::mutex mutex;
        QStringList log;
        MessagePrefetch prefetch(
            count,
            [&](int index, QByteArray *raw, bool *) {
                if (index == 0) {
                    started.release();
                    posted.acquire();
                }
                *raw = message(index);
                const MailMessage head = prefetch.ParseMeanwhile(*raw);
                const std::lock_guard<std::mutex> lock(mutex);
                log << QStringLiteral("header %1: ").arg(index) + head.Subject();
                return MailResult();
            },
            [] { return false; });
        started.acquire();
        for (int job = 0; job < 3; ++job)
            prefetch.Post([&, job] {
                const std::lock_guard<std::mutex> lock(mutex);
                log << QStringLiteral("job %1").arg(job);
            });
        posted.release();
        for (int i = 0; i < count; ++i)
            QCOMPARE(prefetch.Take().message.Subject(), QStringLiteral("Lead %1").arg(i));
        prefetch.Finish();
        QCOMPARE(log, QStringList({QStringLiteral("job 0"), QStringLiteral("header 0: Lead 0"), QStringLiteral("job 1"),
                                   QStringLiteral("header 1: Lead 1"), QStringLiteral("job 2"),
                                   QStringLiteral("header 2: Lead 2"), QStringLiteral("header 3: Lead 3"),
                                   QStringLiteral("header 4: Lead 4")}));
    }

    // A whole message the caller's sift turns down by its header comes back as a header
    // alone, its body not taken apart; one it lets through is parsed whole and prepared, on
    // the parsing thread; a preparation that fails is left to the caller.
    void siftTurnsDownByTheHeaderAndPrepareTravels()
    {
        std::atomic<bool> onDownloadThread{false};
        std::thread::id downloader;
        MessagePrefetch prefetch(
            4,
            [&](int index, QByteArray *raw, bool *) {
                downloader = std::this_thread::get_id();
                *raw = message(index);
                return MailResult();
            },
            [] { return false; },
            [&](const MailMessage &header) {
                if (std::this_thread::get_id() == downloader)
                    onDownloadThread = true;
                return header.Subject() != QLatin1String("Lead 1") && header.Subject() != QLatin1String("Lead 2");
            },
            [&](const MailMessage &message) {
                if (std::this_thread::get_id() == downloader)
                    onDownloadThread = true;
                if (message.Subject() == QLatin1String("Lead 3"))
                    throw TwError(TwErr::Fail, QStringLiteral("test"), QStringLiteral("cannot"));
                return QStringLiteral("prepared ") + message.Subject();
            });
        QStringList outcomes;
        for (int i = 0; i < 4; ++i) {
            const MessagePrefetch::Message got = prefetch.Take();
            QVERIFY(got.result.Ok());
            QCOMPARE(got.bytes, message(i).size());
            outcomes << got.message.Subject() + (got.whole ? QStringLiteral(" whole: ") : QStringLiteral(" header: "))
                            + got.message.TextBody() + got.prepared.value_or(QStringLiteral("-"));
        }
        prefetch.Finish();
        QVERIFY(!onDownloadThread);
        QCOMPARE(outcomes, (QStringList{QStringLiteral("Lead 0 whole: body\nprepared Lead 0"), QStringLiteral("Lead 1 header: -"),
                                        QStringLiteral("Lead 2 header: -"), QStringLiteral("Lead 3 whole: body\n-")}));
    }

    // A failed download is reported and the next goes on; once the connection dropped no
    // further request is sent, the remaining messages come back failed, and posted jobs
    // still run (they see the loss themselves).
    void failuresAndALostConnection()
    {
        std::atomic<bool> lost{false};
        QList<int> requested;
        bool jobRan = false;
        MessagePrefetch prefetch(
            6,
            [&](int index, QByteArray *raw, bool *) {
                requested << index;
                if (index == 1)
                    return MailResult(MailResult::InUnspecified, QStringLiteral("no such message"));
                if (index == 3) {
                    lost = true;
                    return MailResult(MailResult::InConnectError, QStringLiteral("connection closed"));
                }
                *raw = message(index);
                return MailResult();
            },
            [&] { return lost.load(); });
        QStringList outcomes;
        for (int i = 0; i < 6; ++i) {
            const MessagePrefetch::Message got = prefetch.Take();
            outcomes << (got.result.Ok() ? got.message.Subject() : QStringLiteral("failed %1").arg(got.result.Code()));
        }
        QVERIFY(prefetch.Lost());
        prefetch.Post([&] { jobRan = true; });
        prefetch.Finish();
        QVERIFY(jobRan);
        QCOMPARE(requested, (QList<int>{0, 1, 2, 3}));
        QCOMPARE(outcomes, (QStringList{QStringLiteral("Lead 0"), QStringLiteral("failed 5"), QStringLiteral("Lead 2"),
                                        QStringLiteral("failed 1"), QStringLiteral("failed 1"), QStringLiteral("failed 1")}));
    }

    // A message is handed to the parsing thread once the next request has gone out (its
    // download calls HandOver, once or more) or, where that download never says so, when it
    // returns: never later, so each message arrives, and never before the next request.
    void parsesHandedOverOnceTheNextRequestIsOut()
    {
        const int count = 7;
        std::mutex mutex;
        QStringList log;
        MessagePrefetch prefetch(
            count,
            [&](int index, QByteArray *raw, bool *) {
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    log << QStringLiteral("asked %1").arg(index);
                }
                for (int i = 0; i < index % 3; ++i)
                    prefetch.HandOver()();
                *raw = message(index);
                return MailResult();
            },
            [] { return false; });
        for (int i = 0; i < count; ++i) {
            const MessagePrefetch::Message got = prefetch.Take();
            QCOMPARE(got.message.Subject(), QStringLiteral("Lead %1").arg(i));
            const std::lock_guard<std::mutex> lock(mutex);
            log << QStringLiteral("took %1").arg(i);
        }
        prefetch.Finish();
        for (int i = 1; i < count; ++i)
            QVERIFY2(log.indexOf(QStringLiteral("asked %1").arg(i)) < log.indexOf(QStringLiteral("took %1").arg(i - 1)),
                     qPrintable(log.join(QLatin1String(", "))));
    }

    // Whatever a download or a posted job throws fails that message or is kept as that
    // job's failure; the thread goes on with the next, and Finish still returns.
    void exceptionsBecomeFailures_data()
    {
        QTest::addColumn<int>("what"); // 0 a TwError, 1 a standard exception, 2 anything else
        QTest::addColumn<QString>("text");
        QTest::newRow("error of ours") << 0 << QStringLiteral("refused by the session");
        QTest::newRow("standard exception") << 1 << QStringLiteral("bad thing");
        QTest::newRow("anything") << 2 << QStringLiteral("an unexpected error");
    }

    void exceptionsBecomeFailures()
    {
        QFETCH(int, what);
        QFETCH(QString, text);
        const auto raise = [what] {
            if (what == 0)
                throw TwError(TwErr::Fail, QStringLiteral("test"), QStringLiteral("refused by the session"));
            if (what == 1)
                throw std::runtime_error("bad thing");
            throw 42;
        };
        MessagePrefetch prefetch(
            3,
            [&](int index, QByteArray *raw, bool *) {
                if (index == 1)
                    raise();
                *raw = message(index);
                return MailResult();
            },
            [] { return false; });
        QStringList outcomes;
        for (int i = 0; i < 3; ++i) {
            const MessagePrefetch::Message got = prefetch.Take();
            outcomes << (got.result.Ok() ? got.message.Subject() : got.result.Detail());
        }
        QCOMPARE(outcomes, (QStringList{QStringLiteral("Lead 0"), text, QStringLiteral("Lead 2")}));
        bool nextRan = false;
        prefetch.Post(raise);
        prefetch.Post([&] { nextRan = true; });
        prefetch.Finish();
        QVERIFY(nextRan);
        QCOMPARE(prefetch.TakeFailures(), QStringList{QStringLiteral("Error obtaining leads: ") + text});
        // Nothing would run a job posted now.
        bool late = false;
        QVERIFY_THROWS_EXCEPTION(TwError, prefetch.Post([&] { late = true; }));
        QVERIFY(!late);
    }
};

QTEST_GUILESS_MAIN(TestMessagePrefetch)
#include "tst_messageprefetch.moc"
