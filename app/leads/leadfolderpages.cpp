#include "leadfolderpages.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <unordered_map>

namespace LeadFolderPages {

namespace {

// Leads reserved for at most, so a stray large id cannot claim much memory.
constexpr qint64 kMostReserved = 8 * 1024 * 1024;

// Statements of one read, finalized on every way out.
class Statement
{
public:
    Statement(sqlite3 *db, const QByteArray &sql, const QString &source) : m_db(db), m_source(source)
    {
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_st, nullptr) != SQLITE_OK)
            throw failure();
    }
    ~Statement() { sqlite3_finalize(m_st); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // True on a row, false at the end; raises what the read met.
    bool Step()
    {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw failure();
        return false;
    }
    sqlite3_stmt *operator*() const { return m_st; }
    TwError failure() const { return TwError(TwErr::Fail, m_source, QString::fromUtf8(sqlite3_errmsg(m_db))); }

private:
    sqlite3 *m_db;
    QString m_source;
    sqlite3_stmt *m_st = nullptr;
};

QByteArray columnBytes(sqlite3_stmt *st, int column)
{
    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(st, column));
    return QByteArray::fromRawData(text ? text : "", sqlite3_column_bytes(st, column));
}

// A status as the folder list's join compares it: its text without regard to the case of
// ASCII letters (the columns' NOCASE).
std::string statusKey(const QByteArray &text)
{
    std::string key(text.constData(), size_t(text.size()));
    for (char &c : key) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return key;
}

// Codes of the texts met so far. A folder's leads carry a handful of statuses and region
// codes, so the texts met first are compared in turn, which costs less than hashing the
// text of every row; texts beyond those few are hashed.
class TextCodes
{
public:
    TextCodes() { m_few.reserve(kFew); }

    // The text's code; null when it was not met yet.
    const qint32 *Find(const QByteArray &text) const
    {
        for (const Entry &e : m_few) {
            if (e.text.size() == text.size() && std::memcmp(e.text.constData(), text.constData(), size_t(text.size())) == 0)
                return &e.code;
        }
        const auto more = m_more.constFind(text);
        return more == m_more.cend() ? nullptr : &more.value();
    }
    // The pointers stay valid until the next Insert.
    const qint32 *Insert(const QByteArray &text, qint32 code)
    {
        QByteArray copy(text.constData(), text.size()); // the row's bytes last only until the next step
        if (m_few.size() < kFew) {
            m_few.push_back({std::move(copy), code});
            return &m_few.back().code;
        }
        return &m_more.insert(std::move(copy), code).value();
    }

private:
    static constexpr size_t kFew = 16;
    struct Entry
    {
        QByteArray text;
        qint32 code;
    };
    std::vector<Entry> m_few;
    QHash<QByteArray, qint32> m_more;
};

// The status and rep rows a folder's leads must have, with their texts.
struct Lookups
{
    std::unordered_map<std::string, qint64> statusOfKey;
    QHash<qint64, QString> statusText;
    std::unordered_map<qint64, QString> repName;
};

Lookups readLookups(sqlite3 *db, const QString &source)
{
    Lookups l;
    {
        Statement st(db, "SELECT rowid, statusdescription FROM Status", source);
        while (st.Step()) {
            if (sqlite3_column_type(*st, 1) != SQLITE_TEXT)
                continue;   // a value of another kind never equals a lead's status text
            const QByteArray text = columnBytes(*st, 1);
            l.statusOfKey.emplace(statusKey(text), sqlite3_column_int64(*st, 0));
            l.statusText.insert(sqlite3_column_int64(*st, 0), QString::fromUtf8(text));
        }
    }
    Statement st(db, "SELECT repid, firstname || ' ' || lastname FROM Rep", source);
    while (st.Step())
        l.repName.emplace(sqlite3_column_int64(*st, 0), QString::fromUtf8(columnBytes(*st, 1)));
    return l;
}

// Room for every lead of a folder at once: growing by steps would copy the ids and touch
// fresh memory again at every step. The largest lead id bounds the count.
size_t roomForFolder(sqlite3 *db, const QString &source)
{
    Statement st(db, "SELECT MAX(leadid) FROM Lead", source);
    return st.Step() ? size_t(std::clamp<qint64>(sqlite3_column_int64(*st, 0), 0, kMostReserved)) : 0;
}

