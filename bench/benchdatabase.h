#pragma once
// The installation a benchmark runs in: settings and data folders under root, and the
// program's connection opened on a fresh database there; and the leads a benchmark fills
// it with.

#include "installsettings.h"
#include "modconnection.h"
#include "recordstore.h"
#include "roles.h"
#include "transaction.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

// Returns the database's path.
inline QString OpenBenchDatabase(const QString &root)
{
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", (root + QStringLiteral("/sysconfig")).toUtf8());
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmora"), QStringLiteral("Tarnwick"));
    s.setValue(InstallSettings::settingsGroup(InstallSettings::appType()) + QStringLiteral("/DBProd"),
               QStringLiteral("bench"));
    s.sync();
    GetConnection();
    return InstallSettings::DatabasePath();
}

constexpr int kBenchReps = 20;

// Fills the open database with the statuses, regions and users 2..21 (one Administrator,
// two Managers, seventeen Sales Reps under them) and leadCount leads spread over them,
// every status, region and folder, always the same for the same count. The leads' dates
// are drawn at random over three years; with arrivalOrder they rise with the lead ids
// instead, as in a database whose leads came in over the years.
inline void FillBenchLeads(int leadCount, bool arrivalOrder = false)
{
    static const char *const statuses[] = {"Hot", "Warm", "Cold", "Contacted", "Quoted", "Sold", "Lost", "On Hold"};
    static const char *const regions[] = {"Northeast", "Southeast", "Midwest", "Southwest", "West", "Export"};
    static const char *const lastNames[] = {"Miller", "Okafor", "Lindqvist", "Nakamura", "Bianchi", "Dubois",
                                            "Kowalski", "Haddad", "Fischer", "Moreau", "Santos", "Novak",
                                            "Brennan", "Ivanova", "Petrov", "Quinn"};
    static const char *const firstNames[] = {"Anna", "Ben", "Chloe", "Dario", "Elif", "Finn", "Greta", "Hugo",
                                             "Iris", "Jonas", "Kira", "Luca", "Mara", "Nils", "Olga", "Piet"};
    const auto exec = [](const QString &sql, const QVariantList &binds) {
        RecordStore::Execute(GetConnection(), sql, binds, QStringLiteral("bench"));
    };
    Transaction tx(GetConnection());
    for (const char *status : statuses)
        exec(QStringLiteral("INSERT INTO Status (statusdescription) VALUES (?)"), {QString::fromLatin1(status)});
    for (const char *region : regions)
        exec(QStringLiteral("INSERT INTO RegionCode (regioncode) VALUES (?)"), {QString::fromLatin1(region)});
    for (int i = 0; i < kBenchReps; ++i) {
        const long role = i == 0 ? RoleAdministrator : i <= 2 ? RoleManager : RoleSalesRep;
        const qint64 manager = role == RoleSalesRep ? 3 + (i % 2) : 0;
        exec(QStringLiteral("INSERT INTO Rep (firstname, lastname, srvrole, manager, email) VALUES (?, ?, ?, ?, ?)"),
             {QString::fromLatin1(firstNames[i % 16]), QStringLiteral("User%1").arg(i + 1), qint64(role), manager,
              QStringLiteral("user%1@example.com").arg(i + 1)});
    }
    QSqlQuery insert(GetConnection());
    insert.prepare(QStringLiteral(
        "INSERT INTO Lead (fname, lname, email, datein, statusid, regioncode, repid, hasnotes, hasfollowups, "
        "readlead, deleted, substate, owneremail) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QRandomGenerator rng(20240601);
    const QDateTime start(QDate(2021, 1, 1), QTime(0, 0));
    for (int i = 0; i < leadCount; ++i) {
        const int pick = int(rng.bounded(100));
        insert.bindValue(0, QString::fromLatin1(firstNames[rng.bounded(16)]));
        insert.bindValue(1, QString::fromLatin1(lastNames[rng.bounded(16)]) + QString::number(i));
        insert.bindValue(2, QStringLiteral("lead%1@example.net").arg(i));
        constexpr qint64 kSpan = 3 * 365 * 86400;
        const qint64 drawn = qint64(rng.bounded(quint32(kSpan)));
        const qint64 offset = arrivalOrder ? qint64(i) * kSpan / leadCount : drawn;
        insert.bindValue(3, start.addSecs(offset).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        insert.bindValue(4, QString::fromLatin1(statuses[rng.bounded(8)]));
        insert.bindValue(5, QString::fromLatin1(regions[rng.bounded(6)]));
        insert.bindValue(6, qint64(2 + rng.bounded(kBenchReps)));
        insert.bindValue(7, pick % 3 == 0 ? 1 : 0);
        insert.bindValue(8, pick % 5 == 0 ? 1 : 0);
        insert.bindValue(9, pick % 2);
        insert.bindValue(10, pick < 8 ? 1 : 0);    // marked for deletion
        insert.bindValue(11, pick >= 90 ? 1 : 0);  // archived
        insert.bindValue(12, QStringLiteral("owner@example.com"));
        if (!insert.exec()) {
            std::fprintf(stderr, "insert failed\n");
            std::exit(1);
        }
    }
    tx.commit();
}

// The database of leadCount leads a benchmark times: in a temporary folder, or with
// TW_BENCH_ROOT in that folder (one per lead count, and per tag for a benchmark that adds
// rows of its own), filled once and kept for the next run, to time the same database again
// or run one figure under a profiler.
class BenchLeadFolder
{
public:
    explicit BenchLeadFolder(int leadCount, const QString &tag = {})
        : m_temporary(QDir::tempPath() + QStringLiteral("/twbench-XXXXXX"))
    {
        const QString keep = qEnvironmentVariable("TW_BENCH_ROOT");
        root = keep.isEmpty() ? m_temporary.path() : keep + QStringLiteral("/%1").arg(leadCount) + tag;
        QElapsedTimer t;
        t.start();
        kept = !keep.isEmpty() && QFile::exists(root + QStringLiteral("/filled"));
        OpenBenchDatabase(root);
        if (!kept)
            FillBenchLeads(leadCount);
        CloseConnection();
        if (!keep.isEmpty())
            QFile(root + QStringLiteral("/filled")).open(QIODevice::WriteOnly);
        seconds = t.nsecsElapsed() / 1e9;
    }

    QString root;
    bool kept = false;   // the database of an earlier run, not filled now
    double seconds = 0;  // the time it took to fill or open

private:
    QTemporaryDir m_temporary;
};
