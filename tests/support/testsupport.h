#pragma once
// What every test process needs: its own settings and data folders, a fresh database
// per test, and the mail servers' addresses when the mail fixture runs.

#include "twerror.h"

#include <QSqlDatabase>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace TestSupport {

// Points the settings and data folders at a temporary folder of this process; call
// before the application object exists.
void InitEnvironment();

// Closes the program's connection and switches the installation to a new, empty database
// made from the schema. Returns the file's path.
QString FreshDatabase();

// A value of the running mail fixture ("servers/pop3", "paths/maildir", ...); empty when
// the fixture is not running.
QString MailFixture(const QString &key);

// A message the fixture's SMTP sink stored: its envelope and the message as it came.
struct SinkMessage
{
    QString from;
    QStringList to;
    QByteArray raw;
};
// The sink's stored messages now; pass them to SinkSince to get what came after.
QStringList SinkNames();
// The messages stored since `before`, in arrival order. The sink serves every mail test of
// the run, so a test picks its own messages by recipient.
QList<SinkMessage> SinkSince(const QStringList &before);

// Checks straight on the program's connection: the first column of the first row of a
// query (Scalar: -1 when there is no row; Text: "<no row>"), and a statement.
qint64 Scalar(const QString &sql, const QVariantList &binds = {});
QString Text(const QString &sql, const QVariantList &binds = {});
void Exec(const QString &sql, const QVariantList &binds = {});

// The first column of the first row, invalid when there is no row; on the program's
// connection unless another (the mail engine's) is given.
QVariant Value(const QString &sql, const QVariantList &binds = {});
QVariant Value(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {});
// The first column of every row as text (a Null as an empty text), in the query's order.
QStringList Column(const QString &sql, const QVariantList &binds = {});
QStringList Column(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {});
// Every row as its columns' texts joined by "|", a Null as "<null>", in the query's order.
QStringList Rows(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {});

// A lead's notes as "type text", oldest first.
QStringList LeadNotes(qint64 leadId);
// A lead's stored custom values as "name=value", by name.
QStringList LeadCustomValues(qint64 leadId);

// Runs fn, which must fail, and returns its error; number 0 when nothing was raised.
template <class Fn>
TwError ErrorOf(Fn fn)
{
    try {
        fn();
    } catch (const TwError &e) {
        return e;
    }
    return TwError(0, QStringLiteral("<none>"), QStringLiteral("no error was raised"));
}

} // namespace TestSupport

#define TW_TEST_MAIN_CORE(TestObject)                                                   \
    int main(int argc, char *argv[])                                                    \
    {                                                                                   \
        TestSupport::InitEnvironment();                                                 \
        QCoreApplication app(argc, argv);                                               \
        TestObject tc;                                                                  \
        return QTest::qExec(&tc, argc, argv);                                           \
    }

#define TW_TEST_MAIN_GUI(TestObject)                                                    \
    int main(int argc, char *argv[])                                                    \
    {                                                                                   \
        TestSupport::InitEnvironment();                                                 \
        QApplication app(argc, argv);                                                   \
        TestObject tc;                                                                  \
        return QTest::qExec(&tc, argc, argv);                                           \
    }
