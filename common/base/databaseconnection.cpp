#include "databaseconnection.h"

#include "privatefiles.h"
#include "schemaupgrade.h"
#include "twerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QPointer>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <sqlite3.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace DatabaseConnection {

namespace {

QString readSchema()
{
    QFile f(QStringLiteral(":/db/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw TwError(TwErr::Fail, QStringLiteral("CreateDatabase"),
                      QStringLiteral("The database schema is missing from the program."));
    return QString::fromUtf8(f.readAll());
}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.data());
    return nullptr;
}

void exec(QSqlDatabase &db, const QString &sql, const QString &source)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw TwError::fromSql(q.lastError(), source);
}

// How long a statement waits for another connection's write to end before it fails with
// "database is locked".
constexpr std::chrono::milliseconds kBusyLimit(10000);

// The program and the engine write to one file from two processes. SQLite's own wait
// sleeps ever longer, up to a tenth of a second between tries, and so misses the short
// gaps a long merge leaves between its runs: a lead saved in the window then waits for
// the whole merge and fails once it outlasts the limit. Trying every millisecond finds
// those gaps.
int waitWhileBusy(void *, int tries)
{
    thread_local std::chrono::steady_clock::time_point since;
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0)
        since = now;
    if (now - since >= kBusyLimit)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

// The version is checked before the first write (the journal mode is one): a database
// made by a newer program is left exactly as it is.
void configure(QSqlDatabase &db, const QString &filePath)
{
    sqlite3 *h = handleOf(db);
    if (!h)
        throw TwError(TwErr::Fail, QStringLiteral("GetConnection"), QStringLiteral("The connection has no SQLite handle."));
    sqlite3_busy_handler(h, waitWhileBusy, nullptr);
    SchemaUpgrade::RefuseNewer(db, filePath);
    exec(db, QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("GetConnection"));
    SchemaUpgrade::Upgrade(db, filePath);
    exec(db, QStringLiteral("PRAGMA foreign_keys=ON"), QStringLiteral("GetConnection"));
}

// Which thread opened each connection. Qt keeps the same fact but only answers it with a
// warning and an invalid connection; this one answers with an error the caller sees.
struct Owners
{
    std::mutex mutex;
    // A thread that ended reads as null.
    std::unordered_map<QString, QPointer<QThread>> byName;
};
Owners &owners()
{
    static Owners o;
    return o;
}

QString threadText(const QThread *thread)
{
    if (!thread)
        return QStringLiteral("(a thread that has ended)");
    const QString name = thread->objectName();
    const QString address = QStringLiteral("0x%1").arg(quintptr(thread), 0, 16);
    return name.isEmpty() ? address : QStringLiteral("%1 (%2)").arg(name, address);
}

[[noreturn]] void refuse(const QString &connectionName, const QThread *owner, const QString &source)
{
    throw TwError(TwErr::InvalidCall, source,
                  QStringLiteral("The database connection \"%1\" belongs to thread %2 and was "
                                 "asked for on thread %3; a connection serves only the thread "
                                 "that opened it.")
                      .arg(connectionName, threadText(owner), threadText(QThread::currentThread())));
}

// Raises when the name is registered by another thread; true when it is registered at all.
bool checkOwner(const QString &connectionName, const QString &source)
{
    Owners &o = owners();
    std::lock_guard lock(o.mutex);
    const auto it = o.byName.find(connectionName);
    if (it == o.byName.end())
        return false;
    if (it->second.data() != QThread::currentThread())
        refuse(connectionName, it->second.data(), source);
    return true;
}

void setOwner(const QString &connectionName, QThread *owner)
{
    Owners &o = owners();
    std::lock_guard lock(o.mutex);
    if (owner)
        o.byName[connectionName] = owner;
    else
        o.byName.erase(connectionName);
}

} // namespace

void ExecScript(QSqlDatabase &db, const QString &script, const QString &source)
{
    sqlite3 *h = handleOf(db);
    if (!h)
        throw TwError(TwErr::Fail, source, QStringLiteral("The connection has no SQLite handle."));
    char *err = nullptr;
    const int rc = sqlite3_exec(h, script.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString message = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
        throw TwError(TwErr::Fail, source, message);
    }
}

void CreateDatabase(const QString &filePath)
{
    const QString schema = readSchema();
    PrivateFiles::MakeFolder(QFileInfo(filePath).absolutePath());

    // Build beside the target and move into place, so a failed creation never leaves a
    // half-made file that later opens would take for a database.
    const QString temp = filePath + QStringLiteral(".new");
    QFile::remove(temp);
    {
        QFile f(temp);
        if (!PrivateFiles::Open(f, QIODevice::WriteOnly))
            throw TwError(TwErr::Fail, QStringLiteral("CreateDatabase"),
                          QStringLiteral("Cannot create the database file %1: %2").arg(temp, f.errorString()));
    }
    const QString name = QStringLiteral("tw-create-") + filePath;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(temp);
        if (!db.open()) {
            const TwError e = TwError::fromSql(db.lastError(), QStringLiteral("CreateDatabase"));
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            QFile::remove(temp);
            throw e;
        }
        QString message;
        try {
            // The schema file stamps its own version.
            ExecScript(db, QStringLiteral("BEGIN;\n%1\nCOMMIT;\n").arg(schema), QStringLiteral("CreateDatabase"));
            const int version = SchemaUpgrade::Version(db);
            if (version != SchemaUpgrade::CurrentVersion())
                message = QStringLiteral("the schema carries version %1, the program's upgrades end at version %2")
                              .arg(version)
                              .arg(SchemaUpgrade::CurrentVersion());
        } catch (const TwError &e) {
            message = e.description();
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        if (!message.isEmpty()) {
            QFile::remove(temp);
            throw TwError(TwErr::Fail, QStringLiteral("CreateDatabase"),
                          QStringLiteral("The database schema could not be applied: %1").arg(message));
        }
    }
    QFile::remove(filePath);
    if (!QFile::rename(temp, filePath))
        throw TwError(TwErr::Fail, QStringLiteral("CreateDatabase"),
                      QStringLiteral("Cannot move the new database to %1").arg(filePath));
}

