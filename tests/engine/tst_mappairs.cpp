// An import map's column pairs read the same way by every intake: the web-lead parser, the
// text-file folder monitor and the program's map records behind the text import. A map
// holding one label twice (in any case) is refused by each with the duplicate-key error,
// and nothing is taken from it.

#include "engineconnection.h"
#include "filemon.h"
#include "importmapcolumns.h"
#include "recordstore.h"
#include "testsupport.h"
#include "twerror.h"
#include "webleadparser.h"

#include <QtTest>

namespace {
void exec(const QString &sql, const QVariantList &binds = {})
{
    RecordStore::Execute(EngineConnection::GetConnection(), sql, binds, QStringLiteral("test"));
}

qint64 count(const QString &table)
{
    return TestSupport::Value(EngineConnection::GetConnection(), QStringLiteral("SELECT COUNT(*) FROM ") + table, {})
        .toLongLong();
}

using Pairs = QList<std::pair<QString, QString>>;

long addMap(const Pairs &pairs)
{
    exec(QStringLiteral("INSERT INTO ImportMap (mapname, searchon, searchfortext, maptype, leadcode) "
                        "VALUES ('Map', 'Subject:', 'x;', 1, 'Web')"));
    const long id = long(TestSupport::Value(EngineConnection::GetConnection(),
                                            QStringLiteral("SELECT MAX(mapid) FROM ImportMap"), {})
                             .toLongLong());
    for (const auto &[source, dest] : pairs)
        exec(QStringLiteral("INSERT INTO ImportMapColumns (importmapid, sourcecolname, destcolname) VALUES (?, ?, ?)"),
             {qint64(id), source, dest});
    return id;
}

// Reads one lead (first name Ann, last name Lee) through the map by the given path; returns
// how many leads (or, for the map records, pairs) it took.
qint64 readThrough(const QString &path, long mapId)
{
    if (path == QLatin1String("web lead")) {
        Engine::ProcessWebLead(QStringLiteral("Prénom: ann\r\nLast: lee\r\n"), mapId, QStringLiteral("Web"), QString());
        return count(QStringLiteral("LEADTemp"));
    }
    if (path == QLatin1String("folder monitor")) {
        Engine::ColHeaders headers;
        headers.Add(0, QStringLiteral("Prénom"), QStringLiteral("0"));
        headers.Add(1, QStringLiteral("Last"), QStringLiteral("1"));
        Engine::FileMon().Parse({QStringLiteral("ann"), QStringLiteral("lee")}, mapId, QStringLiteral("Web"), headers);
        return count(QStringLiteral("LEADTemp"));
    }
    Importmapcolumns stored;
    stored.Load(Importmapcolumns::PairsOfMap, {qint64(mapId)});
    return stored.Count();
}
} // namespace

class TestMapPairs : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        EngineConnection::CloseConnection();
        EngineConnection::SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + TestSupport::FreshDatabase());
        exec(QStringLiteral("INSERT INTO GeneralInfo (accesscode, userfromaddress) VALUES "
                            "('ABCDEF0123456789ABCDEF0123456789', 'owner@us.example')"));
    }

    void repeatedLabel_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Pairs>("pairs");
        QTest::addColumn<int>("error");
        QTest::addColumn<qint64>("taken");

        // The database keeps one pair per label without regard to the case of ASCII letters
        // only; a label differing in the case of another letter passes it and is still the
        // same label to every intake. The repeat comes last, after the pairs a lead needs.
        const Pairs plain{{"Prénom", "fname"}, {"Last", "lname"}};
        const Pairs repeated{{"Prénom", "fname"}, {"Last", "lname"}, {"PRÉNOM", "email"}};
        const Pairs repeatedNoDestination{{"Prénom", "fname"}, {"Last", "lname"}, {"prÉnom", ""}};
        for (const char *path : {"web lead", "folder monitor", "map records"}) {
            // One lead staged; the map records hold both pairs.
            const qint64 once = QByteArray(path) == "map records" ? 2 : 1;
            QTest::addRow("%s, each label once", path) << path << plain << 0 << once;
            QTest::addRow("%s, label repeated", path) << path << repeated << int(TwErr::DuplicateKey) << qint64(0);
            QTest::addRow("%s, repeat without destination", path)
                << path << repeatedNoDestination << int(TwErr::DuplicateKey) << qint64(0);
        }
    }

    void repeatedLabel()
    {
        QFETCH(QString, path);
        QFETCH(Pairs, pairs);
        QFETCH(int, error);
        QFETCH(qint64, taken);

        const long mapId = addMap(pairs);
        int raised = 0;
        qint64 took = 0;
        try {
            took = readThrough(path, mapId);
        } catch (const TwError &e) {
            raised = e.number();
        }
        QCOMPARE(raised, error);
        if (error != 0)
            QCOMPARE(count(QStringLiteral("LEADTemp")), 0);
        else
            QCOMPARE(took, taken);
    }
};

QTEST_GUILESS_MAIN(TestMapPairs)
#include "tst_mappairs.moc"
