#include "messageprefetch.h"

#include <memory>
#include <utility>
#include <pthread.h>

namespace {
// Parsing costs about as much as the rest of a message's handling, so it gets a thread of
// its own; more would only compete with the caller on a busy machine.
constexpr int kParsers = 1;
} // namespace

MessagePrefetch::MessagePrefetch(int count, Retrieve retrieve, IsLost isLost)
    : m_count(count), m_retrieve(std::move(retrieve)), m_isLost(std::move(isLost))
{
    m_parsers.setMaxThreadCount(kParsers);
    m_done = m_count <= 0;
    m_thread = std::thread([this] { Run(); });
}

MessagePrefetch::~MessagePrefetch()
{
    Finish();
}

MessagePrefetch::Message MessagePrefetch::Take()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_ahead.empty() || m_done; });
    if (m_ahead.empty())
        return {MailResult(MailResult::InConnectError, QStringLiteral("the connection to the server was lost")), 0, {}};
    Ahead next = std::move(m_ahead.front());
    m_ahead.pop_front();
    m_aheadBytes -= next.bytes;
    lock.unlock();
    m_changed.notify_all();
    return next.message.get();
}

void MessagePrefetch::Post(std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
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
    if (m_thread.joinable())
        m_thread.join();
    m_parsers.waitForDone();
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
            m_changed.wait(lock, [&] { return !m_jobs.empty() || m_stop || (!m_done && room()); });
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
            job();
            m_lost = m_isLost();
            if (m_lost) {
                // Nothing more is downloaded once the connection dropped.
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_done = true;
            }
            m_changed.notify_all();
            continue;
        }

        auto raw = std::make_shared<QByteArray>();
        const MailResult result = m_retrieve(next, raw.get());
        m_lost = m_isLost();
        const qint64 bytes = raw->size();
        std::future<Message> message;
        if (result.Ok()) {
            auto parse = std::make_shared<std::packaged_task<Message()>>([raw, result, bytes]() mutable {
                Message m{result, bytes, MailMessage::Parse(*raw)};
                raw.reset();
                return m;
            });
            message = parse->get_future();
            m_parsers.start([parse] { (*parse)(); });
        } else {
            std::promise<Message> failed;
            failed.set_value({result, bytes, {}});
            message = failed.get_future();
        }
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_ahead.push_back({std::move(message), bytes});
            m_aheadBytes += bytes;
            if (++next >= m_count || m_lost)
                m_done = true;
        }
        m_changed.notify_all();
    }
    m_changed.notify_all();
}
