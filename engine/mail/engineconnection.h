#pragma once
// The engine's own connection to the database file the program names, opened on first use
// and kept per thread, apart from the program's.

#include <QSqlDatabase>
#include <QString>

namespace EngineConnection {
void SetServerString(const QString &conn);
QString ServerString();
QSqlDatabase GetConnection();
void CloseConnection();
}
