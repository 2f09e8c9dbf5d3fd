// Databases made by an older program follow the schema: one made by the first schema with
// rows in every table ends up with a new database's definitions and every row it had; a
// database made by a newer program is refused by the program and by the engine and left
// as it was; an upgrade that fails halfway leaves the database as it was, with its copy.

#include "databaseconnection.h"
#include "engineconnection.h"
#include "mailutil.h"
#include "messageservice.h"
#include "modconnection.h"
#include "modsharedobject.h"
#include "modstartup.h"
#include "schemaupgrade.h"
#include "testsupport.h"
#include "twerror.h"
#include "windowsupport.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <sys/stat.h>

namespace {

// What each upgrade step must carry over beyond the generic rows: run just before the
// step on a database of the version before it, then checked after the whole upgrade.
// Every new step adds its row here.
struct StepCase
{
    int version;
    const char *before;   // statements run on the database before the step
    const char *after;    // statements run after the upgrade
    const char *check;    // a count taken after that
    qint64 expected;
};

const StepCase kStepCases[] = {
    // Paths differing by letter case are two files after the step; the path taken before
    // it is still known.
    {2, "INSERT INTO TextImportFiles (filename) VALUES ('/home/ann/In/Leads.csv')",
     "INSERT INTO TextImportFiles (filename) VALUES ('/home/ann/In/leads.csv')",
     "SELECT COUNT(*) FROM TextImportFiles WHERE filename IN ('/home/ann/In/Leads.csv', '/home/ann/In/leads.csv')",
     2},
    // A stage renamed after the step carries the leads that held it before.
    {3, "INSERT INTO state (statename) VALUES ('Accounting'); "
        "INSERT INTO Lead (lname, currstate) VALUES ('Stage', 'accounting')",
     "UPDATE state SET statename='Appraisals' WHERE statename='Accounting'",
     "SELECT COUNT(*) FROM Lead WHERE lname='Stage' AND currstate='Appraisals'", 1},
    // A lead staged before the step is still to be merged after it.
    {4, "INSERT INTO LEADTemp (fname, lname) VALUES ('Stay', 'Staged')",
     "INSERT INTO LEADTemp (fname, lname) VALUES ('Staged', 'Later')",
     "SELECT COUNT(*) FROM LEADTemp WHERE setaside = 0 AND lname IN ('Staged', 'Later')",
     2},
    // A note forward queued before the step outlives its lead after it.
    {5,
     "INSERT INTO Lead (leadid, lname) VALUES (9001, 'Gone');"
     "INSERT INTO LeadNotes (leadnoteid, notes, leadid) VALUES (9001, 'Kept', 9001);"
     "INSERT INTO OutboundNoteQueue (leadtrackingid, noteid, sendto, leadid) VALUES ('T', 9001, 'owner@a.example', 9001)",
     "PRAGMA foreign_keys=ON; DELETE FROM Lead WHERE leadid = 9001",
     "SELECT COUNT(*) FROM OutboundNoteQueue WHERE noteid = 9001 AND notes = 'Kept' "
     "AND NOT EXISTS (SELECT 1 FROM LeadNotes WHERE leadnoteid = 9001)",
     1},
    // After the step a receive can record the messages it handled.
    {6, "", "INSERT INTO HandledMessage (account, messageid) VALUES ('pop3 ann@mail.example', 'UID1')",
     "SELECT COUNT(*) FROM HandledMessage WHERE messageid = 'UID1' AND state = 0", 1},
    // The rep and status index holds the leads of before the step and follows their changes.
    {7, "INSERT INTO Lead (lname, repid, statusid) VALUES ('Counted', 7, 'Hot')",
     "UPDATE Lead SET statusid = 'Warm' WHERE lname = 'Counted'",
     "SELECT COUNT(*) FROM Lead INDEXED BY idx_lead_repid_status WHERE repid = 7 AND statusid = 'Warm'", 1},
    // Queued e-mails and receipts of before the step start with no reason and take one.
    {8, "INSERT INTO OutboundEmailQueue (subject, sendto) VALUES ('Kept', 'ann@a.example');"
        "INSERT INTO OutboundRecptQueue (transid, sendto) VALUES ('T8', 'bob@b.example')",
     "UPDATE OutboundRecptQueue SET status = 'refused' WHERE transid = 'T8'",
     "SELECT (SELECT COUNT(*) FROM OutboundEmailQueue WHERE subject = 'Kept' AND status = '') "
     "+ (SELECT COUNT(*) FROM OutboundRecptQueue WHERE status = 'refused')", 2},
    // The last-name index holds the leads of before the step, found without regard to case.
    {9, "INSERT INTO Lead (lname) VALUES ('Ordered')", "INSERT INTO Lead (lname) VALUES ('ORDERED')",
     "SELECT COUNT(*) FROM Lead INDEXED BY idx_lead_lname WHERE lname = 'ordered'", 2},
    // The report indexes hold the leads of before the step; statuses differing in case stay apart.
    {10, "INSERT INTO Lead (lname, fname, statusid, leadcode, datein) "
         "VALUES ('Ordered', 'A', 'Hot', 'Web', '2024-03-01 10:00:00')",
     "INSERT INTO Lead (lname, fname, statusid, leadcode, datein) "
     "VALUES ('Ordered', 'B', 'HOT', 'Web', '2024-03-02 10:00:00')",
     "SELECT (SELECT COUNT(*) FROM Lead INDEXED BY idx_lead_labels WHERE lname = 'ordered' AND datein >= '2024-03-01') "
     "+ (SELECT COUNT(*) FROM Lead INDEXED BY idx_lead_rep_status_date WHERE repid = 0 AND statusid COLLATE BINARY = 'Hot') "
     "+ (SELECT COUNT(*) FROM Lead INDEXED BY idx_lead_code_date WHERE leadcode = 'web')",
     5},
};

QString firstSchema()
{
    QFile f(QStringLiteral(TW_SCHEMA_VERSION1));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing first-version schema fixture");
    return QString::fromUtf8(f.readAll());
}

// A connection of the test's own, with none of the program's set-up.
class RawDatabase
{
public:
    explicit RawDatabase(const QString &path)
        : m_name(QStringLiteral("raw-") + path)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path);
        if (!m_db.open())
            qFatal("cannot open %s", qPrintable(path));
    }
    ~RawDatabase()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase &db() { return m_db; }
    void exec(const QString &sql) { DatabaseConnection::ExecScript(m_db, sql, QStringLiteral("test")); }
    QSqlQuery select(const QString &sql)
    {
        QSqlQuery q(m_db);
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return q;
    }
    qint64 scalar(const QString &sql)
    {
        QSqlQuery q = select(sql);
        return q.next() ? q.value(0).toLongLong() : -1;
    }