// Lets the kernel back a large array with huge pages, so that filling it takes a page fault
// per 2 MiB instead of one per 4 KiB. Only a hint: without transparent huge pages nothing
// changes.
template <class T> void adviseLarge(const std::vector<T> &v)
{
    constexpr size_t kLarge = 2u << 20;
    const size_t bytes = v.capacity() * sizeof(T);
    if (bytes < kLarge)
        return;
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (uintptr_t(v.data()) + page - 1) & ~(page - 1);
    const uintptr_t to = (uintptr_t(v.data()) + bytes) & ~(page - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
}

void reserve(FolderIndex &index, size_t room)
{
    index.ids.reserve(room);
    index.status.reserve(room);
    index.region.reserve(room);
    index.rep.reserve(room);
    adviseLarge(index.ids);
    adviseLarge(index.status);
    adviseLarge(index.region);
    adviseLarge(index.rep);
}

// A folder's leads read by one statement, with the keys its codes stand for: status rows
// and rep ids (the region codes stand for their texts), so that spans read apart are joined
// into the codes one read would have given.
struct Span
{
    FolderIndex index;
    std::vector<qint64> statusRows, repIds;
};

// Reads the rows of a prepared and bound index statement into the span; with rows > 0 it
// stops after that many leads.
void readRows(Statement &st, const Lookups &lookups, Span &span, int rows)
{
    FolderIndex &index = span.index;
    // Codes by the texts as stored (-1: no status row has it) and by rep id (-1: no rep).
    TextCodes statusCodeOfText, regionCode;
    std::unordered_map<qint64, qint32> statusCodeOfRow, repCode;
    // Rep ids are small numbers, so the codes of the first ones are kept by id, which costs
    // less than hashing the id of every row (-2: not met yet).
    constexpr qint64 kFewReps = 4096;
    std::vector<qint32> repCodeById;
    while (st.Step()) {
        if (sqlite3_column_type(*st, 1) != SQLITE_TEXT || sqlite3_column_type(*st, 3) != SQLITE_INTEGER)
            continue;
        const QByteArray status = columnBytes(*st, 1);
        const qint32 *statusCode = statusCodeOfText.Find(status);
        if (!statusCode) {
            qint32 code = -1;
            const auto row = lookups.statusOfKey.find(statusKey(status));
            if (row != lookups.statusOfKey.end()) {
                const auto [it, added] = statusCodeOfRow.try_emplace(row->second, qint32(index.statusTexts.size()));
                if (added) {
                    index.statusTexts << lookups.statusText.value(row->second);
                    span.statusRows.push_back(row->second);
                }
                code = it->second;
            }
            statusCode = statusCodeOfText.Insert(status, code);
        }
        if (*statusCode < 0)
            continue;
        const qint64 repId = sqlite3_column_int64(*st, 3);
        const bool few = repId >= 0 && repId < kFewReps;
        qint32 *repCodeOf = nullptr;
        if (few) {
            if (size_t(repId) >= repCodeById.size())
                repCodeById.resize(size_t(repId) + 1, -2);
            repCodeOf = &repCodeById[size_t(repId)];
        } else {
            repCodeOf = &repCode.try_emplace(repId, -2).first->second;
        }
        if (*repCodeOf == -2) {
            const auto name = lookups.repName.find(repId);
            *repCodeOf = -1;
            if (name != lookups.repName.end()) {
                *repCodeOf = qint32(index.repNames.size());
                index.repNames << name->second;
                span.repIds.push_back(repId);
            }
        }
        const qint32 repCodeOfRow = *repCodeOf;
        if (repCodeOfRow < 0)
            continue;
        const QByteArray region = columnBytes(*st, 2);
        const qint32 *regionCodeOf = regionCode.Find(region);
        if (!regionCodeOf) {
            regionCodeOf = regionCode.Insert(region, qint32(index.regionTexts.size()));
            index.regionTexts << QString::fromUtf8(region);
        }
        index.ids.push_back(sqlite3_column_int64(*st, 0));
        index.status.push_back(*statusCode);
        index.region.push_back(*regionCodeOf);
        index.rep.push_back(repCodeOfRow);
        if (rows > 0 && index.ids.size() >= size_t(rows)) {
            index.complete = false;
            break;
        }
    }
}

void bindAll(Statement &st, const IndexQuery &query, std::initializer_list<QByteArray> dates)
{
    int at = 1;
    for (qint64 v : query.binds)
        sqlite3_bind_int64(*st, at++, v);
    for (const QByteArray &date : dates)
        sqlite3_bind_text(*st, at++, date.constData(), int(date.size()), SQLITE_TRANSIENT);
}

// Many ids left unused (deleted leads, other folders): give the room back.
void trim(FolderIndex &index)
{
    if (index.ids.capacity() > index.ids.size() + index.ids.size() / 2 + 4096) {
        index.ids.shrink_to_fit();
        index.status.shrink_to_fit();
        index.region.shrink_to_fit();
        index.rep.shrink_to_fit();
    }
}

// The code in `into` of each code of `from`, adding the keys `into` lacks with their texts.
template <class Key>
std::vector<qint32> joinCodes(std::vector<Key> &intoKeys, QStringList &intoTexts, const std::vector<Key> &fromKeys,
                              const QStringList &fromTexts)
{
    std::vector<qint32> code(fromKeys.size());
    for (size_t c = 0; c < fromKeys.size(); ++c) {
        const auto known = std::find(intoKeys.begin(), intoKeys.end(), fromKeys[c]);
        if (known != intoKeys.end()) {
            code[c] = qint32(known - intoKeys.begin());
        } else {
            code[c] = qint32(intoKeys.size());
            intoKeys.push_back(fromKeys[c]);
            intoTexts << fromTexts.at(qsizetype(c));
        }
    }
    return code;
}

// Appends a later span's leads to the first one, its codes turned into the first one's.
void append(Span &into, const Span &from)
{
    const std::vector<qint32> status = joinCodes(into.statusRows, into.index.statusTexts, from.statusRows, from.index.statusTexts);
    const std::vector<qint32> rep = joinCodes(into.repIds, into.index.repNames, from.repIds, from.index.repNames);
    std::vector<QString> regionKeys(into.index.regionTexts.begin(), into.index.regionTexts.end());
    const std::vector<QString> fromRegions(from.index.regionTexts.begin(), from.index.regionTexts.end());
    const std::vector<qint32> region = joinCodes(regionKeys, into.index.regionTexts, fromRegions, from.index.regionTexts);
    FolderIndex &to = into.index;
    const FolderIndex &add = from.index;
    to.ids.insert(to.ids.end(), add.ids.begin(), add.ids.end());
    for (qint32 c : add.status)
        to.status.push_back(status[size_t(c)]);
    for (qint32 c : add.region)
        to.region.push_back(region[size_t(c)]);
    for (qint32 c : add.rep)
        to.rep.push_back(rep[size_t(c)]);
}

// Texts that cut the folder's dates into `spans` spans of equal time, newest first; none
// when the dates cannot be read as times or lie too close.
QList<QByteArray> spanBounds(sqlite3 *db, const QString &source, int spans)
{
    Statement st(db, "SELECT (SELECT MIN(datein) FROM Lead), (SELECT MAX(datein) FROM Lead)", source);
    if (!st.Step() || sqlite3_column_type(*st, 0) != SQLITE_TEXT || sqlite3_column_type(*st, 1) != SQLITE_TEXT)
        return {};
    const auto read = [&](int column) {
        const QString text = QString::fromUtf8(columnBytes(*st, column));
        // Plain arithmetic on the written times, without daylight saving.
        return QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")),
                         text.size() > 10 ? QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss")) : QTime(0, 0),
                         Qt::UTC);
    };
    const QDateTime first = read(0), last = read(1);
    if (!first.isValid() || !last.isValid())
        return {};
    const qint64 span = first.secsTo(last);
    if (span < spans)
        return {};
    QList<QByteArray> bounds;
    for (int i = 1; i < spans; ++i)
        bounds << last.addSecs(-span * i / spans).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    return bounds;
}

} // namespace

