// The text-file folder monitor and the engine's lead records: which files a scan takes,
// what a line stages, a file staged whole or not at all, and a lead exported as XML and
// imported back.

#include "engineconnection.h"
#include "filemon.h"
#include "installsettings.h"
#include "recordstore.h"
#include "templeads.h"
#include "testsupport.h"
#include "twerror.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using namespace Engine;

namespace {
// Prepares data on the engine's own connection; the binds fill the question marks in order.
void exec(const QString &sql, const QVariantList &binds = {})
{
    RecordStore::Execute(EngineConnection::GetConnection(), sql, binds, QStringLiteral("test"));
}

// Gives the first column of the first row. Without a row the result is an invalid QVariant, which
// toInt() and toLongLong() turn into 0.
QVariant value(const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(), sql, binds, QStringLiteral("test"));
    return q.next() ? q.value(0) : QVariant();
}

// Turns each row into one string with its cells joined by '|', so a whole result compares with a
// list. NULL and an empty text look the same here; a query that must tell them apart has to do so
// in its SQL.
QStringList rows(const QString &sql)
{
    QStringList out;
    QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(), sql, {}, QStringLiteral("test"));
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Writes the bytes as given: without the Text flag no line end is translated, which the CRLF and
// LF cases rely on. The file is closed when f goes out of scope, so a scan that follows sees the
// full content.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// Moves the engine to an empty database holding just the GeneralInfo row. init() uses it before
// each test, and leadXmlReadsBackOnce() uses it midway to import into a database that has never
// seen the lead.
void useFreshDatabase()
{
    // The old connection must be closed before the insert below, which would otherwise go into the
    // previous file.
    EngineConnection::CloseConnection();
    EngineConnection::SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + TestSupport::FreshDatabase());
    exec(QStringLiteral("INSERT INTO GeneralInfo (accesscode, userfromaddress) VALUES "
                        "('ABCDEF0123456789ABCDEF0123456789', 'owner@us.example')"));
}
} // namespace

// The watched folder lives as long as the test object and is shared by the tests, so init() has to
// empty it along with the archive folder and the database.
class TestFileMon : public QObject
{
    Q_OBJECT
    QTemporaryDir m_watched;
    // Id of the map that init() adds; lineToStagedValues() ties its campaign rule to it.
    long m_map = 0;

    // Adds a folder map with its column pairs and returns its id. The folder is stored as
    // "/path/;", the form that WatchedFolder() cuts back to "/path".
    long addMap(const QString &folder, const QString &searchOn = QStringLiteral("COMMA"),
                const QString &leadCode = QStringLiteral("Trade Show"))
    {
        exec(QStringLiteral("INSERT INTO ImportMap (mapname, searchon, searchfortext, maptype, autosearch, leadcode) "
                            "VALUES ('Folder', ?, ?, 3, 1, ?)"),
             {searchOn, folder + QStringLiteral("/;"), leadCode});
        // The highest id is the row just inserted, since nothing else adds maps in between.
        const long id = long(value(QStringLiteral("SELECT MAX(mapid) FROM ImportMap")).toLongLong());
        // Pairs a heading in the file with its destination. Budget is no field of the lead but the
        // custom column made in init(), so its values are staged in customdatatemp rather than
        // LEADTemp.
        for (const auto &[source, dest] : QList<std::pair<QString, QString>>{
                 {"First", "fname"}, {"Last", "lname"}, {"Email", "email"}, {"Budget", "Budget"}})
            exec(QStringLiteral("INSERT INTO ImportMapColumns (importmapid, sourcecolname, destcolname) VALUES (?, ?, ?)"),
                 {qint64(id), source, dest});
        return id;
    }

    // The full path is also the form in which TextImportFiles remembers a file, so tests use it
    // for both.
    QString watched(const QString &name) const { return m_watched.filePath(name); }

private slots:
    void init()
    {
        useFreshDatabase();
        // removeRecursively() deletes the folder itself as well, hence the mkpath() that follows.
        QDir(m_watched.path()).removeRecursively();
        QDir().mkpath(m_watched.path());
        // The archive folder does not change with the database. Files left in it would appear in
        // the listings and push new ones to names such as "a (1).csv".
        QDir(FileMon::OldFileFolder()).removeRecursively();
        // The first custom column of a fresh database gets id 1, which leadXmlReadsBackOnce()
        // relies on when it inserts custom data.
        exec(QStringLiteral("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) VALUES ('Budget', '1', 1)"));
        m_map = addMap(m_watched.path());
    }

