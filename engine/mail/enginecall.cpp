#include "enginecall.h"

#include "engineconnection.h"
#include "enginelog.h"
#include "recordstore.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <atomic>
#include <optional>

namespace {
// Per thread, like the engine's connection: each thread's objects share one engine.
thread_local QString t_running;
thread_local QHash<QString, QVariant> t_cache;
thread_local QStringList t_uncached; // key prefixes no longer kept in this call
thread_local std::optional<RecordStore::StatementCache> t_statements;
thread_local const std::atomic<bool> *t_quit = nullptr; // of the object whose call runs

void endCall()
{
    t_running.clear();
    t_quit = nullptr;
    t_cache.clear();
    t_uncached.clear();
    t_statements.reset();
}
} // namespace

EngineCall::EngineCall(const QString &operation, const std::atomic<bool> *quit)
{
    Engine::ClearFailures();
    if (quit && quit->load())
        return;
    if (!t_running.isEmpty()) {
        Engine::LogMail(QStringLiteral("%1 was refused: %2 is still running.").arg(operation, t_running), true);
        return;
    }
    endCall();
    t_running = operation;
    t_quit = quit;
    m_admitted = true;
}

EngineCall::~EngineCall()
{
    if (m_admitted) {
        // The window offers the mail log right after a failed call: rows the database
        // refused during it go in now if they can.
        Engine::WriteHeldRows();
        endCall();
    }
}

bool EngineCall::IsBusy()
{
    return !t_running.isEmpty();
}

namespace {
std::atomic<bool> g_stop = false;
} // namespace

namespace EngineStop {
void Set(bool stop)
{
    g_stop = stop;
}

bool Requested()
{
    return g_stop.load() || (t_quit && t_quit->load());
}

std::function<bool()> Check()
{
    return [quit = t_quit] { return g_stop.load() || (quit && quit->load()); };
}
} // namespace EngineStop

namespace {
thread_local std::function<void(int, int)> t_progress;
} // namespace

namespace EngineProgress {
void Set(std::function<void(int, int)> progress)
{
    t_progress = std::move(progress);
}

void Tell(int done, int total)
{
    if (t_progress)
        t_progress(done, total);
}
} // namespace EngineProgress

namespace CallCache {

QVariant Value(const QString &key, const std::function<QVariant()> &read)
{
    if (t_running.isEmpty())
        return read();
    const auto it = t_cache.constFind(key);
    if (it != t_cache.constEnd())
        return *it;
    QVariant value = read();
    for (const QString &prefix : std::as_const(t_uncached))
        if (key.startsWith(prefix))
            return value;
    t_cache.insert(key, value);
    return value;
}

void Forget(const QString &prefix)
{
    if (!t_running.isEmpty() && !t_uncached.contains(prefix))
        t_uncached.append(prefix);
    t_cache.removeIf([&](const QHash<QString, QVariant>::iterator &it) { return it.key().startsWith(prefix); });
}

QList<QVariantList> Rows(const QString &key, const QString &sql, const QVariantList &binds, const QString &source)
{
    const QVariant rows = Value(key, [&] {
        QVariantList out;
        QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(), sql, binds, source);
        const int columns = q.record().count();
        while (q.next()) {
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row.append(q.value(i));
            out.append(QVariant(row));
        }
        return QVariant(out);
    });
    QList<QVariantList> out;
    for (const QVariant &row : rows.toList())
        out.append(row.toList());
    return out;
}

int Execute(const QString &sql, const QVariantList &binds, const QString &source, qint64 *insertId)
{
    std::optional<RecordStore::StatementCache> once; // outside a call nothing is kept
    RecordStore::StatementCache &statements = t_running.isEmpty() ? once.emplace(EngineConnection::GetConnection())
                                              : t_statements ? *t_statements
                                                             : t_statements.emplace(EngineConnection::GetConnection());
    // The kept statement is run as a query so that its insert id can be read before it is
    // finished.
    QSqlQuery &q = statements.Select(sql, binds, source);
    const int affected = q.numRowsAffected();
    if (insertId)
        *insertId = q.lastInsertId().toLongLong();
    q.finish();
    return affected;
}

} // namespace CallCache
