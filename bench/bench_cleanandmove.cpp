// Times the merge of staged web leads on a database that already holds many leads, for a
// small and a large batch, so the cost per lead can be seen not to grow with the batch.
// Usage: bench_cleanandmove [--mode=N] [existing leads] [batch sizes...]
// (defaults: mode 2, assignment by rule; 100000 existing leads; batches of 1000 and 10000)

#include "engineconnection.h"
#include "mailutil.h"
#include "recordstore.h"
#include "transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const char *const kSurnames[] = {"Smith", "Jones", "Brown", "Taylor", "Wilson", "Davies", "Evans", "Thomas", "Roberts",
                                 "Johnson", "O'Neil", "Walker", "Wright", "Robinson", "Thompson", "White", "Hughes",
                                 "Edwards", "Green", "Hall"};
const char *const kStates[] = {"NV", "CA", "OR", "WA", "TX", "NY"};

QSqlDatabase db()
{
    return EngineConnection::GetConnection();
}

qint64 scalar(const QString &sql)
{
    QSqlQuery q = RecordStore::Select(db(), sql, {}, QStringLiteral("bench"));
    return q.next() ? q.value(0).toLongLong() : 0;
}

void exec(const QString &sql, const QVariantList &binds = {})
{
    RecordStore::Execute(db(), sql, binds, QStringLiteral("bench"));
}

QString surname(int i)
{
    return QString::fromLatin1(kSurnames[i % 20]) + QString::number(i / 20 % 2000);
}

// Settings, reps, two rules and three custom fields, as an installation that assigns by
// rule would have them.
void seedConfiguration(int mode)
{
    exec(QStringLiteral("INSERT INTO GeneralInfo (autoassign) VALUES (?)"), {mode});
    for (int r = 0; r < 4; ++r)
        exec(QStringLiteral("INSERT INTO Rep (firstname, lastname, email) VALUES (?, ?, ?)"),
             {QStringLiteral("Rep%1").arg(r), QStringLiteral("Seller"), QStringLiteral("rep%1@example.com").arg(r)});
    const qint64 firstRep = scalar(QStringLiteral("SELECT MIN(repid) FROM Rep WHERE issystem = 0"));
    exec(QStringLiteral("INSERT INTO AutoAssignments (description, columnvalue, columnname, tablename, operator) VALUES "
                        "('Widgets', 'widgets', 'Product', 'LeadCustomColumns', 'Equals'), "
                        "('West', 'NV;CA;OR', 'State', 'Lead', 'Equals')"));
    for (int r = 0; r < 4; ++r)
        exec(QStringLiteral("INSERT INTO Autoreps (autoassignid, repid) VALUES (?, ?)"), {1 + r / 2, firstRep + r});
    exec(QStringLiteral("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) VALUES "
                        "('Product', '1', 1), ('Budget', '1', 1), ('Comments', '1', 1)"));
}

void seedLeads(int count)
{
    Transaction tx(db());
    QSqlQuery q(db());
    q.prepare(QStringLiteral("INSERT INTO Lead (fname, lname, address1, city, state, zip, email, repid) "
                             "VALUES (?, ?, ?, 'Springfield', ?, '12345', ?, 1)"));
    for (int i = 0; i < count; ++i) {
        q.bindValue(0, QStringLiteral("First%1").arg(i));
        q.bindValue(1, surname(i));
        q.bindValue(2, QStringLiteral("%1 Main St").arg(i));
        q.bindValue(3, QString::fromLatin1(kStates[i % 6]));
        q.bindValue(4, QStringLiteral("lead%1@example.com").arg(i));
        q.exec();
    }
    tx.commit();
}

