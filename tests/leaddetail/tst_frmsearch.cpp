// Find Lead: the criteria as a table (name prefixes, exact tracking number, an apostrophe,
// blanks, the inactive check box, a Sales Rep's own leads), the address line, and that
// only a picked row ends the dialog with a lead.

#include "currentuser.h"
#include "frmsearch.h"
#include "messageservice.h"
#include "rep.h"
#include "roles.h"
#include "testsupport.h"
#include "transaction.h"
#include "modconnection.h"
#include "windowsupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <algorithm>

namespace {
// Stored on Van Dyke's lead only, so a full match finds exactly one row and its first ten
// characters find none.
const QString kTracking = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
}

// Fills the search fields of frmSearch, clicks its search button and reads the results back from
// the grid. Each test starts from the same five leads and an administrator as the user; a test
// that needs a Sales Rep changes the user before building the dialog. Large results arrive partly
// through the event loop, so a test that expects all of them has to process events until
// IsComplete before it reads the grid.
class TestFrmSearch : public QObject
{
    Q_OBJECT
    QList<MessageRequest> m_boxes;

    // Finds a child by object name and type. Both must match the dialog, since findChild returns
    // null otherwise and the callers use the result directly.
    template <class T> static T *control(QWidget &w, const char *name)
    {
        return w.findChild<T *>(QString::fromLatin1(name));
    }

    // Reads only the rows present at that moment, top to bottom, so it checks order as well as
    // content. A lead without a last name gives an empty text.
    static QStringList lastNames(frmSearch &dlg)
    {
        QStringList names;
        QTableWidget *grid = dlg.SGGrid1();
        for (int r = 0; r < grid->rowCount(); ++r)
            names << grid->item(r, frmSearch::ColLastName)->text();
        return names;
    }

    // Sets all three fields each time, so a criterion from an earlier search in the same dialog
    // cannot linger. The inactive check box is left as it is.
    static void search(frmSearch &dlg, const QString &last, const QString &first, const QString &tracking)
    {
        control<QLineEdit>(dlg, "txtLName")->setText(last);
        control<QLineEdit>(dlg, "txtFName")->setText(first);
        control<QLineEdit>(dlg, "txtTracking")->setText(tracking);
        control<QPushButton>(dlg, "cmdSearch")->click();
    }

private slots:
    void init()
    {
        TestSupport::FreshDatabase();
        TestSupport::Exec(QStringLiteral("INSERT INTO Rep (repid, firstname, lastname, srvrole) VALUES (3, 'Sam', 'Seller', 3)"));
        TestSupport::Exec(QStringLiteral("INSERT INTO Rep (repid, firstname, lastname, srvrole) VALUES (4, 'Tia', 'Trader', 3)"));
        const QString lead = QStringLiteral("INSERT INTO Lead (lname, fname, repid, deleted, substate, trackingid, "
                                            "regioncode, address1, city, state, zip) VALUES (?, ?, ?, ?, ?, ?, 'North', "
                                            "'12 Main St', ?, 'MA', '02110')");
        // Leads get their IDs in order of insertion, starting at 1: Vance is 1, Van Dyke 2,
        // O'Brien 3, Varga 4 and Vaughn 5. Later tests compare against 1 and 2, so a new lead
        // belongs at the end.
        TestSupport::Exec(lead, {"Vance", "Bob", 4, 0, 0, "B1", "Boston"});
        TestSupport::Exec(lead, {"Van Dyke", "Mary Ann", 3, 0, 0, kTracking, ""});
        TestSupport::Exec(lead, {"O'Brien", "Pat", 3, 0, 0, "B2", "Salem"});
        // Varga is inactive through deleted = 1 and Vaughn, on the next line, through substate =
        // 1, so the check box is tested against both conditions.
        TestSupport::Exec(lead, {"Varga", "Mary", 3, 1, 0, "B3", "Lowell"});
        TestSupport::Exec(lead, {"Vaughn", "Mary", 4, 0, 1, "B4", "Quincy"});
        CurrentUser().setRole(RoleAdministrator);
        CurrentUser().setRepID(1);
        m_boxes.clear();
        TestSupport::RecordBoxes(m_boxes);
    }

