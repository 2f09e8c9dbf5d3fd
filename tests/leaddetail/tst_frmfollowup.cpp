// The follow-up scheduler: which start and end dates it stores (an end before the start
// is refused, a past start asks first), the note it writes on the lead in the same
// transaction, the reminder time, what it shows of a stored follow-up, Remove and Esc.

#include "followupschedule.h"
#include "frmfollowup.h"
#include "leadfollowup.h"
#include "messageservice.h"
#include "dialogfixture.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include "datebox.h"

using TestSupport::Scalar;
using TestSupport::Text;

// Hands frmFollowup a Leadfollowup object, sets the dialog's controls, clicks its toolbar buttons
// and reads back the rows in LeadFollowups and LeadNotes. The object is shared with the dialog, so
// a test can also see on it what a save changed. Message boxes are answered with the fixture's
// current answer, so a test that wants No has to set it before the click. The time list and the
// reminder arithmetic are checked on FollowupSchedule directly, without a dialog.
class TestFrmFollowup : public QObject
{
    Q_OBJECT
    DialogFixture m_fixture;
    QList<MessageRequest> &m_boxes = m_fixture.boxes;
    // Not const, unlike the lead id: tests write through it into the variable whose address
    // Reset() gave to RecordBoxes(). That lets remove() answer No to one box and Yes to the next.
    QMessageBox::StandardButton &m_answer = m_fixture.answer;
    const qint64 &m_leadId = m_fixture.leadId;

    template <class T> static T *control(QWidget &w, const char *name) { return DialogFixture::Control<T>(w, name); }

    // A follow-up the lead window hands over: today to today, for the lead.
    std::shared_ptr<Leadfollowup> leadFollowup() const
    {
        auto f = std::make_shared<Leadfollowup>();
        f->setLeadID(m_leadId);
        f->setLeadFullName(QStringLiteral("Mary Ann Van Dyke"));
        // The date is held as the start of the day; the time of day travels separately as text, as
        // set by setFollowupTime().
        f->setFollowupdate(QDate::currentDate().startOfDay());
        f->setFollowupDateEnd(QDate::currentDate().startOfDay());
        return f;
    }

    // click() also works on a window that was never shown, so tests that do not look at
    // isVisible() can leave out show().
    static void save(frmFollowup &dlg) { control<QToolButton>(dlg, "tlbSaveClose")->click(); }

private slots:
    // Also puts the answer back to Yes, so the No of one data row does not carry over to the next.
    void init()
    {
        m_fixture.Reset();
    }

    void lists()
    {
        const QStringList times = FollowupSchedule::TimeEntries();
        // The " -" entry for no time, then 18 hours of quarter hours from 6:00 AM: 1 + 18 * 4 =
        // 73. A time sits at 1 + 4 * (hour - 6) + quarter, so noon is 1 + 4 * 6 = 25 and 1:00 PM
        // is 29.
        QCOMPARE(times.size(), 73);
        QCOMPARE(times[0], QStringLiteral(" -"));
        QCOMPARE(times[1], QStringLiteral("6:00 AM"));
        QCOMPARE(times[24], QStringLiteral("11:45 AM"));
        QCOMPARE(times[25], QStringLiteral("12:00 PM"));
        QCOMPARE(times[29], QStringLiteral("1:00 PM"));
        QCOMPARE(times.last(), QStringLiteral("11:45 PM"));

        // No follow-up is handed over here, so these are the dialog's own defaults: a task, a
        // phone call, today, no time.
        frmFollowup dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Appointment/Task Scheduler"));
        QCOMPARE(control<QComboBox>(dlg, "cboType")->currentText(), QStringLiteral("Phone Call"));
        QCOMPARE(control<QComboBox>(dlg, "cboTime1")->currentText(), QStringLiteral(" -"));
        QVERIFY(control<QRadioButton>(dlg, "optType_1")->isChecked());
        QCOMPARE(control<DateBox>(dlg, "pvDate1")->Value(), QDate::currentDate());
    }

