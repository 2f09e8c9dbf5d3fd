#pragma once
// Keeps the engine's operations from running inside one another. A mail walk lets the
// caller's windows take input, and a window event may call the engine again before the
// first call returned; that second call is refused rather than interleaved with the first.

#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>

class EngineCall
{
public:
    // Claims the calling thread's engine for the named operation, or, when an operation is
    // already running there, writes a mail-log row saying this one was refused. `quit` is
    // the calling object's request to quit: set before the call, the call is refused
    // without a word (its owner is going away); set while it runs, the call stops at its
    // next step as on EngineStop. Another thread may set it at any time.
    explicit EngineCall(const QString &operation, const std::atomic<bool> *quit = nullptr);
    ~EngineCall();
    EngineCall(const EngineCall &) = delete;
    EngineCall &operator=(const EngineCall &) = delete;

    // True when this call may go ahead.
    bool admitted() const { return m_admitted; }

    static bool IsBusy();

private:
    bool m_admitted = false;
};

// A request to stop, which the mailbox walks (between messages), the merge (between its
// runs) and the senders (between messages) look at. Any thread may set it; it holds until
// cleared, so a request made just before an operation starts is not lost.
namespace EngineStop {
void Set(bool stop);
// Set, or the running call's object was told to quit.
bool Requested();
// Requested as the calling thread sees it, to be asked on another thread (a session waiting
// for its server on a download thread); valid while the running call lasts.
std::function<bool()> Check();
} // namespace EngineStop

// How far the mailbox walks of the calling thread's operations are, for the caller's
// status bar: told between messages, the messages done of those the folder listed.
namespace EngineProgress {
void Set(std::function<void(int done, int total)> progress);
void Tell(int done, int total);
} // namespace EngineProgress

// What the engine reads again and again while one operation runs (the debug switch, the
// settings row, the maps and their column pairs, custom field ids, the staging table's
// columns): read once per call and kept until the call ends. Outside a call every ask
// reads afresh, so a program that changes a setting between calls is always seen.
namespace CallCache {
// The value kept under `key` in the running call, read by `read` at the first ask; a read
// that throws keeps nothing.
QVariant Value(const QString &key, const std::function<QVariant()> &read);
// Drops the values whose key starts with `prefix` and keeps no such value again until the
// call ends: for code that changes what they hold, inside a transaction that may yet be
// rolled back.
void Forget(const QString &prefix);
// The rows of a read-only query on the engine's connection (each row its values in column
// order), kept under `key`; a failure is raised with `source`.
QList<QVariantList> Rows(const QString &key, const QString &sql, const QVariantList &binds, const QString &source);
// Runs a writing statement on the engine's connection, prepared at its first run in the
// call and kept by its text; values bound as RecordStore::Execute binds them. Returns the
// rows affected, and gives the id of the row it inserted to `insertId` when asked.
int Execute(const QString &sql, const QVariantList &binds, const QString &source, qint64 *insertId = nullptr);
} // namespace CallCache