    void criteria_data()
    {
        QTest::addColumn<long>("role");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("tracking");
        QTest::addColumn<bool>("inactive");
        QTest::addColumn<QStringList>("found");
        const long admin = RoleAdministrator;
        // "Van Dyke" sorts before "Vance" because a blank comes before the letter c.
        QTest::newRow("two letters") << admin << "Va" << "" << "" << false << QStringList{"Van Dyke", "Vance"};
        // The lower-case "va" also shows that the prefix is matched without regard to case.
        QTest::newRow("two letters, inactive too")
            << admin << "va" << "" << "" << true << QStringList{"Van Dyke", "Vance", "Varga", "Vaughn"};
        // The first name is a prefix too: "Mary" also finds "Mary Ann". Vance drops out because
        // his first name is Bob, so both criteria must hold.
        QTest::newRow("last and first") << admin << "Va" << "Mary" << "" << true
                                        << QStringList{"Van Dyke", "Varga", "Vaughn"};
        QTest::newRow("tracking number") << admin << "" << "" << kTracking << false << QStringList{"Van Dyke"};
        QTest::newRow("part of a tracking number") << admin << "" << "" << kTracking.left(10) << false << QStringList{};
        QTest::newRow("apostrophe") << admin << "O'B" << "" << "" << false << QStringList{"O'Brien"};
        // A single blank counts as a prefix and no last name starts with one, so the search runs
        // and finds nothing. Were it trimmed to empty, the refusal box would appear instead.
        QTest::newRow("blanks are criteria") << admin << " " << "" << "" << true << QStringList{};
        QTest::newRow("a Sales Rep finds his own") << long(RoleSalesRep) << "V" << "" << "" << true
                                                   << QStringList{"Vance", "Vaughn"};
    }

    void criteria()
    {
        QFETCH(long, role);
        QFETCH(QString, last);
        QFETCH(QString, first);
        QFETCH(QString, tracking);
        QFETCH(bool, inactive);
        QFETCH(QStringList, found);
        CurrentUser().setRole(role);
        // Rep 4 owns Vance and Vaughn, so a Sales Rep searching for "V" must not see rep 3's Van
        // Dyke and Varga.
        CurrentUser().setRepID(role == RoleSalesRep ? 4 : 1);
        frmSearch dlg;
        control<QCheckBox>(dlg, "chkDead")->setChecked(inactive);
        search(dlg, last, first, tracking);
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(lastNames(dlg), found);
    }

    void noCriteria()
    {
        frmSearch dlg;
        dlg.show();
        // Puts two rows in the grid first, so that the refused search can be shown to leave
        // earlier results alone.
        search(dlg, QStringLiteral("V"), QString(), QString());
        QCOMPARE(dlg.SGGrid1()->rowCount(), 2);
        search(dlg, QString(), QString(), QString());
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Can NOT perform search"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("Please enter valid search criteria"));
        QCOMPARE(dlg.SGGrid1()->rowCount(), 2);
        QVERIFY(dlg.isVisible());
    }

