#include "enginelog.h"

#include "enginecall.h"
#include "engineconnection.h"
#include "installsettings.h"
#include "privatefiles.h"
#include "recordstore.h"
#include "twerror.h"
#include "usersettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>

namespace Engine {

namespace {
thread_local QStringList t_failures;

// A row the database refused (another process held it longer than the busy wait): kept
// with its time and written before the next row that goes in, or at the end of the call,
// so the mail log the window offers after a failed receive holds what the window said.
struct HeldRow
{
    QDateTime at;
    QString text;
    bool isError = false;
};
thread_local QList<HeldRow> t_held;
// Rows held at most; older ones give way.
constexpr qsizetype kMostHeld = 1000;
} // namespace

void WriteHeldRows()
{
    if (t_held.isEmpty())
        return;
    QSqlDatabase db;
    try {
        db = EngineConnection::GetConnection();
    } catch (...) {
        // No database given at all: there is no log to write them to.
        t_held.clear();
        return;
    }
    while (!t_held.isEmpty()) {
        const HeldRow &row = t_held.first();
        try {
            RecordStore::Execute(db, QStringLiteral("INSERT INTO maillog (actiondate, action, iserr) VALUES (?, ?, ?)"),
                                 {row.at, row.text, row.isError ? 1 : 0}, QStringLiteral("LogMail"));
        } catch (...) {
            return;
        }
        t_held.removeFirst();
    }
}

QStringList Failures()
{
    return t_failures;
}

void ClearFailures()
{
    t_failures.clear();
}

void LogMail(const QString &text, bool isError)
{
    if (isError)
        t_failures.append(text);
    // The log must never stop the work it reports on: what cannot be written now waits.
    if (t_held.size() >= kMostHeld)
        t_held.removeFirst();
    t_held.append({QDateTime::currentDateTime(), text, isError});
    WriteHeldRows();
}

void LogMailOnce(const QString &text, bool isError)
{
    try {
        if (RecordStore::CountWhere(EngineConnection::GetConnection(), QStringLiteral("maillog"),
                                    QStringLiteral("action"), text)
            > 0)
            return;
    } catch (...) {
        // Logging twice beats not logging.
    }
    LogMail(text, isError);
}

bool IsDebugOn()
{
    // Opening the settings file for every trace line cost more than the work traced.
    const QString value = CallCache::Value(QStringLiteral("debug"), [] {
                              return QVariant(UserSettings::Get(UserSettings::Setting::MailLogDebug));
                          }).toString();
    bool ok = false;
    const long long n = value.trimmed().toLongLong(&ok);
    if (!ok)
        throw TwError(TwErr::TypeMismatch, QStringLiteral("IsDebugOn"), QStringLiteral("Type mismatch"));
    return n != 0;
}

void DebugLog(const QString &source, const QString &message)
{
    if (!IsDebugOn())
        return;
    PrivateFiles::MakeDataFolder();
    QFile f(InstallSettings::DebugLogPath());
    if (!PrivateFiles::Open(f, QIODevice::WriteOnly | QIODevice::Append))
        throw TwError(TwErr::Fail, QStringLiteral("DebugLog"),
                      QStringLiteral("Cannot write %1: %2").arg(f.fileName(), f.errorString()));
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    const QString line = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(now.time(), QLocale::LongFormat) + QLatin1Char(' ') + source
        + QLatin1Char(':') + message + QStringLiteral("\r\n");
    f.write(line.toUtf8());
}

QString ProtocolLogFile(const QString &fileName)
{
    const QString folder = InstallSettings::DataFolder() + QStringLiteral("/Reports");
    const QString path = folder + QLatin1Char('/') + fileName;
    PrivateFiles::MakeDataFolder(QStringLiteral("Reports"));
    QFile f(path);
    if (!PrivateFiles::Open(f, QIODevice::WriteOnly | QIODevice::Append)) {
        try {
            DebugLog(QStringLiteral("ProtocolLog"),
                     QStringLiteral("The protocol log %1 cannot be opened: %2").arg(path, f.errorString()));
        } catch (const TwError &) {
            // The receive goes on without either log.
        }
        return {};
    }
    return path;
}

} // namespace Engine