    void watchedFolder_data()
    {
        QTest::addColumn<QString>("searchForText");
        QTest::addColumn<QString>("folder");
        QTest::newRow("separator and semicolon") << "/srv/leads/;" << "/srv/leads";
        QTest::newRow("semicolon only") << "/srv/leads;" << "/srv/leads";
        // Written with C++ escapes: the stored text is C:\Leads\; and both the semicolon and the
        // final backslash must go.
        QTest::newRow("backslash") << "C:\\Leads\\;" << "C:\\Leads";
    }

    void watchedFolder()
    {
        QFETCH(QString, searchForText);
        QFETCH(QString, folder);
        QCOMPARE(FileMon::WatchedFolder(searchForText), folder);
    }

    void scanTakesTextFilesOnce()
    {
        // Budget is quoted, so its comma belongs to the value and "5,000" is staged whole.
        write(watched("a.csv"), "First,Last,Email,Budget\r\njohn,SMITH,JOHN@EXAMPLE.COM,\"5,000\"\r\n");
        write(watched("b.txt"), "First,Last,Email\nann,lee,ann@example.com\n");
        write(watched("c.xls"), "First,Last\nnot,taken\n");
        write(watched("d.csv"), "First,Last\nbefore,taken\n");
        // d.csv is already noted as taken, so the scan must pass it by although its extension
        // fits.
        exec(QStringLiteral("INSERT INTO TextImportFiles (filename) VALUES (?)"), {watched("d.csv")});

        FileMon().ScanFolders();
        // Names are recased (john to John, SMITH to Smith) while the address keeps its capitals.
        // Fields the file does not supply get their defaults.
        QCOMPARE(rows(QStringLiteral("SELECT fname, lname, email, regioncode, currstate, reserved2, statusid, leadcode "
                                     "FROM LEADTemp ORDER BY leadid")),
                 (QStringList{"John|Smith|JOHN@EXAMPLE.COM| -Unknown-| -Unknown-|Text Import|- New -|Trade Show",
                              "Ann|Lee|ann@example.com| -Unknown-| -Unknown-|Text Import|- New -|Trade Show"}));
        // One row, not two: b.txt has no Budget column, so Ann's lead has no custom value.
        QCOMPARE(rows(QStringLiteral("SELECT customdata FROM customdatatemp")), QStringList{"5,000"});
        QCOMPARE(QDir(FileMon::OldFileFolder()).entryList(QDir::Files), (QStringList{"a.csv", "b.txt"}));
        QCOMPARE(QDir(m_watched.path()).entryList(QDir::Files), (QStringList{"c.xls", "d.csv"}));
        // The two files taken now and d.csv, noted beforehand.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TextImportFiles")).toInt(), 3);

        // A second pass on a new connection stages nothing; a file put back under a taken
        // path stays where it is; one of a new name is archived under a free name.
        EngineConnection::CloseConnection();
        write(watched("a.csv"), "First,Last\nagain,again\n");
        QDir().mkpath(m_watched.filePath("sub"));
        FileMon().ScanFolders();
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM LEADTemp")).toInt(), 2);
        QVERIFY(QFile::exists(watched("a.csv")));
        // Forgetting the path makes a.csv new again. It is then taken, and as the archive already
        // holds an a.csv it goes in as "a (1).csv", which sorts first because a blank comes before
        // a dot.
        exec(QStringLiteral("DELETE FROM TextImportFiles WHERE filename = ?"), {watched("a.csv")});
        FileMon().ScanFolders();
        QCOMPARE(QDir(FileMon::OldFileFolder()).entryList(QDir::Files), (QStringList{"a (1).csv", "a.csv", "b.txt"}));
    }