    void dates_data()
    {
        QTest::addColumn<int>("startDays");   // from today; 99 for an empty box
        QTest::addColumn<int>("endDays");
        QTest::addColumn<QString>("startTime");
        QTest::addColumn<QString>("endTime");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("box");     // title of the one box shown, empty for none
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");
        const QString past = QStringLiteral("This followup is set for date in the past.\n"
                                            "Are you sure you wish to create this followup?");
        QTest::newRow("later end") << 0 << 1 << "9:00 AM" << "10:00 AM" << int(QMessageBox::Yes) << "" << "" << true;
        // Only the dates are compared, not the times: 3:00 PM to 9:00 AM on the same day is stored
        // without a box.
        QTest::newRow("same day, earlier end time")
            << 1 << 1 << "3:00 PM" << "9:00 AM" << int(QMessageBox::Yes) << "" << "" << true;
        // Tomorrow to today: the start is not in the past, so the order of the dates is the only
        // thing wrong. The answer is Yes in the refused rows, so a missing record cannot be put
        // down to a No.
        QTest::newRow("earlier end") << 1 << 0 << " -" << " -" << int(QMessageBox::Yes) << "Can NOT save record"
                                     << "End date can Not be earlier than Start Date" << false;
        QTest::newRow("no start date") << 99 << 0 << " -" << " -" << int(QMessageBox::Yes) << "Can NOT save record"
                                       << "Please enter a value Start Date" << false;
        QTest::newRow("no end date") << 0 << 99 << " -" << " -" << int(QMessageBox::Yes) << "Can NOT save record"
                                     << "Please enter a value End Date" << false;
        // Yesterday as the start brings up the question in both rows; the answer alone decides
        // whether the record is stored.
        QTest::newRow("past start, Yes") << -1 << 0 << " -" << " -" << int(QMessageBox::Yes) << "Confirm Record"
                                         << past << true;
        QTest::newRow("past start, No") << -1 << 0 << " -" << " -" << int(QMessageBox::No) << "Confirm Record"
                                        << past << false;
    }

    void dates()
    {
        QFETCH(int, startDays);
        QFETCH(int, endDays);
        QFETCH(QString, startTime);
        QFETCH(QString, endTime);
        QFETCH(int, answer);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(bool, stored);
        m_answer = QMessageBox::StandardButton(answer);
        // A null QDate empties the box; the other offsets count from today, so -1 is yesterday.
        const auto day = [](int days) { return days == 99 ? QDate() : QDate::currentDate().addDays(days); };

        frmFollowup dlg;
        dlg.SetLeadFollowupObject(leadFollowup());
        dlg.show();
        // The controls are set after the follow-up is handed over, because the dialog fills them
        // from that object and would replace values set earlier.
        control<DateBox>(dlg, "pvDate1")->SetValue(day(startDays));
        control<DateBox>(dlg, "pvDate2")->SetValue(day(endDays));
        control<QComboBox>(dlg, "cboTime1")->setCurrentText(startTime);
        control<QComboBox>(dlg, "cboTime2")->setCurrentText(endTime);
        save(dlg);

        QCOMPARE(m_boxes.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty()) {
            QCOMPARE(m_boxes[0].title, box);
            QCOMPARE(m_boxes[0].text, text);
            QCOMPARE(m_boxes[0].icon, QMessageBox::Information);
        }
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadFollowups")), stored ? 1 : 0);
        // Window and flag go together: a stored record closes the dialog and clears IsCancelled(),
        // while a refusal or a No leaves it open and still counts as cancelled.
        QCOMPARE(dlg.isVisible(), !stored);
        QCOMPARE(dlg.IsCancelled(), !stored);
        if (stored) {
            // The date columns keep 00:00:00 whatever time was chosen. In the "later end" row
            // "9:00 AM" appears only in followuptime.
            QCOMPARE(Text(QStringLiteral("SELECT followupdate FROM LeadFollowups")),
                     day(startDays).toString(Qt::ISODate) + QStringLiteral(" 00:00:00"));
            QCOMPARE(Text(QStringLiteral("SELECT followupdateend FROM LeadFollowups")),
                     day(endDays).toString(Qt::ISODate) + QStringLiteral(" 00:00:00"));
            QCOMPARE(Text(QStringLiteral("SELECT followuptime FROM LeadFollowups")), startTime);
            QCOMPARE(Text(QStringLiteral("SELECT followuptimeend FROM LeadFollowups")), endTime);
        }
    }

