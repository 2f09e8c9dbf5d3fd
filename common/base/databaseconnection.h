#pragma once
// Opens (and on first use creates) the installation's SQLite file under a given Qt
// connection name, with the settings every connection of both deliverables needs.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace DatabaseConnection {

// Opens the file under the given connection name, creating it from the embedded schema
// when it does not exist and bringing an older database up to the current schema version.
// A database made by a newer program is refused without writing to it. On failure nothing stays registered under the name and a
// TwError is thrown, so the next call tries again.
QSqlDatabase Open(const QString &connectionName, const QString &filePath);

// Runs a script of several statements on the connection, stopping at the first that fails.
void ExecScript(QSqlDatabase &db, const QString &script, const QString &source);

// Closes and unregisters the connection; harmless when it is not open. Refused (TwError)
// on a thread other than the one that opened it.
void Close(const QString &connectionName);

// The open connection registered under the name, or an invalid one when there is none. A
// connection serves the thread that opened it alone: asked for on any other thread (or
// left behind by a thread that ended), it is refused with a TwError naming the connection
// and both threads. Open checks the same way.
QSqlDatabase Existing(const QString &connectionName);

// Raises the same error when the connection was opened on another thread than the caller's:
// for code that is handed a connection rather than asking for it by name.
void CheckThread(const QSqlDatabase &db, const QString &source);

// Creates a new database file from the schema (readable by its owner only), stamped with
// the current schema version.
void CreateDatabase(const QString &filePath);

// The table's real columns in their stored order; empty when the table does not exist.
QStringList TableColumns(const QSqlDatabase &db, const QString &table);

// A column name taken from data, checked against the table's real columns and
// returned quoted for use in a statement; an empty text when the table has no such column.
QString QuotedColumn(const QSqlDatabase &db, const QString &table, const QString &column);

// True while the connection is inside a transaction (outermost scope already begun).
bool InTransaction(const QSqlDatabase &db);

// Runs one statement that returns no rows straight on SQLite, without a Qt statement
// object: for transaction control, run several times for each record stored. A failure is
// raised with `source`.
void ExecuteControl(const QSqlDatabase &db, const char *sql, const QString &source);

// A writer that commits many transactions in a row (a merge in runs): each run's commit
// writes again the index pages the runs before it wrote. For the guard's life the log grows
// to `pages` before its frames are copied into the database (instead of after every commit
// past SQLite's usual 1000 pages), and a commit does not wait for the log to reach the
// disk: a run lost to a power cut is undone as a whole, as if it had not run. Its end
// copies the log, synced first, into the database and puts both settings back; it raises
// nothing (a checkpoint left undone is done by the next commit).
class DeferredCheckpoints
{
public:
    DeferredCheckpoints(QSqlDatabase db, int pages);
    ~DeferredCheckpoints();
    DeferredCheckpoints(const DeferredCheckpoints &) = delete;
    DeferredCheckpoints &operator=(const DeferredCheckpoints &) = delete;

private:
    QSqlDatabase m_db;
    int m_pages = 1000;     // the connection's checkpoint limit before
    int m_synchronous = 2;  // and its sync level
};

// A change that dirties more pages than the connection's page cache holds (SQLite's
// default is 2 MB) has SQLite write pages to the log in the middle of its statements and
// read them back when they change again. For the guard's life the cache holds `kib` KiB
// where it is smaller; its end puts the size before back, which frees the pages held
// beyond it, and raises nothing.
class WidePageCache
{
public:
    WidePageCache(QSqlDatabase db, int kib);
    ~WidePageCache();
    WidePageCache(const WidePageCache &) = delete;
    WidePageCache &operator=(const WidePageCache &) = delete;

private:
    QSqlDatabase m_db;
    int m_before = 0;   // as `PRAGMA cache_size` gives it
};

// The key the last INSERT produced on this connection.
qint64 LastInsertId(const QSqlDatabase &db);

} // namespace DatabaseConnection
