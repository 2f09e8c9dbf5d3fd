#include "leadfolderpages.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <string>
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

} // namespace

FolderIndex ReadIndex(sqlite3 *db, const IndexQuery &query, int rows)
{
    // The status and rep rows the folder's leads must have, with their texts.
    std::unordered_map<std::string, qint64> statusOfKey;
    QHash<qint64, QString> statusText;
    {
        Statement st(db, "SELECT rowid, statusdescription FROM Status", query.source);
        while (st.Step()) {
            if (sqlite3_column_type(*st, 1) != SQLITE_TEXT)
                continue;   // a value of another kind never equals a lead's status text
            const QByteArray text = columnBytes(*st, 1);
            statusOfKey.emplace(statusKey(text), sqlite3_column_int64(*st, 0));
            statusText.insert(sqlite3_column_int64(*st, 0), QString::fromUtf8(text));
        }
    }
    std::unordered_map<qint64, QString> repName;
    {
        Statement st(db, "SELECT repid, firstname || ' ' || lastname FROM Rep", query.source);
        while (st.Step())
            repName.emplace(sqlite3_column_int64(*st, 0), QString::fromUtf8(columnBytes(*st, 1)));
    }

    FolderIndex index;
    // Room for every lead at once: growing by steps would copy the ids and touch fresh
    // memory again at every step. The largest lead id bounds the count.
    size_t room = rows > 0 ? size_t(rows) : 0;
    if (rows <= 0) {
        Statement st(db, "SELECT MAX(leadid) FROM Lead", query.source);
        if (st.Step())
            room = size_t(std::clamp<qint64>(sqlite3_column_int64(*st, 0), 0, kMostReserved));
    }
    index.ids.reserve(room);
    index.status.reserve(room);
    index.region.reserve(room);
    index.rep.reserve(room);
    // Codes by the texts as stored (-1: no status row has it) and by rep id (-1: no rep).
    TextCodes statusCodeOfText, regionCode;
    std::unordered_map<qint64, qint32> statusCodeOfRow, repCode;
    Statement st(db, query.sql, query.source);
    for (size_t i = 0; i < query.binds.size(); ++i)
        sqlite3_bind_int64(*st, int(i) + 1, query.binds[i]);
    while (st.Step()) {
        if (sqlite3_column_type(*st, 1) != SQLITE_TEXT || sqlite3_column_type(*st, 3) != SQLITE_INTEGER)
            continue;
        const QByteArray status = columnBytes(*st, 1);
        const qint32 *statusCode = statusCodeOfText.Find(status);
        if (!statusCode) {
            qint32 code = -1;
            const auto row = statusOfKey.find(statusKey(status));
            if (row != statusOfKey.end()) {
                const auto [it, added] = statusCodeOfRow.try_emplace(row->second, qint32(index.statusTexts.size()));
                if (added)
                    index.statusTexts << statusText.value(row->second);
                code = it->second;
            }
            statusCode = statusCodeOfText.Insert(status, code);
        }
        if (*statusCode < 0)
            continue;
        const qint64 repId = sqlite3_column_int64(*st, 3);
        auto rep = repCode.find(repId);
        if (rep == repCode.end()) {
            const auto name = repName.find(repId);
            qint32 code = -1;
            if (name != repName.end()) {
                code = qint32(index.repNames.size());
                index.repNames << name->second;
            }
            rep = repCode.emplace(repId, code).first;
        }
        if (rep->second < 0)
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
        index.rep.push_back(rep->second);
        if (rows > 0 && index.ids.size() >= size_t(rows)) {
            index.complete = false;
            break;
        }
    }
    // Many ids left unused (deleted leads, other folders): give the room back.
    if (index.ids.capacity() > index.ids.size() + index.ids.size() / 2 + 4096) {
        index.ids.shrink_to_fit();
        index.status.shrink_to_fit();
        index.region.shrink_to_fit();
        index.rep.shrink_to_fit();
    }
    return index;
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
        if (m_db)
            sqlite3_interrupt(m_db);
    }
    m_thread.join();
}

void IndexReader::run(const QString &databaseFile, IndexQuery query)
{
    sqlite3 *db = nullptr;
    std::optional<FolderIndex> index;
    std::optional<TwError> error;
    try {
        const int rc = sqlite3_open_v2(databaseFile.toUtf8().constData(), &db,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK)
            throw TwError(TwErr::Fail, query.source,
                          db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("The database cannot be opened."));
        // The program or the mail engine may be writing meanwhile.
        sqlite3_busy_timeout(db, 10000);
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_db = db;
            if (m_cancelled)
                sqlite3_interrupt(db);
        }
        index = ReadIndex(db, query);
    } catch (const TwError &e) {
        error = e;
    } catch (const std::exception &e) {
        error = TwError(TwErr::Fail, query.source, QString::fromLocal8Bit(e.what()));
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_db = nullptr;
    }
    sqlite3_close(db);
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
