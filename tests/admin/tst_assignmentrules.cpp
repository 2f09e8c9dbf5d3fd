// The assignment mode and rule editor and the re-assignment run it offers: each mode read
// back, rules with and without exception stored exactly, the refusals, a rule and its reps
// saved as one change, and the run over the system rep's leads finished or cancelled.

#include "dialoganswer.h"
#include "frmassignprogress.h"
#include "frmautoassign.h"
#include "frmedit.h"
#include "generalinfos.h"
#include "messageservice.h"
#include "modsharedobject.h"
#include "recordstore.h"
#include "modconnection.h"
#include "testsupport.h"
#include "windowsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QLabel>
#include <QSqlRecord>
#include <QtTest>

using TestSupport::Exec;
using TestSupport::Scalar;
using TestSupport::Text;

namespace {

// One rule as the editor is given it; reps by their names in the rep list.
struct RuleInput
{
    // The first three make up the rule's condition, the ex fields its exception. An empty exOp
    // means the rule has no exception: Fill then leaves the second operator alone, and the tests
    // expect that box to be disabled.
    QString field, op, value, exField, exOp, exValue;
    QStringList reps;
};

QStringList Rows(const QString &sql)
{
    QStringList rows;
    QSqlQuery q = RecordStore::Select(GetConnection(), sql, {}, QStringLiteral("test"));
    while (q.next()) {
        QStringList cells;
        // Cells are joined as text, so a row with repid 3 and noassigns 0 compares as "3|0". A
        // NULL turns into an empty string and can't be told from stored empty text this way.
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// Lets a RuleInput travel in a QVariant, which the test data table needs for its column and for
// QFETCH. The macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(RuleInput)

class TestAssignmentRules : public QObject
{
    Q_OBJECT
    QList<MessageRequest> m_boxes;
    QList<QMessageBox::StandardButton> m_replies; // answers to Yes/No questions, in turn
    DialogAnswer m_dialog;
    std::unique_ptr<frmAutoAssign> w;
    int m_refreshes = 0;

    template <class T> T *Child(const char *name) const
    {
        // A missing control ends the whole test program with its name instead of crashing later on
        // a null pointer. QVERIFY is no choice here, since it returns without a value and this
        // function must return a pointer.
        T *c = w->findChild<T *>(QLatin1String(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    void Click(const char *name) { Child<QAbstractButton>(name)->click(); }
    void Open()
    {
        // The new window is built before the assignment destroys the one held before. Tests that
        // call this a second time therefore check what a fresh window reads from the stored
        // settings, not what the old controls still held.
        w = std::make_unique<frmAutoAssign>();
        w->SetRefresh([this] { ++m_refreshes; });
        w->show();
    }
    void Settings(int mode, int limit, int mailSet)
    {
        // Stores the general settings and makes them the current ones. The tests vary three
        // things: the assignment mode, the limit that goes with mode 1, and the mail setting,
        // where 0 brings up the caution about missing accounts. Call it before Open() so that the
        // window starts from these values.
        Generalinfos infos;
        CurrentGeneralinfo = infos.Create(QStringLiteral("Acme"), QStringLiteral("Olga"), QStringLiteral("o@acme.test"),
                                          QStringLiteral("Owner"), QStringLiteral("smtp.acme.test"), mode, true,
                                          QStringLiteral("pop.acme.test"), QStringLiteral("olga"), QString(),
                                          QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), mailSet, limit,
                                          QStringLiteral("NA"), QString(), QString(), false, QString(), QString(), true);
    }
    static void Pick(QComboBox *box, const QString &text)
    {
        // findText matches the whole text and its case by default, so the leading blank in entries
        // such as " <- Add New ->" counts. Without the check a wrong text would give -1 and
        // silently clear the selection.
        const int i = box->findText(text);
        if (i < 0)
            qFatal("no entry %s", qPrintable(text));
        box->setCurrentIndex(i);
    }
    void Fill(const RuleInput &r)
    {
        Pick(Child<QComboBox>("cboFields"), r.field);
        Pick(Child<QComboBox>("cboOperator"), r.op);
        // The value is set as typed text, not picked, so it need not be an entry of the list. That
        // is how several values in one text, such as "CA;NV", get in.
        Child<QComboBox>("cboValues")->setEditText(r.value);
        Pick(Child<QComboBox>("cboFields2"), r.exField);
        // Without an exception there is no operator to choose; Pick would look for an entry with
        // empty text and end the program if there is none.
        if (!r.exOp.isEmpty())
            Pick(Child<QComboBox>("cboOperator2"), r.exOp);
        Child<QComboBox>("cboValues2")->setEditText(r.exValue);
        auto *reps = Child<QListWidget>("lstReps");
        // Each rep is set either way, not just ticked, so ticks left by a stored rule go away. A
        // rule loaded with Ann, Bob and Cy and filled with Ann and Cy ends with Bob unticked.
        for (int i = 0; i < reps->count(); ++i)
            reps->item(i)->setCheckState(r.reps.contains(reps->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
    }
    // Adds a rule through the window as a user does: Add New, fill, Save, name, No.
    void AddRule(const QString &name, const RuleInput &r)
    {
        Pick(Child<QComboBox>("cboAssigns"), QStringLiteral(" <- Add New ->"));
        Fill(r);
        // The answer has to be arranged before the click on Save, because the prompt opens and is
        // closed while that click is still running. Control comes back here only when the whole
        // save is over.
        m_dialog.Next<frmEdit>([name](frmEdit *prompt) {
            prompt->txtEdit()->setText(name);
            prompt->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
        });
        // This No answers the question that follows a stored rule, whether to apply it to the
        // leads already in the database, so the helper never starts a re-assignment run.
        m_replies << QMessageBox::No;
        Click("cmdSave");
        // A failed check returns from this helper only. The calling test carries on with its own
        // checks, although the failure is recorded.
        QVERIFY(m_dialog.Answered());
    }
    QStringList Texts() const
    {
        QStringList t;
        for (const MessageRequest &b : m_boxes)
            t << b.title + QStringLiteral(": ") + b.text;
        return t;
    }

private slots:
    void init()
    {
        // Qt Test calls this before each test and each of its data rows, so no row sees rules,
        // leads or settings left by another. Rep 1, the system rep, is not inserted here; its
        // leads are the unassigned ones. Ann is 2, Bob 3 and Cy 4, and the expected rows below
        // rely on those numbers.
        TestSupport::FreshDatabase();
        for (const char *rep : {"2, 'Ann', 'Archer'", "3, 'Bob', 'Baker'", "4, 'Cy', 'Cole'"})
            Exec(QStringLiteral("INSERT INTO Rep (repid, firstname, lastname, srvrole) VALUES (%1, 3)")
                     .arg(QLatin1String(rep)));
        Exec(QStringLiteral("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) VALUES ('Budget', '1', 1)"));
        Exec(QStringLiteral("INSERT INTO Status (statusdescription) VALUES ('Hot')"));
        Settings(0, 0, 2);
        m_boxes.clear();
        m_replies.clear();
        m_refreshes = 0;
        // Message boxes are recorded in m_boxes instead of waiting for a user. Questions take
        // their answers from m_replies in order, and a question with no answer left is taken as
        // No.
        TestSupport::RecordBoxes(m_boxes, m_replies, QMessageBox::No);
    }
    void cleanup()
    {
        // The window goes first, so none is left that could still look at the current settings
        // when they are released.
        w.reset();
        ReleaseCurrentGeneralinfo();
    }

    void opensOnTheLists()
    {
        Open();
        QCOMPARE(w->windowTitle(), QStringLiteral("Initial Assigments"));
        QVERIFY(Child<QRadioButton>("optAuto_0")->isChecked());
        QVERIFY(!Child<QWidget>("fra")->isEnabled());
        QVERIFY(!Child<QLineEdit>("pvLimit")->isEnabled());
        // The system rep is no one to hand leads to.
        auto *reps = Child<QListWidget>("lstReps");
        QStringList names;
        for (int i = 0; i < reps->count(); ++i)
            names << reps->item(i)->text();
        QCOMPARE(names, (QStringList{"Ann Archer", "Bob Baker", "Cy Cole"}));
        auto *fields = Child<QComboBox>("cboFields");
        // Nine fields are built in and the custom column from init() comes last, at index 9.
        // Another custom column in init() would change this count.
        QCOMPARE(fields->count(), 10);
        QCOMPARE(fields->itemText(9), QStringLiteral("Budget"));
        QCOMPARE(Child<QComboBox>("cboFields2")->itemText(0), QStringLiteral(" -- No Exception --"));
        QVERIFY(!Child<QComboBox>("cboOperator2")->isEnabled());
        // No rule is preselected, which is a different state from the Add New entry; the save
        // refusals depend on telling the two apart.
        QCOMPARE(Child<QComboBox>("cboAssigns")->currentIndex(), -1);
        QVERIFY(m_boxes.isEmpty());
    }

    void noSystemRepOnlyTellsToSetUpTheProfile()
    {
        Exec(QStringLiteral("UPDATE Rep SET issystem = 0"));
        // The static Open makes the check for a system rep, so the test calls it directly. The
        // Open() helper of this class constructs the window itself and would go past that check.
        frmAutoAssign::Open(nullptr, {});
        QCOMPARE(Texts(), QStringList{"Tarnwick: Please setup your User Profile before setting these options"});
    }

    void modeReadBack_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("storedLimit");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("none") << 0 << QString() << 0 << 0 << QString();
        QTest::newRow("limit 0 means none") << 1 << "0" << 1 << 0 << QString();
        QTest::newRow("limit 5") << 1 << "5" << 1 << 5 << QString();
        // Its mode and limit columns are never compared: a refused save returns early in the test,
        // which then expects the stored mode to be still the 2 it began with.
        QTest::newRow("empty limit") << 1 << QString() << 0 << 0 << "Can NOT Save Record: No limit entered";
    }
    void modeReadBack()
    {
        QFETCH(int, option);
        QFETCH(QString, limit);
        QFETCH(int, mode);
        QFETCH(int, storedLimit);
        QFETCH(QString, refusal);
        // Mode 2 and limit 7 match no row's expected result, so a save that wrote nothing can't
        // pass by accident.
        Settings(2, 7, 2); // something else stored first
        Open();
        QVERIFY(Child<QRadioButton>("optAuto_2")->isChecked());
        Click(qPrintable(QStringLiteral("optAuto_%1").arg(option)));
        Child<QLineEdit>("pvLimit")->setText(limit);
        Click("cmdSave");
        if (!refusal.isEmpty()) {
            QCOMPARE(Texts(), QStringList{refusal});
            QVERIFY(w->isVisible());
            QCOMPARE(Scalar(QStringLiteral("SELECT AutoAssign FROM GeneralInfo")), qint64(2));
            return;
        }
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(!w->isVisible());
        QCOMPARE(Scalar(QStringLiteral("SELECT AutoAssign FROM GeneralInfo")), qint64(mode));
        // The limit is written only with mode 1. Saving mode 0 leaves the earlier 7 in the table,
        // while mode 1 with "0" overwrites it with 0.
        QCOMPARE(Scalar(QStringLiteral("SELECT autolimit FROM GeneralInfo")), qint64(mode == 1 ? storedLimit : 7));
        Open();
        QVERIFY(Child<QRadioButton>(qPrintable(QStringLiteral("optAuto_%1").arg(mode)))->isChecked());
        // With mode 0 the box is empty although 7 is still stored: a limit is shown only while the
        // mode uses it.
        QCOMPARE(Child<QLineEdit>("pvLimit")->text(), mode == 1 ? QString::number(storedLimit) : QString());
    }

    void limitTakesWholeNumbersOnly()
    {
        Open();
        Click("optAuto_1");
        auto *limit = Child<QLineEdit>("pvLimit");
        QVERIFY(limit->isEnabled());
        // The keys are sent one at a time because setText would not pass through the input check.
        // The minus, the point and the x are turned down and the digits 2 and 5 stay, giving "25".
        // The option is chosen first, since a disabled box takes no keys.
        QTest::keyClicks(limit, QStringLiteral("-2.5x"));
        QCOMPARE(limit->text(), QStringLiteral("25"));
    }

    void cancelAfterOptionZeroKeepsTheMode()
    {
        Settings(2, 0, 2);
        Open();
        Click("optAuto_0");
        // Clicking an option changes only the window. The shared settings object must keep 2 until
        // Save, as other code reads it while the window is open.
        QCOMPARE(CurrentGeneralinfo->AutoAssign(), 2);
        Click("cmdCancel");
        QCOMPARE(CurrentGeneralinfo->AutoAssign(), 2);
        QCOMPARE(Scalar(QStringLiteral("SELECT AutoAssign FROM GeneralInfo")), qint64(2));
    }

    void withoutMailAccountTheCautionShowsOptionZero()
    {
        Settings(1, 4, 0);
        Open();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Caution"));
        QCOMPARE(m_boxes[0].icon, QMessageBox::Critical);
        QVERIFY(m_boxes[0].text.startsWith(QStringLiteral("You do NOT have any E-Mail Accounts setup at this time.\n")));
        // What is shown and what is stored part ways here: the window falls back to option 0, but
        // the settings keep mode 1, so opening it without a mail account does not lose the user's
        // choice.
        QVERIFY(Child<QRadioButton>("optAuto_0")->isChecked());
        QCOMPARE(CurrentGeneralinfo->AutoAssign(), 1);
        // Choosing another mode brings the caution a second time and the selection returns to
        // option 0. Cancelling afterwards still leaves the stored 1.
        Click("optAuto_2");
        QCOMPARE(m_boxes.size(), 2);
        QVERIFY(Child<QRadioButton>("optAuto_0")->isChecked());
        Click("cmdCancel");
        QCOMPARE(Scalar(QStringLiteral("SELECT AutoAssign FROM GeneralInfo")), qint64(1));
    }

    void rulesStoredExactly_data()
    {
        QTest::addColumn<RuleInput>("input");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QStringList>("reps");
        QTest::newRow("custom field with exception")
            << RuleInput{"Budget", "Like", "5000", "Status", "Equals", "Hot", {"Bob Baker", "Cy Cole"}}
            << "Big budgets|5000|Budget|LeadCustomColumns|Like|Status|Hot|Equals|Status"
            << QStringList{"3|0", "4|0"};
        // The expected text lists the columns in the order of the SELECT in the test. A rule
        // without exception is not stored with NULLs: the exception's column holds the list entry
        // itself, leading blank included, its value and table hold "--", and its operator is
        // Equals. The table name follows the field: Lead here, RegionCodes or LeadCustomColumns in
        // the other rows.
        QTest::newRow("origin without exception")
            << RuleInput{"Origin", "Equals", "Web Lead;Text Import", " -- No Exception --", "", "", {"Ann Archer"}}
            << "Big budgets|Web Lead;Text Import|Origin|Lead|Equals| -- No Exception --|--|Equals|--"
            << QStringList{"2|0"};
        QTest::newRow("region code")
            << RuleInput{"Region\\Distrib Code", "Equals", " -Unknown-", " -- No Exception --", "", "", {"Cy Cole"}}
            << "Big budgets| -Unknown-|Region\\Distrib Code|RegionCodes|Equals| -- No Exception --|--|Equals|--"
            << QStringList{"4|0"};
    }
    void rulesStoredExactly()
    {
        QFETCH(RuleInput, input);
        QFETCH(QString, rule);
        QFETCH(QStringList, reps);
        Open();
        Click("optAuto_2");
        AddRule(QStringLiteral("Big budgets"), input);
        QCOMPARE(Texts(), QStringList{"Assign and Send Existing Leads?: Do you wish to apply this Assignment to "
                                      "Un-Assigned leads currently in the database"});
        QCOMPARE(m_boxes[0].icon, QMessageBox::NoIcon);
        QCOMPARE(Scalar(QStringLiteral("SELECT AutoAssign FROM GeneralInfo")), qint64(2));
        QCOMPARE(Rows(QStringLiteral("SELECT description, columnvalue, columnname, tablename, operator, excolname, "
                                     "excolvalue, excoloperator, extable FROM AutoAssignments")),
                 QStringList{rule});
        QCOMPARE(Rows(QStringLiteral("SELECT repid, noassigns FROM Autoreps ORDER BY repassignid")), reps);
        // After the save the rule area waits for the next choice.
        QCOMPARE(Child<QComboBox>("cboAssigns")->currentIndex(), -1);
        QVERIFY(!Child<QComboBox>("cboFields")->isEnabled());

        // Shown again as stored.
        Pick(Child<QComboBox>("cboAssigns"), QStringLiteral("Big budgets"));
        QCOMPARE(Child<QComboBox>("cboFields")->currentText(), input.field);
        QCOMPARE(Child<QComboBox>("cboOperator")->currentText(), input.op);
        QCOMPARE(Child<QComboBox>("cboValues")->currentText(), input.value);
        QCOMPARE(Child<QComboBox>("cboFields2")->currentText(), input.exField);
        // For a rule without exception the stored value is "--", yet the box must be empty. The
        // stored filler is not shown to the user.
        QCOMPARE(Child<QComboBox>("cboValues2")->currentText(), input.exValue);
        QCOMPARE(Child<QComboBox>("cboOperator2")->isEnabled(), !input.exOp.isEmpty());
        auto *list = Child<QListWidget>("lstReps");
        QStringList ticked;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                ticked << list->item(i)->text();
        QCOMPARE(ticked, input.reps);
    }

    void savingAStoredRuleWritesItsRepsAnew()
    {
        Exec(QStringLiteral("INSERT INTO AutoAssignments (autoassignid, description, columnvalue, columnname, "
                            "tablename, operator) VALUES (7, 'West', 'CA', 'State', 'Lead', 'Equals')"));
        Exec(QStringLiteral("INSERT INTO Autoreps (autoassignid, repid, noassigns) VALUES (7, 2, 5), (7, 3, 3), (7, 4, 0)"));
        Settings(2, 0, 2);
        Open();
        Pick(Child<QComboBox>("cboAssigns"), QStringLiteral("West"));
        // Ann and Cy stay and Bob is dropped. The rep rows are written anew, so Ann's count of 5
        // starts again at 0 and Bob's row is gone, while the rule keeps its id 7. No prompt is
        // arranged, because a stored rule already has its description.
        Fill({"State", "Equals", "CA;NV", " -- No Exception --", "", "", {"Ann Archer", "Cy Cole"}});
        m_replies << QMessageBox::No;
        Click("cmdSave");
        QCOMPARE(Rows(QStringLiteral("SELECT autoassignid, description, columnvalue FROM AutoAssignments")),
                 QStringList{"7|West|CA;NV"});
        QCOMPARE(Rows(QStringLiteral("SELECT repid, noassigns FROM Autoreps ORDER BY repassignid")),
                 (QStringList{"2|0", "4|0"}));
    }

    void aRefusedRepRowLeavesRuleAndRepsAsTheyWere()
    {
        Exec(QStringLiteral("INSERT INTO AutoAssignments (autoassignid, description, columnvalue, columnname, "
                            "tablename, operator) VALUES (7, 'West', 'CA', 'State', 'Lead', 'Equals')"));
        Exec(QStringLiteral("INSERT INTO Autoreps (autoassignid, repid, noassigns) VALUES (7, 2, 5)"));
        // The trigger makes the save fail halfway. Once the old rep row is gone, Bob's row meets a
        // count of 0 and goes in, then Cy's meets a count of 1 and is refused. By then the rule
        // and its reps have been touched, so only a rollback of the whole change can bring back
        // "CA" and "2|5".
        Exec(QStringLiteral("CREATE TRIGGER refuse_second_rep BEFORE INSERT ON Autoreps "
                            "WHEN (SELECT COUNT(*) FROM Autoreps WHERE autoassignid = NEW.autoassignid) >= 1 "
                            "BEGIN SELECT RAISE(ABORT, 'second rep refused'); END"));
        Settings(2, 0, 2);
        Open();
        Pick(Child<QComboBox>("cboAssigns"), QStringLiteral("West"));
        Fill({"State", "Equals", "NV", " -- No Exception --", "", "", {"Bob Baker", "Cy Cole"}});
        Click("cmdSave");
        // One box only: the error. The question about existing leads must not follow a save that
        // failed.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Error in Tarnwick"));
        QVERIFY(m_boxes[0].text.contains(QStringLiteral("Saving Assignment Info")));
        QCOMPARE(Rows(QStringLiteral("SELECT columnvalue FROM AutoAssignments")), QStringList{"CA"});
        QCOMPARE(Rows(QStringLiteral("SELECT repid, noassigns FROM Autoreps")), QStringList{"2|5"});
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("ruleStored");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("reps");
        QTest::addColumn<QString>("name"); // answer to the description prompt; "-" cancels it
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("rules");
        QTest::addColumn<int>("mode");
        const QStringList ann{"Ann Archer"};
        // The missing choice is refused only because no rule exists yet; the last row makes the
        // same omission with a rule stored and gets its mode saved. Here the refusal comes before
        // anything is written, so the mode stays 0.
        QTest::newRow("no rule chosen, none stored")
            << false << QString() << "CA" << ann << QString()
            << QStringList{"Can NOT Save Record: No select an Assignment or Add New"} << 0 << 0;
        QTest::newRow("no value") << false << " <- Add New ->" << QString() << ann << QString()
                                  << QStringList{"Can NOT Save Record: No select/enter a value"} << 0 << 0;
        QTest::newRow("no rep ticked") << false << " <- Add New ->" << "CA" << QStringList() << QString()
                                       << QStringList{"Can NOT Save Record: No Sales Reps have been selected"} << 0 << 0;
        // The mode is already stored when the description is asked for. Cancelling the prompt
        // therefore leaves mode 2 behind, but no rule and no rep rows.
        QTest::newRow("prompt cancelled") << false << " <- Add New ->" << "CA" << ann << "-"
                                          << QStringList{"Save Abort: Can NOT save record without a valid name"} << 0
                                          << 2;
        // "west" collides with the stored "West", so descriptions are compared without regard to
        // case.
        QTest::newRow("name taken") << true << " <- Add New ->" << "CA" << ann << "west"
                                    << QStringList{"Error in Tarnwick"} << 1 << 2;
        // Rules stored and none chosen: the mode is what the user saves.
        QTest::newRow("rules stored, none chosen") << true << QString() << QString() << QStringList() << QString()
                                                   << QStringList() << 1 << 2;
    }
    void refusals()
    {
        QFETCH(bool, ruleStored);
        QFETCH(QString, choice);
        QFETCH(QString, value);
        QFETCH(QStringList, reps);
        QFETCH(QString, name);
        QFETCH(QStringList, boxes);
        QFETCH(int, rules);
        QFETCH(int, mode);
        if (ruleStored)
            Exec(QStringLiteral("INSERT INTO AutoAssignments (description, columnvalue, columnname, tablename, "
                                "operator) VALUES ('West', 'CA', 'State', 'Lead', 'Equals')"));
        Open();
        Click("optAuto_2");
        if (!choice.isEmpty())
            Pick(Child<QComboBox>("cboAssigns"), choice);
        Fill({"State", "Equals", value, " -- No Exception --", "", "", reps});
        // An empty name means the save is expected to end before the prompt, or not to need one,
        // so no answer is arranged for it.
        if (!name.isEmpty()) {
            m_dialog.Next<frmEdit>([name](frmEdit *prompt) {
                if (name == QLatin1String("-")) {
                    prompt->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
                    return;
                }
                prompt->txtEdit()->setText(name);
                prompt->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
            });
        }
        Click("cmdSave");
        QStringList seen;
        // The error box is reduced to its title because its text holds more than the message; the
        // parts that matter are looked up in it further down.
        for (const MessageRequest &b : m_boxes)
            seen << (b.title == QLatin1String("Error in Tarnwick") ? b.title : b.title + QStringLiteral(": ") + b.text);
        QCOMPARE(seen, boxes);
        if (boxes == QStringList{"Error in Tarnwick"}) {
            QVERIFY(m_boxes[0].text.contains(QStringLiteral("In routine: Saving Assignment Info")));
            QVERIFY(m_boxes[0].text.contains(
                QStringLiteral("There is an Assignment with this Description in the database already")));
        }
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM AutoAssignments")), qint64(rules));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Autoreps")), qint64(0));
        QCOMPARE(Scalar(QStringLiteral("SELECT AutoAssign FROM GeneralInfo")), qint64(mode));
    }

    void deleteAsksThenCloses()
    {
        Exec(QStringLiteral("INSERT INTO AutoAssignments (autoassignid, description, columnvalue, columnname, "
                            "tablename, operator) VALUES (7, 'West', 'CA', 'State', 'Lead', 'Equals')"));
        Exec(QStringLiteral("INSERT INTO Autoreps (autoassignid, repid) VALUES (7, 2)"));
        Settings(2, 0, 2);
        Open();
        Pick(Child<QComboBox>("cboAssigns"), QStringLiteral("West"));
        Click("cmdDelete");
        // No reply was queued for the first click, so it counts as No and the window must stay
        // open. The second click gets a Yes, which deletes the rule and closes the window.
        QVERIFY(w->isVisible());
        m_replies << QMessageBox::Yes;
        Click("cmdDelete");
        QCOMPARE(Texts(), (QStringList{"Confirmation: Are you sure you wish to delete this Assignment?",
                                       "Confirmation: Are you sure you wish to delete this Assignment?"}));
        QVERIFY(!w->isVisible());
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM AutoAssignments")), qint64(0));
    }

    // --- the re-assignment run ---

    void runSpreadsEvenly_data()
    {
        QTest::addColumn<int>("cancelAt"); // 0: not cancelled
        QTest::newRow("whole run") << 0;
        QTest::newRow("cancelled at 10 of 30") << 10;
    }
    void runSpreadsEvenly()
    {
        QFETCH(int, cancelAt);
        // Three more reps make six, so each of the two rules has three of its own and no rep
        // appears in both.
        for (const char *rep : {"5, 'Dee', 'Dunn'", "6, 'Eve', 'Ebb'", "7, 'Fay', 'Fox'"})
            Exec(QStringLiteral("INSERT INTO Rep (repid, firstname, lastname, srvrole) VALUES (%1, 3)")
                     .arg(QLatin1String(rep)));
        Exec(QStringLiteral("INSERT INTO AutoAssignments (autoassignid, description, columnvalue, columnname, "
                            "tablename, operator) VALUES (1, 'West', 'CA', 'State', 'Lead', 'Equals'), "
                            "(2, 'Desert', 'NV', 'State', 'Lead', 'Equals')"));
        Exec(QStringLiteral("INSERT INTO Autoreps (autoassignid, repid) VALUES (1, 2), (1, 3), (1, 4), (2, 5), "
                            "(2, 6), (2, 7)"));
        Exec(QStringLiteral("UPDATE GeneralInfo SET AutoAssign = 2"));
        // Leads alternate between the states, starting with CA, so each rule gets 15. Shared by
        // its three reps that is 5 leads each, the figure checked below.
        for (int i = 0; i < 30; ++i)
            Exec(QStringLiteral("INSERT INTO Lead (lname, state, repid) VALUES (?, ?, 1)"),
                 {QStringLiteral("Lead %1").arg(i + 1), i % 2 ? QStringLiteral("NV") : QStringLiteral("CA")});

        frmAssignProgress run;
        run.SetRefresh([this] { ++m_refreshes; });
        QStringList labels;
        // The label is read while the signal is being handled, so the list records what the user
        // saw at each lead. The cancel button is clicked from inside the handler at lead 10, which
        // has been assigned by then: the run stops after 10, not after 9.
        connect(&run, &frmAssignProgress::Progressed, this, [&](int i, int n) {
            labels << run.findChild<QLabel *>(QStringLiteral("lblProgress"))->text();
            QCOMPARE(n, 30);
            if (i == cancelAt)
                run.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
        });
        run.show();
        run.Run();

        const int done = cancelAt ? cancelAt : 30;
        QCOMPARE(labels.size(), done);
        QCOMPARE(labels.last(), QStringLiteral("%1 of 30").arg(done));
        QCOMPARE(run.findChild<QProgressBar *>(QStringLiteral("prgbr"))->value(), done);
        QCOMPARE(run.Assigned(), qint64(done));
        // Finished or cancelled, the run refreshes the caller once at its end, not once for each
        // lead.
        QCOMPARE(m_refreshes, 1);
        QVERIFY(!run.isVisible());
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Lead WHERE repid = 1")), qint64(30 - done));
        // Each assigned lead has its two notes; the untouched ones have none.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadNotes WHERE notetype = 2")), qint64(2 * done));
        // Together with the total above, this shows that notes were written for the assigned leads
        // alone; notes on a lead the run never reached would be counted here.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadNotes n JOIN Lead l ON l.leadid = n.leadid "
                                       "WHERE l.repid = 1")),
                 qint64(0));
        QCOMPARE(Scalar(QStringLiteral("SELECT SUM(noassigns) FROM Autoreps")), qint64(done));
        // An even spread can be expected of the whole run only: after a cancel, 10 leads can't be
        // divided equally among six reps.
        if (!cancelAt) {
            QCOMPARE(Rows(QStringLiteral("SELECT repid, COUNT(*) FROM Lead GROUP BY repid ORDER BY repid")),
                     (QStringList{"2|5", "3|5", "4|5", "5|5", "6|5", "7|5"}));
            QCOMPARE(Rows(QStringLiteral("SELECT DISTINCT noassigns FROM Autoreps")), QStringList{"5"});
            QVERIFY(m_boxes.isEmpty());
        } else {
            QCOMPARE(Texts(), QStringList{"Tarnwick: The assignment was cancelled. 10 of 30 unassigned leads were "
                                          "assigned."});
        }
    }

