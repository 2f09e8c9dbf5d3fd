#include "schemaupgrade.h"

#include "databaseconnection.h"
#include "privatefiles.h"
#include "twerror.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

namespace SchemaUpgrade {

namespace {

const QString kUpgradeSource = QStringLiteral("UpgradeDatabase");

// Version 1 is the schema as it first shipped; databases made by it carry no version.
constexpr int kFirstVersion = 1;

void exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw TwError::fromSql(q.lastError(), kUpgradeSource);
}

// A consistent copy of the committed database, read through a connection of its own so
// that the caller can already hold the write lock that keeps other writers out until the
// upgrade is done. Written under a temporary name first: a failed copy never replaces an
// earlier good one.
void writeBackup(const QString &filePath, const QString &backupPath)
{
    const QString temp = backupPath + QStringLiteral(".part");
    QFile::remove(temp);
    // The copy holds every prospect's details: it is made owner-only and empty here, and
    // SQLite writes into the empty file keeping its permissions, so no byte of it is ever
    // readable by others.
    QString message;
    {
        QFile part(temp);
        if (!part.open(QIODevice::WriteOnly | QIODevice::NewOnly, PrivateFiles::FilePermissions))
            message = part.errorString();
    }
    sqlite3 *h = nullptr;
    int rc = message.isEmpty()
                 ? sqlite3_open_v2(QFile::encodeName(filePath).constData(), &h, SQLITE_OPEN_READONLY, nullptr)
                 : SQLITE_CANTOPEN;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(h, 10000);
        sqlite3_stmt *stmt = nullptr;
        rc = sqlite3_prepare_v2(h, "VACUUM INTO ?", -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            const QByteArray target = QFile::encodeName(temp);
            sqlite3_bind_text(stmt, 1, target.constData(), int(target.size()), SQLITE_TRANSIENT);
            rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
    }
    if (rc != SQLITE_OK && message.isEmpty())
        message = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("out of memory");
    sqlite3_close(h);
    if (rc == SQLITE_OK) {
        QFile::remove(backupPath);
        if (!QFile::rename(temp, backupPath))
            message = QStringLiteral("cannot rename %1").arg(temp);
    }
    if (!message.isEmpty()) {
        QFile::remove(temp);
        throw TwError(TwErr::Fail, kUpgradeSource,
                      QStringLiteral("No copy of the database could be written to %1 (%2), so it was "
                                     "not brought up to date.")
                          .arg(backupPath, message));
    }
}

void runStep(QSqlDatabase &db, const Step &step)
{
    DatabaseConnection::ExecScript(db, QString::fromUtf8(step.sql), kUpgradeSource);
    if (step.code)
        step.code(db);
}

// A rebuilt table must still fit the rows that point to it, and the rows it points to.
void checkForeignKeys(QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA foreign_key_check")))
        throw TwError::fromSql(q.lastError(), kUpgradeSource);
    if (q.next())
        throw TwError(TwErr::Fail, kUpgradeSource,
                      QStringLiteral("A row of table %1 refers to a row that is missing.")
                          .arg(q.value(0).toString()));
}

// What a step leaves behind, read from its SQL: the objects it makes and drops, its
// renames and the columns it adds, in order, so a table rebuilt under a temporary name
// counts under its final one.
struct Marks
{
    QMap<QString, bool> objects;               // lower-case name: there after the step or not
    QList<std::pair<QString, QString>> columns;  // table, column added
};

Marks marksOf(const Step &step)
{
    static const QRegularExpression comment(QStringLiteral("--[^\n]*"));
    static const QRegularExpression statement(
        QStringLiteral("\\b(?:CREATE\\s+(?:UNIQUE\\s+)?(?:TABLE|INDEX|TRIGGER|VIEW)\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)"
                       "|DROP\\s+(?:TABLE|INDEX|TRIGGER|VIEW)\\s+(?:IF\\s+EXISTS\\s+)?(\\w+)"
                       "|ALTER\\s+TABLE\\s+(\\w+)\\s+RENAME\\s+TO\\s+(\\w+)"
                       "|ALTER\\s+TABLE\\s+(\\w+)\\s+ADD\\s+(?:COLUMN\\s+)?(\\w+))"),
        QRegularExpression::CaseInsensitiveOption);
    Marks marks;
    const QString sql = QString::fromUtf8(step.sql).remove(comment);
    for (auto it = statement.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.hasCaptured(1)) {
            marks.objects.insert(m.captured(1).toLower(), true);
        } else if (m.hasCaptured(2)) {
            marks.objects.insert(m.captured(2).toLower(), false);
        } else if (m.hasCaptured(3)) {
            marks.objects.insert(m.captured(3).toLower(), false);
            marks.objects.insert(m.captured(4).toLower(), true);
        } else if (m.hasCaptured(5)) {
            marks.columns.append({m.captured(5), m.captured(6)});
        }
    }
    return marks;
}

