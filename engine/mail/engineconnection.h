#pragma once
// The engine's own connection to the database file the program names, opened on first use
// and kept per thread, apart from the program's.

#include <QSqlDatabase>
#include <QString>

namespace EngineConnection {
// The calling thread's connection string and connection; SetServerString drops an open
// connection only when the string changes.
void SetServerString(const QString &conn);
QString ServerString();
QSqlDatabase GetConnection();
void CloseConnection();
}
