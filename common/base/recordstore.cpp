#include "recordstore.h"

#include "databaseconnection.h"
#include "twerror.h"

#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>
#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>
#include <QStringList>

namespace RecordStore {

namespace {

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

QVariant SaveRow(const QSqlDatabase &db, const SaveRequest &r)
{
    const QStringList columns = DatabaseConnection::TableColumns(db, r.table);
    if (columns.isEmpty())
        throw TwError(TwErr::Fail, QStringLiteral("Save"),
                      QStringLiteral("The table %1 does not exist.").arg(r.table));

    QStringList names;
    QVariantList values;
    for (const ColumnValue &cv : r.values) {
        QString name;
        if (cv.position >= 0) {
            if (cv.position >= columns.size())
                throw TwError(TwErr::Fail, QStringLiteral("Save"),
                              QStringLiteral("The table %1 has no column %2.").arg(r.table).arg(cv.position));
            name = columns.at(cv.position);
        } else {
            for (const QString &c : columns) {
                if (c.compare(cv.name, Qt::CaseInsensitive) == 0)
                    name = c;
            }
            if (name.isEmpty())
                throw TwError(TwErr::Fail, QStringLiteral("Save"),
                              QStringLiteral("The table %1 has no column %2.").arg(r.table, cv.name));
        }
        if (r.autoKey && name.compare(r.keyColumn, Qt::CaseInsensitive) == 0)
            continue;
        names << quoted(name);
        values << StoredValue(cv.value);
    }

    QSqlQuery q(db);
    if (r.insert) {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        const QString sql = names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(r.table))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoted(r.table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            throw TwError::fromSql(q.lastError(), QStringLiteral("Save"));
        if (r.autoKey)
            return q.lastInsertId().isValid() ? q.lastInsertId() : QVariant(DatabaseConnection::LastInsertId(db));
        for (const ColumnValue &cv : r.values) {
            const QString n = cv.position >= 0 ? columns.value(cv.position) : cv.name;
            if (n.compare(r.keyColumn, Qt::CaseInsensitive) == 0)
                return cv.value;
        }
        return r.key;
    }

    if (names.isEmpty())
        return {};
    QStringList sets;
    for (const QString &n : names)
        sets << n + QStringLiteral("=?");
    q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                  .arg(quoted(r.table), sets.join(QLatin1Char(',')), quoted(r.keyColumn)));
    for (const QVariant &v : values)
        q.addBindValue(v);
    q.addBindValue(StoredValue(r.key));
    if (!q.exec())
        throw TwError::fromSql(q.lastError(), QStringLiteral("Save"));
    if (q.numRowsAffected() <= 0)
        return {};
    if (r.autoKey)
        return r.key;
    for (const ColumnValue &cv : r.values) {
        const QString n = cv.position >= 0 ? columns.value(cv.position) : cv.name;
        if (n.compare(r.keyColumn, Qt::CaseInsensitive) == 0)
            return cv.value;
    }
    return r.key;
}

void DeleteRow(const QSqlDatabase &db, const QString &table, const QString &keyColumn,
               const QVariant &key)
{
    Execute(db, QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(quoted(table), quoted(keyColumn)),
            {key}, QStringLiteral("Delete"));
}

qint64 CountWhere(const QSqlDatabase &db, const QString &table, const QString &column,
                  const QVariant &value)
{
    QSqlQuery q = Select(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=?").arg(quoted(table), quoted(column)),
                         {value}, QStringLiteral("CanDelete"));
    return q.next() ? q.value(0).toLongLong() : 0;
}

namespace {

// Prepares and runs one statement with its values bound in order; failures are raised.
QSqlQuery runStatement(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, const QString &source,
              bool forwardOnly)
{
    QSqlQuery q(db);
    q.setForwardOnly(forwardOnly);
    if (!q.prepare(sql))
        throw TwError::fromSql(q.lastError(), source);
    for (const QVariant &v : binds)
        q.addBindValue(StoredValue(v));
    if (!q.exec())
        throw TwError::fromSql(q.lastError(), source);
    return q;
}

} // namespace

QSqlQuery Select(const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
                 const QString &source)
{
    return runStatement(db, sql, binds, source, true);
}

int Execute(const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
            const QString &source)
{
    return runStatement(db, sql, binds, source, false).numRowsAffected();
}

// The values of rows stepped on another thread, copied as SQLite gives them: a text's
// bytes, an integer or a real by its type. Filled there, read here once handed over.
struct RowBlock
{
    struct Cell
    {
        int type = SQLITE_NULL;
        quint32 offset = 0;   // a text's (or a real's text's) bytes in bytes
        quint32 size = 0;
        union {
            qint64 integer;
            double real;
        };
        Cell() : integer(0) {}
    };