FolderIndex ReadIndex(sqlite3 *db, const IndexQuery &query, int rows)
{
    const Lookups lookups = readLookups(db, query.source);
    Span span;
    reserve(span.index, rows > 0 ? size_t(rows) : roomForFolder(db, query.source));
    Statement st(db, query.sql, query.source);
    bindAll(st, query, {});
    readRows(st, lookups, span, rows);
    trim(span.index);
    return std::move(span.index);
}

// --- the read on a thread of its own ---

IndexReader::IndexReader(const QString &databaseFile, IndexQuery query, std::function<void()> done)
    : m_done(std::move(done))
{
    m_thread = std::thread([this, databaseFile, q = std::move(query)]() mutable { run(databaseFile, std::move(q)); });
}

IndexReader::~IndexReader()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_cancelled = true;
        for (sqlite3 *db : m_dbs)
            sqlite3_interrupt(db);
    }
    m_widen.notify_all();
    m_thread.join();
}

void IndexReader::Widen()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_wide = true;
    }
    m_widen.notify_all();
}

sqlite3 *IndexReader::open(const QString &databaseFile, const QString &source)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(databaseFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        const TwError error(TwErr::Fail, source,
                            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("The database cannot be opened."));
        sqlite3_close(db);
        throw error;
    }
    // The program or the mail engine may be writing meanwhile.
    sqlite3_busy_timeout(db, 10000);
    // The read passes over each page once, and the cursor holds the pages above the one it
    // reads: a small page cache serves it as well as a large one, and a fresh connection
    // need not claim the memory of the default one.
    sqlite3_exec(db, "PRAGMA cache_size = -256", nullptr, nullptr, nullptr);
    std::lock_guard<std::mutex> hold(m_lock);
    m_dbs.push_back(db);
    if (m_cancelled)
        sqlite3_interrupt(db);
    return db;
}