private:
    QString m_name;
    QSqlDatabase m_db;
};

std::vector<SchemaUpgrade::Step> stepsUpTo(int version)
{
    std::vector<SchemaUpgrade::Step> steps;
    for (const SchemaUpgrade::Step &s : SchemaUpgrade::Steps()) {
        if (s.version <= version)
            steps.push_back(s);
    }
    return steps;
}

void removeDatabaseFiles(const QString &path)
{
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    for (int v = 1; v <= SchemaUpgrade::CurrentVersion() + 1; ++v)
        QFile::remove(SchemaUpgrade::BackupPath(path, v));
}

QStringList userTables(RawDatabase &raw)
{
    QStringList tables;
    QSqlQuery q = raw.select(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid"));
    while (q.next())
        tables << q.value(0).toString();
    return tables;
}

// Rows in every table, made from the declared column types; a table is filled once the
// tables it refers to hold rows, so every foreign key points at a real row.
void fillEveryTable(RawDatabase &raw, int rowsPerTable = 3)
{
    raw.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    QStringList pending = userTables(raw);
    while (!pending.isEmpty()) {
        const int before = pending.size();
        for (const QString &table : QStringList(pending)) {
            QMap<QString, QPair<QString, QString>> refs;   // column -> parent table, column
            QSqlQuery fk = raw.select(QStringLiteral("SELECT \"from\", \"table\", \"to\" FROM pragma_foreign_key_list('%1')").arg(table));
            bool parentsReady = true;
            while (fk.next()) {
                const QString parent = fk.value(1).toString();
                refs.insert(fk.value(0).toString().toLower(), {parent, fk.value(2).toString()});
                if (parent.compare(table, Qt::CaseInsensitive) != 0 && pending.contains(parent, Qt::CaseInsensitive))
                    parentsReady = false;
            }
            if (!parentsReady)
                continue;
            for (int n = 1; n <= rowsPerTable; ++n) {
                QStringList names;
                QVariantList values;
                QSqlQuery cols = raw.select(QStringLiteral("SELECT name, type, pk FROM pragma_table_info('%1') ORDER BY cid").arg(table));
                while (cols.next()) {
                    const QString name = cols.value(0).toString();
                    const QString type = cols.value(1).toString().toUpper();
                    const bool integerKey = cols.value(2).toInt() == 1 && type == QLatin1String("INTEGER");
                    if (refs.contains(name.toLower())) {
                        const auto [parent, column] = refs.value(name.toLower());
                        QSqlQuery p = raw.select(QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY rowid LIMIT 1 OFFSET %3")
                                                     .arg(column.isEmpty() ? QStringLiteral("rowid") : column, parent)
                                                     .arg(n - 1));
                        if (!p.next()) {
                            p = raw.select(QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY rowid LIMIT 1")
                                               .arg(column.isEmpty() ? QStringLiteral("rowid") : column, parent));
                            p.next();
                        }
                        values << p.value(0);
                    } else if (integerKey) {
                        continue;
                    } else if (type.contains(QLatin1String("INT"))) {
                        values << qint64(n);
                    } else if (type.contains(QLatin1String("TEXT")) || type.contains(QLatin1String("CHAR"))) {
                        values << QStringLiteral("%1 %2 %3").arg(table.left(12), name.left(12)).arg(n);
                    } else {
                        values << (n + 0.25);
                    }
                    names << QLatin1Char('"') + name + QLatin1Char('"');
                }
                QSqlQuery insert(raw.db());
                insert.prepare(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                   .arg(table, names.join(QLatin1Char(',')),
                                        QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))));
                for (const QVariant &v : values)
                    insert.addBindValue(v);
                if (!insert.exec())
                    qFatal("filling %s: %s", qPrintable(table), qPrintable(insert.lastError().text()));
            }
            pending.removeAll(table);
        }
        if (pending.size() == before)
            qFatal("tables that refer to each other cannot be filled: %s", qPrintable(pending.join(QLatin1Char(' '))));
    }
    raw.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
}

