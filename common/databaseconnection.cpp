#include "databaseconnection.h"

#include "twerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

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

// The driver hands its handle out as a QVariant holding a sqlite3*. The type name is checked
// before the cast, and another driver's handle yields nullptr.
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

// Foreign key enforcement and the busy timeout (10000 ms, so 10 seconds) belong to the connection
// and must be set on each open; WAL mode is remembered in the file.
void configure(QSqlDatabase &db)
{
    exec(db, QStringLiteral("PRAGMA foreign_keys=ON"), QStringLiteral("GetConnection"));
    exec(db, QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("GetConnection"));
    exec(db, QStringLiteral("PRAGMA busy_timeout=10000"), QStringLiteral("GetConnection"));
}

} // namespace

void CreateDatabase(const QString &filePath)
{
    const QString schema = readSchema();
    QDir().mkpath(QFileInfo(filePath).absolutePath());

    // Build beside the target and move into place, so a failed creation never leaves a
    // half-made file that later opens would take for a database.
    const QString temp = filePath + QStringLiteral(".new");
    QFile::remove(temp);
    {
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly))
            throw TwError(TwErr::Fail, QStringLiteral("CreateDatabase"),
                          QStringLiteral("Cannot create the database file %1: %2").arg(temp, f.errorString()));
        // Set while the file is still empty, before any data goes in; SQLite accepts an empty file
        // as a new database.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const QString name = QStringLiteral("tw-create-") + filePath;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(temp);
        if (!db.open()) {
            // The error text is copied before the connection it comes from is dropped.
            const TwError e = TwError::fromSql(db.lastError(), QStringLiteral("CreateDatabase"));
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            QFile::remove(temp);
            throw e;
        }
        sqlite3 *h = handleOf(db);
        char *err = nullptr;
        // sqlite3_exec runs the whole script, whereas a QSqlQuery takes one statement at a time.
        // The schema must not open a transaction itself, since it already runs inside one.
        const QByteArray script = QByteArray("BEGIN;\n") + schema.toUtf8() + QByteArray("\nCOMMIT;\n");
        const int rc = h ? sqlite3_exec(h, script.constData(), nullptr, nullptr, &err) : SQLITE_ERROR;
        QString message;
        if (rc != SQLITE_OK) {
            message = err ? QString::fromUtf8(err) : QStringLiteral("no SQLite handle");
            sqlite3_free(err);
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        if (rc != SQLITE_OK) {
            QFile::remove(temp);
            throw TwError(TwErr::Fail, QStringLiteral("CreateDatabase"),
                          QStringLiteral("The database schema could not be applied: %1").arg(message));
        }
    }
    // QFile::rename does not overwrite, so an existing database at the target is deleted first:
    // calling CreateDatabase on a path replaces what is there.
    QFile::remove(filePath);
    if (!QFile::rename(temp, filePath))
        throw TwError(TwErr::Fail, QStringLiteral("CreateDatabase"),
                      QStringLiteral("Cannot move the new database to %1").arg(filePath));
}

// When the name is already open, filePath is ignored and the existing connection is returned, even
// if it points to another file.
QSqlDatabase Open(const QString &connectionName, const QString &filePath)
{
    if (QSqlDatabase::contains(connectionName)) {
        // Passing false stops Qt from opening the connection by itself, so a closed one is seen as
        // closed and registered afresh below.
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            return db;
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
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
        configure(db);
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
    return db;
}

void Close(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        // The inner block ends this handle's life before removeDatabase, which warns about a
        // connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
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

// Matches without regard to case or outer blanks and returns the table's own spelling: " custid "
// gives "CustId" in double quotes if the column is so named. No match gives an empty string, which
// callers must check before building SQL.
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
    // Autocommit is off between BEGIN and COMMIT or ROLLBACK, so this also notices transactions
    // started by plain SQL. Without a SQLite handle the answer is false.
    return h && sqlite3_get_autocommit(h) == 0;
}

// The value belongs to the connection, not to a table: ask on the same connection, before another
// insert. It is 0 if nothing was inserted yet.
qint64 LastInsertId(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT last_insert_rowid()")) || !q.next())
        throw TwError::fromSql(q.lastError(), QStringLiteral("LastInsertId"));
    return q.value(0).toLongLong();
}

} // namespace DatabaseConnection