    explicit RowBlock(int columnCount) : columns(columnCount), numberText(size_t(columnCount)) {}
    int Rows() const { return columns > 0 ? int(cells.size() / size_t(columns)) : 0; }
    const Cell &At(int row, int column) const { return cells[size_t(row) * size_t(columns) + size_t(column)]; }
    void Clear()
    {
        cells.clear();
        bytes.clear();
    }
    // Copies the statement's current row.
    void Add(sqlite3_stmt *st)
    {
        for (int c = 0; c < columns; ++c) {
            Cell cell;
            cell.type = sqlite3_column_type(st, c);
            switch (cell.type) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
                cell.integer = sqlite3_column_int64(st, c);
                break;
            case SQLITE_FLOAT:
                cell.real = sqlite3_column_double(st, c);
                addBytes(cell, reinterpret_cast<const char *>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
                break;
            default:
                addBytes(cell, reinterpret_cast<const char *>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
            }
            cells.push_back(cell);
        }
    }

    int columns;
    std::vector<Cell> cells;
    std::string bytes;
    // An integer's text, made when asked for, one per column: read on the taking thread only.
    mutable std::vector<std::array<char, 24>> numberText;

private:
    void addBytes(Cell &cell, const char *data, int size)
    {
        cell.offset = quint32(bytes.size());
        cell.size = quint32(size);
        if (data && size > 0)
            bytes.append(data, size_t(size));
    }
};

int RawRow::type(int column) const
{
    return m_block ? m_block->At(m_row, column).type : sqlite3_column_type(m_statement, column);
}

qint64 RawRow::integer(int column) const
{
    return m_block ? m_block->At(m_row, column).integer : sqlite3_column_int64(m_statement, column);
}

double RawRow::real(int column) const
{
    return m_block ? m_block->At(m_row, column).real : sqlite3_column_double(m_statement, column);
}

bool RawRow::IsNull(int column) const
{
    return type(column) == SQLITE_NULL;
}

QByteArrayView RawRow::View(int column) const
{
    if (m_block) {
        const RowBlock::Cell &cell = m_block->At(m_row, column);
        if (cell.type == SQLITE_NULL)
            return {};
        if (cell.type == SQLITE_INTEGER) {
            // As SQLite gives an integer's text.
            char *text = m_block->numberText[size_t(column)].data();
            const int n = std::snprintf(text, 24, "%lld", static_cast<long long>(cell.integer));
            return QByteArrayView(text, n);
        }
        return QByteArrayView(m_block->bytes.data() + cell.offset, qsizetype(cell.size));
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_statement, column)) : QByteArrayView();
}

QString RawRow::Text(int column) const
{
    if (m_block) {
        if (IsNull(column))
            return {};
        const QByteArrayView bytes = View(column);
        return QString::fromUtf8(bytes.data(), bytes.size());
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column)) : QString();
}

qint64 RawRow::Long(int column) const
{
    switch (type(column)) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER: return integer(column);
    default: return RecordStore::Long(QVariant(Text(column)));
    }
}