QSqlDatabase Existing(const QString &connectionName)
{
    if (!checkOwner(connectionName, QStringLiteral("GetConnection")))
        return {};
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    return db.isOpen() ? db : QSqlDatabase();
}

void CheckThread(const QSqlDatabase &db, const QString &source)
{
    const QSqlDriver *driver = db.driver();
    if (driver && db.isValid() && driver->thread() != QThread::currentThread())
        refuse(db.connectionName(), driver->thread(), source);
}

QSqlDatabase Open(const QString &connectionName, const QString &filePath)
{
    if (QSqlDatabase db = Existing(connectionName); db.isValid())
        return db;
    if (QSqlDatabase::contains(connectionName)) {
        // Registered by this thread but no longer open.
        QSqlDatabase::removeDatabase(connectionName);
        setOwner(connectionName, nullptr);
    }
    if (filePath.isEmpty())
        throw TwError(TwErr::InvalidCall, QStringLiteral("GetConnection"),
                      QStringLiteral("No database file was given."));
    if (!QFileInfo::exists(filePath))
        CreateDatabase(filePath);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(filePath);
    try {
        if (!db.open())
            throw TwError::fromSql(db.lastError(), QStringLiteral("GetConnection"));
        configure(db, filePath);
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
    setOwner(connectionName, QThread::currentThread());
    return db;
}

void Close(const QString &connectionName)
{
    checkOwner(connectionName, QStringLiteral("CloseConnection"));
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    setOwner(connectionName, nullptr);
}

QStringList TableColumns(const QSqlDatabase &db, const QString &table)
{
    QStringList columns;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
    q.addBindValue(table);
    if (!q.exec())
        throw TwError::fromSql(q.lastError(), QStringLiteral("TableColumns"));
    while (q.next())
        columns << q.value(0).toString();
    return columns;
}

QString QuotedColumn(const QSqlDatabase &db, const QString &table, const QString &column)
{
    const QStringList columns = TableColumns(db, table);
    for (const QString &c : columns) {
        if (c.compare(column.trimmed(), Qt::CaseInsensitive) == 0)
            return QLatin1Char('"') + c + QLatin1Char('"');
    }
    return {};
}

bool InTransaction(const QSqlDatabase &db)
{
    sqlite3 *h = handleOf(db);
    return h && sqlite3_get_autocommit(h) == 0;
}

void ExecuteControl(const QSqlDatabase &db, const char *sql, const QString &source)
{
    sqlite3 *h = handleOf(db);
    if (!h) {
        // Not open: Qt gives the error a caller would see.
        QSqlQuery q(db);
        if (!q.exec(QString::fromUtf8(sql)))
            throw TwError::fromSql(q.lastError(), source);
        return;
    }
    if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw TwError(TwErr::Fail, source, QString::fromUtf8(sqlite3_errmsg(h)));
}

namespace {
int pragmaValue(sqlite3 *h, const char *sql, int fallback)
{
    sqlite3_stmt *st = nullptr;
    int value = fallback;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return value;
}
} // namespace

DeferredCheckpoints::DeferredCheckpoints(QSqlDatabase db, int pages) : m_db(std::move(db))
{
    sqlite3 *h = handleOf(m_db);
    if (!h)
        return;
    m_pages = pragmaValue(h, "PRAGMA wal_autocheckpoint", m_pages);
    m_synchronous = pragmaValue(h, "PRAGMA synchronous", m_synchronous);
    sqlite3_wal_autocheckpoint(h, pages);
    // NORMAL: in WAL mode the log is synced by the checkpoint, not by every commit.
    sqlite3_exec(h, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
}

DeferredCheckpoints::~DeferredCheckpoints()
{
    sqlite3 *h = handleOf(m_db);
    if (!h)
        return;
    sqlite3_wal_checkpoint_v2(h, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    sqlite3_wal_autocheckpoint(h, m_pages);
    const QByteArray level = "PRAGMA synchronous=" + QByteArray::number(m_synchronous);
    sqlite3_exec(h, level.constData(), nullptr, nullptr, nullptr);
}

WidePageCache::WidePageCache(QSqlDatabase db, int kib) : m_db(std::move(db))
{
    sqlite3 *h = handleOf(m_db);
    if (!h)
        return;
    m_before = pragmaValue(h, "PRAGMA cache_size", -2000);
    // A positive size counts pages, a negative one KiB.
    const qint64 beforeKib =
        m_before < 0 ? -qint64(m_before) : qint64(m_before) * pragmaValue(h, "PRAGMA page_size", 4096) / 1024;
    if (beforeKib < kib) {
        const QByteArray sql = "PRAGMA cache_size=-" + QByteArray::number(kib);
        sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr);
    }
}

WidePageCache::~WidePageCache()
{
    sqlite3 *h = handleOf(m_db);
    if (!h)
        return;
    const QByteArray sql = "PRAGMA cache_size=" + QByteArray::number(m_before);
    sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr);
}

qint64 LastInsertId(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT last_insert_rowid()")) || !q.next())
        throw TwError::fromSql(q.lastError(), QStringLiteral("LastInsertId"));
    return q.value(0).toLongLong();
}

} // namespace DatabaseConnection