    void rowsShowTheLead()
    {
        frmSearch dlg;
        search(dlg, QStringLiteral("Van"), QString(), QString());
        QTableWidget *grid = dlg.SGGrid1();
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(0, frmSearch::ColRegion)->text(), QStringLiteral("North"));
        QCOMPARE(grid->item(0, frmSearch::ColFirstName)->text(), QStringLiteral("Mary Ann"));
        // No city: its blanks stay.
        QCOMPARE(grid->item(0, frmSearch::ColAddress)->text(), QStringLiteral("12 Main St  MA 02110"));
        // The line is address, city, state and zip joined by single blanks. With an empty city the
        // blanks on both sides of it remain, which gives the two blanks in row 0.
        QCOMPARE(grid->item(1, frmSearch::ColAddress)->text(), QStringLiteral("12 Main St Boston MA 02110"));
        QCOMPARE(grid->item(0, frmSearch::ColLeadId)->text(), QStringLiteral("2"));
        // A second search replaces the rows of the first.
        search(dlg, QStringLiteral("O"), QString(), QString());
        QCOMPARE(lastNames(dlg), QStringList{QStringLiteral("O'Brien")});
    }

    void pickingARow()
    {
        frmSearch dlg;
        dlg.show();
        // On an empty grid nothing is picked.
        emit dlg.SGGrid1()->activated(QModelIndex());
        // An invalid index must be ignored; accepting it would close the dialog without a lead.
        QVERIFY(dlg.isVisible());
        search(dlg, QStringLiteral("Van"), QString(), QString());
        QTableWidget *grid = dlg.SGGrid1();
        grid->setCurrentCell(1, frmSearch::ColLastName);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(!dlg.isVisible());
        QVERIFY(!dlg.IsCancelled());
        // Row 1 is Vance, the first lead inserted, so the result is the lead's ID and not the row
        // number, though both are 1 here.
        QCOMPARE(dlg.SelectedLeadID(), 1);
    }

    // Many matches: the first rows at once, the rest a page at a time in the same order, each
    // lead once; leads without a last name first. A new search drops what the last one had
    // still to add.
    void manyMatchesComeInPages()
    {
        // Large enough that the rest does not fit in one page: after the first rows, kPageRows +
        // 152 leads are still to come, counting the two without a last name.
        const int many = frmSearch::kFirstRows + frmSearch::kPageRows + 150;
        QStringList expected{QString(), QString()};
        {
            // One transaction spans the bulk inserts, and it is committed and closed before the
            // dialog searches.
            Transaction tx(GetConnection());
            TestSupport::Exec(QStringLiteral("INSERT INTO Lead (lname, fname, repid) VALUES (NULL, 'Zed', 3), (NULL, 'Zed', 3)"));
            for (int i = 0; i < many; ++i) {
                // Out of order, and pairs of equal names, so ties are ordered by the lead.
                const QString name = QStringLiteral("P%1").arg((i * 7919) % (many / 2), 5, 10, QLatin1Char('0'));
                // The number is padded to five digits so that text order equals numeric order:
                // P00009 comes before P00010, where P9 would come after P10.
                TestSupport::Exec(QStringLiteral("INSERT INTO Lead (lname, fname, repid) VALUES (?, 'Zed', 3)"), {name});
                expected << name;
            }
            tx.commit();
        }
        // Sorting starts after the two empty entries, which stand for the NULL last names and stay
        // in front.
        std::sort(expected.begin() + 2, expected.end());
        frmSearch dlg;
        dlg.show();
        search(dlg, QString(), QStringLiteral("Zed"), QString());
        // Checked before any events are processed, so this counts only what the search itself
        // added.
        QCOMPARE(dlg.SGGrid1()->rowCount(), frmSearch::kFirstRows);
        // The limit of 100 rounds turns a search that never completes into a failed check rather
        // than a hanging test.
        for (int i = 0; i < 100 && !dlg.IsComplete(); ++i)
            QCoreApplication::processEvents();
        QVERIFY(dlg.IsComplete());
        QCOMPARE(lastNames(dlg), expected);
        QSet<QString> ids;
        for (int r = 0; r < dlg.SGGrid1()->rowCount(); ++r)
            ids.insert(dlg.SGGrid1()->item(r, frmSearch::ColLeadId)->text());
        // Names repeat, so a lead shown twice in place of its namesake would pass the name
        // comparison. Counting distinct IDs catches that.
        QCOMPARE(int(ids.size()), many + 2);

        // No events run between these two searches, so the first still has pages to add when the
        // second starts. Any late page would show up beside O'Brien.
        search(dlg, QString(), QStringLiteral("Zed"), QString());
        search(dlg, QStringLiteral("O"), QString(), QString());
        for (int i = 0; i < 100 && !dlg.IsComplete(); ++i)
            QCoreApplication::processEvents();
        QCOMPARE(lastNames(dlg), QStringList{QStringLiteral("O'Brien")});
    }

    // Rows are found, and one could have been picked, yet closing with Escape must still count as
    // cancelled.
    void escapePicksNothing()
    {
        frmSearch dlg;
        dlg.show();
        search(dlg, QStringLiteral("Van"), QString(), QString());
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QVERIFY(dlg.IsCancelled());
    }
};

TW_TEST_MAIN_GUI(TestFrmSearch)
#include "tst_frmsearch.moc"