bool RawRow::YesNo(int column) const
{
    return Long(column) != 0;
}

QDateTime RawRow::Date(int column) const
{
    switch (type(column)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return RecordStore::Date(QVariant(integer(column)));
    case SQLITE_FLOAT: return RecordStore::Date(QVariant(real(column)));
    default: return RecordStore::Date(QVariant(Text(column)));
    }
}

namespace {

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
        ? *static_cast<sqlite3 *const *>(handle.data())
        : nullptr;
}

// A bound value as the statement takes it, made on the calling thread.
struct Bound
{
    enum Kind { Null, Integer, Real, Text } kind = Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray text;
};

std::vector<Bound> boundValues(const QVariantList &binds)
{
    std::vector<Bound> bound;
    bound.reserve(size_t(binds.size()));
    for (const QVariant &b : binds) {
        const QVariant v = StoredValue(b);
        Bound one;
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            one.kind = Bound::Integer;
            one.integer = v.toLongLong();
            break;
        case QMetaType::Double:
            one.kind = Bound::Real;
            one.real = v.toDouble();
            break;
        default:
            if (!v.isNull()) {
                one.kind = Bound::Text;
                one.text = v.toString().toUtf8();
            }
        }
        bound.push_back(std::move(one));
    }
    return bound;
}

// Prepares sql on connection with the values bound; SQLite's result code.
int prepareBound(sqlite3 *connection, const QByteArray &sql, const std::vector<Bound> &binds, sqlite3_stmt **st)
{
    int rc = sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), st, nullptr);
    for (size_t i = 0; rc == SQLITE_OK && i < binds.size(); ++i) {
        const Bound &b = binds[i];
        const int at = int(i) + 1;
        switch (b.kind) {
        case Bound::Null: rc = sqlite3_bind_null(*st, at); break;
        case Bound::Integer: rc = sqlite3_bind_int64(*st, at, b.integer); break;
        case Bound::Real: rc = sqlite3_bind_double(*st, at, b.real); break;
        case Bound::Text:
            rc = sqlite3_bind_text(*st, at, b.text.constData(), int(b.text.size()), SQLITE_TRANSIENT);
            break;
        }
    }
    return rc;
}

// A read-only connection of its own to file, for reading beside the program's; SQLite's
// result code. The program or the mail engine may be writing meanwhile.
int openReading(const char *file, sqlite3 **db)
{
    const int rc = sqlite3_open_v2(file, db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK)
        sqlite3_busy_timeout(*db, 10000);
    return rc;
}

// The file db's rows can be read from on connections of their own, or null where those
// would not see what db sees: a database in memory, or a transaction open on db.
const char *asideFile(sqlite3 *db)
{
    const char *file = db ? sqlite3_db_filename(db, "main") : nullptr;
    return file && *file && sqlite3_get_autocommit(db) ? file : nullptr;
}

// The threads that read the parts of a read at once. More gain little: SQLite's reads of
// a file from the system's cache scale poorly past two.
constexpr int kAsideThreads = 2;

// Steps a statement for each of its parts (its bound values for each) on threads of their
// own, each with a connection of its own in a read transaction, so that the parts a thread
// reads see one state of the database. A thread that is through with a part takes the next
// one not taken yet, so a thread slowed by a busy core reads fewer. The rows are handed over
// in blocks, part by part. Cancelled (the statements interrupted) when it goes before the
// end.
class AsideReader
{
public:
    AsideReader(QByteArray file, QByteArray sql, std::vector<std::vector<Bound>> parts, int threads)
        : m_sql(std::move(sql)), m_binds(std::move(parts)), m_parts(m_binds.size())
    {
        const int count = std::max(1, std::min(threads, int(m_binds.size())));
        m_dbs.assign(size_t(count), nullptr);
        try {
            for (int t = 0; t < count; ++t)
                m_threads.emplace_back([this, file, t] { run(file, t); });
        } catch (...) {
            // No thread to be had: the ones started stop before the reader is gone.
            stop();
            throw;
        }
    }
    ~AsideReader() { stop(); }
    AsideReader(const AsideReader &) = delete;
    AsideReader &operator=(const AsideReader &) = delete;