// Stages a batch: two thirds new people, one third duplicates (of existing leads by name and
// address, of existing leads by e-mail, or of the lead staged just before), each lead with
// three custom values.
int stageBatch(int size, int existing, const QString &tag)
{
    Transaction tx(db());
    QSqlQuery lead(db()), custom(db());
    lead.prepare(QStringLiteral("INSERT INTO LEADTemp (fname, lname, address1, city, state, zip, email, leadcode, "
                                "reserved2, repid) VALUES (?, ?, ?, 'Reno', ?, '89501', ?, 'Web', 'Web Lead', 1)"));
    custom.prepare(QStringLiteral("INSERT INTO customdatatemp (customdata, leadcustomid, leadid) VALUES (?, ?, ?)"));
    int duplicates = 0;
    for (int i = 0; i < size; ++i) {
        QString first = QStringLiteral("New%1%2").arg(tag).arg(i), last = surname(i),
                address = QStringLiteral("%1 Bay Rd").arg(i), email = QStringLiteral("new%1%2@example.com").arg(tag).arg(i);
        if (i % 3 == 2) {
            ++duplicates;
            const int old = (i * 7919) % existing;
            switch (i / 3 % 3) {
            case 0: // by name and address, in other case
                first = QStringLiteral("FIRST%1").arg(old);
                last = surname(old).toUpper();
                address = QStringLiteral("%1 main st").arg(old);
                break;
            case 1: // by e-mail
                email = QStringLiteral("Lead%1@Example.com").arg(old);
                break;
            default: // the lead staged just before, again
                first = QStringLiteral("New%1%2").arg(tag).arg(i - 1);
                last = surname(i - 1);
                address = QStringLiteral("%1 Bay Rd").arg(i - 1);
                email = QStringLiteral("new%1%2@example.com").arg(tag).arg(i - 1);
                break;
            }
        }
        lead.bindValue(0, first);
        lead.bindValue(1, last);
        lead.bindValue(2, address);
        lead.bindValue(3, QString::fromLatin1(kStates[i % 6]));
        lead.bindValue(4, email);
        lead.exec();
        const qint64 stagedId = lead.lastInsertId().toLongLong();
        const QStringList values{i % 2 ? QStringLiteral("widgets") : QStringLiteral("gadgets"),
                                 QStringLiteral("%1000").arg(i % 50), QStringLiteral("Call after 5, it's urgent")};
        for (int f = 0; f < 3; ++f) {
            custom.bindValue(0, values.at(f));
            custom.bindValue(1, f + 1);
            custom.bindValue(2, stagedId);
            custom.exec();
        }
    }
    tx.commit();
    return duplicates;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    int mode = 2;
    if (args.size() > 1 && args.at(1).startsWith(QLatin1String("--mode=")))
        mode = args.takeAt(1).mid(7).toInt();
    const int existing = args.size() > 1 ? args.at(1).toInt() : 100000;
    QList<int> batches;
    for (int i = 2; i < args.size(); ++i)
        batches << args.at(i).toInt();
    if (batches.isEmpty())
        batches = {1000, 10000};

    QTemporaryDir dir;
    MailUtil engine;
    engine.SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + dir.filePath(QStringLiteral("bench.db")));
    seedConfiguration(mode);
    QElapsedTimer seedTimer;
    seedTimer.start();
    seedLeads(existing);
    std::printf("database: %lld leads (seeded in %.1f s), assignment mode %d (0 none, 1 global limit, 2 rules)\n",
                scalar(QStringLiteral("SELECT COUNT(*) FROM Lead")), seedTimer.elapsed() / 1000.0, mode);

    int run = 0;
    bool ok = true;
    for (const int size : batches) {
        const qint64 before = scalar(QStringLiteral("SELECT COUNT(*) FROM Lead"));
        const int duplicates = stageBatch(size, existing, QStringLiteral("r%1x").arg(++run));
        QElapsedTimer timer;
        timer.start();
        engine.CleanandMove();
        const double seconds = timer.nsecsElapsed() / 1e9;
        const qint64 added = scalar(QStringLiteral("SELECT COUNT(*) FROM Lead")) - before;
        const qint64 left = scalar(QStringLiteral("SELECT COUNT(*) FROM LEADTemp"));
        const qint64 errors = scalar(QStringLiteral("SELECT COUNT(*) FROM maillog WHERE iserr <> 0"));
        const qint64 queued = scalar(QStringLiteral("SELECT COUNT(*) FROM OutboundLeadQueue"));
        std::printf("staged %6d (%d duplicates): %6.2f s, %8.0f staged leads/s, %.3f ms per lead; "
                    "%lld new leads, %lld queued for reps so far, %lld left staged, %lld errors\n",
                    size, duplicates, seconds, size / seconds, seconds * 1000.0 / size, added, queued, left, errors);
        ok = ok && left == 0 && errors == 0 && added == size - duplicates;
    }
    std::printf(ok ? "results checked: every staged lead merged or dropped as a duplicate\n"
                   : "RESULTS WRONG: see the counts above\n");
    EngineConnection::CloseConnection();
    return ok ? 0 : 1;
}
