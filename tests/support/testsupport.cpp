/*
 * Gives a test process its own settings and data folders, a new database on request, and short
 * queries for checking what the program stored. InitEnvironment has to run first, because
 * FreshDatabase writes its settings wherever the XDG variables point. FreshDatabase then reopens
 * the program's connection, which the query helpers use unless they are handed another. The mail
 * helpers depend on a separately started fixture, found through an environment variable and its
 * ini file.
 */
#include "testsupport.h"

#include "installsettings.h"
#include "modconnection.h"
#include "recordstore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdlib>
#include <optional>

namespace TestSupport {

namespace {
// At namespace scope because the exit handler is a plain function that can capture nothing.
QTemporaryDir *g_root = nullptr;
int g_databases = 0;
} // namespace

void InitEnvironment()
{
    g_root = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/twtest-XXXXXX"));
    // The folder holds every database and settings file of the run; it goes when the test
    // process ends, or each run would leave its databases in the temporary folder.
    std::atexit([] {
        // Deleting the QTemporaryDir removes the folder with everything in it.
        delete g_root;
        g_root = nullptr;
    });
    const QByteArray root = g_root->path().toUtf8();
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    // Nothing here creates this folder; it keeps the machine's system-wide settings from showing
    // through as fallback values.
    qputenv("XDG_CONFIG_DIRS", root + "/sysconfig");
    // A platform chosen by the caller is kept; otherwise GUI tests run without a display.
    // QApplication reads this when constructed, so it must be set before then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString FreshDatabase()
{
    // Comes before the settings change, while the open connection still belongs to the previous
    // database.
    CloseConnection();
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmora"),
                QStringLiteral("Tarnwick"));
    // The counter gives each call its own name: "test1", then "test2", and so on.
    s.setValue(InstallSettings::settingsGroup(InstallSettings::appType()) + QStringLiteral("/DBProd"),
               QStringLiteral("test%1").arg(++g_databases));
    // Writes the new name to disk before the path is asked for and the connection reopened.
    s.sync();
    const QString path = InstallSettings::DatabasePath();
    // Usually there is nothing to remove, so the result is ignored; a leftover file must be gone
    // before GetConnection runs.
    QFile::remove(path);
    GetConnection();
    return path;
}

QString MailFixture(const QString &key)
{
    const QString dir = qEnvironmentVariable("TW_MAIL_FIXTURE");
    // An unset variable and a missing ini file both count as no fixture. A key such as
    // "servers/pop3" is the entry pop3 in the section [servers].
    if (dir.isEmpty() || !QFile::exists(dir + QStringLiteral("/fixture.ini")))
        return {};
    QSettings ini(dir + QStringLiteral("/fixture.ini"), QSettings::IniFormat);
    return ini.value(key).toString();
}

namespace {
// The first column of the first row; nullopt when there is no row (a Null is a row).
std::optional<QVariant> firstValue(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = RecordStore::Select(db, sql, binds, QStringLiteral("test"));
    if (!q.next())
        return std::nullopt;
    return q.value(0);
}
} // namespace

QVariant Value(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    return firstValue(db, sql, binds).value_or(QVariant());
}

QVariant Value(const QString &sql, const QVariantList &binds)
{
    return Value(GetConnection(), sql, binds);
}

QStringList Column(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    QStringList out;
    QSqlQuery q = RecordStore::Select(db, sql, binds, QStringLiteral("test"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList Column(const QString &sql, const QVariantList &binds)
{
    return Column(GetConnection(), sql, binds);
}

QStringList Rows(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    QStringList out;
    QSqlQuery q = RecordStore::Select(db, sql, binds, QStringLiteral("test"));
    while (q.next()) {
        QStringList cells;
        // A row of 5, Null and x becomes "5|<null>|x"; the marker keeps a Null apart from an empty
        // text.
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList SinkNames()
{
    // SinkSince walks this list, so the order of its messages rests on this sort by name.
    return QDir(MailFixture(QStringLiteral("paths/smtp"))).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
}

QList<SinkMessage> SinkSince(const QStringList &before)
{
    const QString dir = MailFixture(QStringLiteral("paths/smtp")) + QLatin1Char('/');
    QList<SinkMessage> out;
    for (const QString &name : SinkNames()) {
        if (before.contains(name))
            continue;
        // Chopping ".eml" pairs each message with its envelope: "a.eml" goes with "a.env".
        QFile env(dir + name.chopped(4) + QStringLiteral(".env"));
        QFile eml(dir + name);
        // A message counts only when both files can be opened; one skipped now can still turn up
        // in a later call with the same `before`.
        if (!env.open(QIODevice::ReadOnly) || !eml.open(QIODevice::ReadOnly))
            continue;
        SinkMessage m;
        for (const QByteArray &line : env.readAll().split('\n')) {
            // Each "to: " line adds a recipient, so one message may carry several.
            if (line.startsWith("to: "))
                m.to << QString::fromUtf8(line.mid(4));
            else if (line.startsWith("from: "))
                m.from = QString::fromUtf8(line.mid(6));
        }
        m.raw = eml.readAll();
        out << m;
    }
    return out;
}

qint64 Scalar(const QString &sql, const QVariantList &binds)
{
    const std::optional<QVariant> v = firstValue(GetConnection(), sql, binds);
    // A Null is still a row and gives 0, so -1 from an absent row can be confused only with a
    // stored -1.
    return v ? v->toLongLong() : -1;
}

QString Text(const QString &sql, const QVariantList &binds)
{
    const std::optional<QVariant> v = firstValue(GetConnection(), sql, binds);
    // A Null gives an empty text, which stays distinct from the marker for no row.
    return v ? v->toString() : QStringLiteral("<no row>");
}

void Exec(const QString &sql, const QVariantList &binds)
{
    RecordStore::Execute(GetConnection(), sql, binds, QStringLiteral("test"));
}

QStringList LeadNotes(qint64 leadId)
{
    QStringList notes;
    // Ordering by leadnoteid lets the id stand for age, so notes written within the same second
    // still have a fixed order.
    QSqlQuery q = RecordStore::Select(GetConnection(),
                                      QStringLiteral("SELECT notetype, notes FROM LeadNotes WHERE leadid = ? "
                                                     "ORDER BY leadnoteid"),
                                      {leadId}, QStringLiteral("test"));
    while (q.next())
        notes << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
    return notes;
}

QStringList LeadCustomValues(qint64 leadId)
{
    QStringList values;
    // The inner join leaves out a value whose column has no row in LeadCustomColumns. A value 5 in
    // the column Size comes out as "Size=5".
    QSqlQuery q = RecordStore::Select(GetConnection(),
                                      QStringLiteral("SELECT c.columnname, d.customdata FROM customdata d "
                                                     "JOIN LeadCustomColumns c ON c.leadcustomid = d.leadcustomid "
                                                     "WHERE d.leadid = ? ORDER BY c.columnname"),
                                      {leadId}, QStringLiteral("test"));
    while (q.next())
        values << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
    return values;
}

} // namespace TestSupport