    void runWithoutLeadsOnlyRefreshes()
    {
        frmAssignProgress run;
        run.SetRefresh([this] { ++m_refreshes; });
        run.show();
        run.Run();
        // With nothing to assign the run still ends in the usual way and refreshes once, but no
        // progress text and no message appear.
        QCOMPARE(m_refreshes, 1);
        QVERIFY(run.findChild<QLabel *>(QStringLiteral("lblProgress"))->text().isEmpty());
        QVERIFY(m_boxes.isEmpty());
    }

    void aFailedRunSaysHowFarItGotAndRefreshes()
    {
        Exec(QStringLiteral("INSERT INTO AutoAssignments (autoassignid, description, columnvalue, columnname, "
                            "tablename, operator) VALUES (1, 'West', 'CA', 'State', 'Lead', 'Equals'), "
                            "(2, 'Broken', 'x', 'Shoe Size', 'Lead', 'Equals')"));
        Exec(QStringLiteral("INSERT INTO Autoreps (autoassignid, repid) VALUES (1, 2)"));
        Exec(QStringLiteral("UPDATE GeneralInfo SET AutoAssign = 2"));
        // One matches the first rule and is assigned to Ann. Two, in TX, fails that rule and
        // reaches the second, whose field "Shoe Size" makes the run fail. Three is never tried,
        // although it would match. That gives 1 of 3 assigned, and two leads still with rep 1.
        Exec(QStringLiteral("INSERT INTO Lead (lname, state, repid) VALUES ('One', 'CA', 1), ('Two', 'TX', 1), "
                            "('Three', 'CA', 1)"));
        frmAssignProgress run;
        run.SetRefresh([this] { ++m_refreshes; });
        run.show();
        run.Run();
        QCOMPARE(m_refreshes, 1);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Tarnwick"));
        QCOMPARE(m_boxes[0].icon, QMessageBox::Critical);
        QVERIFY(m_boxes[0].text.endsWith(QStringLiteral("1 of 3 unassigned leads were assigned.")));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Lead WHERE repid = 1")), qint64(2));
    }

