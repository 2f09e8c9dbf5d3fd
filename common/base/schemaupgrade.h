#pragma once
// Brings an existing database up to the schema this program was built with. The database
// carries its schema version (PRAGMA user_version); every change made to db/schema.sql
// after the first release is one numbered step here, so an installation made by an older
// program keeps its data when the program is updated.

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <vector>

namespace SchemaUpgrade {

// One change of the schema. The SQL runs first (several statements allowed); the code, when
// given, runs after it on the same connection and inside the same transaction, for the
// rare change that plain SQL cannot express.
struct Step
{
    int version;          // the version the database has after this step
    const char *sql;
    std::function<void(QSqlDatabase &)> code = {};
};

// Every step, oldest first; the last one's version is the current version.
const std::vector<Step> &Steps();

// The schema version of databases this program makes and expects.
int CurrentVersion();

// The database's version; a database made before versions were recorded reads as 1.
int Version(const QSqlDatabase &db);

// The copy of the file written before its upgrade from the given version.
QString BackupPath(const QString &filePath, int version);

// Throws a TwError when the database was made by a newer program; reads only.
void RefuseNewer(const QSqlDatabase &db, const QString &filePath, int knownVersion = CurrentVersion());

// Applies the steps the database lacks, in one transaction, after writing a backup copy of
// the file beside it. Nothing happens to a database at the last step's version. On failure
// the database is left as it was and a TwError says so. The connection must not be in a
// transaction, and its foreign keys are switched off for the upgrade (tables may be
// rebuilt), so it runs before the connection is set up for normal work.
void Upgrade(QSqlDatabase &db, const QString &filePath, const std::vector<Step> &steps = Steps());

} // namespace SchemaUpgrade
