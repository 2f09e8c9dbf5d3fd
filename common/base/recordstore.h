#pragma once
// The statements every record and collection class runs: save a row (insert or update by
// key, columns by name or by position), delete by key, count the rows that refer to a key,
// and run a read-only query with bound values. Values from outside are always bound.

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3_stmt;

namespace RecordStore {

struct ColumnValue
{
    QString name;       // the column's name, or empty when addressed by position
    int position = -1;  // 0 is the table's first column
    QVariant value;

    ColumnValue(QString n, QVariant v) : name(std::move(n)), value(std::move(v)) {}
    ColumnValue(int p, QVariant v) : position(p), value(std::move(v)) {}
};

// Written with designated initializers; every member has a default, so a request names
// only what it sets.
struct SaveRequest
{
    QString table{};
    QString keyColumn{};
    QVariant key{};            // the row to update (for a rename: the old key)
    bool insert = false;       // insert a new row instead of updating
    bool autoKey = true;       // the key column is an autonumber and is never assigned
    QList<ColumnValue> values{};
};

// Inserts or updates one row. Returns the stored key (the new autonumber on an insert, the
// key column's value otherwise), or an invalid QVariant when the update found no row.
// Throws TwError on a database failure.
QVariant SaveRow(const QSqlDatabase &db, const SaveRequest &request);

// Deletes the rows whose key column equals key. A key with no row is no error.
void DeleteRow(const QSqlDatabase &db, const QString &table, const QString &keyColumn,
               const QVariant &key);

// Number of rows of table whose column equals value.
qint64 CountWhere(const QSqlDatabase &db, const QString &table, const QString &column,
                  const QVariant &value);

// Runs a read query forward-only with positional bound values; throws TwError with source.
QSqlQuery Select(const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
                 const QString &source);

struct RowBlock;

// One row of ReadRows, its values read straight from SQLite as the helpers below convert
// them (a null reads as an empty text, 0, false or an invalid date).
class RawRow
{
public:
    explicit RawRow(sqlite3_stmt *statement) : m_statement(statement) {}
    // A row of values copied from a statement stepped elsewhere (ReadRowsAside).
    RawRow(const RowBlock *block, int row) : m_block(block), m_row(row) {}
    bool IsNull(int column) const;
    QString Text(int column) const;
    // The stored bytes of a text without a copy, valid until the next row.
    QByteArrayView View(int column) const;
    qint64 Long(int column) const;
    bool YesNo(int column) const;
    QDateTime Date(int column) const;

private:
    int type(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;

    sqlite3_stmt *m_statement = nullptr;
    const RowBlock *m_block = nullptr;
    int m_row = 0;
};

// What the same stored bytes mean, worked out and held once: the thousands of rows of a
// list share a few types, times, addresses and dates, and each would otherwise be
// converted and allocated again for every row. Up to a few thousand distinct values are
// kept; past that each is converted as it comes.
template <class T>
class SharedValues
{
public:
    // The value of column's bytes, made by make() the first time those bytes come; a null
    // value makes T() and is not kept.
    template <class Make>
    T Get(const RawRow &row, int column, Make make)
    {
        if (row.IsNull(column))
            return T();
        const QByteArrayView bytes = row.View(column);
        const std::string_view key(bytes.data(), size_t(bytes.size()));
        if (const auto known = m_seen.find(key); known != m_seen.end())
            return known->second;
        T value = make();
        if (m_seen.size() < kMost)
            m_seen.emplace(std::string(key), value);
        return value;
    }
    // A text column.
    QString Text(const RawRow &row, int column)
    {
        return Get(row, column, [&] { return row.Text(column); });
    }

private:
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    static constexpr size_t kMost = 4096;
    std::unordered_map<std::string, T, Hash, std::equal_to<>> m_seen;
};

// Runs a read query as Select does and hands each row to row, without Qt's copy of every
// value: for lists of thousands of rows, where those copies would cost more than the query.
// Throws TwError with source; rows handed before a failure stay handed.
void ReadRows(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, const QString &source,
              const std::function<void(const RawRow &row)> &row);

// As ReadRows, but the statement steps on a thread of its own, with a read-only connection
// of its own to the same file, while row() takes the rows read so far in blocks on the
// calling thread: turning thousands of rows into a list's values then overlaps SQLite's
// reads instead of following each of them. The caller waits until the last row is handed,
// as with ReadRows. Where another connection could not see what db sees (a database in
// memory, a transaction open on db) or cannot run the statement, it is ReadRows.
void ReadRowsAside(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, const QString &source,
                   const std::function<void(const RawRow &row)> &row);

// As ReadRowsAside, for a statement whose rows fall into parts told apart by its bound
// values alone (the weeks of a month, say): two threads, each with a connection of its own,
// read the parts at once, each taking the next part when through with one, and row() takes
// the rows of one part after another, in the order of parts, as one statement over them
// all would give them. The parts read one state of the database: when another connection
// commits while the threads begin, they are read again one after another in one read
// transaction.
void ReadPartsAside(const QSqlDatabase &db, const QString &sql, const QList<QVariantList> &parts,
                    const QString &source, const std::function<void(const RawRow &row)> &row);

// Runs a statement with positional bound values; returns the rows affected.
int Execute(const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
            const QString &source);

// The statements of a call that runs the same few statements for every row of a loop (a
// merge, an import, an assignment pass), each prepared on its first run and kept by its SQL
// text. Make one per call, on the stack, on the connection the call uses, and let it go
// before that connection closes. Values are bound as Select and Execute bind them.
class StatementCache
{
public:
    explicit StatementCache(QSqlDatabase db);
    ~StatementCache();
    StatementCache(StatementCache &&) noexcept;
    StatementCache &operator=(StatementCache &&) = delete;

