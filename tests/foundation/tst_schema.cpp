// The schema of a new database: the column orders code reads by position, the staging
// table that mirrors Lead, the seed rows, and what renames and deletes carry with them.

#include "databaseconnection.h"
#include "modconnection.h"
#include "recordstore.h"
#include "testsupport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QtTest>

using RecordStore::Execute;

namespace {
// First column of the first row, or -1 when there is no row. A NULL reads as 0, so a missing row
// and an empty value stay apart, and a count is never -1.
qint64 scalar(const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q = RecordStore::Select(GetConnection(), sql, binds, QStringLiteral("test"));
    return q.next() ? q.value(0).toLongLong() : -1;
}
// Gives an empty string both for no row and for NULL, so it suits only checks that expect some
// text.
QString text(const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q = RecordStore::Select(GetConnection(), sql, binds, QStringLiteral("test"));
    return q.next() ? q.value(0).toString() : QString();
}
} // namespace

// Every test starts from a newly made database and looks at it through plain SQL, so what is
// checked is the schema itself: its column order, defaults, seed rows and the way its tables
// follow or block each other's changes. No test relies on rows left by another.
class TestSchema : public QObject
{
    Q_OBJECT
private slots:
    // Called for each data row too, so every table in columnOrder is checked against its own new
    // database.
    void init() { TestSupport::FreshDatabase(); }