void IndexReader::release(sqlite3 *db)
{
    if (!db)
        return;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_dbs.erase(std::remove(m_dbs.begin(), m_dbs.end(), db), m_dbs.end());
    }
    sqlite3_close(db);
}

namespace {

void execute(sqlite3 *db, const char *sql, const QString &source)
{
    Statement st(db, sql, source);
    while (st.Step()) {
    }
}

// Changes with every commit of another connection, read in the current transaction (or in
// one of its own outside one).
qint64 dataVersion(sqlite3 *db, const QString &source)
{
    Statement st(db, "PRAGMA data_version", source);
    return st.Step() ? sqlite3_column_int64(*st, 0) : -1;
}

} // namespace

FolderIndex IndexReader::readInSpans(sqlite3 *db, const QString &databaseFile, const IndexQuery &query)
{
    // Both connections read in a transaction of their own. The helper's begins after this
    // one's; when no other connection committed between this one's start and its end, both
    // read the same state of the database, and the spans join without a lead twice or
    // missing. Otherwise the folder is read again here, at once.
    execute(db, "BEGIN", query.source);
    const qint64 version = dataVersion(db, query.source);
    const Lookups lookups = readLookups(db, query.source);
    const QList<QByteArray> bounds = query.fromSql.isEmpty() ? QList<QByteArray>() : spanBounds(db, query.source, Spans);
    const size_t room = roomForFolder(db, query.source);
    const auto readSpan = [&](sqlite3 *on, int k, Span &span) {
        const int last = int(bounds.size());
        Statement st(on, k == 0 ? query.fromSql : k == last ? query.beforeSql : query.betweenSql, query.source);
        if (k == 0)
            bindAll(st, query, {bounds.first()});
        else if (k == last)
            bindAll(st, query, {bounds.last()});
        else
            bindAll(st, query, {bounds[k], bounds[k - 1]});
        readRows(st, lookups, span, 0);
    };
    if (bounds.isEmpty()) {
        Span whole;
        reserve(whole.index, room);
        Statement st(db, query.sql, query.source);
        bindAll(st, query, {});
        readRows(st, lookups, whole, 0);
        execute(db, "COMMIT", query.source);
        trim(whole.index);
        return std::move(whole.index);
    }

    const int spans = int(bounds.size()) + 1;
    std::vector<Span> parts(static_cast<size_t>(spans));
    std::atomic<int> next{1};
    // The newest span is read here into the arrays that end up holding the whole folder;
    // the others get room for their share of the dates and some more.
    reserve(parts[0].index, room);
    for (int k = 1; k < spans; ++k)
        reserve(parts[size_t(k)].index, std::min(room, room / size_t(spans) * 3 / 2 + 1024));
    // Spans read to the end. This thread appends them to the first one in order as they
    // are, while the helper may still read a later one.
    std::unique_ptr<std::atomic<bool>[]> ready(new std::atomic<bool>[size_t(spans)]());
    int joined = 1;
    const auto joinReady = [&] {
        while (joined < spans && ready[size_t(joined)].load(std::memory_order_acquire)) {
            append(parts[0], parts[size_t(joined)]);
            ++joined;
        }
    };
    std::optional<TwError> helperError;
    bool helperRead = false;
    // Ends the helper's wait once every span is taken (and wakes it to read when widened).
    const auto spansTaken = [&] {
        { std::lock_guard<std::mutex> hold(m_lock); }
        m_widen.notify_all();
    };
    std::thread helper([&] {
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_widen.wait(hold, [&] { return m_wide || m_cancelled || next >= spans; });
            if (m_cancelled || next >= spans)
                return;
        }
        sqlite3 *other = nullptr;
        try {
            other = open(databaseFile, query.source);
            execute(other, "BEGIN", query.source);
            for (int k = next++; k < spans; k = next++) {
                helperRead = true;
                readSpan(other, k, parts[size_t(k)]);
                ready[size_t(k)].store(true, std::memory_order_release);
            }
            execute(other, "COMMIT", query.source);
        } catch (const TwError &e) {
            helperError = e;
            next = spans;   // this thread stops too, and reads the folder again itself
        } catch (const std::exception &e) {
            helperError = TwError(TwErr::Fail, query.source, QString::fromLocal8Bit(e.what()));
            next = spans;
        }
        release(other);
    });
    try {
        readSpan(db, 0, parts[0]);
        for (int k = next++; k < spans; k = next++) {
            readSpan(db, k, parts[size_t(k)]);
            ready[size_t(k)].store(true, std::memory_order_release);
            joinReady();
        }
        joinReady();
    } catch (...) {
        next = spans;
        spansTaken();
        helper.join();
        throw;
    }
    spansTaken();
    helper.join();
    execute(db, "COMMIT", query.source);
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_cancelled)
            throw TwError(TwErr::Fail, query.source, QStringLiteral("interrupted"));
    }
    if (helperError || (helperRead && dataVersion(db, query.source) != version))
        return ReadIndex(db, query);
    joinReady();
    trim(parts[0].index);
    return std::move(parts[0].index);
}

void IndexReader::run(const QString &databaseFile, IndexQuery query)
{
    sqlite3 *db = nullptr;
    std::optional<FolderIndex> index;
    std::optional<TwError> error;
    try {
        db = open(databaseFile, query.source);
        index = readInSpans(db, databaseFile, query);
    } catch (const TwError &e) {
        error = e;
    } catch (const std::exception &e) {
        error = TwError(TwErr::Fail, query.source, QString::fromLocal8Bit(e.what()));
    }
    if (db) {
        // A transaction left open by a failed read ends with the connection.
        release(db);
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_index = std::move(index);
        m_error = std::move(error);
        m_finished = true;
    }
    m_ended.notify_all();
    if (m_done)
        m_done();
}

void IndexReader::Wait()
{
    std::unique_lock<std::mutex> hold(m_lock);
    m_ended.wait(hold, [this] { return m_finished; });
}

FolderIndex IndexReader::Take()
{
    Wait();
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_error)
        throw *m_error;
    if (!m_index)
        throw TwError(TwErr::Fail, QStringLiteral("LoadLeads"), QStringLiteral("The folder was not read."));
    FolderIndex index = std::move(*m_index);
    m_index.reset();
    return index;
}

} // namespace LeadFolderPages
