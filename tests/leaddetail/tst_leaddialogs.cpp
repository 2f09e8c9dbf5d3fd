// The small lead dialogs: the note entry (stored as typed, refusals, a missing lead),
// the deletion reason (the seeded reasons, what a later showing offers), the grouping
// choice (its three keys per installation kind) and the mail report window.

#include "frmdeletion.h"
#include "frmmailreport.h"
#include "frmnotes.h"
#include "frmsort.h"
#include "installsettings.h"
#include "messageservice.h"
#include "dialogfixture.h"
#include "testsupport.h"
#include "twerror.h"
#include "usersettings.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using TestSupport::Scalar;
using TestSupport::Text;

// Exercises four separate dialogs, sharing only the fixture that supplies the database, a lead and
// the recorded message boxes. Notes are checked in the LeadNotes table, deletion reasons through
// what the dialog returns over several showings, and grouping through the user settings it writes
// and reads back. Grouping settings outlive a dialog, so init removes them before each test and
// data row.
class TestLeadDialogs : public QObject
{
    Q_OBJECT
    DialogFixture m_fixture;
    // This and m_leadId refer to the fixture's own members, so they follow whatever Reset puts
    // there. They must stay declared after m_fixture, since members are initialised in order of
    // declaration.
    QList<MessageRequest> &m_boxes = m_fixture.boxes;
    const qint64 &m_leadId = m_fixture.leadId;

    template <class T> static T *control(QWidget &w, const char *name) { return DialogFixture::Control<T>(w, name); }

    static QString grid(const QString &app, const char *key)
    {
        return UserSettings::GetSetting(app, QStringLiteral("Grid Settings"), QString::fromLatin1(key),
                                        QStringLiteral("<none>"));
    }

private slots:
    void init()
    {
        m_fixture.Reset();
        InstallSettings::setAppType(InstallSettings::AppKind::Manager);
        // Clears the three keys under both application names, six in all, so that a grouping saved
        // by one test cannot decide the row another test opens on.
        for (const char *app : {"TWNAGENT", "TWNAGENTS"})
            for (const char *key : {"Region", "Rep", "Status"})
                UserSettings::DeleteSetting(QString::fromLatin1(app), QStringLiteral("Grid Settings"),
                                            QString::fromLatin1(key));
    }