    // Each row holds a table's full column list in order, joined by commas without blanks. Adding,
    // moving or respelling a column fails its row, and code that reads this table by position has
    // to be changed together with the list.
    void columnOrder_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        QTest::newRow("Lead") << "Lead"
            << "leadid,fname,lname,mi,dob,social,address1,address2,city,state,zip,hphone,wphone,fax,cell,email,"
               "ownercode,leadtype,datein,statusid,regioncode,leadcode,county,country,repid,reserved2,hasnotes,"
               "hasfollowups,readlead,deleted,substate,datesold,issystem,dateassigned,soldprice,issold,trackingid,"
               "owneremail,currstate,notifyonly";
        QTest::newRow("Rep") << "Rep"
            << "repid,lastname,firstname,middle,inactive,email,fax,hphone,wphone,hastw,issystem,manager,username,pwd,srvrole";
        QTest::newRow("ImportMap") << "ImportMap"
            << "mapid,Mapname,Rowdelim,Coldelim,autosearch,searchon,searchfortext,Ignorefirstrow,Lasttextfilename,"
               "maptype,inactive,leadcode,olfolder,leadformat";
        QTest::newRow("ImportMapColumns") << "ImportMapColumns" << "Importmapcolumnid,importmapid,sourcecolname,destcolname";
        QTest::newRow("leadimportrules") << "leadimportrules" << "id,leadcode,mapid,col1,val1,col2,val2,col3,val3,op1,op2";
        QTest::newRow("AutoAssignments") << "AutoAssignments"
            << "autoassignid,description,columnvalue,regioncode,columnname,tablename,operator,excolname,excolvalue,"
               "excoloperator,extable";
        QTest::newRow("Autoreps") << "Autoreps" << "repassignid,autoassignid,repid,noassigns";
        QTest::newRow("LeadAssignments") << "LeadAssignments" << "leadassignmntid,repid,leadevent,action,leadeventid";
        QTest::newRow("EmailTemplate") << "EmailTemplate" << "emailtemplateid,emailtemplate,templatedesc";
        QTest::newRow("OutboundLeadQueue") << "OutboundLeadQueue"
            << "outboundleadid,leadid,origdate,sendtomanager,repid,subtype,transid,attempts,recipientsemail,"
               "inprogress,recipienthastw,lastsubmission,reqrecpt,status,receipt";
        QTest::newRow("OutboundNoteQueue") << "OutboundNoteQueue"
            << "outboundnoteid,leadtrackingid,noteid,sendto,leadid,status,attempts,lastsubmission,inprogress";
        QTest::newRow("LeadNotes") << "LeadNotes" << "leadnoteid,notes,notedate,leadid,notetype,notecode";
        QTest::newRow("customdata") << "customdata" << "customdataid,customdata,leadcustomid,leadid";
        // Same columns in the same order as customdata above, so the two lists have to be changed
        // together.
        QTest::newRow("customdatatemp") << "customdatatemp" << "customdataid,customdata,leadcustomid,leadid";
        QTest::newRow("LeadCustomColumns") << "LeadCustomColumns" << "leadcustomid,columnname,columntype,leadtypeid";
        QTest::newRow("state") << "state" << "statename,issystemtype";
        QTest::newRow("Status") << "Status" << "statusdescription,is_systemtype";
        QTest::newRow("RegionCode") << "RegionCode" << "regioncode,is_systemtype";
        QTest::newRow("LeadType") << "LeadType" << "leadtype,leadtypename";
    }

    void columnOrder()
    {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        // One string comparison covers names, order, number and letter case at once, which is why
        // mixed spellings such as Importmapcolumnid are kept in the expected lists.
        QCOMPARE(DatabaseConnection::TableColumns(GetConnection(), table).join(QLatin1Char(',')), columns);
    }

    void stagingMirrorsLead()
    {
        // The merge copies staged rows into Lead column for column.
        const auto info = [](const QString &table) {
            QStringList rows;
            QSqlQuery q = RecordStore::Select(GetConnection(),
                QStringLiteral("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?) ORDER BY cid"),
                {table}, QStringLiteral("test"));
            // Each column becomes name|type|notnull|default. A column with no default has NULL
            // there, which reads as empty text, so its entry ends in a bar and differs from one
            // that has a default.
            while (q.next())
                rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.join(QLatin1Char('|'));
            return rows;
        };
        const QStringList lead = info(QStringLiteral("Lead"));
        const QStringList staged = info(QStringLiteral("LEADTemp"));
        // The staging table must begin with exactly the columns of Lead, including types and
        // defaults. If it has fewer, mid() returns a shorter list and the comparison fails as
        // well.
        QCOMPARE(staged.mid(0, lead.size()), lead);
        // Two more columns follow the mirrored ones. A new column in Lead therefore has to go into
        // LEADTemp before those two, not at its end.
        QCOMPARE(staged.size(), lead.size() + 2);
    }

    // The rows are looked up by their exact text, and scalar() gives -1 for one that is missing,
    // so a lost seed row and one not marked as a system row both fail.
    void seedRows()
    {
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Rep WHERE issystem<>0")), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT is_systemtype FROM Status WHERE statusdescription=?"), {QStringLiteral("- New -")}), 1);
        // The blank before the first dash is part of the stored value; the column default of Lead
        // checked below uses the same spelling.
        QCOMPARE(scalar(QStringLiteral("SELECT is_systemtype FROM RegionCode WHERE regioncode=?"), {QStringLiteral(" -Unknown-")}), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT is_systemtype FROM LeadCampaign WHERE leadcode=?"), {QStringLiteral("-- Custom --")}), 1);
        // Only the presence of templates and deletion codes is required, so their number may
        // change without touching this test.
        QVERIFY(scalar(QStringLiteral("SELECT COUNT(*) FROM EmailTemplate")) > 0);
        QVERIFY(scalar(QStringLiteral("SELECT COUNT(*) FROM deletioncodes")) > 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM GeneralInfo")), 0);
    }

    // Enters a lead with nothing but a first name and checks that the schema fills in the rest, so
    // an insert that leaves these columns out still gives a complete lead.
    void leadDefaultsNeedNoValues()
    {
        Execute(GetConnection(), QStringLiteral("INSERT INTO Lead (fname) VALUES (?)"), {QStringLiteral("Ann")}, "t");
        QSqlQuery q = RecordStore::Select(GetConnection(),
            QStringLiteral("SELECT statusid, regioncode, trackingid, deleted, datein FROM Lead"), {}, "t");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("- New -"));
        QCOMPARE(q.value(1).toString(), QStringLiteral(" -Unknown-"));
        // The default must produce 32 upper-case hex digits without dashes or braces; a lower-case
        // id would fail.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(q.value(2).toString()).hasMatch());
        QCOMPARE(q.value(3).toInt(), 0);
        // The default entry date has to be in a form that RecordStore::Date can read back, not
        // merely be present.
        QVERIFY(RecordStore::Date(q.value(4)).isValid());
    }

    // Builds one chain of region, campaign, cost, import map, rule and lead, renames the parent
    // rows, then reads the children. The children are never updated directly, so each new name
    // found in them was carried there by the database.
    void renamesCarryLeadsAndConfiguration()
    {
        Execute(GetConnection(), QStringLiteral("INSERT INTO Status (statusdescription) VALUES ('Hot')"), {}, "t");
        Execute(GetConnection(), QStringLiteral("INSERT INTO RegionCode (regioncode) VALUES ('East')"), {}, "t");
        Execute(GetConnection(), QStringLiteral("INSERT INTO LeadCampaign (leadcode, regioncode) VALUES ('Fair', 'East')"), {}, "t");
        Execute(GetConnection(), QStringLiteral("INSERT INTO leadcampaigncost (leadcode, costofcampaign) VALUES ('Fair', 1000000)"), {}, "t");
        Execute(GetConnection(), QStringLiteral("INSERT INTO ImportMap (Mapname, leadcode) VALUES ('web', 'Fair')"), {}, "t");
        const qint64 map = scalar(QStringLiteral("SELECT mapid FROM ImportMap"));
        // Written 'fair' while the campaign is 'Fair': the link must hold whatever the letter
        // case, and the rename must still reach this row.
        Execute(GetConnection(), QStringLiteral("INSERT INTO leadimportrules (leadcode, mapid) VALUES ('fair', ?)"), {map}, "t");
        Execute(GetConnection(), QStringLiteral("INSERT INTO state (statename) VALUES ('Accounting')"), {}, "t");
        // All four values differ in case from their parent rows, as 'FAIR' does from 'Fair', yet
        // the lead has to be accepted and follow each rename.
        Execute(GetConnection(), QStringLiteral("INSERT INTO Lead (statusid, regioncode, leadcode, currstate) VALUES ('hot', 'east', 'FAIR', 'accounting')"), {}, "t");

        Execute(GetConnection(), QStringLiteral("UPDATE Status SET statusdescription='Warm' WHERE statusdescription='Hot'"), {}, "t");
        // Reaches two levels: the campaign's region and the lead's region both have to become
        // North. The campaign is still called 'Fair' at this point and is renamed next.
        Execute(GetConnection(), QStringLiteral("UPDATE RegionCode SET regioncode='North' WHERE regioncode='East'"), {}, "t");
        Execute(GetConnection(), QStringLiteral("UPDATE LeadCampaign SET leadcode='Trade Fair' WHERE leadcode='Fair'"), {}, "t");
        Execute(GetConnection(), QStringLiteral("UPDATE state SET statename='Appraisals' WHERE statename='Accounting'"), {}, "t");

        // In SQL, joining with NULL gives NULL, so a single value cleared instead of renamed turns
        // the whole text empty and fails the check.
        QCOMPARE(text(QStringLiteral("SELECT statusid || '/' || regioncode || '/' || leadcode || '/' || currstate FROM Lead")),
                 QStringLiteral("Warm/North/Trade Fair/Appraisals"));
        // Finds the campaign by its new name and reads its region, so both renames must have ended
        // up on the same row.
        QCOMPARE(text(QStringLiteral("SELECT regioncode FROM LeadCampaign WHERE leadcode='Trade Fair'")), QStringLiteral("North"));
        // No filter is used here or in the next two checks: they read the first row and so rely on
        // the one entered above being it.
        QCOMPARE(text(QStringLiteral("SELECT leadcode FROM leadcampaigncost")), QStringLiteral("Trade Fair"));
        QCOMPARE(text(QStringLiteral("SELECT leadcode FROM ImportMap")), QStringLiteral("Trade Fair"));
        QCOMPARE(text(QStringLiteral("SELECT leadcode FROM leadimportrules")), QStringLiteral("Trade Fair"));
    }

    // Deletes a parent and counts what is left in its child tables, first for a lead, then for an
    // import map and an assignment rule. The children are not deleted by the test, so a count of 0
    // means that they went with the parent.
    void childrenGoWithTheirParent()
    {
        Execute(GetConnection(), QStringLiteral("INSERT INTO Lead (fname) VALUES ('Ann')"), {}, "t");
        const qint64 lead = scalar(QStringLiteral("SELECT leadid FROM Lead"));
        Execute(GetConnection(), QStringLiteral("INSERT INTO LeadNotes (notes, leadid) VALUES ('n', ?)"), {lead}, "t");
        Execute(GetConnection(), QStringLiteral("INSERT INTO customdata (customdata, leadcustomid, leadid) VALUES ('v', 1, ?)"), {lead}, "t");
        Execute(GetConnection(), QStringLiteral("INSERT INTO LeadFollowups (leadid) VALUES (?)"), {lead}, "t");
        // A follow-up with lead id 0 belongs to no lead. It must be accepted, and it must survive
        // the delete below, which is why one follow-up is expected to remain.
        Execute(GetConnection(), QStringLiteral("INSERT INTO LeadFollowups (leadid) VALUES (0)"), {}, "t");
        Execute(GetConnection(), QStringLiteral("DELETE FROM Lead WHERE leadid=?"), {lead}, "t");
        // These counts cover the whole table, which works because the only rows entered were those
        // of the deleted lead.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM LeadNotes")), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM customdata")), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM LeadFollowups")), 1);

        Execute(GetConnection(), QStringLiteral("INSERT INTO ImportMap (Mapname) VALUES ('m')"), {}, "t");
        const qint64 map = scalar(QStringLiteral("SELECT mapid FROM ImportMap"));
        Execute(GetConnection(), QStringLiteral("INSERT INTO ImportMapColumns (importmapid, sourcecolname) VALUES (?, 'Name')"), {map}, "t");
        Execute(GetConnection(), QStringLiteral("INSERT INTO AutoAssignments (description) VALUES ('r')"), {}, "t");
        const qint64 rule = scalar(QStringLiteral("SELECT autoassignid FROM AutoAssignments"));
        Execute(GetConnection(), QStringLiteral("INSERT INTO Autoreps (autoassignid, repid) VALUES (?, 1)"), {rule}, "t");
        // Deletes every map, and the next line every rule, so no child row may be left in either
        // table whichever parent it had.
        Execute(GetConnection(), QStringLiteral("DELETE FROM ImportMap"), {}, "t");
        Execute(GetConnection(), QStringLiteral("DELETE FROM AutoAssignments"), {}, "t");
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ImportMapColumns")), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Autoreps")), 0);
    }

    // Unlike the children of a lead, a campaign is not removed with its region: the delete itself
    // has to fail while a campaign uses the region. Renaming such a region is allowed and is
    // carried along, as the rename test shows.
    void regionInUseByCampaignIsRefused()
    {
        Execute(GetConnection(), QStringLiteral("INSERT INTO RegionCode (regioncode) VALUES ('East')"), {}, "t");
        Execute(GetConnection(), QStringLiteral("INSERT INTO LeadCampaign (leadcode, regioncode) VALUES ('Fair', 'East')"), {}, "t");
        try {
            // The refusal must arrive as a TwError thrown by Execute. If the delete goes through,
            // the QFAIL after it ends the test.
            Execute(GetConnection(), QStringLiteral("DELETE FROM RegionCode WHERE regioncode='East'"), {}, "t");
            QFAIL("a region in use was deleted");
        } catch (const TwError &e) {
            // The cast gives both sides the same type, which QCOMPARE needs to compare an enum
            // value with a number.
            QCOMPARE(e.number(), int32_t(TwErr::Fail));
        }
    }
};

TW_TEST_MAIN_CORE(TestSchema)
#include "tst_schema.moc"