    // Waits until every thread holds its state of the database: the first step of its first
    // part has returned (or it had no part to read). False when one failed before that.
    bool WaitBegun()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_wake.wait(hold, [this] { return m_begun == int(m_threads.size()); });
        return !m_beganBadly;
    }
    // The next block of part; null once its last has been taken.
    std::unique_ptr<RowBlock> Next(size_t part)
    {
        Part &p = m_parts[part];
        std::unique_lock<std::mutex> hold(m_lock);
        m_wake.wait(hold, [&p] { return !p.full.empty() || p.ended; });
        if (p.full.empty())
            return nullptr;
        std::unique_ptr<RowBlock> block = std::move(p.full.front());
        p.full.pop_front();
        return block;
    }
    // A block taken and read, for the readers to fill again.
    void Give(std::unique_ptr<RowBlock> block)
    {
        block->Clear();
        std::lock_guard<std::mutex> hold(m_lock);
        m_spare.push_back(std::move(block));
    }
    size_t Parts() const { return m_parts.size(); }
    // Once Next(part) has given null: whether the part's read ended on an error, and whether
    // that came before any of its rows.
    bool Failed(size_t part) const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return !m_parts[part].error.isNull();
    }
    bool FailedFirst(size_t part) const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return !m_parts[part].error.isNull() && !m_parts[part].started;
    }
    QString Error(size_t part) const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_parts[part].error;
    }

private:
    struct Part
    {
        std::deque<std::unique_ptr<RowBlock>> full;
        bool started = false;   // a row read
        bool ended = false;
        QString error;          // null unless the read failed
    };

    // Few rows to a block at first, so the taking side starts at once; more later, so it
    // is woken less often.
    static constexpr int kFirstRows = 64;
    static constexpr int kRows = 512;

    // Interrupts the reads and waits for the threads to end.
    void stop()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_cancelled = true;
            for (sqlite3 *db : m_dbs) {
                if (db)
                    sqlite3_interrupt(db);
            }
        }
        m_wake.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }

    void run(const QByteArray &file, int thread)
    {
        sqlite3 *db = nullptr;
        int rc = openReading(file.constData(), &db);
        bool inTransaction = false;
        if (rc == SQLITE_OK) {
            {
                std::lock_guard<std::mutex> hold(m_lock);
                m_dbs[size_t(thread)] = db;
                if (m_cancelled)
                    sqlite3_interrupt(db);
            }
            rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            inTransaction = rc == SQLITE_OK;
        }
        QString error;
        if (rc != SQLITE_OK)
            error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("The database cannot be opened.");
        bool first = true;
        for (size_t part; (part = take()) < m_parts.size();) {
            if (error.isNull())
                error = read(db, part, first);
            else
                begun(true, first);
            std::lock_guard<std::mutex> hold(m_lock);
            m_parts[part].error = error.isNull() ? QString() : error.isEmpty() ? QStringLiteral("The read failed.") : error;
            m_parts[part].ended = true;
            m_wake.notify_all();
        }
        begun(false, first);
        if (inTransaction)
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_dbs[size_t(thread)] = nullptr;
        }
        sqlite3_close(db);
    }

    // The index of the next part to read, or past the last once all are taken (or the read
    // is cancelled).
    size_t take()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_cancelled ? m_parts.size() : m_next++;
    }

    // Reads part on db; its error, null when it read to the end.
    QString read(sqlite3 *db, size_t part, bool &first)
    {
        sqlite3_stmt *st = nullptr;
        int rc = prepareBound(db, m_sql, m_binds[part], &st);
        if (rc == SQLITE_OK) {
            const int columns = sqlite3_column_count(st);
            std::unique_ptr<RowBlock> block;
            int limit = kFirstRows;
            for (;;) {
                rc = sqlite3_step(st);
                // The connection holds its state of the database from its first step on.
                begun(rc != SQLITE_ROW && rc != SQLITE_DONE, first);
                if (rc != SQLITE_ROW)
                    break;
                if (!block)
                    block = spareBlock(columns, limit);
                block->Add(st);
                if (block->Rows() >= limit) {
                    hand(part, std::move(block));
                    limit = kRows;
                }
            }
            if (block && block->Rows() > 0)
                hand(part, std::move(block));
        } else {
            begun(true, first);
        }
        const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        return error;
    }

    // Counts this thread as begun the first time it is called for it.
    void begun(bool badly, bool &first)
    {
        if (!first)
            return;
        first = false;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            ++m_begun;
            m_beganBadly = m_beganBadly || badly;
        }
        m_wake.notify_all();
    }

    std::unique_ptr<RowBlock> spareBlock(int columns, int rows)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (!m_spare.empty()) {
                std::unique_ptr<RowBlock> block = std::move(m_spare.back());
                m_spare.pop_back();
                return block;
            }
        }
        auto block = std::make_unique<RowBlock>(columns);
        block->cells.reserve(size_t(rows) * size_t(columns));
        return block;
    }

    void hand(size_t part, std::unique_ptr<RowBlock> block)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_parts[part].started = true;
            m_parts[part].full.push_back(std::move(block));
        }
        m_wake.notify_all();
    }

    const QByteArray m_sql;
    const std::vector<std::vector<Bound>> m_binds;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<Part> m_parts;
    std::deque<std::unique_ptr<RowBlock>> m_spare;
    std::vector<sqlite3 *> m_dbs;
    size_t m_next = 0;
    int m_begun = 0;
    bool m_beganBadly = false;
    bool m_cancelled = false;
    std::vector<std::thread> m_threads;
};

