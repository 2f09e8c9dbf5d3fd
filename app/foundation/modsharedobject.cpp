/*
 * Holds the settings record and the main window's ready flag for the run, passes the installation
 * kind on to InstallSettings, and updates the database at start. RunPendingUpdates opens the
 * database first, then lets the per-user setting decide whether ApplyUpdate101 runs. That function
 * looks at the columns itself, so a run for a second user adds nothing twice.
 */
#include "modsharedobject.h"

#include "databaseconnection.h"
#include "installsettings.h"
#include "modconnection.h"
#include "recordstore.h"
#include "transaction.h"
#include "usersettings.h"

std::shared_ptr<Generalinfo> CurrentGeneralinfo;

namespace {
bool g_mainWindowReady = false;
} // namespace

std::shared_ptr<Generalinfo> GetCurrentGeneralinfo()
{
    return CurrentGeneralinfo;
}

void ReleaseCurrentGeneralinfo()
{
    // Drops this reference only; a caller still holding a copy keeps the record alive.
    CurrentGeneralinfo.reset();
}

long AppType()
{
    return long(InstallSettings::appType());
}

void SetAppType(long kind)
{
    // Only 1 selects Sales; every other number selects Manager.
    InstallSettings::setAppType(kind == 1 ? InstallSettings::AppKind::Sales
                                          : InstallSettings::AppKind::Manager);
}


void SetMainWindowReady(bool ready)
{
    g_mainWindowReady = ready;
}

bool IsMainWindowReady()
{
    return g_mainWindowReady;
}

void RunPendingUpdates()
{
    // Opening the database brings its schema up to date (or refuses a database made by a
    // newer program); that is due on every start, whatever the per-user guard below says.
    GetConnection();
    using UserSettings::Setting;
    if (UserSettings::Get(Setting::Update101Applied) != QStringLiteral("0"))
        return;
    ApplyUpdate101();
    // Comes last, so an update that throws is tried again on the next start.
    UserSettings::Save(Setting::Update101Applied, QStringLiteral("1"));
}

void ApplyUpdate101()
{
    struct Step
    {
        const char *column;
        const char *addStatement;
        const char *initialValue;
    };
    static const Step steps[] = {
        {"manager", "ALTER TABLE rep ADD Column manager Number", "0"},
        {"username", "ALTER TABLE rep ADD Column username Text (50)", "''"},
        {"pwd", "ALTER TABLE rep ADD Column pwd Text (50)", "''"},
        {"srvrole", "ALTER TABLE rep ADD Column srvrole Number", "0"},
    };

    QSqlDatabase db = GetConnection();
    QStringList existing;
    // Lowered because SQLite ignores case in column names while the contains check below does not:
    // an existing "Pwd" has to match "pwd".
    for (const QString &c : DatabaseConnection::TableColumns(db, QStringLiteral("Rep")))
        existing << c.toLower();

    const QString source = QStringLiteral("ApplyUpdate101");
    Transaction transaction(db);
    // A column added this way is NULL in the existing rows, so each one also gets a start value.
    // If only pwd and srvrole were missing, the statement becomes "Update rep set
    // pwd='',srvrole=0".
    QStringList assignments;
    for (const Step &s : steps) {
        // A column that is already there carries live sign-in data: never reset it.
        if (existing.contains(QLatin1String(s.column)))
            continue;
        RecordStore::Execute(db, QLatin1String(s.addStatement), {}, source);
        assignments << QStringLiteral("%1=%2").arg(QLatin1String(s.column), QLatin1String(s.initialValue));
    }
    // With no column added the list is empty, and the statement would end after "set".
    if (!assignments.isEmpty())
        RecordStore::Execute(db, QStringLiteral("Update rep set ") + assignments.join(QLatin1Char(',')),
                             {}, source);
    transaction.commit();
}