    void noteOnTheLead_data()
    {
        QTest::addColumn<bool>("task");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("note");
        QTest::newRow("task") << true << "Bring the brochure" << "Task Created Bring the brochure";
        QTest::newRow("appointment") << false << "Site visit" << "Appointment Created Site visit";
        // The prefix is written with its blank even when no memo follows, so the expected note
        // ends in a space.
        QTest::newRow("empty memo") << true << "" << "Task Created ";
    }

    void noteOnTheLead()
    {
        QFETCH(bool, task);
        QFETCH(QString, memo);
        QFETCH(QString, note);
        // Created outside the loop so that both dialogs get the same object. The first save gives
        // it an id, which makes the second save update that row: the follow-up count stays at 1
        // while the note count goes from 1 to 2.
        auto followup = leadFollowup();
        // Saved twice: the same follow-up, and one note per save.
        for (int round = 1; round <= 2; ++round) {
            frmFollowup dlg;
            dlg.SetLeadFollowupObject(followup);
            control<QRadioButton>(dlg, task ? "optType_1" : "optType_0")->setChecked(true);
            control<QPlainTextEdit>(dlg, "txtMemo")->setPlainText(memo);
            save(dlg);
            QVERIFY(!dlg.IsCancelled());
            QVERIFY(followup->Leadfollowupid() > 0);
            QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadFollowups")), 1);
            QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadNotes WHERE leadid = ? AND notetype = 2 AND notes = ?"),
                            {m_leadId, note}),
                     round);
        }
        QCOMPARE(Scalar(QStringLiteral("SELECT istask FROM LeadFollowups")), task ? 1 : 0);
        QCOMPARE(Text(QStringLiteral("SELECT contactname FROM LeadFollowups")), QStringLiteral("Mary Ann Van Dyke"));
    }

    void aFailedNoteStoresNoFollowup()
    {
        // Lets the follow-up itself through and fails only the note, so the count of 0 below shows
        // that the two are stored together or not at all.
        TestSupport::Exec(QStringLiteral("CREATE TRIGGER refuse_notes BEFORE INSERT ON LeadNotes "
                                         "BEGIN SELECT RAISE(ABORT, 'notes refused'); END"));
        auto followup = leadFollowup();
        frmFollowup dlg;
        dlg.SetLeadFollowupObject(followup);
        dlg.show();
        save(dlg);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Error in Tarnwick"));
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.IsCancelled());
        // The object must not keep the id of a row that was rolled back, or the next save would
        // take it for a stored follow-up.
        QCOMPARE(followup->Leadfollowupid(), 0);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadFollowups")), 0);
    }

    void afterAddTheFollowupHasNoLead()
    {
        frmFollowup dlg;
        dlg.SetLeadFollowupObject(leadFollowup());
        // Add starts a blank entry in the same window and drops the lead that was handed over. The
        // save then stores lead id 0 and, with no lead, writes no note.
        control<QToolButton>(dlg, "tlbAdd")->click();
        QVERIFY(control<QLineEdit>(dlg, "txtContact")->text().isEmpty());
        control<QLineEdit>(dlg, "txtContact")->setText(QStringLiteral("Walk-in"));
        save(dlg);
        QVERIFY(!dlg.IsCancelled());
        QCOMPARE(Scalar(QStringLiteral("SELECT leadid FROM LeadFollowups")), 0);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadNotes")), 0);
    }

    void reminderTime_data()
    {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QDateTime>("expected");
        const QDate day(2031, 6, 10);
        QTest::newRow("2 hours") << "2 hours" << QDateTime(day, QTime(13, 0));
        QTest::newRow("1 hour") << "1 hour" << QDateTime(day, QTime(14, 0));
        QTest::newRow("15 minutes") << "15 minutes" << QDateTime(day, QTime(14, 45));
        // A unit that is not handled is not subtracted: "3 days" gives this fixed date in 1899,
        // not 7 June 2031. A caller cannot take the result for a real reminder without checking
        // the unit.
        QTest::newRow("other unit") << "3 days" << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    }

    void reminderTime()
    {
        QFETCH(QString, interval);
        QFETCH(QDateTime, expected);
        // StartMoment() joins the date and the list text into 15:00 on that day; the interval is
        // taken off that, so "15 minutes" gives 14:45.
        QCOMPARE(FollowupSchedule::GetReminderTime(FollowupSchedule::StartMoment(QDate(2031, 6, 10), QStringLiteral("3:00 PM")),
                                                   interval),
                 expected);
    }

    void aStoredReminderIsKept()
    {
        auto followup = leadFollowup();
        followup->setFollowupdate(QDate(2031, 6, 10).startOfDay());
        followup->setFollowupDateEnd(QDate(2031, 6, 10).startOfDay());
        followup->setFollowupTime(QStringLiteral("3:00 PM"));
        followup->setReminderSet(true);
        followup->setReminderValue(QStringLiteral("2 hours"));
        // Stored without the dialog, to start from an existing row. No reminder moment is set
        // here: the 13:00 expected below is 3:00 PM less the 2 hours.
        followup->Save();
        frmFollowup dlg;
        dlg.SetLeadFollowupObject(followup);
        QVERIFY(control<QComboBox>(dlg, "cboRemind")->isEnabled());
        save(dlg);
        QVERIFY(!dlg.IsCancelled());
        QCOMPARE(Text(QStringLiteral("SELECT reminderdatetime FROM LeadFollowups")), QStringLiteral("2031-06-10 13:00:00"));
        QCOMPARE(Text(QStringLiteral("SELECT reminderinterval FROM LeadFollowups")), QStringLiteral("2 hours"));
    }

    void aTimeNotInTheListIsShownAsNone()
    {
        auto followup = leadFollowup();
        followup->setFollowupTime(QStringLiteral("3:07 PM"));
        followup->setFollowuptype(QStringLiteral("Lunch"));
        frmFollowup dlg;
        dlg.SetLeadFollowupObject(followup);
        // The list holds quarter hours only, so 3:07 PM has no entry to select. Saving writes what
        // the controls show, so the object's time is replaced by " -", while the type "Lunch"
        // comes through unchanged.
        QCOMPARE(control<QComboBox>(dlg, "cboTime1")->currentText(), QStringLiteral(" -"));
        QCOMPARE(control<QComboBox>(dlg, "cboType")->currentText(), QStringLiteral("Lunch"));
        save(dlg);
        QCOMPARE(Text(QStringLiteral("SELECT followuptime FROM LeadFollowups")), QStringLiteral(" -"));
        QCOMPARE(Text(QStringLiteral("SELECT followuptype FROM LeadFollowups")), QStringLiteral("Lunch"));
    }

    void remove()
    {
        // Never stored: nothing asked, nothing changed.
        frmFollowup fresh;
        fresh.SetLeadFollowupObject(leadFollowup());
        fresh.show();
        control<QToolButton>(fresh, "tlbRemove")->click();
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(fresh.isVisible());

        auto followup = leadFollowup();
        // Gives the follow-up an id; without one, Remove does nothing, as the first half of this
        // test shows.
        followup->Save();
        frmFollowup dlg;
        dlg.SetLeadFollowupObject(followup);
        dlg.show();
        m_answer = QMessageBox::No;
        control<QToolButton>(dlg, "tlbRemove")->click();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Confirmation"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("Are you sure you wish to Delete this item?"));
        QVERIFY(dlg.isVisible());
        m_answer = QMessageBox::Yes;
        control<QToolButton>(dlg, "tlbRemove")->click();
        QVERIFY(!dlg.isVisible());
        // IsCancelled() is true after a removal as well, so it tells a caller only that no
        // follow-up was saved, not that nothing changed.
        QVERIFY(dlg.IsCancelled());
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadFollowups")), 0);
    }

    void escapeStoresNothing()
    {
        frmFollowup dlg;
        dlg.SetLeadFollowupObject(leadFollowup());
        dlg.show();
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QVERIFY(dlg.IsCancelled());
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadFollowups")), 0);
    }
};

// The .moc include has to stay below the class: with Q_OBJECT in a .cpp file, it brings in the
// generated code through which Qt Test finds the private slots.
TW_TEST_MAIN_GUI(TestFrmFollowup)
#include "tst_frmfollowup.moc"