// Hands the rows of reader's parts to row, part after part. A part that fails is raised
// with source once the rows before it are handed, unless it failed before its first row and
// may be read again (the return, false then).
bool takeRows(AsideReader &reader, const QString &source, const std::function<void(const RawRow &row)> &row,
              bool mayReadAgain)
{
    for (size_t part = 0; part < reader.Parts(); ++part) {
        while (std::unique_ptr<RowBlock> block = reader.Next(part)) {
            for (int r = 0, n = block->Rows(); r < n; ++r)
                row(RawRow(block.get(), r));
            reader.Give(std::move(block));
        }
        if (mayReadAgain && part == 0 && reader.FailedFirst(part))
            return false;
        if (reader.Failed(part))
            throw TwError(TwErr::Fail, source, reader.Error(part));
    }
    return true;
}

// Tells whether another connection committed to the file between two looks, on a
// connection of its own: the caller's may hold a read open, which keeps its view of the
// file, and so its data version, where they were.
class CommitWatch
{
public:
    explicit CommitWatch(const char *file)
    {
        openReading(file, &m_db);
        m_first = version();
    }
    ~CommitWatch() { sqlite3_close(m_db); }
    CommitWatch(const CommitWatch &) = delete;
    CommitWatch &operator=(const CommitWatch &) = delete;
    // True when nothing was committed since the watch began (and both looks could be made).
    bool Unchanged() { return m_first >= 0 && version() == m_first; }

private:
    qint64 version()
    {
        sqlite3_stmt *st = nullptr;
        qint64 v = -1;
        if (sqlite3_prepare_v2(m_db, "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return v;
    }

    sqlite3 *m_db = nullptr;
    qint64 m_first = -1;
};

} // namespace

void ReadRows(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, const QString &source,
              const std::function<void(const RawRow &row)> &row)
{
    sqlite3 *connection = sqliteHandle(db);
    if (!connection)
        throw TwError(TwErr::Fail, source, QStringLiteral("The connection has no SQLite handle."));
    sqlite3_stmt *st = nullptr;
    const int prepared = prepareBound(connection, sql.toUtf8(), boundValues(binds), &st);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owned(st, sqlite3_finalize);
    const auto fail = [&] {
        return TwError(TwErr::Fail, source, QString::fromUtf8(sqlite3_errmsg(connection)));
    };
    if (prepared != SQLITE_OK)
        throw fail();
    const RawRow raw(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        row(raw);
    if (rc != SQLITE_DONE)
        throw fail();
}

void ReadRowsAside(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, const QString &source,
                   const std::function<void(const RawRow &row)> &row)
{
    const char *file = asideFile(sqliteHandle(db));
    if (!file) {
        ReadRows(db, sql, binds, source, row);
        return;
    }
    AsideReader reader(QByteArray(file), sql.toUtf8(), {boundValues(binds)}, 1);
    // A statement this connection runs and the other cannot (it may use what only this
    // connection holds) runs here, with this connection's own message when it fails.
    if (!takeRows(reader, source, row, true))
        ReadRows(db, sql, binds, source, row);
}

void ReadPartsAside(const QSqlDatabase &db, const QString &sql, const QList<QVariantList> &parts,
                    const QString &source, const std::function<void(const RawRow &row)> &row)
{
    if (parts.size() <= 1) {
        if (!parts.isEmpty())
            ReadRowsAside(db, sql, parts.first(), source, row);
        return;
    }
    const char *file = asideFile(sqliteHandle(db));
    const auto here = [&] {
        for (const QVariantList &binds : parts)
            ReadRows(db, sql, binds, source, row);
    };
    if (!file) {
        here();
        return;
    }
    const QByteArray utf8 = sql.toUtf8();
    std::vector<std::vector<Bound>> bound;
    for (const QVariantList &binds : parts)
        bound.push_back(boundValues(binds));
    // Two threads begin to read at once, each on a connection of its own. When no other
    // connection committed from before the first began until both had, they read one state
    // of the database; otherwise a row moved from one part to another could show twice or
    // not at all, and the parts are read again by one.
    CommitWatch watch(file);
    auto reader = std::make_unique<AsideReader>(QByteArray(file), utf8, bound, kAsideThreads);
    if (!reader->WaitBegun()) {
        // Refused there, or failing at once: as ReadRowsAside, here.
        reader.reset();
        here();
        return;
    }
    if (!watch.Unchanged()) {
        reader.reset();
        reader = std::make_unique<AsideReader>(QByteArray(file), utf8, std::move(bound), 1);
        if (!takeRows(*reader, source, row, true))
            here();
        return;
    }
    takeRows(*reader, source, row, false);
}

StatementCache::StatementCache(QSqlDatabase db) : m_db(std::move(db)) {}

// The statements go before the connection copy they were made on.
StatementCache::~StatementCache()
{
    m_statements.clear();
}

StatementCache::StatementCache(StatementCache &&other) noexcept
    : m_db(std::move(other.m_db)), m_statements(std::move(other.m_statements))
{
}

QSqlQuery &StatementCache::run(const QString &sql, const QVariantList &binds, const QString &source)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        auto q = std::make_unique<QSqlQuery>(m_db);
        q->setForwardOnly(true);
        if (!q->prepare(sql))
            throw TwError::fromSql(q->lastError(), source);
        it = m_statements.emplace(sql, std::move(q)).first;
    }
    QSqlQuery &q = *it->second;
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, StoredValue(binds.at(i)));
    if (!q.exec())
        throw TwError::fromSql(q.lastError(), source);
    return q;
}

