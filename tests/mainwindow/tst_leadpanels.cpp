// The lead detail panel (cleaned field lines, custom values) and the rep statistics panel
// (one heading per user of the role, per-status counts, "No leads found").

#include "leadfixture.h"
#include "leaddetailpanel.h"
#include "leads.h"
#include "messageservice.h"
#include "repstatspanel.h"
#include "roles.h"
#include "testsupport.h"
#include "twerror.h"
#include "windowsupport.h"

#include <QtTest>

using namespace LeadFixture;

// Drives both panels without a window: each test fills a new database with reps, leads and custom
// values, signs a user in where the result depends on the role, runs the panel's refresh and
// compares the lines it then holds. The detail panel is checked by position and caption, the
// statistics panel mostly by keys built from user id and status. The signed-in user is shared
// state that the statistics refresh reads, so signing in must come before it. Rows carry ids
// returned by the fixture, so expected keys are built at run time.
class TestLeadPanels : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestSupport::FreshDatabase(); }

    // With keepBlanks false the inner blanks go too, so "Van Dyke" becomes "VanDyke"; with true
    // only the blanks at the ends go. Each row fixes one rule, so a change to the cleaning should
    // fail under the name of the rule it breaks.
    void cleanDetailText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("keepBlanks");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two words joined") << "Van Dyke" << false << "VanDyke";
        QTest::newRow("blanks kept") << "  12 Main Street " << true << "12 Main Street";
        // A carriage return and line feed pair is removed with nothing put in its place, even when
        // blanks are kept, so "4" and "Floor" end up touching. The next row shows that a line feed
        // alone is left as it is.
        QTest::newRow("line break joined") << "Suite 4\r\nFloor 2" << true << "Suite 4Floor 2";
        QTest::newRow("lone line feed stays") << "a\nb" << true << "a\nb";
        QTest::newRow("tabs") << "\tBoston\t" << false << "Boston";
        QTest::newRow("non-breaking space") << QStringLiteral("Boston\u00a0") << true << "Boston";
        QTest::newRow("case exact") << "ABC def" << false << "ABCdef";
    }

    void cleanDetailText()
    {
        QFETCH(QString, text);
        QFETCH(bool, keepBlanks);
        QFETCH(QString, expected);
        QCOMPARE(LeadDetailPanel::CleanDetailText(text, keepBlanks), expected);
    }

    void detailLines()
    {
        const qint64 rep = addRep(QStringLiteral("Sam"), QStringLiteral("Seller"), RoleSalesRep);
        exec(QStringLiteral("INSERT INTO RegionCode (regioncode) VALUES ('North')"));
        const qint64 id = addLead(QStringLiteral("Van Dyke"), rep,
                                  {{QStringLiteral("fname"), QStringLiteral("Mary Ann")},
                                   {QStringLiteral("reserved2"), QStringLiteral("Web Lead")},
                                   {QStringLiteral("address1"), QStringLiteral("12  Main Street")},
                                   {QStringLiteral("city"), QStringLiteral("New York")},
                                   {QStringLiteral("state"), QStringLiteral("NY")},
                                   {QStringLiteral("zip"), QStringLiteral("10001")},
                                   {QStringLiteral("county"), QStringLiteral("Kings")},
                                   {QStringLiteral("country"), QStringLiteral(" USA ")},
                                   {QStringLiteral("leadcode"), QStringLiteral("Sunday Herald")},
                                   {QStringLiteral("cell"), QStringLiteral("555 0101")},
                                   {QStringLiteral("email"), QStringLiteral("mary@example.com\r\n")},
                                   {QStringLiteral("regioncode"), QStringLiteral("North")}});
        // The new database numbers these columns in insertion order, so Budget is 1 and Industry
        // 2. The values below refer to them by those literal numbers; swapping the two inserts
        // would swap the captions.
        exec(QStringLiteral("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) VALUES ('Budget', '1', 1)"));
        exec(QStringLiteral("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) VALUES ('Industry', '1', 1)"));
        exec(QStringLiteral("INSERT INTO customdata (customdata, leadcustomid, leadid) VALUES ('Large  firm', 2, ?)"), {id});
        exec(QStringLiteral("INSERT INTO customdata (customdata, leadcustomid, leadid) VALUES ('50000', 1, ?)"), {id});
        signIn(RoleAdministrator, rep);

        // Declared before the panel so that it is destroyed after it, as the panel is handed its
        // address.
        Leads leads;
        LeadDetailPanel panel;
        panel.SetLeads(&leads);
        panel.DisplayDetails(id);
        const QList<PropertyPanel::Line> lines = panel.Lines();
        // Thirteen fixed lines and one for each of the two custom values. Home phone, work phone
        // and fax were not given to this lead, yet their captions are expected below: an empty
        // field keeps its line, which is what makes the fixed indexes usable.
        QCOMPARE(lines.size(), 15);
        QStringList captions, values;
        for (const auto &l : lines) {
            captions << l.caption;
            values << l.value;
            // Every detail line is a plain value without a key, so lines here can be told apart
            // only by caption or position, unlike those of the statistics panel.
            QCOMPARE(l.type, int(PropertyPanel::ValueItem));
            QVERIFY(l.key.isEmpty());
        }
        QCOMPARE(captions.mid(0, 13), (QStringList{"Origin", "Last Name", "First Name", "Address", "County", "Country",
                                                   "Ad Campaign", "Cell Phone", "Home Phone", "Work Phone", "Fax",
                                                   "Email", "Region Code/Customer Type"}));
        QCOMPARE(values[0], QStringLiteral("Web Lead"));
        QCOMPARE(values[1], QStringLiteral("VanDyke"));
        QCOMPARE(values[2], QStringLiteral("MaryAnn"));
        // Shows that cleaning differs by field: the street keeps its double blank while "New York"
        // loses its blank. Two blanks separate street from city, and a comma with two blanks
        // separates city from state.
        QCOMPARE(values[3], QStringLiteral("12  Main Street  NewYork,  NY  10001"));
        QCOMPARE(values[5], QStringLiteral("USA"));
        QCOMPARE(values[6], QStringLiteral("Sunday Herald"));
        QCOMPARE(values[11], QStringLiteral("mary@example.com"));
        QCOMPARE(values[12], QStringLiteral("North"));
        QVERIFY(lines[1].emphasised && lines[2].emphasised && !lines[3].emphasised);
        // Custom values follow in the order the lead's values load, as stored.
        QStringList custom{captions[13] + "=" + values[13], captions[14] + "=" + values[14]};
        // Sorted so that the check does not depend on load order; the rows were inserted with
        // Industry first. The double blank in "Large  firm" must survive, as custom values are not
        // cleaned.
        custom.sort();
        QCOMPARE(custom, (QStringList{"Budget=50000", "Industry=Large  firm"}));
        // The window's collection holds just the shown lead.
        QCOMPARE(leads.Count(), 1);
    }

    // No lead collection is set here, so the panel must also work without one. The missing id is
    // safe to derive by adding 100, because the database holds a single lead.
    void leadWithoutCustomValuesAndMissingLead()
    {
        const qint64 rep = addRep(QStringLiteral("Sam"), QStringLiteral("Seller"), RoleSalesRep);
        const qint64 id = addLead(QStringLiteral("Plain"), rep);
        LeadDetailPanel panel;
        panel.DisplayDetails(id);
        QCOMPARE(panel.ItemCount(), 13);
        try {
            panel.DisplayDetails(id + 100);
            QFAIL("a missing lead must raise");
        } catch (const TwError &e) {
            QCOMPARE(e.number(), LeadDetailPanel::NoLeadFound);
            QCOMPARE(e.source(), QStringLiteral("DisplayDetails"));
            QCOMPARE(e.description(), QStringLiteral("No lead found"));
        }
        // The thirteen lines of the earlier lead must be gone after the failure, so that the panel
        // never shows one lead's details when another was asked for.
        QCOMPARE(panel.ItemCount(), 0);
    }

    // A manager sees their own heading and those of the reps assigned to them; Tia has no manager
    // and must not appear. Headings are expected in the order the users were added, which is not
    // alphabetical.
    void statsForManager()
    {
        exec(QStringLiteral("INSERT INTO Status (statusdescription) VALUES ('Hot')"));
        const qint64 manager = addRep(QStringLiteral("Max"), QStringLiteral("Manager"), RoleManager);
        const qint64 busy = addRep(QStringLiteral("Sam"), QStringLiteral("Seller"), RoleSalesRep, manager);
        const qint64 idle = addRep(QStringLiteral("Ida"), QStringLiteral("Idle"), RoleSalesRep, manager);
        addRep(QStringLiteral("Tia"), QStringLiteral("Other"), RoleSalesRep);
        addLead(QStringLiteral("a"), busy, {{QStringLiteral("statusid"), QStringLiteral("Hot")}});
        addLead(QStringLiteral("b"), busy, {{QStringLiteral("statusid"), QStringLiteral("Hot")}});
        addLead(QStringLiteral("c"), busy);
        // "Gone" has no row in Status, so this lead must be counted under the no-status caption,
        // with a key that ends at the tilde, instead of being dropped.
        addLead(QStringLiteral("d"), busy, {{QStringLiteral("statusid"), QStringLiteral("Gone")}});
        addLead(QStringLiteral("e"), manager);
        signIn(RoleManager, manager);

        RepStatsPanel panel;
        panel.RefreshRepStats();
        QStringList shown;
        for (const auto &l : panel.Lines()) {
            // Flattens each line to one string so that a single comparison covers order, key,
            // caption, value and colour. Value lines are indented by two blanks; the "No leads
            // found" line has an empty key and value, hence its three leading blanks and bare
            // equals sign.
            if (l.type == PropertyPanel::HeadingItem)
                shown << l.key + " " + l.caption;
            else
                shown << "  " + l.key + " " + l.caption + "=" + l.value + (l.color == QColor(255, 0, 0) ? " red" : "");
        }
        const QString m = QString::number(manager), b = QString::number(busy), i = QString::number(idle);
        const QString unknown = RepStatsPanel::NoStatusCaption();
        QCOMPARE(shown, (QStringList{"HDR" + m + " Max Manager", "  S" + m + "~- New - - New -=1",
                                     "HDR" + b + " Sam Seller", "  S" + b + "~ " + unknown + "=1",
                                     "  S" + b + "~- New - - New -=1", "  S" + b + "~Hot Hot=2",
                                     "HDR" + i + " Ida Idle", "   No leads found= red"}));
        QVERIFY(panel.FindItem("S" + b + "~Hot"));
    }

    void statsForSalesRepAndMyStats()
    {
        const qint64 rep = addRep(QStringLiteral("Sam"), QStringLiteral("Seller"), RoleSalesRep);
        const qint64 other = addRep(QStringLiteral("Tia"), QStringLiteral("Other"), RoleSalesRep);
        addLead(QStringLiteral("a"), rep);
        addLead(QStringLiteral("b"), other);
        signIn(RoleSalesRep, rep);
        RepStatsPanel panel;
        panel.RefreshRepStats();
        // One heading and one status line: the other rep's lead must not show for a sales rep.
        QCOMPARE(panel.ItemCount(), 2);
        QCOMPARE(panel.Lines()[0].caption, QStringLiteral("Sam Seller"));
        QCOMPARE(panel.Lines()[1].value, QStringLiteral("1"));

        panel.RefreshMyStats();
        // Still two lines, so a refresh replaces the earlier content and does not add to it. The
        // keys carry no user id in this mode, and the count of 2 takes in the leads of both reps.
        QCOMPARE(panel.ItemCount(), 2);
        QCOMPARE(panel.Lines()[0].key, QStringLiteral("HDRMyStats"));
        QCOMPARE(panel.Lines()[0].caption, QStringLiteral("My Stats"));
        QCOMPARE(panel.Lines()[1].key, QStringLiteral("S~- New -"));
        QCOMPARE(panel.Lines()[1].value, QStringLiteral("2"));

        // The administrator sees every user, the system user included.
        signIn(RoleAdministrator, rep);
        panel.RefreshRepStats();
        int headings = 0;
        for (const auto &l : panel.Lines())
            headings += l.type == PropertyPanel::HeadingItem;
        // Sam, Tia and the system user, which the test did not add itself.
        QCOMPARE(headings, 3);
    }

    void tryRefreshShowsTheErrorBox()
    {
        QList<MessageRequest> boxes;
        TestSupport::RecordBoxes(boxes);
        signIn(RoleAdministrator, 0);
        // Removing the table makes the statistics query fail, which forces the error path: the Try
        // form must return false and show exactly one box, where the plain refresh is called
        // without such a result.
        exec(QStringLiteral("DROP TABLE Status"));
        RepStatsPanel panel;
        QVERIFY(!panel.TryRefreshRepStats());
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Error in Tarnwick"));
        QVERIFY(boxes[0].text.contains(QStringLiteral("RefreshRepStats")));
        // The recorder was given a list local to this test, so it is detached before that list
        // goes out of scope.
        MessageService::SetResponder({});
    }
};

TW_TEST_MAIN_GUI(TestLeadPanels)
#include "tst_leadpanels.moc"
