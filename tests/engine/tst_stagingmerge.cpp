// The merge of staged web leads into the lead table and the engine's assignment of each
// new lead: duplicates, what a merged lead carries, how a batch is spread over a rule's reps,
// and what a failure leaves behind.

#include "assignmentwriter.h"
#include "databaseconnection.h"
#include "engineconnection.h"
#include "mailutil.h"
#include "recordstore.h"
#include "testsupport.h"
#include "transaction.h"
#include "twerror.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

namespace {
// Hands out the connection the engine works on, so the helpers below read and write through the
// same connection as the merge. The tests rely on this for their TEMP triggers, which SQLite keeps
// per connection: one created here fires for the merge's own statements.
QSqlDatabase db()
{
    return EngineConnection::GetConnection();
}

// Runs one statement with positional binds, the first value going to the first question mark.
// Texts with apostrophes such as O'Brien's can therefore be passed as they are.
void exec(const QString &sql, const QVariantList &binds = {})
{
    RecordStore::Execute(db(), sql, binds, QStringLiteral("test"));
}

QVariant value(const QString &sql, const QVariantList &binds = {})
{
    return TestSupport::Value(db(), sql, binds);
}

QStringList column(const QString &sql, const QVariantList &binds = {})
{
    return TestSupport::Column(db(), sql, binds);
}

// Table and condition are pasted into the SQL text while values go through the binds. Both are
// filled in by a single arg call, so a percent sign inside the condition, as in a LIKE pattern, is
// not taken for a place marker. The default condition keeps the WHERE clause valid when the whole
// table is counted.
qint64 count(const QString &table, const QString &where = QStringLiteral("1 = 1"), const QVariantList &binds = {})
{
    return value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), binds).toLongLong();
}

// Stages one lead; a Null in the map stays Null.
qint64 stage(const QVariantMap &columns, const QList<QPair<qint64, QString>> &custom = {})
{
    QStringList names, marks;
    QVariantList binds;
    // Name, mark and bind are appended in the same step, so the nth bind belongs to the nth column
    // whatever order the map yields.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        binds << it.value();
    }
    exec(QStringLiteral("INSERT INTO LEADTemp (%1) VALUES (%2)").arg(names.join(','), marks.join(',')), binds);
    // The highest id is the row just inserted, which holds as long as ids grow and nobody else
    // stages leads meanwhile.
    const qint64 id = value(QStringLiteral("SELECT MAX(leadid) FROM LEADTemp")).toLongLong();
    // Custom values are inserted in list order, and the tests about the first value of a field
    // depend on that order.
    for (const auto &[field, text] : custom)
        exec(QStringLiteral("INSERT INTO customdatatemp (customdata, leadcustomid, leadid) VALUES (?, ?, ?)"),
             {text, field, id});
    return id;
}

// Adds a custom field and returns its id. The id is looked up by name, so a test must not add the
// same name twice.
qint64 customField(const QString &name)
{
    exec(QStringLiteral("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) VALUES (?, '1', 1)"), {name});
    return value(QStringLiteral("SELECT leadcustomid FROM LeadCustomColumns WHERE columnname = ?"), {name}).toLongLong();
}

qint64 addRep(const QString &first, const QString &last, int inactive = 0, int hasTW = 0)
{
    exec(QStringLiteral("INSERT INTO Rep (firstname, lastname, email, inactive, hastw) VALUES (?, ?, ?, ?, ?)"),
         {first, last, first.toLower() + QStringLiteral("@example.com"), inactive, hasTW});
    return value(QStringLiteral("SELECT MAX(repid) FROM Rep")).toLongLong();
}

// Writes a rule and then one Autoreps row per rep, in the order given. The rule's id has to be
// read in between because the rep rows refer to it. No assignment counter is set, so each rep
// starts from the table's default, which the tests expect to be 0.
qint64 addRule(const QString &name, const QString &table, const QString &field, const QString &op,
               const QString &ruleValue, const QList<qint64> &reps)
{
    exec(QStringLiteral("INSERT INTO AutoAssignments (description, columnvalue, columnname, tablename, operator) "
                        "VALUES (?, ?, ?, ?, ?)"),
         {name, ruleValue, field, table, op});
    const qint64 id = value(QStringLiteral("SELECT MAX(autoassignid) FROM AutoAssignments")).toLongLong();
    for (const qint64 rep : reps)
        exec(QStringLiteral("INSERT INTO Autoreps (autoassignid, repid) VALUES (?, ?)"), {id, rep});
    return id;
}

// Returns the texts of the log rows flagged as errors, oldest first. Comparing the list with an
// empty one, rather than comparing a count, shows the messages themselves when a test fails.
QStringList errorLog()
{
    return column(QStringLiteral("SELECT action FROM maillog WHERE iserr <> 0 ORDER BY maillogid"));
}
} // namespace

