#include "messageprefetch.h"

#include "twerror.h"

#include <memory>
#include <utility>
#include <pthread.h>

namespace {
const QString kPrefetchSource = QStringLiteral("MessagePrefetch");

// What an exception escaping a download, a parse or a job says, for the mail log.
QString failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TwError &e) {
        return e.description();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    return QStringLiteral("an unexpected error");
}

// Parsing costs about as much as the rest of a message's handling, so it gets a thread of
// its own; more would only compete with the caller on a busy machine.
constexpr int kParsers = 1;

// The header of a whole message: up to its first empty line, which it keeps.
QByteArray headerOf(const QByteArray &raw)
{
    const qsizetype crlf = raw.indexOf("\r\n\r\n");
    const qsizetype lf = raw.indexOf("\n\n");
    if (crlf < 0 && lf < 0)
        return raw;
    return crlf >= 0 && (lf < 0 || crlf < lf) ? raw.left(crlf + 4) : raw.left(lf + 2);
}
} // namespace

MessagePrefetch::MessagePrefetch(int count, Retrieve retrieve, IsLost isLost, Sift sift, Prepare prepare)
    : m_count(count), m_retrieve(std::move(retrieve)), m_isLost(std::move(isLost)), m_sift(std::move(sift)),
      m_prepare(std::move(prepare))
{
    m_parsers.setMaxThreadCount(kParsers);
    m_done = m_count <= 0;
    m_thread = std::thread([this] {
        try {
            Run();
        } catch (...) {
            try {
                startHandOver();
            } catch (...) {
            }
            // Whatever the thread could not do ends the downloads: the caller gets the rest
            // as failed messages instead of waiting for them.
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_failures << QStringLiteral("Error obtaining leads: ") + failureText(std::current_exception());
            m_done = true;
            m_lost = true;
        }
        m_changed.notify_all();
        m_arrived.notify_all();
    });
}

MessagePrefetch::~MessagePrefetch()
{
    Finish();
}

MessagePrefetch::Message MessagePrefetch::Take()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Woken only once the next message is parsed: a wake for a message still being parsed
    // would take a processor from the download and the parse for nothing.
    m_arrived.wait(lock, [this] {
        return m_ahead.empty() ? m_done
                               : m_ahead.front().message.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    if (m_ahead.empty())
        return {MailResult(MailResult::InConnectError, QStringLiteral("the connection to the server was lost")), 0, {}, true, {}};
    Ahead next = std::move(m_ahead.front());
    m_ahead.pop_front();
    m_aheadBytes -= next.bytes;
    lock.unlock();
    m_changed.notify_one();
    return next.message.get();
}

void MessagePrefetch::Post(std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_finished)
            throw TwError(TwErr::Fail, kPrefetchSource, QStringLiteral("a job was posted after the downloads finished"));
        m_jobs.push_back(std::move(job));
    }
    m_changed.notify_all();
}

void MessagePrefetch::Fail(const QString &failure)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_failures << failure;
}

QStringList MessagePrefetch::TakeFailures()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_failures, {});
}

void MessagePrefetch::Finish()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    // The thread runs every job posted before it ends; a later Post is refused.
    if (m_thread.joinable())
        m_thread.join();
    m_parsers.waitForDone();
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_finished = true;
}

bool MessagePrefetch::lost() const
{
    try {
        return m_isLost();
    } catch (...) {
        return true; // a session that cannot say is not asked anything more
    }
}

void MessagePrefetch::runJob(std::function<void()> job)
{
    // A job that throws must neither end this thread (the caller would wait for its
    // messages for ever) nor the program; the failure is the caller's to log.
    try {
        job();
    } catch (...) {
        Fail(QStringLiteral("Error obtaining leads: ") + failureText(std::current_exception()));
    }
    m_lost = lost();
    if (m_lost) {
        // Nothing more is downloaded once the connection dropped.
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_arrived.notify_all();
    }
}

MailMessage MessagePrefetch::ParseMeanwhile(const QByteArray &raw)
{
    std::function<void()> job;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_jobs.empty()) {
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
    }
    // With nothing to send meanwhile, handing the parse over would only add a wait.
    if (!job)
        return MailMessage::ParseHeader(raw);
    // The parse goes ahead of the whole messages waiting for the parsing thread; it is
    // waited for below, so it may read the caller's bytes.
    std::packaged_task<MailMessage()> parse([&raw] { return MailMessage::ParseHeader(raw); });
    std::future<MailMessage> parsed = parse.get_future();
    m_parsers.start([&parse] { parse(); }, 1);
    m_jobInDownload = true;
    runJob(std::move(job));
    return parsed.get();
}

