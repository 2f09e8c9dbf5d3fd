#pragma once
// A receive's downloads on a thread of their own. Most of a receive is waiting for the
// server; while the caller classifies and stores the messages already downloaded, this
// thread downloads the next ones (a bounded number ahead, so memory stays flat in the
// size of the mailbox) and parses them on a helper thread. The session is this thread's
// alone until Finish: whatever else the caller sends the server (the removal of stored
// messages) it posts here, and it runs between downloads, in the order posted, jobs and
// downloads taking turns. The
// caller's database connection never leaves the calling thread.

#include "mailmessage.h"
#include "mailresult.h"

#include <QByteArray>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

class MessagePrefetch
{
public:
    struct Message
    {
        MailResult result;   // of the download
        qint64 bytes = 0;    // as the server sent it
        // Parsed when the download succeeded: the whole message, or the header of one the
        // sift turned down; a header alone that the retrieve took stays unparsed (the
        // caller passes such a message by).
        MailMessage message;
        // False when only the message's header was downloaded: the message is none of the
        // engine's and stays as it is in the mailbox.
        bool whole = true;
        // What Prepare made of the message on the parsing thread; unset when there is no
        // Prepare or it failed (the caller then does the work itself and meets the failure).
        std::optional<QString> prepared;
    };
    // Downloads the index-th message of those the caller wants, on the download thread; it
    // clears `whole` when it took the header alone. An exception it raises fails that
    // message, as a failed download does.
    using Retrieve = std::function<MailResult(int index, QByteArray *raw, bool *whole)>;
    // Whether the session's connection dropped; asked on the download thread only.
    using IsLost = std::function<bool()>;
    // Whether a message may be one of the caller's, going by its header alone; asked on the
    // parsing thread. A message it turns down is handed back as one whose header alone was
    // downloaded, its body left unparsed.
    using Sift = std::function<bool(const MailMessage &header)>;
    // Work on a whole parsed message that the caller would otherwise do on its own thread
    // (inside its transaction), done on the parsing thread instead; it must not touch the
    // caller's database.
    using Prepare = std::function<QString(const MailMessage &message)>;

    // Starts downloading `count` messages at once.
    MessagePrefetch(int count, Retrieve retrieve, IsLost isLost, Sift sift = {}, Prepare prepare = {});
    // Finish, if not called yet.
    ~MessagePrefetch();
    MessagePrefetch(const MessagePrefetch &) = delete;
    MessagePrefetch &operator=(const MessagePrefetch &) = delete;

    // The next message in order, waiting for its download. After the connection dropped
    // the remaining ones come back failed without a request.
    Message Take();
    // Runs `job` on the download thread before its next download; it may use the session.
    // An exception it raises is kept as a failure. Posting after Finish is a mistake of the
    // caller (nothing would run the job): it is raised as an error and the job dropped.
    void Post(std::function<void()> job);
    // Keeps a failure a posted job met, for the caller to log on its own thread.
    void Fail(const QString &failure);
    // The failures kept since the last call, in the order they came.
    QStringList TakeFailures();
    // For Retrieve, on the download thread: parses a message's header (its sender and
    // subject, as MailMessage::ParseHeader) while the next posted job, if there is one, uses
    // the session, so that the parse costs the session no time. A parse that fails raises
    // its error here.
    MailMessage ParseMeanwhile(const QByteArray &raw);
    // For Retrieve, on the download thread: the hand-over of the message downloaded last to
    // the parsing thread, to be called once the next request has gone out, so that the
    // parse does not take the processor from the request. Called later, or again, it does
    // nothing; a retrieve that does not call it has it called when it returns.
    std::function<void()> HandOver();
    // True once the session's connection dropped (as seen after the last request).
    bool Lost() const { return m_lost.load(); }
    // Stops downloading, runs the jobs posted so far and waits for the thread: the session
    // is the caller's again.
    void Finish();

    // How far the downloads may run ahead of the caller.
    static constexpr int MaxAhead = 100;
    static constexpr qint64 MaxAheadBytes = 16 * 1024 * 1024;

private:
    void Run();
    bool lost() const;
    // Runs a job taken from the queue on the download thread.
    void runJob(std::function<void()> job);
    // Starts the parse of the message downloaded last, if it has not started yet.
    void startHandOver();

    const int m_count;
    const Retrieve m_retrieve;
    const IsLost m_isLost;
    const Sift m_sift;
    const Prepare m_prepare;
    QThreadPool m_parsers;

    std::mutex m_mutex;
    std::condition_variable m_changed; // for the download thread: jobs, room, stop
    std::condition_variable m_arrived; // for the caller: the next message parsed, or no more
    struct Ahead
    {
        std::future<Message> message;
        qint64 bytes = 0;
    };
    std::deque<Ahead> m_ahead;
    qint64 m_aheadBytes = 0;
    std::deque<std::function<void()>> m_jobs;
    QStringList m_failures;
    bool m_done = false; // nothing more is downloaded
    bool m_stop = false;
    bool m_finished = false; // Finish was called: no job is taken any more
    std::atomic<bool> m_lost{false};
    bool m_jobInDownload = false; // the download thread's own: the last download ran a job
    std::function<void()> m_handOver; // the download thread's own: see HandOver
    std::thread m_thread;
};