    // As RecordStore::Select, on the kept statement of that text. The query stays the
    // cache's and holds its read until it is read to the end: read what you need of it
    // before the same text runs again, and call finish() on it when you stop early.
    QSqlQuery &Select(const QString &sql, const QVariantList &binds, const QString &source);

    // As RecordStore::Execute, on the kept statement of that text.
    int Execute(const QString &sql, const QVariantList &binds, const QString &source);

    const QSqlDatabase &database() const { return m_db; }

private:
    QSqlQuery &run(const QString &sql, const QVariantList &binds, const QString &source);

    QSqlDatabase m_db;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_statements;
};

// After a save of a numbered record: takes the stored key into id and returns it, or
// returns 0 (id unchanged) when the update found no row.
qint64 StoreNumberedKey(const QVariant &storedKey, qint64 &id);

// A record's Delete: the row of that key goes (a missing row is no error); a failure is
// the record error with source "Delete". Always true when it returns.
bool DeleteRecord(const QSqlDatabase &db, const QString &table, const QString &keyColumn,
                  const QVariant &key);

// Runs fn and re-raises any failure as the record error of that source ("Save", "Delete").
void AsRecordOperation(const QString &source, const std::function<void()> &fn);

// Column value conversions shared by the record classes; a Null reads as empty or zero.
QString Text(const QVariant &v);
qint64 Long(const QVariant &v);
bool YesNo(const QVariant &v);
// A moment in the stored form "yyyy-MM-dd HH:mm:ss", parsed without Qt's general
// parsers; invalid for any other text.
QDateTime StoredMoment(const QString &s);
// True for the stored form's bytes of a valid moment, without making the moment: a list
// of thousands of rows shows such a text as it is read.
bool IsStoredMoment(QByteArrayView bytes);
QDateTime Date(const QVariant &v);
qint64 Currency(const QVariant &v);       // ten-thousandths as stored

// A value as it is stored, the one conversion every bound value (update keys included)
// goes through: a date becomes its ISO text (Null when invalid), a Yes/No 0 or 1, and a
// text that was never set an empty text (the NOT NULL text columns refuse Null). To store
// a Null, bind an invalid QVariant. Only statements prepared by hand need to call it.
QVariant StoredValue(const QVariant &v);

// The "no date" value of the records: 30 December 1899, midnight.
QDateTime ZeroDate();
// Dates are kept to the whole second, as their stored text holds them; a date that is not
// valid is the zero date.
QDateTime WholeSeconds(const QDateTime &d);

} // namespace RecordStore