    void failingLineLeavesTheFileWhole()
    {
        // The trigger lets two lines in and refuses the third, so the count of 0 below proves that
        // rows already inserted are taken back with the rest of the file.
        exec(QStringLiteral("CREATE TRIGGER refuse_third BEFORE INSERT ON LEADTemp WHEN NEW.lname = 'Third' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        write(watched("leads.csv"), "First,Last\na,First\nb,Second\nc,Third\n");
        FileMon().ScanFolders();
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM LEADTemp")).toInt(), 0);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TextImportFiles")).toInt(), 0);
        QVERIFY(QFile::exists(watched("leads.csv")));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM maillog WHERE iserr <> 0 AND action LIKE ?"),
                       {QStringLiteral("%leads.csv%")})
                     .toInt(),
                 1);
        // The failed file was neither moved nor noted in TextImportFiles, so the next scan takes
        // it again and stages its three lines.
        exec(QStringLiteral("DROP TRIGGER refuse_third"));
        FileMon().ScanFolders();
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM LEADTemp")).toInt(), 3);
        QVERIFY(!QFile::exists(watched("leads.csv")));
    }

    // A file the reader refuses stages nothing and stays, its reason in the mail log.
    void malformedFileStaysWithItsReason()
    {
        write(watched("open.csv"), "First,Last\na,First\n\"b,Second\nc,Third\n");
        FileMon().ScanFolders();
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM LEADTemp")).toInt(), 0);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TextImportFiles")).toInt(), 0);
        QVERIFY(QFile::exists(watched("open.csv")));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM maillog WHERE iserr <> 0 AND action LIKE ?"),
                       {QStringLiteral("%open.csv%line 3 %never closed%")})
                     .toInt(),
                 1);
    }

    // An empty file is neither moved nor noted as taken, so a later scan is free to take it once
    // it has content.
    void emptyFileWaits()
    {
        write(watched("empty.csv"), "");
        FileMon().ScanFolders();
        QVERIFY(QFile::exists(watched("empty.csv")));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TextImportFiles")).toInt(), 0);
    }

    // Each expected string reads first name, last name, email, campaign, Budget, in the order of
    // the query in lineToStagedValues().
    void lineToStagedValues_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("leadCode");
        QTest::addColumn<QStringList>("staged");
        const QByteArray head = "First,Last,Email,Budget\r\n";
        // The apostrophe goes from o'brien; "50% * 2" loses its % and *, leaving two blanks; the
        // doubled quotes stand for real ones, which are dropped too. The empty Budget is staged as
        // a single blank.
        QTest::newRow("cleaning") << head + "o'brien,50% * 2,\"\"\"x\"\"\",\r\n" << "Trade Show"
                                  << QStringList{"Obrien|50  2|x|Trade Show| "};
        QTest::newRow("quoted comma stays one value") << head + "\"Smith, J\",doe,a@b.c,1\r\n" << "Trade Show"
                                                      << QStringList{"Smith, J|Doe|a@b.c|Trade Show|1"};
        // The values e and f have no heading and are dropped. The line with x alone is still
        // staged, its missing values empty.
        QTest::newRow("too many and too few values") << head + "a,b,c,d,e,f\r\nx\r\n" << "Trade Show"
                                                     << QStringList{"A|B|c|Trade Show|d", "X|||Trade Show|"};
        // The byte order mark must be cut off, or the first heading would not match "First" and
        // the first name would be lost.
        QTest::newRow("LF, BOM and windows-1252 read alike")
            << QByteArray("\xEF\xBB\xBF") + "First,Last\nJos\xC3\xA9,x\n" << "Trade Show"
            << QStringList{QStringLiteral("José|X||Trade Show|")};
        // A lone E9 byte followed by a comma is not valid UTF-8, so the file has to be read as
        // windows-1252, where it is é.
        QTest::newRow("windows-1252") << QByteArray("First,Last\r\nJos\xE9,x\r\n") << "Trade Show"
                                      << QStringList{QStringLiteral("José|X||Trade Show|")};
        // A CRLF becomes one blank, not two, and a lone line feed becomes one as well.
        QTest::newRow("line breaks in lead values become blanks, a custom value keeps its lines")
            << head + "\"Ann\r\nMarie\",doe,\"a@b.c\nBcc: x@y.z\",\"Big\rBudget\"\r\n" << "Trade Show"
            << QStringList{"Ann Marie|Doe|a@b.c Bcc: x@y.z|Trade Show|Big\rBudget"};
        // The rule added in the test asks for Budget 'Big': "big" meets it whatever its case and
        // gets the rule's campaign, while "small" meets no rule and keeps the map's own text.
        QTest::newRow("custom campaign by rule") << head + "a,b,c,big\r\na,b,c,small\r\n" << "-- Custom --"
                                                 << QStringList{"A|B|c|Big Budget|big", "A|B|c|-- Custom --|small"};
    }

    void lineToStagedValues()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, leadCode);
        QFETCH(QStringList, staged);
        exec(QStringLiteral("UPDATE ImportMap SET leadcode = ?"), {leadCode});
        // One condition is filled in; the unused columns and operators hold a single blank.
        exec(QStringLiteral("INSERT INTO leadimportrules (mapid, leadcode, col1, val1, op1, col2, val2, op2, col3, val3) "
                            "VALUES (?, 'Big Budget', 'Budget', 'Big', ' ', ' ', ' ', ' ', ' ', ' ')"),
             {qint64(m_map)});
        write(watched("line.csv"), file);
        FileMon().ScanFolders();
        // The custom value comes from a subquery so that a lead without one still gives a row,
        // with an empty last cell.
        QCOMPARE(rows(QStringLiteral("SELECT t.fname, t.lname, COALESCE(t.email, ''), t.leadcode, "
                                     "COALESCE((SELECT customdata FROM customdatatemp c WHERE c.leadid = t.leadid), '') "
                                     "FROM LEADTemp t ORDER BY t.leadid")),
                 staged);
    }

    void leadXmlReadsBackOnce()
    {
        exec(QStringLiteral("INSERT INTO Lead (fname, lname, city, trackingid) VALUES ('Ann', 'Lee', 'Leeds', 'ABC123')"));
        const qint64 leadId = value(QStringLiteral("SELECT MAX(leadid) FROM Lead")).toLongLong();
        // The ampersand and angle brackets would break the XML if they were not escaped on export
        // and restored on import.
        exec(QStringLiteral("INSERT INTO customdata (customdata, leadcustomid, leadid) VALUES ('Big & <bold>', 1, ?)"), {leadId});
        exec(QStringLiteral("INSERT INTO LeadNotes (notes, leadid) VALUES ('Called', ?)"), {leadId});
        const QString xml = TempLeads().GetLeadXML(leadId);
        QVERIFY(xml.contains(QLatin1String("LeadCustomData")));
        // An id without a lead gives an empty text, not an error.
        QVERIFY(TempLeads().GetLeadXML(leadId + 100).isEmpty());

        // The new database has no Budget column, as init() adds that separately. The import must
        // create it from the XML for the join below to find the value.
        useFreshDatabase();
        TempLeads().UpdateDisconnectedRS(xml);
        // Importing the same text again must not add a second lead.
        TempLeads().UpdateDisconnectedRS(xml);
        QCOMPARE(rows(QStringLiteral("SELECT fname, lname, city, trackingid FROM Lead")), QStringList{"Ann|Lee|Leeds|ABC123"});
        QCOMPARE(rows(QStringLiteral("SELECT c.columnname, d.customdata FROM customdata d "
                                     "JOIN LeadCustomColumns c ON c.leadcustomid = d.leadcustomid")),
                 QStringList{"Budget|Big & <bold>"});
        QVERIFY_THROWS_EXCEPTION(TwError, TempLeads().UpdateDisconnectedRS(QStringLiteral("<Leads><Lead>")));
    }

    void leadRecord()
    {
        // The values go in by position: "A", "C" and "B" are first, last and middle name, and
        // FullName() puts them in reading order.
        auto lead = TempLeads().Create(QVariant(), QVariant(), QVariant(), "Leeds", "Acme", QVariant(), QVariant(),
                                       QDateTime(), QDateTime(), "a@b.c", QVariant(), "A", QVariant(), "", 0, 7, "C",
                                       "B", "  ", QVariant(), QVariant(), 12, QVariant(), QVariant(), 1, true);
        QCOMPARE(lead->FullName(), QStringLiteral("A B C"));
        QVERIFY(lead->LeadID > 0);
        QCOMPARE(lead->RegionCode, QStringLiteral("Unidentified"));
        // Fields left out are stored as defaults: a blank address, the region Unidentified, the
        // campaign Unknown. The tracking id is made on the way, 32 characters long.
        QCOMPARE(rows(QStringLiteral("SELECT fname, address1, leadtype, statusid, regioncode, leadcode, length(trackingid) FROM Lead")),
                 QStringList{"A| |1|12|Unidentified|Unknown|32"});
        TempLead gone;
        // No row has this id. Save() must then report 0 and leave LeadID alone instead of adding a
        // lead.
        gone.LeadID = lead->LeadID + 50;
        QCOMPARE(gone.Save(), 0);
        QCOMPARE(gone.LeadID, lead->LeadID + 50);
    }
};

TW_TEST_MAIN_CORE(TestFileMon)
#include "tst_filemon.moc"