bool holds(QSqlDatabase &db, const Marks &marks)
{
    QSqlQuery q(db);
    for (auto it = marks.objects.cbegin(); it != marks.objects.cend(); ++it) {
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE lower(name) = ?"));
        q.addBindValue(it.key());
        if (!q.exec() || !q.next() || (q.value(0).toInt() > 0) != it.value())
            return false;
    }
    for (const auto &[table, column] : marks.columns) {
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE lower(name) = lower(?)"));
        q.addBindValue(table);
        q.addBindValue(column);
        if (!q.exec() || !q.next() || q.value(0).toInt() == 0)
            return false;
    }
    return true;
}

// The version the database's objects match: from the version it claims, every following
// step whose objects are already there.
int looksLike(QSqlDatabase &db, int claimed, const std::vector<Step> &steps)
{
    int version = claimed;
    for (const Step &step : steps) {
        if (step.version <= claimed)
            continue;
        if (!holds(db, marksOf(step)))
            break;
        version = step.version;
    }
    return version;
}

// A step that meets an object of its own already there means the version the database
// carries is not the one it has, most often a database made from a schema file without its
// version: the error says both, which is what a person fixing it needs to know.
void runStepOn(QSqlDatabase &db, const Step &step, int claimed, const std::vector<Step> &steps)
{
    try {
        runStep(db, step);
    } catch (const TwError &e) {
        const QString text = e.description();
        if (!text.contains(QLatin1String("already exists")) && !text.contains(QLatin1String("duplicate column name")))
            throw;
        throw TwError(e.number(), e.source(),
                      QStringLiteral("%1. The database says it is version %2 but looks like version %3: the "
                                     "step to version %4 found what it adds already there.")
                          .arg(text)
                          .arg(claimed)
                          .arg(looksLike(db, claimed, steps))
                          .arg(step.version));
    }
}

} // namespace

const std::vector<Step> &Steps()
{
    // Each step takes the database from the version before it to its own. A step that
    // rebuilds a table copies every row; the upgrade test holds a case for each step.
    static const std::vector<Step> steps = {
        // File paths on Linux differ by letter case, so the list of imported text files
        // compares them exactly.
        {2, R"sql(
            CREATE TABLE TextImportFiles_new (
                filename  TEXT NOT NULL PRIMARY KEY
            );
            INSERT INTO TextImportFiles_new (filename) SELECT filename FROM TextImportFiles;
            DROP TABLE TextImportFiles;
            ALTER TABLE TextImportFiles_new RENAME TO TextImportFiles;
        )sql"},
        // Leads carry their stage by name: a renamed stage takes its leads along.
        {3, R"sql(
            CREATE TRIGGER state_rename AFTER UPDATE OF statename ON state
            WHEN old.statename IS NOT new.statename COLLATE BINARY
            BEGIN
                UPDATE Lead SET currstate = new.statename WHERE currstate = old.statename;
            END;
        )sql"},
        // A staged lead the merge keeps failing on is set aside instead of blocking the
        // others; every lead staged so far is still to be merged.
        {4, R"sql(
            ALTER TABLE LEADTemp ADD COLUMN setaside INTEGER NOT NULL DEFAULT 0;
        )sql"},
        // Deleting a lead takes its notes along; the forwards of those notes to the lead's
        // owner installation stay queued with a copy of their note instead of going too.
        {5, R"sql(
            CREATE TABLE OutboundNoteQueue_new (
                outboundnoteid INTEGER PRIMARY KEY AUTOINCREMENT,
                leadtrackingid TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
                noteid         INTEGER NOT NULL,
                sendto         TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
                leadid         INTEGER NOT NULL DEFAULT 0,
                status         TEXT NOT NULL DEFAULT '',
                attempts       INTEGER NOT NULL DEFAULT 0,
                lastsubmission TEXT,
                inprogress     INTEGER NOT NULL DEFAULT 0,
                notedate       TEXT,
                notetype       INTEGER,
                notes          TEXT
            );
            INSERT INTO OutboundNoteQueue_new (outboundnoteid, leadtrackingid, noteid, sendto, leadid, status, attempts,
                                               lastsubmission, inprogress)
                SELECT outboundnoteid, leadtrackingid, noteid, sendto, leadid, status, attempts, lastsubmission, inprogress
                FROM OutboundNoteQueue;
            -- Keys are never used twice: the rebuilt table goes on counting where the old one was.
            DELETE FROM sqlite_sequence WHERE name = 'OutboundNoteQueue_new';
            UPDATE sqlite_sequence SET name = 'OutboundNoteQueue_new' WHERE name = 'OutboundNoteQueue';
            DROP TABLE OutboundNoteQueue;
            ALTER TABLE OutboundNoteQueue_new RENAME TO OutboundNoteQueue;
            CREATE INDEX idx_outboundnotequeue_leadid ON OutboundNoteQueue(leadid);
            CREATE INDEX idx_outboundnotequeue_noteid ON OutboundNoteQueue(noteid);
            CREATE TRIGGER LeadNotes_delete_forward AFTER DELETE ON LeadNotes
            BEGIN
                DELETE FROM OutboundNoteQueue WHERE noteid = old.leadnoteid AND notes IS NULL;
            END;
            CREATE TRIGGER Lead_delete_keeps_note_forwards BEFORE DELETE ON Lead
            BEGIN
                UPDATE OutboundNoteQueue
                   SET notedate = (SELECT n.notedate FROM LeadNotes n WHERE n.leadnoteid = OutboundNoteQueue.noteid),
                       notetype = (SELECT n.notetype FROM LeadNotes n WHERE n.leadnoteid = OutboundNoteQueue.noteid),
                       notes = (SELECT n.notes FROM LeadNotes n WHERE n.leadnoteid = OutboundNoteQueue.noteid)
                 WHERE leadid = old.leadid AND notes IS NULL;
            END;
        )sql"},
        // A receive records each message it handled with what the message stored, so one
        // cut off midway neither loses a message nor stores one twice.
        {6, R"sql(
            CREATE TABLE HandledMessage (
                handledmessageid INTEGER PRIMARY KEY AUTOINCREMENT,
                account    TEXT    NOT NULL DEFAULT '',
                folder     TEXT    NOT NULL DEFAULT '',
                messageid  TEXT    NOT NULL DEFAULT '',
                state      INTEGER NOT NULL DEFAULT 0,
                handledon  TEXT    NOT NULL DEFAULT (datetime('now', 'localtime')),
                UNIQUE (account, folder, messageid)
            );
        )sql"},
        // The rep statistics count each rep's leads by status from an index alone.
        {7, R"sql(
            DROP INDEX idx_lead_repid;
            CREATE INDEX idx_lead_repid_status ON Lead(repid, statusid);
        )sql"},
        // Finished e-mails and receipts that fail keep the reason of their last failure, as
        // leads and note forwards do.
        {8, R"sql(
            ALTER TABLE OutboundEmailQueue ADD COLUMN status TEXT NOT NULL DEFAULT '';
            ALTER TABLE OutboundRecptQueue ADD COLUMN status TEXT NOT NULL DEFAULT '';
        )sql"},
        // Find Lead reads its matches in last-name order, a page at a time.
        {9, R"sql(
            CREATE INDEX idx_lead_lname ON Lead(lname);
        )sql"},
        {10, R"sql(
            CREATE INDEX idx_lead_labels ON Lead(lname, fname, datein);
            CREATE INDEX idx_lead_rep_status_date ON Lead(repid, statusid COLLATE BINARY, datein);
            CREATE INDEX idx_lead_code_date ON Lead(leadcode, datein);
        )sql"},
    };
    return steps;
}

