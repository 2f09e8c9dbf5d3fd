#include "engineconnection.h"

#include "databaseconnection.h"
#include "installsettings.h"
#include "twerror.h"

#include <QSqlQuery>
#include <QThread>
#include <QThreadStorage>

namespace EngineConnection {

namespace {
QThreadStorage<QString> g_serverString;

// The open connection of this thread and the server string it was opened for: every
// statement of the engine asks for the connection, and looking it up by name each time
// (under Qt's lock) cost as much as a small query.
struct Opened
{
    QString serverString;
    QSqlDatabase db;
};
thread_local Opened t_opened;

QString connectionName()
{
    return QStringLiteral("twimport-%1").arg(quintptr(QThread::currentThreadId()));
}
} // namespace

void SetServerString(const QString &conn)
{
    if (g_serverString.hasLocalData() && g_serverString.localData() != conn)
        CloseConnection();
    g_serverString.setLocalData(conn);
}

QString ServerString()
{
    return g_serverString.hasLocalData() ? g_serverString.localData() : QString();
}

QSqlDatabase GetConnection()
{
    // The cache is this thread's own, so it needs no check of the thread.
    if (t_opened.db.isOpen() && t_opened.serverString == ServerString())
        return t_opened.db;
    const QString path = InstallSettings::DatabasePathFromConnectionString(ServerString());
    if (path.isEmpty())
        throw TwError(TwErr::InvalidCall, QStringLiteral("GetConnection"),
                      QStringLiteral("The engine was given no database to work on."));
    const bool opening = !QSqlDatabase::contains(connectionName());
    QSqlDatabase db;
    try {
        db = DatabaseConnection::Open(connectionName(), path);
    } catch (const TwError &e) {
        // The mail log lives in the database that could not be opened (or was refused,
        // being newer than the engine), so the reason goes to the host's error output.
        qCritical("twimport: %s", qUtf8Printable(e.description()));
        throw;
    }
    if (opening) {
        // The merge undoes a failed lead through savepoints; their journals are small and
        // kept in memory rather than written to temporary files for every lead.
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
    }
    t_opened = {ServerString(), db};
    return db;
}

void CloseConnection()
{
    t_opened = {};
    DatabaseConnection::Close(connectionName());
}

} // namespace EngineConnection