std::function<void()> MessagePrefetch::HandOver()
{
    return [this] { startHandOver(); };
}

void MessagePrefetch::startHandOver()
{
    if (std::function<void()> start = std::exchange(m_handOver, {}))
        start();
}

void MessagePrefetch::Run()
{
    pthread_setname_np(pthread_self(), "mail download");
    int next = 0;
    bool jobLast = false;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            const auto room = [this] {
                return int(m_ahead.size()) < MaxAhead && (m_ahead.empty() || m_aheadBytes < MaxAheadBytes);
            };
            const auto go = [&] { return !m_jobs.empty() || m_stop || (!m_done && room()); };
            if (!go()) {
                // Nothing goes out now: the message downloaded last is parsed meanwhile.
                lock.unlock();
                startHandOver();
                lock.lock();
                m_changed.wait(lock, go);
            }
            const bool download = !m_stop && !m_done && room();
            // Jobs and downloads take turns, so a long run of jobs does not leave the caller
            // waiting for its next message.
            if (!m_jobs.empty() && (!download || !jobLast)) {
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            } else if (!download) {
                m_done = true;
                break;
            }
        }
        jobLast = bool(job);
        if (job) {
            startHandOver();
            runJob(std::move(job));
            continue;
        }

        auto raw = std::make_shared<QByteArray>();
        bool whole = true;
        MailResult result;
        m_jobInDownload = false;
        try {
            result = m_retrieve(next, raw.get(), &whole);
        } catch (...) {
            result = MailResult(MailResult::InUnspecified, failureText(std::current_exception()));
        }
        // A retrieve that sent nothing, or failed before it did, hands over here.
        startHandOver();
        // A job run within the download had its turn.
        jobLast = m_jobInDownload;
        m_lost = lost();
        const qint64 bytes = raw->size();
        std::future<Message> message;
        if (result.Ok()) {
            auto parse = std::make_shared<std::packaged_task<Message()>>([this, raw, result, bytes, whole]() mutable {
                Message m{result, bytes, {}, whole, {}};
                try {
                    // A whole message the caller turns down by its header is not taken apart.
                    if (whole && m_sift) {
                        MailMessage header = MailMessage::ParseHeader(headerOf(*raw));
                        if (!m_sift(header)) {
                            m.whole = false;
                            m.message = std::move(header);
                        } else {
                            m.message = MailMessage::Parse(*raw);
                        }
                    } else if (whole) {
                        m.message = MailMessage::Parse(*raw);
                    }
                    // A header alone is the whole answer: the caller only passes it by.
                } catch (...) {
                    m.result = MailResult(MailResult::InUnspecified,
                                          QStringLiteral("the message could not be read: ") + failureText(std::current_exception()));
                }
                raw.reset();
                if (m.result.Ok() && m.whole && m_prepare) {
                    try {
                        m.prepared = m_prepare(m.message);
                    } catch (...) {
                        // Left to the caller, which meets the failure where it is reported.
                    }
                }
                return m;
            });
            message = parse->get_future();
            // Started once the next request went out (HandOver), or once the thread has
            // nothing to send.
            m_handOver = [this, parse] {
                const auto parseNow = [this, parse] {
                    (*parse)();
                    // Taken and released so that the caller either saw the message parsed or
                    // waits already.
                    { const std::lock_guard<std::mutex> lock(m_mutex); }
                    m_arrived.notify_all();
                };
                try {
                    m_parsers.start(parseNow);
                } catch (...) {
                    // The caller waits for this message: parsed here, it still arrives.
                    parseNow();
                }
            };
        } else {
            std::promise<Message> failed;
            failed.set_value({result, bytes, {}, whole, {}});
            message = failed.get_future();
        }
        bool tell = !result.Ok();
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_ahead.push_back({std::move(message), bytes});
            m_aheadBytes += bytes;
            if (++next >= m_count || m_lost) {
                m_done = true;
                tell = true;
            }
        }
        if (tell)
            m_arrived.notify_all();
    }
    startHandOver();
    m_arrived.notify_all();
}