QSqlQuery &StatementCache::Select(const QString &sql, const QVariantList &binds, const QString &source)
{
    return run(sql, binds, source);
}

int StatementCache::Execute(const QString &sql, const QVariantList &binds, const QString &source)
{
    QSqlQuery &q = run(sql, binds, source);
    const int affected = q.numRowsAffected();
    q.finish();
    return affected;
}

qint64 StoreNumberedKey(const QVariant &storedKey, qint64 &id)
{
    if (!storedKey.isValid())
        return 0;
    id = storedKey.toLongLong();
    return id;
}

bool DeleteRecord(const QSqlDatabase &db, const QString &table, const QString &keyColumn,
                  const QVariant &key)
{
    AsRecordOperation(QStringLiteral("Delete"), [&] { DeleteRow(db, table, keyColumn, key); });
    return true;
}

void AsRecordOperation(const QString &source, const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const TwError &e) {
        throw e.rethrownAs(TwErr::SaveDelete, source);
    } catch (const std::exception &e) {
        throw TwError(TwErr::SaveDelete, source, QString::fromLocal8Bit(e.what()));
    }
}

QString Text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

qint64 Long(const QVariant &v)
{
    return v.isNull() ? 0 : v.toLongLong();
}

bool YesNo(const QVariant &v)
{
    return !v.isNull() && v.toLongLong() != 0;
}