// Every row of every table (and the autonumber counters) in stored order, as text with
// its storage type, read through the given columns of each table.
using Columns = QMap<QString, QStringList>;
Columns columnsOf(RawDatabase &raw)
{
    Columns columns;
    for (const QString &table : userTables(raw))
        columns.insert(table, DatabaseConnection::TableColumns(raw.db(), table));
    columns.insert(QStringLiteral("sqlite_sequence"), {QStringLiteral("name"), QStringLiteral("seq")});
    return columns;
}

QStringList rows(RawDatabase &raw, const Columns &columns)
{
    QStringList out;
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        QStringList quoted;
        for (const QString &c : it.value())
            quoted << QStringLiteral("quote(\"%1\")").arg(c);
        QSqlQuery q = raw.select(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY %3")
                                     .arg(quoted.join(QLatin1Char(',')), it.key(),
                                          it.key() == QLatin1String("sqlite_sequence") ? QStringLiteral("name")
                                                                                      : QStringLiteral("rowid")));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < it.value().size(); ++i)
                values << q.value(i).toString();
            out << it.key() + QLatin1String(": ") + values.join(QLatin1String(" | "));
        }
    }
    return out;
}

// A definition as SQLite keeps it, without comments, quotes around names and layout,
// which differ between a table made from the schema and one rebuilt by a step.
QString normalised(const QString &sql)
{
    QString out;
    bool inText = false;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\''))
            inText = !inText;
        if (!inText && c == QLatin1Char('-') && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < sql.size() && sql.at(i) != QLatin1Char('\n'))
                ++i;
            out += QLatin1Char(' ');
            continue;
        }
        if (!inText && c == QLatin1Char('"'))
            continue;
        out += c;
    }
    out = out.simplified();
    static const QRegularExpression aroundPunctuation(QStringLiteral("\\s*([(),;])\\s*"));
    out.replace(aroundPunctuation, QStringLiteral("\\1"));
    return out;
}

