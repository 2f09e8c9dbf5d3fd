#include "modconnection.h"

#include "databaseconnection.h"
#include "installsettings.h"
#include "privatefiles.h"
#include "recordstore.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlQuery>
#include <sqlite3.h>
#include <QThread>

namespace {
const QString kConnectionName = QStringLiteral("tarnwick");

// A connection belongs to the thread that opened it: work on the job runner's thread gets
// a connection of its own, while the window's thread keeps the program's one connection.
QString connectionName()
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return kConnectionName;
    return kConnectionName + QStringLiteral("@%1").arg(quintptr(QThread::currentThreadId()));
}
QString g_serverName;

// Runs a one-value lookup; errors carry the lookup's own name as their source.
QSqlQuery lookup(const QString &sql, const QVariantList &binds, const QString &source)
{
    try {
        return RecordStore::Select(GetConnection(), sql, binds, source);
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), source);
    }
}

QString textLookup(const QString &sql, const QVariantList &binds, const QString &source)
{
    QSqlQuery q = lookup(sql, binds, source);
    return q.next() ? RecordStore::Text(q.value(0)) : QString();
}
} // namespace

QSqlDatabase GetConnection()
{
    const QString name = connectionName();
    if (QSqlDatabase db = DatabaseConnection::Existing(name); db.isValid())
        return db;
    // The data folder holds the database, logs and lead files: the user's alone.
    PrivateFiles::MakeDataFolder(QStringLiteral("DB"));
    return DatabaseConnection::Open(name, InstallSettings::DatabasePath());
}

QByteArray ChangeMark()
{
    QSqlDatabase db = GetConnection();
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return {};
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.data());
    // data_version moves with what other connections commit, the change count with what
    // this one writes.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA data_version")) || !q.next())
        return {};
    return QByteArray::number(q.value(0).toLongLong()) + ':'
        + QByteArray::number(qint64(sqlite3_total_changes64(connection)));
}

void CloseConnection()
{
    DatabaseConnection::Close(connectionName());
}

void SetServerName(const QString &name)
{
    g_serverName = name;
}

void MailSettingsChanged(const QString &, const QString &, const QString &, const QString &,
                         const QString &, bool)
{
}

QString GetLeadOwnerCode(qint64 leadId)
{
    return textLookup(QStringLiteral("SELECT ownercode FROM Lead WHERE leadid=?"), {leadId},
                      QStringLiteral("GetLeadOwnerCode"));
}

QString GetOwnerName()
{
    QSqlQuery q = lookup(QStringLiteral("SELECT userfname, userlname FROM GeneralInfo"), {},
                         QStringLiteral("GetOwnerName"));
    if (!q.next())
        return {};
    return RecordStore::Text(q.value(0)) + QLatin1Char(' ') + RecordStore::Text(q.value(1));
}

QString GetLeadOwnerEmail(qint64 leadId)
{
    return textLookup(QStringLiteral("SELECT owneremail FROM Lead WHERE leadid=?"), {leadId},
                      QStringLiteral("GetLeadOwnerEmail"));
}

QString GetOwnerCode()
{
    return textLookup(QStringLiteral("SELECT accesscode FROM GeneralInfo"), {},
                      QStringLiteral("GetOwnerCode"));
}

QString GetMyOwnerEmail()
{
    return textLookup(QStringLiteral("SELECT userfromaddress FROM GeneralInfo"), {},
                      QStringLiteral("GetMyOwnerEmail"));
}

long GetMailType()
{
    QSqlQuery q = lookup(QStringLiteral("SELECT mailset FROM GeneralInfo"), {},
                         QStringLiteral("GetMailType"));
    return q.next() ? long(RecordStore::Long(q.value(0))) : 0;
}

qint64 GetSystemRepId()
{
    QSqlQuery q = lookup(QStringLiteral("SELECT repid FROM Rep WHERE issystem<>0"), {},
                         QStringLiteral("GetSystemRepId"));
    return q.next() ? RecordStore::Long(q.value(0)) : 0;
}

bool SignInRequired(qint64 exceptRepId)
{
    // 1 is the Administrator's role code; no user has the rep id 0.
    QSqlQuery q = lookup(QStringLiteral("SELECT COUNT(*) FROM Rep WHERE srvrole = 1 AND inactive = 0 "
                                        "AND issystem = 0 AND TRIM(username) <> '' AND TRIM(pwd) <> '' "
                                        "AND repid <> ?"),
                         {exceptRepId}, QStringLiteral("SignInRequired"));
    return q.next() && RecordStore::Long(q.value(0)) > 0;
}
