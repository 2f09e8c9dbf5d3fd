#pragma once
// The grid's folder lists read in parts, for a grid that fetches only the rows it shows:
// the folder's ordered lead ids with the values it groups by as codes, the rows of given
// leads, and one column of every lead. Same rows and order as Leads::LoadArrayA, M and S.
// A large folder's index can be read on a thread of its own (IndexReader) while the
// window shows the first part of it.

#include "rowarray.h"
#include "twerror.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct sqlite3;

namespace LeadFolderPages {

// A folder as browsing needs it: the lead ids in the folder list's order and, per lead,
// codes of status, region code and rep name, each an index into its list of texts.
struct FolderIndex
{
    std::vector<qint64> ids;
    std::vector<qint32> status, region, rep;
    QStringList statusTexts, regionTexts, repNames;
    // False when the read stopped after the rows asked for and more leads may follow.
    bool complete = true;
};

// The statement that reads a folder's index, with its values; built where the signed-in
// user is known, run on any connection to the database.
struct IndexQuery
{
    QString source;   // the folder list's name, for errors
    QByteArray sql;
    std::vector<qint64> binds;
    // The same statement cut to a span of dates, its date texts bound after `binds`: the
    // leads dated from a text on, from the first text on and before the second, and
    // before a text. Empty where the statement is not cut.
    QByteArray fromSql, betweenSql, beforeSql;
};

// Refused and raised as the role's folder list (LoadArrayA, M or S) would be.
IndexQuery IndexQueryFor(long role, int folder);
// Read from the index without visiting the lead rows, on the program's connection. With
// rows > 0 the read stops after that many leads (complete then says whether it ended).
FolderIndex LoadIndex(long role, int folder, int rows = 0);
// The same read on a given connection.
FolderIndex ReadIndex(sqlite3 *db, const IndexQuery &query, int rows = 0);
// The folder list's 13 columns of the given leads, in no particular order; a lead gone
// meanwhile is missing.
RowArray LoadRows(const QList<qint64> &leadIds);
// Lead id and one folder list column (by position) of every lead of the folder.
RowArray LoadColumn(long role, int folder, int column);
// The file of the program's database; empty when it has none (a database in memory).
QString DatabaseFile();

// Reads a whole folder index on a thread of its own, over its own read-only connection to
// the database file, opened and closed in that thread, in spans of dates joined in the
// folder's order; once widened, a second thread with a connection of its own reads spans
// too. `done` is called on the reader's thread once the read ended (read, failed or
// cancelled). Destroying the reader cancels the read and waits for its threads.
class IndexReader
{
public:
    IndexReader(const QString &databaseFile, IndexQuery query, std::function<void()> done);
    ~IndexReader();
    IndexReader(const IndexReader &) = delete;
    IndexReader &operator=(const IndexReader &) = delete;

    // Lets the second thread join the read: called once the window has shown what it shows
    // first, which that thread would otherwise slow down.
    void Widen();
    // Blocks until the read ended.
    void Wait();
    // After the read ended: the index, or the error it met raised.
    FolderIndex Take();

    // Spans of dates the folder is cut into for the two threads.
    static constexpr int Spans = 4;

private:
    void run(const QString &databaseFile, IndexQuery query);
    FolderIndex readInSpans(sqlite3 *db, const QString &databaseFile, const IndexQuery &query);
    // Opens a read-only connection that a cancel interrupts; closed by release.
    sqlite3 *open(const QString &databaseFile, const QString &source);
    void release(sqlite3 *db);

    std::mutex m_lock;
    std::condition_variable m_ended, m_widen;
    bool m_finished = false;
    bool m_cancelled = false;
    bool m_wide = false;
    std::vector<sqlite3 *> m_dbs;   // while open, so a cancel can interrupt the read
    std::optional<FolderIndex> m_index;
    std::optional<TwError> m_error;
    std::function<void()> m_done;
    std::thread m_thread;
};

} // namespace LeadFolderPages