    void noteIsStoredAsTyped_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::newRow("text") << "Called back, wants a quote.";
        // Blanks alone count as a note and are stored untrimmed; only an empty text is refused, as
        // noteRefusals shows.
        QTest::newRow("blanks only") << "   ";
        QTest::newRow("line breaks") << "First line\nsecond line\n";
    }

    void noteIsStoredAsTyped()
    {
        QFETCH(QString, memo);
        frmNotes dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Add Notes"));
        dlg.setLeadID(m_leadId);
        dlg.show();
        control<QPlainTextEdit>(dlg, "txtMemo")->setPlainText(memo);
        control<QPushButton>(dlg, "cmdSave")->click();
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(!dlg.isVisible());
        QVERIFY(!dlg.IsCancelled());
        // The text is compared exactly, so a trimmed blank or a lost final line break would fail
        // here.
        QCOMPARE(Text(QStringLiteral("SELECT notes FROM LeadNotes WHERE leadid = ? AND notetype = 1"), {m_leadId}), memo);
    }

    // Covers two kinds of refusal: an empty note, stopped by the dialog with its own message, and
    // a save without a lead, which ends in the general error box. In both cases the window stays
    // open so the user loses nothing.
    void noteRefusals()
    {
        frmNotes dlg;
        dlg.setLeadID(m_leadId);
        dlg.show();
        control<QPushButton>(dlg, "cmdSave")->click();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Can NOT save record"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("Please enter notes before saving"));
        QCOMPARE(m_boxes[0].icon, QMessageBox::Critical);
        QVERIFY(dlg.isVisible());
        control<QPushButton>(dlg, "cmdCancel")->click();
        QVERIFY(dlg.IsCancelled());
        QVERIFY(!dlg.isVisible());

        // No lead given: the error box, the window and the note stay.
        frmNotes noLead;
        noLead.show();
        control<QPlainTextEdit>(noLead, "txtMemo")->setPlainText(QStringLiteral("Lost?"));
        control<QPushButton>(noLead, "cmdSave")->click();
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes[1].title, QStringLiteral("Error in Tarnwick"));
        // The box must name the failing operation as well as the cause.
        QVERIFY(m_boxes[1].text.contains(QStringLiteral("SAVE_NOTES")));
        QVERIFY(m_boxes[1].text.contains(QStringLiteral("No ID Passed")));
        QVERIFY(noLead.isVisible());
        QCOMPARE(control<QPlainTextEdit>(noLead, "txtMemo")->toPlainText(), QStringLiteral("Lost?"));
        // Neither attempt may leave a row behind.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadNotes")), 0);
    }

    // Shows the same dialog object four times to follow what it remembers. exec() blocks in its
    // own event loop, so each user action is queued with a zero timer beforehand and runs once
    // that loop is going.
    void deletionReasons()
    {
        frmDeletion dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Select Deletion Reason"));
        QComboBox *reasons = dlg.Combo1();
        QCOMPARE(reasons->count(), 5);
        QCOMPARE(reasons->itemText(0), QStringLiteral("Duplicate lead"));
        QCOMPARE(reasons->itemText(4), QStringLiteral("Other"));
        QVERIFY(!reasons->isEditable());

        // Enter confirms the first reason.
        QTimer::singleShot(0, &dlg, [&dlg] { QTest::keyClick(&dlg, Qt::Key_Return); });
        dlg.exec();
        QVERIFY(!dlg.IsCancelled());
        QCOMPARE(dlg.Reason(), QStringLiteral("Duplicate lead"));

        // OK hid it: the next showing offers the last choice.
        QTimer::singleShot(0, &dlg, [&dlg, reasons] {
            // Index 2 is "Not interested", the text expected after the next showing.
            reasons->setCurrentIndex(2);
            dlg.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        });
        dlg.exec();
        QTimer::singleShot(0, &dlg, [&dlg] { dlg.close(); });
        dlg.exec();
        QVERIFY(dlg.IsCancelled());
        // Reason() gives the offered text even after a cancel, so callers have to check
        // IsCancelled() first.
        QCOMPARE(dlg.Reason(), QStringLiteral("Not interested"));
        // After the close box the reasons are read again and the first is offered.
        QTimer::singleShot(0, &dlg, [&dlg] { dlg.findChild<QPushButton *>(QStringLiteral("Command2"))->click(); });
        dlg.exec();
        QVERIFY(dlg.IsCancelled());
        QCOMPARE(dlg.Reason(), QStringLiteral("Duplicate lead"));
    }

    void noDeletionReasons()
    {
        TestSupport::Exec(QStringLiteral("DELETE FROM deletioncodes"));
        // With no reasons to offer, the constructor itself throws, so the caller never gets a
        // dialog it could show.
        QVERIFY_THROWS_EXCEPTION(TwError, frmDeletion());
    }

    void grouping_data()
    {
        QTest::addColumn<bool>("sales");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("rep");
        QTest::addColumn<QString>("status");
        // Saving writes all three keys, "1" for the chosen grouping and "0" for the others. Row 2
        // therefore gives Region 0, Rep 1 and Status 0, while row 0 gives three zeros.
        QTest::newRow("sales rep") << false << 2 << "0" << "1" << "0";
        QTest::newRow("none") << false << 0 << "0" << "0" << "0";
        QTest::newRow("region, sales installation") << true << 1 << "1" << "0" << "0";
    }

    void grouping()
    {
        QFETCH(bool, sales);
        QFETCH(int, row);
        QFETCH(QString, region);
        QFETCH(QString, rep);
        QFETCH(QString, status);
        InstallSettings::setAppType(sales ? InstallSettings::AppKind::Sales : InstallSettings::AppKind::Manager);
        // The installation kind decides which application name the keys are stored under.
        const QString mine = sales ? QStringLiteral("TWNAGENTS") : QStringLiteral("TWNAGENT");
        const QString other = sales ? QStringLiteral("TWNAGENT") : QStringLiteral("TWNAGENTS");
        {
            // The first dialog is gone before the settings are read, so the second one below can
            // know the row only from what was saved.
            frmSort dlg;
            QCOMPARE(dlg.windowTitle(), QStringLiteral("Sorted Folders"));
            QCOMPARE(dlg.lstColumns()->currentItem()->text(), QStringLiteral("[None]"));
            dlg.lstColumns()->setCurrentRow(row);
            control<QPushButton>(dlg, "cmdSave")->click();
        }
        QCOMPARE(grid(mine, "Region"), region);
        QCOMPARE(grid(mine, "Rep"), rep);
        QCOMPARE(grid(mine, "Status"), status);
        // Still missing rather than "0", which shows that the other installation kind's settings
        // were not written.
        QCOMPARE(grid(other, "Rep"), QStringLiteral("<none>"));
        frmSort again;
        QCOMPARE(again.lstColumns()->currentRow(), row);
        // Cancel writes nothing.
        again.lstColumns()->setCurrentRow(3);
        control<QPushButton>(again, "cmdCancel")->click();
        // Row 3 was selected before Cancel, yet the saved Status must keep its earlier value.
        QCOMPARE(grid(mine, "Status"), status);
    }

    // The dialog itself saves at most one key as "1", but the settings can hold several. With
    // Region and Status both set, the later one, Status, decides the current row.
    void groupingOpensOnTheLastKeySet()
    {
        UserSettings::SaveSetting(QStringLiteral("TWNAGENT"), QStringLiteral("Grid Settings"), QStringLiteral("Region"),
                                  QStringLiteral("1"));
        UserSettings::SaveSetting(QStringLiteral("TWNAGENT"), QStringLiteral("Grid Settings"), QStringLiteral("Status"),
                                  QStringLiteral("1"));
        frmSort dlg;
        QCOMPARE(dlg.lstColumns()->currentItem()->text(), QStringLiteral("Status"));
    }

    // The report is a local object that is shown again after Escape and queried after CloseAll, so
    // closing must only hide the window and not delete it.
    void mailReportClosesOnEscape()
    {
        frmMailReport report;
        QCOMPARE(report.windowTitle(), QStringLiteral("Mail Activity"));
        report.show();
        QTest::keyClick(&report, Qt::Key_Escape);
        QVERIFY(!report.isVisible());
        report.show();
        // A static call: it has to find the open report without being given it.
        frmMailReport::CloseAll();
        QVERIFY(!report.isVisible());
    }
};

TW_TEST_MAIN_GUI(TestLeadDialogs)
#include "tst_leaddialogs.moc"