    // "Assign and Send Existing Leads?": Yes assigns the unassigned leads by the rules,
    // queues each lead a rule gave to a rep for him, tells it as a forward does and sends the
    // queue; No leaves the leads as they are.
    void savingARuleOffersTheRun_data()
    {
        // The leads column holds name and rep id after the save. Two is in TX and matches no rule,
        // so it stays with rep 1 even after a Yes.
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("address");   // Bob's
        QTest::addColumn<QStringList>("leads");
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<int>("sends");
        const QString question = QStringLiteral("Assign and Send Existing Leads?: Do you wish to apply this "
                                                "Assignment to Un-Assigned leads currently in the database");
        QTest::newRow("Yes") << true << "bob@acme.test" << QStringList{"One|3", "Two|1"} << QStringList{"bob@acme.test"}
                             << QStringList{question, "Lead Sent: 1 Lead placed into Outbox for submission"} << 1;
        // Assigning and sending are separate steps: without an address One still goes to Bob, but
        // nothing is queued, the user is told and the send callback is not called.
        QTest::newRow("Yes, rep without address")
            << true << "" << QStringList{"One|3", "Two|1"} << QStringList()
            << QStringList{question, "Tarnwick: At least one Lead could NOT be sent because either invalid Sales Rep "
                                     "OR email address"}
            << 0;
        QTest::newRow("No") << false << "bob@acme.test" << QStringList{"One|1", "Two|1"} << QStringList()
                            << QStringList{question} << 0;
    }