int CurrentVersion()
{
    return Steps().empty() ? kFirstVersion : Steps().back().version;
}

int Version(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        throw TwError::fromSql(q.lastError(), kUpgradeSource);
    return qMax(kFirstVersion, q.value(0).toInt());
}

QString BackupPath(const QString &filePath, int version)
{
    return QStringLiteral("%1.v%2.bak").arg(filePath).arg(version);
}

void RefuseNewer(const QSqlDatabase &db, const QString &filePath, int knownVersion)
{
    const int version = Version(db);
    if (version > knownVersion)
        throw TwError(TwErr::Fail, kUpgradeSource,
                      QStringLiteral("The database %1 was made by a newer version of Tarnwick (database "
                                     "version %2; this program knows up to version %3). It was left "
                                     "untouched; open it with the newer program.")
                          .arg(QFileInfo(filePath).absoluteFilePath())
                          .arg(version)
                          .arg(knownVersion));
}

void Upgrade(QSqlDatabase &db, const QString &filePath, const std::vector<Step> &steps)
{
    const int target = steps.empty() ? kFirstVersion : steps.back().version;
    RefuseNewer(db, filePath, target);
    if (Version(db) == target)
        return;

    // A rebuilt table is dropped and made again; the foreign keys must not act on that.
    // The switch has no effect inside a transaction, so it comes before it.
    exec(db, QStringLiteral("PRAGMA foreign_keys=OFF"));
    exec(db, QStringLiteral("BEGIN IMMEDIATE"));
    int from = 0;
    QString backup;
    try {
        // Another program may have upgraded the file while this one waited for the lock.
        RefuseNewer(db, filePath, target);
        from = Version(db);
        if (from == target) {
            exec(db, QStringLiteral("ROLLBACK"));
            return;
        }
        writeBackup(filePath, BackupPath(filePath, from));
        backup = BackupPath(filePath, from);
        for (const Step &step : steps) {
            if (step.version > from)
                runStepOn(db, step, from, steps);
        }
        checkForeignKeys(db);
        exec(db, QStringLiteral("PRAGMA user_version=%1").arg(target));
        exec(db, QStringLiteral("COMMIT"));
    } catch (const TwError &e) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        if (backup.isEmpty())
            throw;
        throw TwError(e.number(), kUpgradeSource,
                      QStringLiteral("The database %1 could not be brought up from version %2 to "
                                     "version %3: %4\nIt was left as it was; a copy of it is in %5.")
                          .arg(QFileInfo(filePath).absoluteFilePath())
                          .arg(from)
                          .arg(target)
                          .arg(e.description(), backup));
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

} // namespace SchemaUpgrade
