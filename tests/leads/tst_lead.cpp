// The lead record: what a save writes and a reload gives back, the cleaning setters,
// rows with Null columns, custom values and the conversion.

#include "lead.h"
#include "leadfixture.h"
#include "leads.h"
#include "testsupport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QtTest>

using namespace LeadFixture;

// The slots drive single records through Lead and collections through Leads, then check the
// outcome either with plain SQL on the table or by loading the row again. Reading the table
// directly separates what was really written from what the object in memory still remembers. No
// slot may rely on rows left by another one, because each begins with a database of its own.
class TestLead : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before every test function and again for every data row, so table-driven
    // tests also start each row on an empty slate.
    void init() { TestSupport::FreshDatabase(); }
    // Runs even after a failed check, so the German locale set by the round trip cannot leak into
    // later tests.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void saveAndReloadRoundTrip()
    {
        // Money must not depend on the user's number format.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Lead lead;
        // A tracking id from the caller does not survive the first save. SETBYCALLER holds letters
        // that are no hex digits, so the pattern checked after Save cannot match it by accident.
        lead.setTrackingID(QStringLiteral("SETBYCALLER"));
        lead.setFname(QStringLiteral("Ada"));
        lead.setLname(QStringLiteral("Lovelace"));
        lead.setMi(QStringLiteral("K"));
        lead.setHphone(QStringLiteral("(555) 123-4567"));
        lead.setFax(QStringLiteral("(555) 123-4567"));
        lead.setEmail(QStringLiteral("ada@example.org"));
        lead.setStatusid(QStringLiteral("- New -"));
        lead.setRegioncode(QStringLiteral("North"));
        lead.setLeadCode(QStringLiteral("Fair"));
        lead.setRepID(1);
        lead.setLeadtype(1);
        lead.setOwnerCode(QStringLiteral("ABC"));
        lead.setOwnerEmail(QStringLiteral("owner@example.org"));
        // The 789 milliseconds are there to be lost: the column holds text down to the second, and
        // the reloaded value must equal 10:11:12 exactly.
        lead.setDatein(QDateTime(QDate(2026, 3, 4), QTime(10, 11, 12, 789)));
        lead.setDateSold(QDateTime(QDate(2026, 5, 6), QTime(0, 0)));
        lead.setSoldPrice(12345678);   // 1234.5678
        lead.setNotifyOnly(true);
        lead.setHasNotes(true);

        const qint64 id = lead.Save();
        QVERIFY(id > 0);
        QCOMPARE(lead.LeadID(), id);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(lead.TrackingID()).hasMatch());
        // The column holds the scaled whole number, four implied decimals included, so neither a
        // comma nor a grouping point from the German format can get into it.
        QCOMPARE(value(QStringLiteral("SELECT soldprice FROM Lead WHERE leadid=?"), {id}).toLongLong(), 12345678);
        QCOMPARE(value(QStringLiteral("SELECT datein FROM Lead WHERE leadid=?"), {id}).toString(),
                 QStringLiteral("2026-03-04 10:11:12"));

        Leads leads;
        leads.Load(Leads::ById, {id});
        QCOMPARE(leads.Count(), 1);
        // A text argument looks a lead up by its id; an int argument, as in Item(1) further down,
        // is a position counted from 1.
        const auto back = leads.Item(QString::number(id));
        QCOMPARE(back->TrackingID(), lead.TrackingID());
        QCOMPARE(back->FullName(), QStringLiteral("Ada K Lovelace"));
        // Both numbers were given the same text. The phone setter drops brackets and dashes but
        // keeps the blank, while the fax comes back untouched.
        QCOMPARE(back->Hphone(), QStringLiteral("555 1234567"));
        QCOMPARE(back->Fax(), QStringLiteral("(555) 123-4567"));
        QCOMPARE(back->Email(), lead.Email());
        QCOMPARE(back->Statusid(), QStringLiteral("- New -"));
        // Nothing sets this directly; it follows from the first status the lead was given.
        QCOMPARE(back->FirstStatus(), QStringLiteral("- New -"));
        QCOMPARE(back->Regioncode(), QStringLiteral("North"));
        QCOMPARE(back->OwnerEmail(), lead.OwnerEmail());
        QCOMPARE(back->Datein(), QDateTime(QDate(2026, 3, 4), QTime(10, 11, 12)));
        QCOMPARE(back->DateSold(), lead.DateSold());
        QCOMPARE(back->SoldPrice(), qint64(12345678));
        QCOMPARE(back->NotifyOnly(), true);
        QCOMPARE(back->HasNotes(), true);
        QCOMPARE(back->Reserved2(), QStringLiteral("Unknown"));
        // mid(2, 4) takes the third to sixth tab-separated fields. The rep's name ends in a blank
        // here, and the comparison pins that blank too.
        QCOMPARE(back->LoadString().split(QLatin1Char('\t')).mid(2, 4).join(QLatin1Char('|')),
                 QStringLiteral("- New -|North|-Unassigned- |Lovelace"));

        // A stored lead keeps its tracking id; a save of a loaded lead keeps the sale.
        const QString tracking = back->TrackingID();
        back->setCity(QStringLiteral("Leeds"));
        // The record was loaded with an id, so this save updates the row and returns the same id
        // instead of adding a second lead.
        QCOMPARE(back->Save(), id);
        leads.Load(Leads::ById, {id});
        QCOMPARE(leads.Item(1)->TrackingID(), tracking);
        QCOMPARE(leads.Item(1)->City(), QStringLiteral("Leeds"));
        QCOMPARE(leads.Item(1)->SoldPrice(), qint64(12345678));
    }

    // No setter is called before the save, so each column shows what the save puts in by itself.
    // Comparing with QString() accepts empty text and Null alike, whereas the names and email must
    // hold exactly one blank.
    void newLeadStoresBlanksAndDefaults()
    {
        Lead lead;
        const qint64 id = lead.Save();
        QSqlQuery q = RecordStore::Select(GetConnection(),
                                          QStringLiteral("SELECT fname, email, statusid, reserved2, datesold, soldprice, "
                                                         "regioncode FROM Lead WHERE leadid=?"),
                                          {id}, QStringLiteral("test"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral(" "));
        QCOMPARE(q.value(1).toString(), QStringLiteral(" "));
        QCOMPARE(q.value(2).toString(), QString());
        QCOMPARE(q.value(3).toString(), QStringLiteral("Unknown"));
        // An unset sale date is stored as day zero of OLE Automation dates, not as Null.
        QCOMPARE(q.value(4).toString(), QStringLiteral("1899-12-30 00:00:00"));
        QCOMPARE(q.value(5).toLongLong(), 0);
        QCOMPARE(q.value(6).toString(), QString());   // held as given: the window sets a region
        // The default goes into the row only: the column says Unknown while the object still holds
        // nothing until it is loaded again.
        QVERIFY(lead.Reserved2().isEmpty());
        QVERIFY(qAbs(lead.Datein().secsTo(QDateTime::currentDateTime())) < 60);
    }

    // The row is deleted behind the object's back. The save must report 0 and must not insert the
    // lead anew, and the object keeps its old id.
    void saveOfVanishedRowWritesNothing()
    {
        Lead lead;
        const qint64 id = lead.Save();
        exec(QStringLiteral("DELETE FROM Lead WHERE leadid=?"), {id});
        lead.setCity(QStringLiteral("Gone"));
        QCOMPARE(lead.Save(), 0);
        QCOMPARE(lead.LeadID(), id);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Lead")), 0);
    }

    void setters_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("held");
        QTest::newRow("name tabs and blanks") << "Fname" << "\t  Ann Marie \t " << "Ann Marie";
        QTest::newRow("last name") << "Lname" << " Smith\t" << "Smith";
        QTest::newRow("phone") << "Hphone" << "(555) 123-4567\t" << "555 1234567";
        // Only brackets and dashes go: (0)20.7946-0000 becomes 020.79460000, and the blank after
        // +44 stays.
        QTest::newRow("phone keeps dots and plus") << "Cell" << "+44 (0)20.7946-0000" << "+44 020.79460000";
        QTest::newRow("fax unchanged") << "Fax" << "(555) 123-4567" << "(555) 123-4567";
    }

    void setters()
    {
        QFETCH(QString, field);
        QFETCH(QString, given);
        QFETCH(QString, held);
        Lead lead;
        QVERIFY(!lead.IsDirty());
        if (field == "Fname") { lead.setFname(given); QCOMPARE(lead.Fname(), held); }
        if (field == "Lname") { lead.setLname(given); QCOMPARE(lead.Lname(), held); }
        if (field == "Hphone") { lead.setHphone(given); QCOMPARE(lead.Hphone(), held); }
        if (field == "Cell") { lead.setCell(given); QCOMPARE(lead.Cell(), held); }
        if (field == "Fax") { lead.setFax(given); QCOMPARE(lead.Fax(), held); }
        // Also guards the table: a field name that matches none of the branches above would set
        // nothing, leave the lead clean and fail here.
        QVERIFY(lead.IsDirty());
        lead.ClearDirtyFlag();
        QVERIFY(!lead.IsDirty());
    }

    void statusAndStage()
    {
        Lead lead;
        // The first status given is kept for good as FirstStatus, while Statusid follows later
        // changes. Hot then Cold therefore leaves Hot as first and Cold as current.
        lead.setStatusid(QStringLiteral("Hot"));
        lead.setStatusid(QStringLiteral("Cold"));
        lead.ClearDirtyFlag();
        lead.setStatusid(QString());
        QCOMPARE(lead.Statusid(), QStringLiteral("Cold"));
        QCOMPARE(lead.FirstStatus(), QStringLiteral("Hot"));
        QVERIFY(lead.IsDirty());   // an empty status is a change asked for, though refused

        // An empty stage must not be taken as the first one; otherwise Sales would come too late
        // to be remembered.
        lead.setCurrentState(QString());
        lead.setCurrentState(QStringLiteral("Sales"));
        lead.setCurrentState(QStringLiteral("Closing"));
        QCOMPARE(lead.CurrentState(), QStringLiteral("Closing"));
        QCOMPARE(lead.FirstStage(), QStringLiteral("Sales"));
    }

    void fullName_data()
    {
        QTest::addColumn<QString>("fname");
        QTest::addColumn<QString>("mi");
        QTest::addColumn<QString>("full");
        QTest::newRow("no initial") << "Ann" << "" << "Ann Lee";
        QTest::newRow("initial") << "Ann" << "B" << "Ann B Lee";
        // The blank before the last name stays even without a first name, while a missing initial
        // brings no blank of its own.
        QTest::newRow("no first name") << "" << "" << " Lee";
    }

    void fullName()
    {
        QFETCH(QString, fname);
        QFETCH(QString, mi);
        QFETCH(QString, full);
        Lead lead;
        lead.setFname(fname);
        lead.setMi(mi);
        lead.setLname(QStringLiteral("Lee"));
        QCOMPARE(lead.FullName(), full);
    }

    void leadWithNullOrEmptyColumnsStillLoads()
    {
        // A sound lead is loaded beside the damaged one to show that one bad row does not spoil
        // the rest of the load.
        const qint64 good = addLead(QStringLiteral("Good"), 1);
        const qint64 bad = addLead(QStringLiteral("x"), 1);
        exec(QStringLiteral("UPDATE Lead SET lname=NULL, fname=NULL, owneremail=NULL, reserved2=NULL, "
                            "datesold=NULL, dob='', datein='', ownercode='', trackingid='' WHERE leadid=?"),
             {bad});
        Leads leads;
        leads.Load(Leads::All);
        QCOMPARE(leads.Count(), 2);
        const auto lead = leads.Item(QString::number(bad));
        QCOMPARE(lead->Lname(), QString());
        // Empty text in a date column and Null, as in the sale date below, both read as the zero
        // date.
        QCOMPARE(lead->Dob(), RecordStore::ZeroDate());
        QCOMPARE(lead->DateSold(), RecordStore::ZeroDate());
        QCOMPARE(leads.Item(QString::number(good))->Lname(), QStringLiteral("Good"));
    }

    void loadKinds()
    {
        addLead(QStringLiteral("Smith"), 1, {{"fname", "Ann"}, {"regioncode", "North"}});
        addLead(QStringLiteral("Smythe"), 2, {{"fname", "Bob"}, {"statusid", "Hot"}});
        Leads leads;
        // The pattern is in lower case and still finds Smith and Smythe.
        leads.Load(Leads::LastNameLike, {QStringLiteral("sm%")});
        QCOMPARE(leads.Count(), 2);
        // Both patterns must hold: Sm% fits the two leads, but Ann leaves only one.
        leads.Load(Leads::NamesLike, {QStringLiteral("Ann"), QStringLiteral("Sm%")});
        QCOMPARE(leads.Count(), 1);
        leads.Load(Leads::ByRegion, {QStringLiteral("north")});
        QCOMPARE(leads.Count(), 1);
        leads.Load(Leads::ByStatus, {QStringLiteral("Hot")});
        QCOMPARE(leads.Item(1)->Lname(), QStringLiteral("Smythe"));
        // An id without a row is no error; it gives an empty collection.
        leads.Load(Leads::ById, {999});
        QCOMPARE(leads.Count(), 0);
        // Fills the collection first, so that the count of 0 after the throw proves that an
        // unknown kind leaves no old leads behind.
        leads.Load(Leads::All);
        QVERIFY_THROWS_EXCEPTION(TwError, leads.Load(static_cast<Leads::LoadKind>(9)));
        QCOMPARE(leads.Count(), 0);
    }

    void createKeysAndRemove()
    {
        Leads leads;
        leads.Create({}, false);
        // Only one unsaved lead fits at a time. The refused one changes nothing, and a saved lead
        // still goes in beside the first under its new id.
        QVERIFY_THROWS_EXCEPTION(TwError, leads.Create({}, false));
        QCOMPARE(leads.Count(), 1);
        const auto saved = leads.Create({{"lname", "Kept"}}, true);
        const QString key = QString::number(saved->LeadID());
        // Remove deletes the table row as well as the entry. The unsaved lead never had a row, so
        // the table ends up empty.
        leads.Remove(key);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Lead")), 0);
        QVERIFY_THROWS_EXCEPTION(TwError, leads.Item(key));
    }

    void customValues()
    {
        exec(QStringLiteral("INSERT INTO LeadCustomColumns (columnname, leadtypeid) VALUES ('Size', 1), ('Colour', 1), "
                            "('Other', 2)"));
        Lead lead;
        // Called like this it lists the columns defined for lead type 1, without values: two of
        // the three, ordered by name, so Colour comes before Size although it was inserted later.
        lead.LoadCustomItems(true, 1);
        QCOMPARE(lead.CustomItems()->Count(), 2);
        QCOMPARE(lead.CustomItems()->Item(1)->ColumnName(), QStringLiteral("Colour"));
        QCOMPARE(lead.CustomItems()->Item(1)->Customdataid(), 0);

        const qint64 id = lead.Save();
        auto size = lead.CustomItems()->Item(QStringLiteral("size"));
        // The items were listed before the lead had an id, so each needs it set before its own
        // save.
        size->setLeadID(id);
        size->setCustomdata(QString(300, QLatin1Char('x')));
        QVERIFY(size->Save() > 0);
        auto colour = lead.CustomItems()->Item(QStringLiteral("Colour"));
        colour->setLeadID(id);
        colour->Save();

        lead.LoadCustomItems(false, 0);
        QCOMPARE(lead.CustomItems()->Count(), 2);
        // The 300 characters given come back as 254, and the column saved without a value comes
        // back as one blank.
        QCOMPARE(lead.CustomItems()->Item(QStringLiteral("Size"))->customdata().size(), 254);
        QCOMPARE(lead.CustomItems()->Item(QStringLiteral("Colour"))->customdata(), QStringLiteral(" "));

        // A value whose column definition is gone is not loaded; a second value under a
        // name already held is saved but not added.
        exec(QStringLiteral("DELETE FROM LeadCustomColumns WHERE columnname='Colour'"));
        Customdatas values;
        values.Load(Customdatas::OfLead, {id});
        QCOMPARE(values.Count(), 1);
        values.Create(QStringLiteral("again"), 0, size->Leadcustomid(), id, QStringLiteral("SIZE"), true);
        QCOMPARE(values.Count(), 1);
        // The three rows are the long Size value, the Colour value whose definition was deleted,
        // and the second Size value that the collection did not take in.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM customdata WHERE leadid=?"), {id}), 3);
    }

    void convertHandsOverAndMarks()
    {
        Lead lead;
        lead.setFname(QStringLiteral("Ann"));
        lead.setLname(QStringLiteral("Lee"));
        lead.setWphone(QStringLiteral("555-1000"));
        lead.setEmail(QStringLiteral("ann@example.org"));
        lead.setRepID(1);
        lead.setLeadtype(1);
        const qint64 id = lead.Save();
        lead.Convert(QStringLiteral("Lee Ltd"));
        QCOMPARE(value(QStringLiteral("SELECT leadtype FROM Lead WHERE leadid=?"), {id}).toLongLong(), 2);
        QCOMPARE(value(QStringLiteral("SELECT notes FROM LeadNotes WHERE leadid=? AND notetype=0"), {id}).toString(),
                 QStringLiteral("Lead Converted to Quillonex"));
        // The joined columns show the hand-over in one comparison: the work phone loses its dash,
        // the contact is the full name, and the user is the lead's rep.
        QCOMPARE(value(QStringLiteral("SELECT company || '|' || phone || '|' || contact || '|' || email || '|' || userid "
                                      "FROM tw_import")).toString(),
                 QStringLiteral("Lee Ltd|5551000|Ann Lee|ann@example.org|1"));
    }
};

TW_TEST_MAIN_CORE(TestLead)
#include "tst_lead.moc"