QStringList definitions(RawDatabase &raw)
{
    QStringList out;
    QSqlQuery q = raw.select(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"));
    while (q.next())
        out << QStringLiteral("%1 %2 on %3: %4")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        normalised(q.value(3).toString()));
    return out;
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestSchemaUpgrade : public QObject
{
    Q_OBJECT
    QString m_path;
    QList<MessageRequest> m_boxes;

    // A database of the given version at the installation's path: the first schema,
    // upgraded by the steps up to that version, without copies left behind.
    void makeDatabase(int version)
    {
        RawDatabase raw(m_path);
        raw.exec(QStringLiteral("BEGIN;\n%1\nCOMMIT;").arg(firstSchema()));
        if (version > 1)
            SchemaUpgrade::Upgrade(raw.db(), m_path, stepsUpTo(version));
        QFile::remove(SchemaUpgrade::BackupPath(m_path, 1));
    }

    QStringList newDatabaseDefinitions()
    {
        const QString path = m_path + QStringLiteral(".fresh");
        QFile::remove(path);
        DatabaseConnection::CreateDatabase(path);
        QStringList defs;
        {
            RawDatabase fresh(path);
            defs = definitions(fresh);
            defs << QStringLiteral("version %1").arg(SchemaUpgrade::Version(fresh.db()));
        }
        QFile::remove(path);
        return defs;
    }

private slots:
    void init()
    {
        EngineConnection::CloseConnection();
        m_path = TestSupport::FreshDatabase();
        CloseConnection();
        removeDatabaseFiles(m_path);
        m_boxes.clear();
        TestSupport::RecordBoxes(m_boxes);
    }

    void cleanup()
    {
        EngineConnection::CloseConnection();
        CloseConnection();
    }

    void everyStepHasACase()
    {
        QList<int> steps, cases;
        for (const SchemaUpgrade::Step &s : SchemaUpgrade::Steps())
            steps << s.version;
        for (const StepCase &c : kStepCases)
            cases << c.version;
        QCOMPARE(cases, steps);
        for (int i = 0; i < steps.size(); ++i)
            QCOMPARE(steps[i], i + 2);
    }

    // From the version before each step to the current one, through the program's start.
    void upgradeKeepsEveryRow_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(kStepCases)); ++i)
            QTest::newRow(qPrintable(QStringLiteral("from version %1").arg(kStepCases[i].version - 1))) << i;
    }

    void upgradeKeepsEveryRow()
    {
        QFETCH(int, index);
        const StepCase &step = kStepCases[index];
        const int from = step.version - 1;
        makeDatabase(from);
        Columns columns;
        QStringList before;
        {
            RawDatabase raw(m_path);
            fillEveryTable(raw);
            raw.exec(QString::fromUtf8(step.before));
            columns = columnsOf(raw);
            before = rows(raw, columns);
        }

        RunPendingUpdates();
        CloseConnection();

        {
            RawDatabase raw(m_path);
            QCOMPARE(SchemaUpgrade::Version(raw.db()), SchemaUpgrade::CurrentVersion());
            QCOMPARE(definitions(raw) << QStringLiteral("version %1").arg(SchemaUpgrade::Version(raw.db())),
                     newDatabaseDefinitions());
            QCOMPARE(rows(raw, columns), before);
            QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_foreign_key_check")), 0);
            raw.exec(QString::fromUtf8(step.after));
            QCOMPARE(raw.scalar(QString::fromUtf8(step.check)), step.expected);
        }
        {
            RawDatabase backup(SchemaUpgrade::BackupPath(m_path, from));
            QCOMPARE(SchemaUpgrade::Version(backup.db()), from);
            QCOMPARE(rows(backup, columns), before);
        }
    }

    // The engine opening the database before the program does upgrades it just the same.
    void engineUpgradesWhenItOpensFirst()
    {
        makeDatabase(1);
        {
            RawDatabase raw(m_path);
            fillEveryTable(raw, 1);
        }
        MailUtil engine;
        engine.SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + m_path);
        engine.AddLeadHistory(1, QStringLiteral("called on an old database"));
        EngineConnection::CloseConnection();

        RawDatabase raw(m_path);
        QCOMPARE(SchemaUpgrade::Version(raw.db()), SchemaUpgrade::CurrentVersion());
        QCOMPARE(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM LeadNotes WHERE notes='called on an old database'")), 1);
        QVERIFY(QFile::exists(SchemaUpgrade::BackupPath(m_path, 1)));
    }

    void currentDatabaseIsLeftAlone()
    {
        GetConnection();
        CloseConnection();
        const QByteArray hash = fileHash(m_path);
        RunPendingUpdates();
        CloseConnection();
        QCOMPARE(fileHash(m_path), hash);
        QVERIFY(!QFile::exists(SchemaUpgrade::BackupPath(m_path, SchemaUpgrade::CurrentVersion())));
    }

    void newerDatabaseIsRefused_data()
    {
        QTest::addColumn<bool>("byEngine");
        QTest::newRow("program") << false;
        QTest::newRow("engine") << true;
    }

    void newerDatabaseIsRefused()
    {
        QFETCH(bool, byEngine);
        const int newer = SchemaUpgrade::CurrentVersion() + 1;
        DatabaseConnection::CreateDatabase(m_path);
        {
            RawDatabase raw(m_path);
            raw.exec(QStringLiteral("PRAGMA user_version=%1").arg(newer));
        }
        const QByteArray hash = fileHash(m_path);

        if (byEngine) {
            MailUtil engine;
            engine.SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + m_path);
            engine.AddLeadHistory(1, QStringLiteral("must not be written"));
            QVERIFY(engine.FindLeads() == false);
            try {
                EngineConnection::GetConnection();
                QFAIL("the engine opened a newer database");
            } catch (const TwError &e) {
                QVERIFY2(e.description().contains(QStringLiteral("newer version of Tarnwick")), qPrintable(e.description()));
            }
        } else {
            QVERIFY(!Main(StartupWindows{}));
            QCOMPARE(m_boxes.size(), 1);
            QCOMPARE(m_boxes[0].icon, QMessageBox::Critical);
            QCOMPARE(m_boxes[0].title, QStringLiteral("Tarnwick"));
            QVERIFY2(m_boxes[0].text.contains(QStringLiteral("newer version of Tarnwick")), qPrintable(m_boxes[0].text));
            QVERIFY(!SplashWindow());
        }
        EngineConnection::CloseConnection();
        CloseConnection();
        QCOMPARE(fileHash(m_path), hash);
        for (int v = 1; v <= newer; ++v)
            QVERIFY(!QFile::exists(SchemaUpgrade::BackupPath(m_path, v)));
    }

    // The schema file stamps the newest step's version as its last statement, so a database
    // made from the file alone is taken for what it is and left alone.
    void schemaFileCarriesTheNewestVersion()
    {
        QFile f(QStringLiteral(":/db/schema.sql"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString schema = QString::fromUtf8(f.readAll());
        // Only line comments may follow the stamp.
        const QString tail = schema.mid(schema.lastIndexOf(QLatin1Char(';'), schema.lastIndexOf(QLatin1Char(';')) - 1) + 1)
                                 .remove(QRegularExpression(QStringLiteral("--[^\n]*")));
        const QRegularExpressionMatch stamp =
            QRegularExpression(QStringLiteral("PRAGMA\\s+user_version\\s*=\\s*(\\d+)\\s*;\\s*$"),
                               QRegularExpression::CaseInsensitiveOption)
                .match(tail);
        QVERIFY2(stamp.hasMatch(), qPrintable(QStringLiteral("db/schema.sql does not end by stamping its version: ") + tail));
        QCOMPARE(stamp.captured(1).toInt(), SchemaUpgrade::CurrentVersion());

        {
            RawDatabase raw(m_path);
            raw.exec(QStringLiteral("BEGIN;\n%1\nCOMMIT;").arg(schema));
        }
        RunPendingUpdates();
        CloseConnection();
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(!QFile::exists(SchemaUpgrade::BackupPath(m_path, 1)));
        RawDatabase raw(m_path);
        QCOMPARE(SchemaUpgrade::Version(raw.db()), SchemaUpgrade::CurrentVersion());
    }

    // A database whose version says less than its objects: the step that meets its own
    // objects says which version the database claims and which it looks like.
    void stepMeetingItsObjectsNamesBothVersions_data()
    {
        QTest::addColumn<int>("actual");     // 0: made from the schema file
        QTest::addColumn<int>("claimed");
        QTest::addColumn<int>("looksLike");
        QTest::addColumn<QString>("error");
        QTest::newRow("schema file without its version")
            << 0 << 1 << SchemaUpgrade::CurrentVersion() << "trigger state_rename already exists";
        QTest::newRow("version 3 claiming 1") << 3 << 1 << 3 << "trigger state_rename already exists";
        QTest::newRow("version 5 claiming 3") << 5 << 3 << 5 << "duplicate column name: setaside";
    }

    void stepMeetingItsObjectsNamesBothVersions()
    {
        QFETCH(int, actual);
        QFETCH(int, claimed);
        QFETCH(int, looksLike);
        QFETCH(QString, error);
        if (actual == 0)
            DatabaseConnection::CreateDatabase(m_path);
        else
            makeDatabase(actual);
        RawDatabase raw(m_path);
        raw.exec(QStringLiteral("PRAGMA user_version=%1").arg(claimed == 1 ? 0 : claimed));
        const QStringList defsBefore = definitions(raw);
        try {
            SchemaUpgrade::Upgrade(raw.db(), m_path);
            QFAIL("the upgrade went through");
        } catch (const TwError &e) {
            QVERIFY2(e.description().contains(error), qPrintable(e.description()));
            QVERIFY2(e.description().contains(QStringLiteral("says it is version %1 but looks like version %2")
                                                  .arg(claimed)
                                                  .arg(looksLike)),
                     qPrintable(e.description()));
        }
        QCOMPARE(SchemaUpgrade::Version(raw.db()), claimed);
        QCOMPARE(definitions(raw), defsBefore);
    }

    // The copy taken before an upgrade holds every prospect's details: owner-only even
    // under a umask that opens new files to everyone.
    void backupIsOwnerOnly()
    {
        makeDatabase(1);
        const mode_t mask = umask(0);
        RunPendingUpdates();
        umask(mask);
        CloseConnection();
        const QString backup = SchemaUpgrade::BackupPath(m_path, 1);
        QVERIFY(QFile::exists(backup));
        QCOMPARE(QFileInfo(backup).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(!QFile::exists(backup + QStringLiteral(".part")));
    }

    // A step that fails after others ran: nothing of the run stays, the copy does.
    void failureHalfwayLeavesTheDatabaseAsItWas()
    {
        makeDatabase(1);
        std::vector<SchemaUpgrade::Step> steps = SchemaUpgrade::Steps();
        steps.push_back({SchemaUpgrade::CurrentVersion() + 1,
                         "CREATE TABLE LaterTable (a INTEGER); INSERT INTO NoSuchTable VALUES (1);"});
        QStringList defsBefore, before;
        RawDatabase raw(m_path);
        fillEveryTable(raw, 1);
        const Columns columns = columnsOf(raw);
        defsBefore = definitions(raw);
        before = rows(raw, columns);

        try {
            SchemaUpgrade::Upgrade(raw.db(), m_path, steps);
            QFAIL("the failing step went unnoticed");
        } catch (const TwError &e) {
            QVERIFY2(e.description().contains(QStringLiteral("NoSuchTable")), qPrintable(e.description()));
            QVERIFY2(e.description().contains(QStringLiteral("left as it was")), qPrintable(e.description()));
            QVERIFY2(e.description().contains(SchemaUpgrade::BackupPath(m_path, 1)), qPrintable(e.description()));
        }
        QCOMPARE(SchemaUpgrade::Version(raw.db()), 1);
        QCOMPARE(definitions(raw), defsBefore);
        QCOMPARE(rows(raw, columns), before);
        RawDatabase backup(SchemaUpgrade::BackupPath(m_path, 1));
        QCOMPARE(rows(backup, columns), before);
    }
};

TW_TEST_MAIN_GUI(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
