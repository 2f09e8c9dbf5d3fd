#include "enginecall.h"

#include "engineconnection.h"
#include "enginelog.h"
#include "recordstore.h"
#include "twerror.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <unordered_map>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Per thread, like the engine's connection: each thread's objects share one engine.
thread_local QString t_running;
thread_local QHash<QString, QVariant> t_cache;
thread_local QStringList t_uncached; // key prefixes no longer kept in this call
thread_local std::unordered_map<QString, std::unique_ptr<QSqlQuery>> t_statements;

void endCall()
{
    t_running.clear();
    t_cache.clear();
    t_uncached.clear();
    t_statements.clear();
}
} // namespace

EngineCall::EngineCall(const QString &operation)
{
    if (!t_running.isEmpty()) {
        Engine::LogMail(QStringLiteral("%1 was refused: %2 is still running.").arg(operation, t_running), true);
        return;
    }
    endCall();
    t_running = operation;
    m_admitted = true;
}

EngineCall::~EngineCall()
{
    if (m_admitted)
        endCall();
}

bool EngineCall::IsBusy()
{
    return !t_running.isEmpty();
}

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
    std::unique_ptr<QSqlQuery> once; // outside a call nothing is kept
    QSqlQuery *q = nullptr;
    if (const auto it = t_statements.find(sql); it != t_statements.end()) {
        q = it->second.get();
    } else {
        auto prepared = std::make_unique<QSqlQuery>(EngineConnection::GetConnection());
        if (!prepared->prepare(sql))
            throw TwError::fromSql(prepared->lastError(), source);
        q = prepared.get();
        if (t_running.isEmpty())
            once = std::move(prepared);
        else
            t_statements.emplace(sql, std::move(prepared));
    }
    for (int i = 0; i < binds.size(); ++i)
        q->bindValue(i, RecordStore::StoredValue(binds.at(i)));
    if (!q->exec())
        throw TwError::fromSql(q->lastError(), source);
    if (insertId)
        *insertId = q->lastInsertId().toLongLong();
    return q->numRowsAffected();
}

} // namespace CallCache