// Each test stages leads with the helpers above, calls CleanandMove and then reads the tables to
// see what became of them. One test instead drives AssignmentWriter directly, to place foreign
// writes exactly between two transactions. Since init builds a new database before each test and
// each data row, ids, counters and log rows never carry over from one to the next.
class TestStagingMerge : public QObject
{
    Q_OBJECT
    MailUtil m_engine;
    // The rep flagged as system in the new database. Leads are staged under it where a test must
    // tell "nobody was assigned" from "a rep was assigned".
    qint64 m_systemRep = 0;
    // Path of the current database file, kept so that a test can open a second connection to the
    // same data.
    QString m_file;

private slots:
    // Qt Test calls this before each test function and again before each data row. The order
    // matters: the old connection is closed before the file changes, the engine is pointed at the
    // new file next, and only then is the system rep read, because that query already goes through
    // the engine's connection.
    void init()
    {
        EngineConnection::CloseConnection();
        m_file = TestSupport::FreshDatabase();
        m_engine.SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + m_file);
        m_systemRep = value(QStringLiteral("SELECT repid FROM Rep WHERE issystem <> 0")).toLongLong();
    }

    // One existing lead; each row stages one lead against it.
    void duplicatesOfExistingLeads_data()
    {
        QTest::addColumn<QVariantMap>("staged");
        QTest::addColumn<bool>("merged");
        // The starting lead matches neither existing lead by name and address nor by e-mail. Each
        // row below changes only the fields it is about, so the other key cannot decide the
        // outcome by accident.
        const QVariantMap base{{"fname", "Bob"}, {"lname", "Stone"}, {"address1", "1 Elm Rd"}, {"email", "bob@example.com"}};
        // Works on a copy of the base lead. Inserting an existing key replaces its value, so a row
        // can also turn a field into Null or an empty text.
        auto with = [&](const QVariantMap &changes) {
            QVariantMap m = base;
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                m.insert(it.key(), it.value());
            return m;
        };
        QTest::newRow("another person") << base << true;
        // The e-mail is still Bob's here, so names and address alone make the duplicate. The
        // stored address ends in two blanks, which must not prevent the match.
        QTest::newRow("names and address, other case")
            << with({{"fname", "ann"}, {"lname", "o'neil"}, {"address1", "12 MAIN ST"}}) << false;
        // The stored name is O'Neil and the staged one ONeil, so the apostrophe on the stored side
        // has to be disregarded for the two to meet.
        QTest::newRow("apostrophe left out by the sender")
            << with({{"fname", "Ann"}, {"lname", "ONeil"}, {"address1", "12 Main St"}}) << false;
        // Blanks at the end are disregarded on the stored side but not on the staged side: "12
        // Main St " does not equal the trimmed "12 Main St", and the lead is merged as a new one.
        QTest::newRow("staged value with a trailing blank")
            << with({{"fname", "Ann"}, {"lname", "O'Neil"}, {"address1", "12 Main St "}}) << true;
        QTest::newRow("same names, other address")
            << with({{"fname", "Ann"}, {"lname", "O'Neil"}, {"address1", "9 Oak Ave"}}) << true;
        QTest::newRow("e-mail, other case") << with({{"email", "ANN@Example.com"}}) << false;
        // The stored address for this row ends in a blank as well, so the row covers both the
        // quoting of the apostrophe and the trimming of the stored value.
        QTest::newRow("e-mail with an apostrophe") << with({{"email", "d'arcy@example.com"}}) << false;
        QTest::newRow("blank e-mail skips its test") << with({{"email", "  "}}) << true;
        // Neither existing lead shares the address or the e-mail, yet the lead is expected to be
        // dropped: two empty names are enough.
        QTest::newRow("no names") << with({{"fname", ""}, {"lname", ""}}) << false;
        // Counterpart of the row above. With Null instead of empty text the lead is merged, so the
        // two must not be treated alike.
        QTest::newRow("Null names are not no names") << with({{"fname", QVariant()}, {"lname", QVariant()}}) << true;
        // The names equal Ann's, but a Null address cannot match hers, and Bob's e-mail belongs to
        // no existing lead. Neither key finds a duplicate.
        QTest::newRow("Null address: only the e-mail decides")
            << with({{"fname", "Ann"}, {"lname", "O'Neil"}, {"address1", QVariant()}}) << true;
    }

    void duplicatesOfExistingLeads()
    {
        QFETCH(QVariantMap, staged);
        QFETCH(bool, merged);
        // The stored values carry trailing blanks, and one address is only a blank, so that the
        // rows above also test how the existing side is cleaned before it is compared.
        exec(QStringLiteral("INSERT INTO Lead (fname, lname, address1, email) VALUES "
                            "('Ann', 'O''Neil', '12 Main St  ', 'ann@example.com'), "
                            "('Dee', 'Arcy', ' ', 'd''arcy@example.com ')"));
        // One custom value travels with the staged lead. It shows that a duplicate leaves no
        // custom data behind and that a merged lead brings exactly its own.
        const qint64 field = customField(QStringLiteral("Budget"));
        stage(staged, {{field, QStringLiteral("high")}});
        m_engine.CleanandMove();
        // Two leads were there before, so a merge makes three and a duplicate leaves two.
        QCOMPARE(count(QStringLiteral("Lead")), merged ? 3 : 2);
        QCOMPARE(count(QStringLiteral("customdata")), merged ? 1 : 0);
        // Nothing stays staged either way.
        QCOMPARE(count(QStringLiteral("LEADTemp")), 0);
        QCOMPARE(count(QStringLiteral("customdatatemp")), 0);
        QCOMPARE(errorLog(), QStringList());
    }

    // A person staged twice in one batch becomes one lead, by either key.
    void duplicatesWithinOneBatch()
    {
        stage({{"fname", "Cy"}, {"lname", "Gale"}, {"address1", "3 Hill St"}, {"email", "cy@example.com"}});
        // Same person as the first lead by names and address in another case; the different e-mail
        // must not save it.
        stage({{"fname", "CY"}, {"lname", "gale"}, {"address1", "3 hill st"}, {"email", "other@example.com"}});
        // Differs in first name and has a blank address, so only the e-mail, again in another
        // case, ties it to the first lead.
        stage({{"fname", "Cyril"}, {"lname", "Gale"}, {"address1", " "}, {"email", "Cy@Example.com"}});
        stage({{"fname", "Di"}, {"lname", "Moor"}, {"address1", "4 Lake Rd"}, {"email", "di@example.com"}});
        m_engine.CleanandMove();
        QCOMPARE(column(QStringLiteral("SELECT email FROM Lead ORDER BY leadid")),
                 QStringList({"cy@example.com", "di@example.com"}));
        QCOMPARE(count(QStringLiteral("LEADTemp")), 0);
    }

    // Every staged column reaches the lead, and every custom value its custom data.
    void mergedLeadKeepsEveryStagedValue()
    {
        const qint64 budget = customField(QStringLiteral("Budget"));
        const qint64 note = customField(QStringLiteral("Remark"));
        // The keys are column names that exist in both the staging table and the lead table, which
        // is what lets the loop below compare them one by one. A column added to both tables has
        // to be added here to be covered.
        QVariantMap staged{{"fname", "Eve"}, {"lname", "Ray"}, {"mi", "Q"}, {"address1", "5 Bay Rd"}, {"address2", "Unit 2"},
                           {"city", "Reno"}, {"state", "NV"}, {"zip", "89501"}, {"hphone", "555-1"}, {"wphone", "555-2"},
                           {"fax", "555-3"}, {"cell", "555-4"}, {"email", "eve@example.com"}, {"ownercode", "ABC"},
                           {"datein", "2026-01-02 03:04:05"}, {"statusid", "Hot"}, {"regioncode", "West"},
                           {"leadcode", "Spring Mail"}, {"county", "Washoe"}, {"country", "USA"}, {"repid", m_systemRep},
                           {"reserved2", "Web"}, {"datesold", "1901-01-01 00:00:00"}, {"issold", 1},
                           {"trackingid", "0123456789ABCDEF0123456789ABCDEF"}, {"owneremail", "owner@example.com"},
                           {"currstate", " -Unknown-"}, {"social", "123"}};
        // The apostrophes in the first custom value would break a merge that pasted values into
        // its SQL text.
        const qint64 stagedId = stage(staged, {{budget, QStringLiteral("O'Brien's budget")}, {note, QStringLiteral("call")}});
        m_engine.CleanandMove();

        QSqlQuery q = RecordStore::Select(db(), QStringLiteral("SELECT * FROM Lead"), {}, QStringLiteral("test"));
        QVERIFY(q.next());
        const QSqlRecord lead = q.record();
        // Values are compared as text because the types in the map and in the table need not
        // agree: a number staged as 1 and read back as 1 gives the same string.
        for (auto it = staged.cbegin(); it != staged.cend(); ++it)
            QCOMPARE(lead.value(it.key()).toString(), it.value().toString());
        const qint64 leadId = lead.value(QStringLiteral("leadid")).toLongLong();
        // A second row would mean the lead was written twice.
        QVERIFY(!q.next());
        // Ends the running select before the next statements use the same connection.
        q.finish();
        // Joins each value with its field id, so a value filed under the wrong field fails as well
        // as a missing one. Ordering by customdataid also checks that the staged order is kept.
        QCOMPARE(column(QStringLiteral("SELECT customdata || '/' || leadcustomid FROM customdata WHERE leadid = ? "
                                       "ORDER BY customdataid"),
                        {leadId}),
                 QStringList({QStringLiteral("O'Brien's budget/%1").arg(budget), QStringLiteral("call/%1").arg(note)}));
        QCOMPARE(count(QStringLiteral("LEADTemp"), QStringLiteral("leadid = ?"), {stagedId}), 0);
        QCOMPARE(count(QStringLiteral("customdatatemp")), 0);
    }

    // A batch that one rule takes is spread evenly over its active reps, each lead queued
    // for its rep and noted; leads no rule takes keep their staged rep.
    void ruleSpreadsBatchOverItsReps()
    {
        // Mode 2 has leads assigned by the rules; mode 1, used further down, goes by the global
        // limit.
        exec(QStringLiteral("INSERT INTO GeneralInfo (autoassign) VALUES (2)"));
        // Ann is the one rep created with hastw set, which the queue rows must carry over for her
        // and not for Bob.
        const qint64 ann = addRep(QStringLiteral("Ann"), QStringLiteral("Lee"), 0, 1);
        const qint64 bob = addRep(QStringLiteral("Bob"), QStringLiteral("Kim"));
        // Inactive but still listed in the rule, so she must be passed over without using up a
        // turn.
        const qint64 idle = addRep(QStringLiteral("Cal"), QStringLiteral("Fox"), 1);
        // The list's last item is compared too.
        const qint64 rule = addRule(QStringLiteral("West"), QStringLiteral("Lead"), QStringLiteral("State"),
                                    QStringLiteral("Equals"), QStringLiteral("NV;CA"), {ann, idle, bob});
        // The staged state is " ca" and the rule's list is "NV;CA", so the match needs the leading
        // blank and the case to be disregarded.
        for (int i = 0; i < 6; ++i)
            stage({{"fname", QStringLiteral("F%1").arg(i)}, {"lname", "West"}, {"state", " ca"}, {"repid", m_systemRep}});
        // NY is in no rule's list, so this lead stays with the system rep and gets no queue row.
        stage({{"fname", "Gus"}, {"lname", "East"}, {"state", "NY"}, {"repid", m_systemRep}});
        m_engine.CleanandMove();

        // Six matching leads over two active reps make three each.
        QCOMPARE(count(QStringLiteral("Lead"), QStringLiteral("repid = ?"), {ann}), 3);
        QCOMPARE(count(QStringLiteral("Lead"), QStringLiteral("repid = ?"), {bob}), 3);
        QCOMPARE(count(QStringLiteral("Lead"), QStringLiteral("repid = ?"), {m_systemRep}), 1);
        // The counters must agree with the leads actually given out. Reps are ordered by id, which
        // is the order they were added in: Ann 3, Bob 3 and the inactive rep 0.
        QCOMPARE(column(QStringLiteral("SELECT noassigns FROM Autoreps WHERE autoassignid = ? ORDER BY repid"), {rule}),
                 QStringList({"3", "3", "0"}));

        // Two of the selected columns are called repid, so they are read by position: column 4 is
        // the rep in the queue row and column 5 the rep on the lead itself.
        QSqlQuery q = RecordStore::Select(db(),
                                          QStringLiteral("SELECT q.transid, q.recipientsemail, q.recipienthastw, q.subtype, "
                                                         "q.repid, l.repid FROM OutboundLeadQueue q "
                                                         "INNER JOIN Lead l ON l.leadid = q.leadid ORDER BY q.outboundleadid"),
                                          {}, QStringLiteral("test"));
        // A set drops repeats, so its size falls below the number of rows if two queue rows share
        // an id.
        QSet<QString> transIds;
        int rows = 0;
        while (q.next()) {
            ++rows;
            QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(q.value(0).toString()).hasMatch());
            transIds << q.value(0).toString();
            const bool toAnn = q.value(4).toLongLong() == ann;
            QCOMPARE(q.value(1).toString(), toAnn ? QStringLiteral("ann@example.com") : QStringLiteral("bob@example.com"));
            QCOMPARE(q.value(2).toInt(), toAnn ? 1 : 0);
            QCOMPARE(q.value(3).toInt(), 1);
            // The queue row and the lead must name the same rep, or the lead would go out to
            // somebody who does not own it.
            QCOMPARE(q.value(5).toLongLong(), q.value(4).toLongLong());
        }
        QCOMPARE(rows, 6);
        QCOMPARE(transIds.size(), 6);

        // The first lead goes to Ann because both counters are still 0 and she comes first. Its
        // notes also show the order of writing: the rule, the rep, then the queueing.
        const qint64 first = value(QStringLiteral("SELECT MIN(leadid) FROM Lead")).toLongLong();
        QCOMPARE(column(QStringLiteral("SELECT notes || '/' || notetype FROM LeadNotes WHERE leadid = ? ORDER BY leadnoteid"),
                        {first}),
                 QStringList({"Lead assigned based on West/0", "Lead assigned to Ann Lee/0",
                              "Lead queued for ann@example.com/0"}));
        QCOMPARE(errorLog(), QStringList());
    }

    // The rules look at the lead as the merge wrote it: its custom values (the first of a
    // field counts, the field's name in any case), the columns its exceptions and the
    // campaign rules read.
    void rulesReadTheMergedLead_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("ruleValue");
        QTest::addColumn<QString>("exception"); // "field=value" on a lead column, or empty
        QTest::addColumn<QStringList>("custom"); // values of the custom field Product, in order
        QTest::addColumn<bool>("assigned");
        // The staged value "Widgets " differs from the rule's in case and in a trailing blank, and
        // neither may matter.
        QTest::newRow("custom value") << "LeadCustomColumns" << "Product" << "widgets" << "" << QStringList{"Widgets "}
                                      << true;
        QTest::newRow("custom field in another case")
            << "LeadCustomColumns" << "PRODUCT" << "widgets" << "" << QStringList{"widgets"} << true;
        // The second value would match the rule, but the first one, "gadgets", decides, so the
        // lead is not assigned.
        QTest::newRow("first custom value counts")
            << "LeadCustomColumns" << "Product" << "widgets" << "" << QStringList{"gadgets", "widgets"} << false;
        QTest::newRow("no custom value") << "LeadCustomColumns" << "Product" << "widgets" << "" << QStringList() << false;
        // The rule itself matches on the state. The staged lead has the city Reno, so the
        // exception applies and blocks the assignment; the next row names Elko and lets it
        // through.
        QTest::newRow("exception holds") << "Lead" << "State" << "NV" << "City=Reno" << QStringList() << false;
        QTest::newRow("exception does not hold") << "Lead" << "State" << "NV" << "City=Elko" << QStringList() << true;
        // The exception text stays empty in this row because it concerns a custom field. The test
        // recognises the row by its name and writes the exception itself, so renaming the row here
        // means renaming it there.
        QTest::newRow("exception on a custom value")
            << "Lead" << "State" << "NV" << "" << QStringList{"gadgets"} << false;
        // The campaign of a lead is its leadcode, which the test stages as "Web Form".
        QTest::newRow("campaign") << "LeadCampaign" << "Campaign" << "Web Form" << "" << QStringList() << true;
        // The lead's value then comes from the lead table's default, never from staging.
        QTest::newRow("column the staging table lacks")
            << "Lead" << "statusid" << "- New -" << "" << QStringList() << true;
    }

    void rulesReadTheMergedLead()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, ruleValue);
        QFETCH(QString, exception);
        QFETCH(QStringList, custom);
        QFETCH(bool, assigned);
        exec(QStringLiteral("INSERT INTO GeneralInfo (autoassign) VALUES (2)"));
        const qint64 ann = addRep(QStringLiteral("Ann"), QStringLiteral("Lee"));
        const qint64 product = customField(QStringLiteral("Product"));
        const qint64 rule = addRule(QStringLiteral("Rule"), table, field, QStringLiteral("Equals"), ruleValue, {ann});
        // Splits the text at the first equals sign: "City=Reno" gives the column City and the
        // value Reno.
        if (!exception.isEmpty())
            exec(QStringLiteral("UPDATE AutoAssignments SET extable = 'Lead', excolname = ?, excoloperator = 'Equals', "
                                "excolvalue = ? WHERE autoassignid = ?"),
                 {exception.section('=', 0, 0), exception.section('=', 1), rule});
        else if (QTest::currentDataTag() == QLatin1String("exception on a custom value"))
            exec(QStringLiteral("UPDATE AutoAssignments SET extable = 'LeadCustomColumns', excolname = 'product', "
                                "excoloperator = 'Equals', excolvalue = 'GADGETS' WHERE autoassignid = ?"),
                 {rule});
        // Takes the column out of the staging table before the lead is staged, so the merge has no
        // status to copy and the rule can match only the default.
        if (QTest::currentDataTag() == QLatin1String("column the staging table lacks"))
            exec(QStringLiteral("ALTER TABLE LEADTemp DROP COLUMN statusid"));
        QList<QPair<qint64, QString>> values;
        for (const QString &v : custom)
            values.append({product, v});
        stage({{"fname", "New"}, {"lname", "Lead"}, {"state", "NV"}, {"city", "Reno"}, {"leadcode", "Web Form"},
               {"repid", m_systemRep}},
              values);
        m_engine.CleanandMove();
        // The lead is staged under the system rep, so finding that rep again means no rule took
        // it.
        QCOMPARE(value(QStringLiteral("SELECT repid FROM Lead WHERE lname = 'Lead'")).toLongLong(),
                 assigned ? ann : m_systemRep);
        // Under the rules an assigned lead is queued once, so the queue has to agree with the
        // assignment in both directions.
        QCOMPARE(count(QStringLiteral("OutboundLeadQueue")), assigned ? 1 : 0);
        QCOMPARE(errorLog(), QStringList());
    }

    // Mode 0 leaves the lead alone; mode 1 gives it to the least loaded rep, with typed
    // notes and nothing queued.
    void globalLimitAndNoAssignment_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("rep");
        QTest::addColumn<QStringList>("notes");
        QTest::newRow("no automatic assignment") << 0 << 0 << "system" << QStringList();
        // The test gives Ann two leads and Bob one, so Bob is the least loaded. A limit of 0 does
        // not bar him and therefore means no limit.
        QTest::newRow("least loaded") << 1 << 0 << "Bob"
                                      << QStringList({"Lead assigned based on Global Limit/2", "Lead assigned to Bob Kim/2"});
        // With a limit of 2 Ann has reached it, while Bob with one lead is still below it.
        QTest::newRow("under the limit") << 1 << 2 << "Bob"
                                         << QStringList({"Lead assigned based on Global Limit/2", "Lead assigned to Bob Kim/2"});
        // With a limit of 1 Bob's single lead already reaches it. A rep must have fewer leads than
        // the limit, not just as many, so nobody is left and the reason is noted.
        QTest::newRow("limit reached") << 1 << 1 << "system"
                                       << QStringList({"Lead unassigned because no Sales Rep found with leads under Global Limit/2"});
    }

    void globalLimitAndNoAssignment()
    {
        QFETCH(int, mode);
        QFETCH(int, limit);
        QFETCH(QString, rep);
        QFETCH(QStringList, notes);
        exec(QStringLiteral("INSERT INTO GeneralInfo (autoassign, autolimit) VALUES (?, ?)"), {mode, limit});
        const qint64 ann = addRep(QStringLiteral("Ann"), QStringLiteral("Lee"));
        const qint64 bob = addRep(QStringLiteral("Bob"), QStringLiteral("Kim"));
        // Together with the next insert this sets the loads the rows count on: Ann 2, Bob 1.
        exec(QStringLiteral("INSERT INTO Lead (fname, lname, repid) VALUES ('Old', 'One', ?), ('Old', 'Two', ?)"), {ann, bob});
        exec(QStringLiteral("INSERT INTO Lead (fname, lname, repid) VALUES ('Old', 'Three', ?)"), {ann});
        stage({{"fname", "New"}, {"lname", "Lead"}, {"repid", m_systemRep}});
        m_engine.CleanandMove();
        const qint64 leadId = value(QStringLiteral("SELECT leadid FROM Lead WHERE lname = 'Lead'")).toLongLong();
        QCOMPARE(value(QStringLiteral("SELECT repid FROM Lead WHERE leadid = ?"), {leadId}).toLongLong(),
                 rep == QLatin1String("system") ? m_systemRep : bob);
        QCOMPARE(column(QStringLiteral("SELECT notes || '/' || notetype FROM LeadNotes WHERE leadid = ? ORDER BY leadnoteid"),
                        {leadId}),
                 notes);
        // Holds for all four rows: even where mode 1 assigns the lead, it writes notes but no
        // queue row.
        QCOMPARE(count(QStringLiteral("OutboundLeadQueue")), 0);
    }

    // The global limit weighs every lead of a batch as the leads stand when it comes to
    // each: the new lead itself under the rep it was staged with, the leads assigned just
    // before it, and the limit reached in the middle of the batch.
    void globalLimitWeighsEachLeadOfABatch()
    {
        exec(QStringLiteral("INSERT INTO GeneralInfo (autoassign, autolimit) VALUES (1, 3)"));
        const qint64 ann = addRep(QStringLiteral("Ann"), QStringLiteral("Lee"));
        const qint64 bob = addRep(QStringLiteral("Bob"), QStringLiteral("Kim"));
        const qint64 cy = addRep(QStringLiteral("Cy"), QStringLiteral("Fox"));
        // Starting loads are Ann 2, Bob 0 and Cy 1, against a limit of 3.
        exec(QStringLiteral("INSERT INTO Lead (fname, lname, repid) VALUES ('Old', 'One', ?), ('Old', 'Two', ?), "
                            "('Old', 'Three', ?)"),
             {ann, ann, cy});
        // Every new lead is staged under Bob, so while it is being weighed it counts towards his
        // load and has to be taken off again if someone else gets it.
        for (int i = 1; i <= 6; ++i)
            stage({{"fname", "New"}, {"lname", QStringLiteral("Lead%1").arg(i)}, {"repid", bob}});
        m_engine.CleanandMove();
        // Loads as Ann/Bob/Cy when each lead is weighed: 2/1/1 gives Bob, 2/2/1 Cy, 2/2/2 Ann,
        // 3/2/2 Bob, 3/3/2 Cy, and 3/3/3 nobody, so the last lead keeps Bob as its staged rep.
        // Ties go to the rep with the lower id. The system rep owns no lead at all and still is
        // not chosen.
        QCOMPARE(column(QStringLiteral("SELECT r.firstname FROM Lead l INNER JOIN Rep r ON r.repid = l.repid "
                                       "WHERE l.fname = 'New' ORDER BY l.leadid")),
                 QStringList({"Bob", "Cy", "Ann", "Bob", "Cy", "Bob"}));
        QCOMPARE(count(QStringLiteral("LeadNotes"), QStringLiteral("notes LIKE 'Lead unassigned%'")), 1);
        // Five assigned leads with two notes each, plus the single note of the unassigned one,
        // make 11.
        QCOMPARE(count(QStringLiteral("LeadNotes")), 11);
        QCOMPARE(errorLog(), QStringList());
    }

    // Counts kept for a transaction are read again for the next one, so leads another
    // writer gave a rep in between, and a rule's counter raised in between, are weighed.
    void keptCountsAreReadAgainForEachTransaction()
    {
        const qint64 ann = addRep(QStringLiteral("Ann"), QStringLiteral("Lee"));
        const qint64 bob = addRep(QStringLiteral("Bob"), QStringLiteral("Kim"));
        const qint64 rule = addRule(QStringLiteral("West"), QStringLiteral("Lead"), QStringLiteral("State"),
                                    QStringLiteral("Equals"), QStringLiteral("NV"), {ann, bob});
        exec(QStringLiteral("INSERT INTO Lead (fname, lname, repid) VALUES ('Old', 'One', ?), ('Old', 'Two', ?)"),
             {ann, ann});
        AssignmentWriter writer({.db = db(), .match = AssignmentMatcher::EngineOptions()});
        // The members are the mode, the limit and the rules. This one goes by load without a
        // limit.
        const AssignmentWriter::Settings globally{1, 0, {}};
        // The rules are read once, before any counter changes. The test thereby shows that the
        // counters are not taken from the rules as they were read here.
        const AssignmentWriter::Settings byRule{2, 0, AssignmentMatcher::ReadRules(db(), QStringLiteral("test"))};
        // Writes straight into the lead table, since Assign works on a lead that already exists
        // and is given only its id.
        const auto addLead = [&](const QString &name) {
            exec(QStringLiteral("INSERT INTO Lead (fname, lname, state, repid) VALUES ('New', ?, 'NV', ?)"),
                 {name, m_systemRep});
            return value(QStringLiteral("SELECT MAX(leadid) FROM Lead")).toLongLong();
        };
        const auto repOf = [&](qint64 leadId) {
            return value(QStringLiteral("SELECT repid FROM Lead WHERE leadid = ?"), {leadId}).toLongLong();
        };
        // Marks the start of a transaction's worth of assignments, from which on the writer may
        // keep the counts it has read.
        writer.KeepCounts();
        const qint64 first = addLead(QStringLiteral("First"));
        writer.Assign(first, globally);
        // Ann has two leads and Bob none.
        QCOMPARE(repOf(first), bob);
        const qint64 firstByRule = addLead(QStringLiteral("FirstByRule"));
        writer.Assign(firstByRule, byRule);
        // Both counters are 0 and Ann comes first in the rule. This raises her counter to 1 and
        // her load to 3.
        QCOMPARE(repOf(firstByRule), ann);
        // Another writer, between two transactions of the batch.
        for (int i = 0; i < 3; ++i)
            exec(QStringLiteral("INSERT INTO Lead (fname, lname, repid) VALUES ('Their', 'Lead', ?)"), {bob});
        // Bob now has 4 leads and a counter of 5, neither of which the writer was told about.
        exec(QStringLiteral("UPDATE Autoreps SET noassigns = 5 WHERE autoassignid = ? AND repid = ?"), {rule, bob});
        // Has to be called again here; without it the counts from the first round would still be
        // in use.
        writer.KeepCounts();
        const qint64 second = addLead(QStringLiteral("Second"));
        writer.Assign(second, globally);
        // Read again, the loads are Ann 3 and Bob 4, so Ann is next. The old counts had Bob at 1
        // and would have chosen him.
        QCOMPARE(repOf(second), ann);
        const qint64 secondByRule = addLead(QStringLiteral("SecondByRule"));
        writer.Assign(secondByRule, byRule);
        // Read again, the counters are Ann 1 and Bob 5. The old ones had Bob at 0 and would have
        // chosen him here too.
        QCOMPARE(repOf(secondByRule), ann);
    }

    // A failure while the rules are read or the assignment is written assigns nothing:
    // the lead is merged, keeps its staged rep, and the failure is logged.
    void assignmentFailureAssignsNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("rule on no column") << "Shoe size" << "";
        // RAISE(ABORT) undoes just the failing statement and leaves the transaction open. Whatever
        // the assignment wrote before it has to be taken back by the engine itself, while the
        // merged lead must stay.
        QTest::newRow("queue refuses the row")
            << "State" << "CREATE TEMP TRIGGER boom BEFORE INSERT ON OutboundLeadQueue BEGIN SELECT RAISE(ABORT, 'disk says no'); END";
        QTest::newRow("counter refuses the update")
            << "State" << "CREATE TEMP TRIGGER boom BEFORE UPDATE ON Autoreps BEGIN SELECT RAISE(ABORT, 'disk says no'); END";
    }

    void assignmentFailureAssignsNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, trigger);
        exec(QStringLiteral("INSERT INTO GeneralInfo (autoassign) VALUES (2)"));
        const qint64 ann = addRep(QStringLiteral("Ann"), QStringLiteral("Lee"));
        addRule(QStringLiteral("West"), QStringLiteral("Lead"), field, QStringLiteral("Equals"), QStringLiteral("NV"), {ann});
        // The trigger is created after the rule and its reps, so it meets only what the merge
        // does.
        if (!trigger.isEmpty())
            exec(trigger);
        stage({{"fname", "New"}, {"lname", "Lead"}, {"state", "NV"}, {"repid", m_systemRep}});
        m_engine.CleanandMove();
        // The lead is in the table under its staged rep, so the failure neither lost it nor left
        // it half assigned.
        QCOMPARE(count(QStringLiteral("Lead"), QStringLiteral("repid = ?"), {m_systemRep}), 1);
        QCOMPARE(count(QStringLiteral("LeadNotes")), 0);
        QCOMPARE(count(QStringLiteral("OutboundLeadQueue")), 0);
        // There is one rule with one rep, so the query has a single row to return.
        QCOMPARE(value(QStringLiteral("SELECT noassigns FROM Autoreps")).toInt(), 0);
        QCOMPARE(count(QStringLiteral("LEADTemp")), 0);
        const QStringList log = errorLog();
        QCOMPARE(log.size(), 1);
        // The prefix tells a failed assignment from a failed merge, whose rows start with "Error
        // in CleanandMove: ".
        QVERIFY2(log.at(0).startsWith(QStringLiteral("Error in FindLeads function: ")), qPrintable(log.at(0)));
    }

    // A staged lead the database keeps refusing is set aside whole, named once in the mail
    // log, and the four others are merged on the same call; later calls leave it alone.
    void failingLeadIsSetAside()
    {
        const qint64 field = customField(QStringLiteral("Budget"));
        const QStringList names = {"First", "Second", "Boom", "Fourth", "Last"};
        qint64 boomId = 0;
        for (const QString &name : names) {
            // The custom value is the name in lower case, which ties each value to its lead and
            // gives the trigger below "boom" to look for.
            const qint64 id = stage({{"fname", "Al"}, {"lname", name}}, {{field, name.toLower()}});
            if (name == QLatin1String("Boom"))
                boomId = id;
        }
        // The refusal comes from the custom data and not from the lead row, so a lead row already
        // written for Boom has to be undone as well.
        exec(QStringLiteral("CREATE TEMP TRIGGER boom BEFORE INSERT ON customdata WHEN NEW.customdata = 'boom' "
                            "BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
        m_engine.CleanandMove();

        QCOMPARE(column(QStringLiteral("SELECT lname || ':' || d.customdata FROM Lead l "
                                       "INNER JOIN customdata d ON d.leadid = l.leadid ORDER BY l.leadid")),
                 QStringList({"First:first", "Second:second", "Fourth:fourth", "Last:last"}));
        // The join above would hide a lead without custom data, so the plain count is needed to
        // show that no half of Boom is left.
        QCOMPARE(count(QStringLiteral("Lead")), 4);
        // The lead stays staged with deleted still 0: being set aside is kept apart from being
        // flagged for removal.
        QCOMPARE(column(QStringLiteral("SELECT lname FROM LEADTemp WHERE deleted = 0")), QStringList({"Boom"}));
        QCOMPARE(column(QStringLiteral("SELECT customdata FROM customdatatemp")), QStringList({"boom"}));
        QStringList log = errorLog();
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.at(0).startsWith(QStringLiteral("Error in CleanandMove: ")), qPrintable(log.at(0)));
        // The log row has to identify the lead by id and by name and to carry the database's own
        // message, so that somebody can find and repair it.
        QVERIFY2(log.at(0).contains(QString::number(boomId)) && log.at(0).contains(QLatin1String("Al Boom"))
                     && log.at(0).contains(QLatin1String("disk says no")),
                 qPrintable(log.at(0)));

        // Set aside for good: no second row, no copy, even once the database would take it.
        exec(QStringLiteral("DROP TRIGGER boom"));
        // A fresh lead shows that the second call does merge, so Boom being left out is not merely
        // a call that did nothing.
        stage({{"fname", "Cy"}, {"lname", "Later"}});
        m_engine.CleanandMove();
        // The four leads from the first call plus Later.
        QCOMPARE(count(QStringLiteral("Lead")), 5);
        QCOMPARE(column(QStringLiteral("SELECT lname FROM LEADTemp")), QStringList({"Boom"}));
        QCOMPARE(errorLog().size(), 1);
    }

    // The leads merged beside a failing one in the same run are merged, numbered and
    // assigned once: nothing of the failed attempt is left or counted twice.
    void leadsBesideAFailingLeadAreAssignedOnce()
    {
        exec(QStringLiteral("INSERT INTO GeneralInfo (autoassign) VALUES (2)"));
        const qint64 ann = addRep(QStringLiteral("Ann"), QStringLiteral("Lee"));
        const qint64 bob = addRep(QStringLiteral("Bob"), QStringLiteral("Kim"));
        const qint64 rule = addRule(QStringLiteral("West"), QStringLiteral("Lead"), QStringLiteral("State"),
                                    QStringLiteral("Equals"), QStringLiteral("NV"), {ann, bob});
        const qint64 field = customField(QStringLiteral("Budget"));
        // Boom sits in the middle, so leads merged both before and after it are covered.
        for (const char *name : {"First", "Second", "Boom", "Fourth", "Last"})
            stage({{"fname", "Al"}, {"lname", QString::fromLatin1(name)}, {"state", "NV"}, {"repid", m_systemRep}},
                  {{field, QString::fromLatin1(name).toLower()}});
        exec(QStringLiteral("CREATE TEMP TRIGGER boom BEFORE INSERT ON customdata WHEN NEW.customdata = 'boom' "
                            "BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
        m_engine.CleanandMove();

        const qint64 first = value(QStringLiteral("SELECT MIN(leadid) FROM Lead")).toLongLong();
        // Ids are taken relative to the first one and must run 0 to 3 without a gap. Had Boom kept
        // a turn as the third lead, Ann would have taken it and Fourth would have gone to Bob.
        QCOMPARE(column(QStringLiteral("SELECT (l.leadid - ?) || ':' || l.lname || ':' || r.firstname FROM Lead l "
                                       "INNER JOIN Rep r ON r.repid = l.repid ORDER BY l.leadid"),
                        {first}),
                 QStringList({"0:First:Ann", "1:Second:Bob", "2:Fourth:Ann", "3:Last:Bob"}));
        // Four leads shared by two reps. A count left over from the failed attempt would make one
        // of these 3.
        QCOMPARE(column(QStringLiteral("SELECT noassigns FROM Autoreps WHERE autoassignid = ? ORDER BY repid"), {rule}),
                 QStringList({"2", "2"}));
        QCOMPARE(count(QStringLiteral("OutboundLeadQueue")), 4);
        // Two assignment notes and the queued note each.
        QCOMPARE(count(QStringLiteral("LeadNotes")), 12);
        QCOMPARE(count(QStringLiteral("customdata")), 4);
        QCOMPARE(column(QStringLiteral("SELECT lname FROM LEADTemp")), QStringList({"Boom"}));
        QCOMPARE(errorLog().size(), 1);
    }

    // A failure that undoes the whole run (as a full disk does) is not the lead's doing: it
    // ends the call with one row, nothing is set aside, and the next call merges them all.
    void failureOfTheWholeRunEndsTheCall()
    {
        for (const char *name : {"First", "Boom", "Last"})
            stage({{"fname", "Al"}, {"lname", QString::fromLatin1(name)}});
        // RAISE(ROLLBACK) ends the whole transaction, not just the statement, so First is undone
        // along with Boom although nothing was wrong with it.
        exec(QStringLiteral("CREATE TEMP TRIGGER boom BEFORE INSERT ON Lead WHEN NEW.lname = 'Boom' "
                            "BEGIN SELECT RAISE(ROLLBACK, 'disk is full'); END"));
        m_engine.CleanandMove();
        // All three are still staged and none is marked as set aside, which is what lets the next
        // call pick them up.
        QCOMPARE(count(QStringLiteral("LEADTemp"), QStringLiteral("setaside = 0")), 3);
        const QStringList log = errorLog();
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.at(0).startsWith(QStringLiteral("Error in CleanandMove: ")) && log.at(0).contains(QLatin1String("disk is full")),
                 qPrintable(log.at(0)));

        exec(QStringLiteral("DROP TRIGGER boom"));
        m_engine.CleanandMove();
        QCOMPARE(column(QStringLiteral("SELECT lname FROM Lead ORDER BY leadid")), QStringList({"First", "Boom", "Last"}));
        // Still the one row from the first call; the successful second call adds none.
        QCOMPARE(errorLog().size(), 1);
    }

    // The merge's runs do not wait for the disk one by one; once it ends, merged or failed,
    // the connection syncs and checkpoints as before, so the engine's other writes (a
    // receive's, before it removes the mail) reach the disk at each commit again.
    void connectionSettingsComeBack_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("merged") << false;
        QTest::newRow("run failed") << true;
    }
    void connectionSettingsComeBack()
    {
        QFETCH(bool, fails);
        stage({{"fname", "Al"}, {"lname", "First"}});
        stage({{"fname", "Al"}, {"lname", "Boom"}});
        // The failing row rolls back the transaction from inside the database, so the settings
        // must be restored on that way out too.
        if (fails)
            exec(QStringLiteral("CREATE TEMP TRIGGER boom BEFORE INSERT ON Lead WHEN NEW.lname = 'Boom' "
                                "BEGIN SELECT RAISE(ROLLBACK, 'disk is full'); END"));
        // Both settings are read before the merge and through the engine's own connection, since
        // synchronous and wal_autocheckpoint belong to a connection.
        const QVariant sync = value(QStringLiteral("PRAGMA synchronous")),
                       limit = value(QStringLiteral("PRAGMA wal_autocheckpoint"));
        m_engine.CleanandMove();
        // Confirms that the intended path was taken: the rollback removes First as well, which
        // leaves 0 leads and not 1.
        QCOMPARE(count(QStringLiteral("Lead")), fails ? 0 : 2);
        QCOMPARE(value(QStringLiteral("PRAGMA synchronous")), sync);
        QCOMPARE(value(QStringLiteral("PRAGMA wal_autocheckpoint")), limit);
        // Checks the starting value itself, because two equal but weaker settings would pass the
        // comparison above.
        QCOMPARE(sync.toInt(), 2); // FULL
    }

    // Another connection (the window's, another process) commits short changes the whole time
    // the merge runs: the merge waits its turn at each write and merges every lead, and so
    // does the other writer.
    void mergeWhileAnotherConnectionWrites()
    {
        {
            // One transaction around all 2000 inserts, so staging them costs a single commit. Its
            // scope ends before the other writer starts.
            Transaction tx(db());
            for (int i = 0; i < 2000; ++i)
                exec(QStringLiteral("INSERT INTO LEADTemp (fname, lname, email) VALUES (?, ?, ?)"),
                     {QStringLiteral("F%1").arg(i), QStringLiteral("L%1").arg(i), QStringLiteral("p%1@example.com").arg(i)});
            tx.commit();
        }
        // Shared by the two threads: the test raises stop to end the writer, and the writer counts
        // its commits for the test to read.
        std::atomic<bool> stop = false;
        std::atomic<int> commits = 0;
        QStringList writerErrors;
        std::thread writer([&] {
            const QString name = QStringLiteral("other-writer");
            {
                // Qt allows a connection to be used only in the thread that created it, so the
                // writer opens its own under its own name. The inner block lets this handle go
                // before the connection is closed by name.
                QSqlDatabase other = DatabaseConnection::Open(name, m_file);
                while (!stop) {
                    try {
                        // Reads first, then writes: the shape that fails when the lock is
                        // only sought at the first write.
                        Transaction tx(other);
                        QSqlQuery q = RecordStore::Select(other, QStringLiteral("SELECT COUNT(*) FROM Lead"), {},
                                                          QStringLiteral("writer"));
                        q.next();
                        const qint64 seen = q.value(0).toLongLong();
                        // Ends the select before the write and the commit that follow on the same
                        // connection.
                        q.finish();
                        // These rows share the mail log with the merge but are not flagged as
                        // errors, so errorLog leaves them out.
                        RecordStore::Execute(other, QStringLiteral("INSERT INTO maillog (action) VALUES (?)"),
                                             {QStringLiteral("writer saw %1").arg(seen)}, QStringLiteral("writer"));
                        tx.commit();
                        // Raised after the commit has returned, so the number stands for finished
                        // transactions and not for attempts.
                        ++commits;
                        // Another program writes short transactions every few milliseconds;
                        // one that never pauses would starve any other writer.
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    } catch (const TwError &e) {
                        // A TwError leaving the thread function would end the whole program, so
                        // its text is kept for the comparison after the join.
                        writerErrors << e.description();
                        return;
                    }
                }
            }
            DatabaseConnection::Close(name);
        });
        // Waits until the writer has committed once or has failed, so the merge does not start
        // before there is somebody to compete with.
        while (commits == 0 && writerErrors.isEmpty())
            std::this_thread::yield();
        const int before = commits;
        m_engine.CleanandMove();
        // Counts the commits that fell into the merge. Without any, the test would have shown
        // nothing about two writers, which is why this number is checked at the end.
        const int during = commits - before;
        stop = true;
        // After the join no further commit can arrive while the results are compared.
        writer.join();

        QCOMPARE(writerErrors, QStringList());
        QCOMPARE(errorLog(), QStringList());
        QCOMPARE(count(QStringLiteral("Lead")), 2000);
        QCOMPARE(count(QStringLiteral("LEADTemp"), QStringLiteral("deleted = 0")), 0);
        QVERIFY2(during > 0, "the other connection never wrote while the merge ran");
    }

    // Only leads staged before the call begins, not flagged for removal, are merged; after
    // Quit nothing is touched.
    void removalFlagAndQuit()
    {
        // Flagged for removal at the moment it is staged, so it must never become a lead.
        stage({{"fname", "Old"}, {"lname", "Gone"}, {"deleted", 1}});
        stage({{"fname", "Kept"}, {"lname", "Waiting"}});
        // A separate object is told to quit, which leaves m_engine able to merge afterwards.
        MailUtil quitting;
        quitting.Quit();
        quitting.CleanandMove();
        QCOMPARE(count(QStringLiteral("LEADTemp")), 2);
        // Besides keeping the rows, the call must not have marked any of them for a run that will
        // not take place.
        QCOMPARE(count(QStringLiteral("LEADTemp"), QStringLiteral("marked <> 0")), 0);
        m_engine.CleanandMove();
        QCOMPARE(column(QStringLiteral("SELECT lname FROM Lead")), QStringList({"Waiting"}));
        // The flagged lead is gone from staging too, although it was not merged.
        QCOMPARE(count(QStringLiteral("LEADTemp")), 0);
        // Counts all rows and not only errors: dropping a flagged lead is not reported at all.
        QCOMPARE(count(QStringLiteral("maillog")), 0);
    }
};

TW_TEST_MAIN_CORE(TestStagingMerge)
#include "tst_stagingmerge.moc"
