/*
 * Builds one SQLite database per process and lends it to the fuzz targets, whose work is undone
 * after each input. Ensure does the building on its first call and afterwards just returns the
 * map's id from a static. RunRolledBack calls Ensure itself, then opens a transaction on the
 * engine's connection around the callback, so a target that does not need the id may skip Ensure.
 */
#include "fuzzdatabase.h"

#include "databaseconnection.h"
#include "engineconnection.h"
#include "recordstore.h"
#include "transaction.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace FuzzDatabase {

namespace {
void exec(const QString &sql)
{
    RecordStore::Execute(EngineConnection::GetConnection(), sql, {}, QStringLiteral("fuzz"));
}
} // namespace

long Ensure()
{
    static long mapId = 0;
    if (mapId != 0)
        return mapId;
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both
    // are static.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    // Static so that the folder outlasts this call and is removed at normal process exit.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/twfuzz-XXXXXX"));
    // Set before the database is made, so that settings and data looked up through these variables
    // land in the temporary folder.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    const QString path = dir.filePath(QStringLiteral("fuzz.db"));
    DatabaseConnection::CreateDatabase(path);
    EngineConnection::SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + path);
    exec(QStringLiteral("INSERT INTO GeneralInfo (accesscode, userfromaddress) "
                        "VALUES ('C0DEC0DEC0DEC0DEC0DEC0DEC0DEC0DE', 'owner@us.example')"));
    exec(QStringLiteral("INSERT INTO RegionCode (regioncode) VALUES ('West')"));
    exec(QStringLiteral("INSERT INTO LeadCampaign (leadcode, regioncode) VALUES ('Web', 'West')"));
    exec(QStringLiteral("INSERT INTO ImportMap (searchon, searchfortext, leadformat, leadcode, maptype, olfolder) "
                        "VALUES ('Subject:', 'lead;', 1, 'Web', 1, ' ')"));
    // The ImportMap row above is the first in a new table, hence id 1, which the inserts below
    // also use.
    mapId = 1;
    for (const char *column : {"fname", "lname", "city", "state", "zip", "email", "hphone", "leadcode"})
        exec(QStringLiteral("INSERT INTO ImportMapColumns (importmapid, sourcecolname, destcolname) "
                            "VALUES (1, '%1', '%1')")
                 .arg(QLatin1String(column)));
    exec(QStringLiteral("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) VALUES ('Budget', '1', 1)"));
    exec(QStringLiteral("INSERT INTO ImportMapColumns (importmapid, sourcecolname, destcolname) "
                        "VALUES (1, 'Budget', 'Budget')"));
    exec(QStringLiteral("INSERT INTO leadimportrules (mapid, leadcode, col1, val1, op1, col2, val2, op2, col3, val3) "
                        "VALUES (1, 'Web', 'City', 'Dover', 'And', 'Budget', '5', 'Or', 'State', 'De')"));
    exec(QStringLiteral("INSERT INTO Lead (trackingid, ownercode, owneremail, fname, lname) VALUES "
                        "('0123456789ABCDEF0123456789ABCDEF', 'FEEDFEEDFEEDFEEDFEEDFEEDFEEDFEED', "
                        "'peer@them.example', 'Ann', 'Lee')"));
    return mapId;
}

void RunRolledBack(const std::function<void()> &fn)
{
    Ensure();
    // Nothing here commits, so leaving the function undoes what fn wrote, whether it returned or
    // threw.
    Transaction scope(EngineConnection::GetConnection());
    // Other exception types pass through and reach the fuzzer as a crash.
    try {
        fn();
    } catch (const TwError &) {
        // A refusal raised as the error type is the reader's answer, not a fault.
    }
}

} // namespace FuzzDatabase