    void savingARuleOffersTheRun()
    {
        QFETCH(bool, yes);
        QFETCH(QString, address);
        QFETCH(QStringList, leads);
        QFETCH(QStringList, queued);
        QFETCH(QStringList, told);
        QFETCH(int, sends);
        Exec(QStringLiteral("UPDATE Rep SET email = ? WHERE repid = 3"), {address});
        Exec(QStringLiteral("INSERT INTO Lead (lname, state, repid) VALUES ('One', 'CA', 1), ('Two', 'TX', 1)"));
        Settings(2, 0, 2);
        Open();
        int sent = 0;
        // This callback stands where the sending would start and only counts, so the test sees
        // whether sending was asked for without any mail going out.
        w->SetSend([&sent] { ++sent; });
        Pick(Child<QComboBox>("cboAssigns"), QStringLiteral(" <- Add New ->"));
        Fill({"State", "Equals", "CA", " -- No Exception --", "", "", {"Bob Baker"}});
        m_dialog.Next<frmEdit>([](frmEdit *prompt) {
            prompt->txtEdit()->setText(QStringLiteral("West"));
            prompt->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
        });
        m_replies << (yes ? QMessageBox::Yes : QMessageBox::No);
        Click("cmdSave");
        // A No changes no leads, so the caller has nothing to reload and gets no refresh.
        QCOMPARE(m_refreshes, yes ? 1 : 0);
        QCOMPARE(Rows(QStringLiteral("SELECT lname, repid FROM Lead ORDER BY leadid")), leads);
        QCOMPARE(Rows(QStringLiteral("SELECT recipientsemail FROM OutboundLeadQueue")), queued);
        QCOMPARE(Texts(), told);
        QCOMPARE(sent, sends);
        // Saving a rule keeps the window open for the next one, whereas saving just a mode closes
        // it, as modeReadBack() checks.
        QVERIFY(w->isVisible());
    }
};


// The moc output is included below because the class with Q_OBJECT is defined in this source and
// not in a header; without it the test class has no meta-object code to link with.
TW_TEST_MAIN_GUI(TestAssignmentRules)
#include "tst_assignmentrules.moc"