namespace {

// The day and time of a text in the stored form "yyyy-MM-dd HH:mm:ss"; invalid for any
// other text.
template <class Text> std::pair<QDate, QTime> storedParts(const Text &s)
{
    const auto code = [&s](int i) -> int {
        if constexpr (std::is_same_v<Text, QString>)
            return s[i].unicode();
        else
            return static_cast<unsigned char>(s[i]);
    };
    if (s.size() != 19 || code(4) != '-' || code(7) != '-' || code(10) != ' ' || code(13) != ':' || code(16) != ':')
        return {};
    const auto num = [&code](int from, int len) {
        int n = 0;
        for (int i = from; i < from + len; ++i) {
            const int c = code(i);
            if (c < '0' || c > '9')
                return -1;
            n = n * 10 + (c - '0');
        }
        return n;
    };
    return {QDate(num(0, 4), num(5, 2), num(8, 2)), QTime(num(11, 2), num(14, 2), num(17, 2))};
}

} // namespace

QDateTime StoredMoment(const QString &s)
{
    const auto [day, time] = storedParts(s);
    return day.isValid() && time.isValid() ? QDateTime(day, time) : QDateTime();
}

bool IsStoredMoment(QByteArrayView bytes)
{
    const auto [day, time] = storedParts(bytes);
    return day.isValid() && time.isValid();
}

QDateTime Date(const QVariant &v)
{
    if (v.isNull())
        return {};
    const QString s = v.toString();
    // Lists read thousands of stored dates; the stored form is parsed by hand, anything
    // else by Qt's slower general parsers.
    if (const QDateTime stored = StoredMoment(s); stored.isValid())
        return stored;
    QDateTime d = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!d.isValid())
        d = QDateTime::fromString(s, Qt::ISODate);
    if (!d.isValid()) {
        const QDate day = QDate::fromString(s, Qt::ISODate);
        if (day.isValid())
            d = day.startOfDay();
    }
    return d;
}

QVariant StoredValue(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime d = v.toDateTime();
        if (!d.isValid())
            return QVariant();
        return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QStringLiteral("");
    return v;
}

QDateTime ZeroDate()
{
    // Made once: a local date and time costs a look at the time zone each time it is made,
    // and records of every list start with it.
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}

QDateTime WholeSeconds(const QDateTime &d)
{
    if (!d.isValid())
        return ZeroDate();
    if (d.time().msec() == 0)
        return d;
    QDateTime r = d;
    const QTime t = d.time();
    r.setTime(QTime(t.hour(), t.minute(), t.second()));
    return r;
}

qint64 Currency(const QVariant &v)
{
    return v.isNull() ? 0 : v.toLongLong();
}

} // namespace RecordStore
