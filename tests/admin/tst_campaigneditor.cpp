// The ad campaign editor and its cost period dialog: a new campaign with its periods saved
// and read back exactly, the save checks, duplicate descriptions, renames that carry the
// campaign's periods, leads, maps and rules, removal with its periods, dates typed in the
// user's locale with Tab moving between the boxes, and a first period given later.

#include "currencybox.h"
#include "datebox.h"
#include "dialoganswer.h"
#include "frmleadcampaign.h"
#include "frmleadcampedit.h"
#include "leadcampaigns.h"
#include "messageservice.h"
#include "modconnection.h"
#include "recordstore.h"
#include "regioncodes.h"
#include "testsupport.h"
#include "windowsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// A cost period as the tests write it down. The cost is a whole number of ten-thousandths, so
// 12501000 stands for 1250.10.
struct Period
{
    QDate from;
    QDate to;
    qint64 cost;
};

// Puts rows straight into the tables, for leads, maps and rules that the campaign has to find
// already there.
void Sql(const QString &statement, const QVariantList &binds = {})
{
    RecordStore::Execute(GetConnection(), statement, binds, QStringLiteral("test"));
}

// Counts stored rows, so a test can check the database itself and not just what the window shows.
// The value is passed as text even for a flag column such as is_systemtype.
qint64 Count(const QString &table, const QString &column, const QString &value)
{
    return RecordStore::CountWhere(GetConnection(), table, column, value);
}

// The date boxes work with QDate but the records hold QDateTime. Both sides of a comparison must
// be at midnight, or equal days would differ.
QDateTime Day(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// Stores a campaign with its periods through the record classes.
void Seed(const QString &code, const QList<Period> &periods)
{
    Leadcampaigns campaigns;
    // The campaign's own cost and dates stay empty, as they do when the editor saves one; the
    // amounts belong in the period rows.
    const auto c = campaigns.Create(0, frmLeadCampaign::NoDate(), frmLeadCampaign::NoDate(), code,
                                    QStringLiteral("Radio"), QStringLiteral("Northeast"), true);
    // The end date is passed before the start date. Both are QDateTime, so swapping them would
    // still compile and would store the period backwards.
    for (const Period &p : periods)
        c->CostObject().Create(p.cost, Day(p.to), Day(p.from), code, 0, true);
}

} // namespace

// Each private slot is a test, and a slot ending in _data supplies the rows for the test of the
// same name. Most window tests follow one path: seed the database, Open the window, arm m_dialog
// if a period dialog will come up, click, then check m_boxes, the controls and the stored rows.
// Clicks run to completion before returning, so answers have to be in place beforehand.
class TestCampaignEditor : public QObject
{
    Q_OBJECT
    QList<MessageRequest> m_boxes;
    // The answer given to message boxes. init hands over its address, so a test can change it
    // between two clicks, as removeCampaign does with No and then Yes.
    QMessageBox::StandardButton m_reply = QMessageBox::Yes;
    // Answers the period dialog from inside. It must be armed with Next before the click that
    // opens the dialog; Answered afterwards proves that the dialog really appeared.
    DialogAnswer m_dialog;
    // Set by Open and cleared by cleanup. Child, and every helper built on it, uses this pointer,
    // so Open has to come first; the tests of the dialog alone leave it null.
    std::unique_ptr<frmLeadCampaign> w;

    // Finds a control by its object name and type at any depth in the window. Renaming a control,
    // or changing its class to one that does not derive from T, makes the lookup fail.
    template <class T>
    T *Child(const char *name) const
    {
        T *c = w->findChild<T *>(QLatin1String(name));
        // A missing control ends the whole run with its name. QVERIFY cannot be used here, since
        // it returns without a value, and a null pointer would crash the caller with no
        // explanation.
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    // QAbstractButton covers tool buttons and push buttons alike. Qt ignores click() on a disabled
    // button, so such a click changes nothing and reports nothing.
    void Click(const char *name) { Child<QAbstractButton>(name)->click(); }
    void Open()
    {
        w = std::make_unique<frmLeadCampaign>();
        w->show();
    }
    // Picks a campaign as a mouse click would. Setting the current item does not send itemClicked,
    // so the signal is emitted by hand as well.
    void ShowCampaign(const QString &code)
    {
        auto *list = Child<QListWidget>("lstCamp");
        const auto found = list->findItems(code, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        list->setCurrentItem(found.first());
        emit list->itemClicked(found.first());
    }
    // Sets the three fields without saving. A text that a combo box does not have gives index -1
    // from findText, which clears the selection; saveChecks passes empty texts to leave a field
    // blank.
    void Fill(const QString &description, const QString &source, const QString &region)
    {
        Child<QLineEdit>("txtLeadCode")->setText(description);
        auto *sources = Child<QComboBox>("cboLeadSource");
        sources->setCurrentIndex(sources->findText(source));
        auto *regions = Child<QComboBox>("cboRegions");
        regions->setCurrentIndex(regions->findText(region));
    }
    // Arms the period dialog; cancelEnabled tells whether its Cancel could be used.
    void AnswerPeriod(const Period &p, bool *cancelEnabled = nullptr)
    {
        // The lambda runs later, when a click opens the dialog, so the period is captured by
        // value: callers pass temporaries that are gone by then. The cancelEnabled pointer is
        // copied too, so the variable it points to must outlive that click.
        m_dialog.Next<frmLeadCampEdit>([p, cancelEnabled](frmLeadCampEdit *dlg) {
            if (cancelEnabled)
                *cancelEnabled = dlg->cmdCancel()->isEnabled();
            dlg->pvFrom()->SetValue(p.from);
            dlg->pvTo()->SetValue(p.to);
            dlg->pvCost()->SetValue(p.cost);
            // Saving from inside the dialog lets the click that opened it return to the test. The
            // values must be set before this, because Save checks them.
            dlg->findChild<QPushButton *>(QStringLiteral("cmdSave"))->click();
        });
    }
    // The grid has one row per period of the campaign shown, and none when no campaign is shown.
    int GridRows() { return Child<QTableWidget>("SGGrid1")->rowCount(); }

private slots:
    // Qt Test runs this before every test and every data row, so nothing stored by one case
    // reaches the next. Fill can select only regions that exist, hence the two codes created here.
    void init()
    {
        TestSupport::FreshDatabase();
        Regioncodes regions;
        regions.Create(false, QStringLiteral("Northeast"), true);
        regions.Create(false, QStringLiteral("Southwest"), true);
        m_boxes.clear();
        m_reply = QMessageBox::Yes;
        TestSupport::RecordBoxes(m_boxes, &m_reply);
    }
    // Runs even when a check has failed and left the test early, so the window is gone before init
    // sets up the next database.
    void cleanup() { w.reset(); }

    void opensWithNothingToWorkOn()
    {
        Open();
        QCOMPARE(w->windowTitle(), QStringLiteral("Advertisement/Lead Campaign"));
        QCOMPARE(Child<QListWidget>("lstCamp")->count(), 0); // the system campaigns are not listed
        QVERIFY(!Child<QLineEdit>("txtLeadCode")->isEnabled());
        QVERIFY(!Child<QPushButton>("cmdAdd")->isEnabled());
        QVERIFY(!Child<QTableWidget>("SGGrid1")->isEnabled());
        QCOMPARE(Child<QComboBox>("cboLeadSource")->count(), 11);
        // Every region code, system codes included, in alphabetical order.
        QCOMPARE(Child<QComboBox>("cboRegions")->itemText(0), QStringLiteral(" -Unknown-"));
        // The leading space sorts \" -Unknown-\" first, and Northeast falls between it and
        // Southwest at index 2.
        QCOMPARE(Child<QComboBox>("cboRegions")->itemText(2), QStringLiteral("Southwest"));
    }

    // A new campaign is asked for its first period; a second one is added; both read back exactly.
    void newCampaignWithTwoPeriods()
    {
        // This lead exists before its campaign, and its code differs in letter case and has a
        // leading space. The region count at the end expects it to be matched to \"Spring Mailer\"
        // all the same.
        Sql(QStringLiteral("INSERT INTO Lead (lname, leadcode) VALUES ('Early', ' spring mailer')"));
        Open();
        Click("tlbAdd");
        // The outer spaces must not be stored: the campaign is looked up below as \"Spring
        // Mailer\".
        Fill(QStringLiteral("  Spring Mailer  "), QStringLiteral("Newspaper"), QStringLiteral("Southwest"));
        bool cancelEnabled = true;
        AnswerPeriod({QDate(2024, 3, 1), QDate(2024, 3, 31), 12501000}, &cancelEnabled);
        // The period dialog opens during this click, which is why its answer was armed first.
        Click("tlbSaveClose");
        QVERIFY(m_dialog.Answered());
        QVERIFY(cancelEnabled);
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(GridRows(), 1);
        // Column 2 holds the cost. The expected text comes from the same formatter, so the check
        // does not depend on how currency is written.
        QCOMPARE(Child<QTableWidget>("SGGrid1")->item(0, 2)->text(), CurrencyBox::Format(12501000));
        QVERIFY(Child<QPushButton>("cmdAdd")->isEnabled());

        // A period may start and end on the same day. The cost 9999900 is 999.99.
        AnswerPeriod({QDate(2024, 4, 1), QDate(2024, 4, 1), 9999900});
        Click("cmdAdd");
        QVERIFY(m_dialog.Answered());
        QCOMPARE(GridRows(), 2);

        // Read into a new object, so the checks see what reached the database and not what the
        // window holds in memory.
        Leadcampaigns stored;
        stored.Load(Leadcampaigns::OneCampaign, {QStringLiteral("Spring Mailer")});
        QCOMPARE(stored.Count(), 1);
        const auto c = stored.Item(1);
        QCOMPARE(c->LeadCode(), QStringLiteral("Spring Mailer"));
        QCOMPARE(c->Leadsource(), QStringLiteral("Newspaper"));
        QCOMPARE(c->Regioncode(), QStringLiteral("Southwest"));
        QCOMPARE(c->Costofcampaign(), 0);
        QCOMPARE(c->Dateofcampaignstart(), frmLeadCampaign::NoDate());
        QCOMPARE(c->Dateofcampaignend(), frmLeadCampaign::NoDate());
        // Loading a campaign and loading its periods are separate steps. Item counts from 1 in
        // both collections.
        c->LoadCosts();
        QCOMPARE(c->CostObject().Count(), 2);
        QCOMPARE(c->CostObject().Item(1)->Costofcampaign(), 12501000);
        QCOMPARE(c->CostObject().Item(1)->Dateofcampaignstart(), Day(QDate(2024, 3, 1)));
        QCOMPARE(c->CostObject().Item(1)->Dateofcampaignend(), Day(QDate(2024, 3, 31)));
        QCOMPARE(c->CostObject().Item(2)->Costofcampaign(), 9999900);
        QCOMPARE(c->CostObject().Item(2)->Dateofcampaignstart(), Day(QDate(2024, 4, 1)));
        // The campaign's existing leads took its region.
        QCOMPARE(Count(QStringLiteral("Lead"), QStringLiteral("regioncode"), QStringLiteral("Southwest")), 1);
    }

    // The cost may not be known yet: cancelling the first period keeps the campaign, with
    // no period and the cost commands ready for one.
    void firstPeriodGivenLater()
    {
        Open();
        Click("tlbAdd");
        Fill(QStringLiteral("Radio Spot"), QStringLiteral("Radio"), QStringLiteral("Northeast"));
        m_dialog.Next<frmLeadCampEdit>([](frmLeadCampEdit *dlg) { dlg->cmdCancel()->click(); });
        Click("tlbSaveClose");
        QVERIFY(m_dialog.Answered());
        QVERIFY(m_boxes.isEmpty());
        // The campaign is stored although its dialog was cancelled, so cancelling gives up only
        // the period.
        QCOMPARE(Count(QStringLiteral("LeadCampaign"), QStringLiteral("leadcode"), QStringLiteral("Radio Spot")), 1);
        QCOMPARE(GridRows(), 0);
        QVERIFY(Child<QPushButton>("cmdAdd")->isEnabled());
        // A cost of 0 is accepted for a period.
        AnswerPeriod({QDate(2024, 5, 1), QDate(2024, 5, 31), 0});
        Click("cmdAdd");
        QVERIFY(m_dialog.Answered());
        QCOMPARE(GridRows(), 1);
    }

    // Dates typed whole in the user's locale; other separators and a two-digit year read
    // the same; text that is no date reads as none.
    void typedDates_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("US") << "en_US" << "3/1/2024" << QDate(2024, 3, 1);
        QTest::newRow("US padded, dashes") << "en_US" << "03-01-2024" << QDate(2024, 3, 1);
        // A two-digit year is taken in the 2000s here: 26 becomes 2026.
        QTest::newRow("US two-digit year") << "en_US" << "12/31/26" << QDate(2026, 12, 31);
        QTest::newRow("UK day first") << "en_GB" << "01/03/2024" << QDate(2024, 3, 1);
        QTest::newRow("German dots") << "de_DE" << "31.12.2026" << QDate(2026, 12, 31);
        QTest::newRow("ISO order in Sweden") << "sv_SE" << "2026-12-31" << QDate(2026, 12, 31);
        // The C locale has English month names, so these rows do not depend on the machine's
        // language.
        QTest::newRow("month by name") << "C" << "1 Mar 2024" << QDate(2024, 3, 1);
        QTest::newRow("month name in full") << "C" << "31 december 2026" << QDate(2026, 12, 31);
        // February 2024 has 29 days, so the 30th must read as no date and not roll over into
        // March.
        QTest::newRow("no such day") << "en_US" << "2/30/2024" << QDate();
        QTest::newRow("letters") << "en_US" << "531Dec20261500" << QDate();
        QTest::newRow("two parts") << "en_US" << "3/1" << QDate();
        QTest::newRow("empty") << "en_US" << "  " << QDate();
    }
    void typedDates()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        // The rows with no readable date expect a null QDate, and two null dates compare equal.
        QCOMPARE(DateBox::Parse(typed, QLocale(locale)), date);
        // What the box shows of a date it reads back as the same date.
        if (date.isValid())
            QCOMPARE(DateBox::Parse(QLocale(locale).toString(date, DateBox::DisplayFormat(QLocale(locale))),
                                    QLocale(locale)),
                     date);
    }

    // Typing into the empty boxes of the cost dialog as a user does: Tab goes from box to
    // box, the cost may stay empty, and Save takes the dates typed.
    void periodDialogTyping()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        // A failed check returns from the test at once. The guard still puts the old default
        // locale back, so later tests do not run in en_US.
        const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });
        frmLeadCampEdit dlg;
        dlg.show();
        // Without an active window QApplication::focusWidget() can be null, and the key presses
        // below would have no target.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.pvFrom()->setFocus();
        // Keys go to whichever widget has the focus, not to a named box, so the typing also tests
        // that Tab moved on. In 5/31/2026 the 31 can only be a day, so a day-first reading would
        // fail.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5/31/2026"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dlg.pvTo());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12/31/2026"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dlg.pvCost());
        QCOMPARE(dlg.pvFrom()->text(), QStringLiteral("5/31/2026"));
        dlg.findChild<QPushButton *>(QStringLiteral("cmdSave"))->click();
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(!dlg.m_IsCancelled());
        QCOMPARE(dlg.pvFrom()->Value(), QDate(2026, 5, 31));
        QCOMPARE(dlg.pvTo()->Value(), QDate(2026, 12, 31));
        QCOMPARE(dlg.pvCost()->Value(), qint64(0));
    }

    // Each row leaves exactly one field blank, so the message expected is the one for that field.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("text");
        QTest::newRow("description") << "" << "Radio" << "Northeast" << "Please enter a Description for this Lead Campaign";
        QTest::newRow("source") << "Fair" << "" << "Northeast" << "Please enter a Source for this Lead Campaign";
        QTest::newRow("region") << "Fair" << "Radio" << "" << "Please select a Region Code value for this Lead Campaign";
    }

    void saveChecks()
    {
        QFETCH(QString, description);
        QFETCH(QString, source);
        QFETCH(QString, region);
        QFETCH(QString, text);
        Open();
        Click("tlbAdd");
        Fill(description, source, region);
        Click("tlbSaveAdd");
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Can NOT save record"));
        QCOMPARE(m_boxes[0].text, text);
        QCOMPARE(m_boxes[0].icon, QMessageBox::Critical);
        // Counts only campaigns that are not system ones. A fresh database has none, so 0 means
        // the refused save stored nothing.
        QCOMPARE(Count(QStringLiteral("LeadCampaign"), QStringLiteral("is_systemtype"), QStringLiteral("0")), 0);
    }

    // A description another campaign has, in any letter case, is refused in the error box.
    void duplicateDescription()
    {
        Seed(QStringLiteral("Radio Spot"), {});
        Open();
        Click("tlbAdd");
        Fill(QStringLiteral("RADIO SPOT"), QStringLiteral("Radio"), QStringLiteral("Northeast"));
        Click("tlbSaveClose");
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Error in Tarnwick"));
        // The refusal arrives through the general error box, which names the routine, and not
        // through the \"Can NOT save record\" box of the field checks.
        QVERIFY(m_boxes[0].text.contains(QStringLiteral("In routine: Save")));
        QVERIFY(m_boxes[0].text.contains(
            QStringLiteral("There is already an Ad Campaign in the database with this description")));
        QCOMPARE(Child<QListWidget>("lstCamp")->count(), 1);
    }

    // A new description carries the campaign's periods, leads, import maps and rules.
    void renameCarriesEverything()
    {
        // One row under the old description goes into each table that refers to the campaign by
        // its code.
        Seed(QStringLiteral("Old Name"), {{QDate(2024, 1, 1), QDate(2024, 1, 31), 5000000}});
        Sql(QStringLiteral("INSERT INTO Lead (lname, leadcode) VALUES ('Lead', 'Old Name')"));
        Sql(QStringLiteral("INSERT INTO ImportMap (mapname, leadcode) VALUES ('Map', 'Old Name')"));
        Sql(QStringLiteral("INSERT INTO leadimportrules (leadcode, mapid) VALUES ('Old Name', 1)"));
        Open();
        ShowCampaign(QStringLiteral("Old Name"));
        QCOMPARE(Child<QLineEdit>("txtLeadCode")->text(), QStringLiteral("Old Name"));
        QCOMPARE(Child<QComboBox>("cboLeadSource")->currentText(), QStringLiteral("Radio"));
        QCOMPARE(GridRows(), 1);
        // The source and region change together with the description, and the trailing space is
        // expected to be dropped.
        Fill(QStringLiteral("New Name "), QStringLiteral("Internet"), QStringLiteral("Southwest"));
        Click("tlbSaveClose");
        QVERIFY(m_boxes.isEmpty());

        for (const QString &table : {QStringLiteral("LeadCampaign"), QStringLiteral("leadcampaigncost"),
                                     QStringLiteral("Lead"), QStringLiteral("ImportMap"),
                                     QStringLiteral("leadimportrules")}) {
            // Each table began with one row under the old name. Finding 0 old and 1 new shows that
            // the row was moved, neither copied nor lost.
            QCOMPARE(Count(table, QStringLiteral("leadcode"), QStringLiteral("Old Name")), 0);
            QCOMPARE(Count(table, QStringLiteral("leadcode"), QStringLiteral("New Name")), 1);
        }
        // The lead was inserted without a region, so this one can only have come from the save.
        QCOMPARE(Count(QStringLiteral("Lead"), QStringLiteral("regioncode"), QStringLiteral("Southwest")), 1);
        const auto list = Child<QListWidget>("lstCamp");
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("New Name"));
        // The saved campaign leaves the fields.
        QVERIFY(Child<QLineEdit>("txtLeadCode")->text().isEmpty());
        QCOMPARE(GridRows(), 0);
    }

    // Removal is refused while a map uses the campaign, asks first, and takes the periods along.
    void removeCampaign()
    {
        Seed(QStringLiteral("Mapped"), {});
        Seed(QStringLiteral("Gone"), {{QDate(2024, 1, 1), QDate(2024, 1, 2), 10000}, {QDate(2024, 2, 1), QDate(2024, 2, 2), 20000}});
        Sql(QStringLiteral("INSERT INTO ImportMap (mapname, leadcode) VALUES ('Map', 'Mapped')"));
        Open();
        ShowCampaign(QStringLiteral("Mapped"));
        Click("tlbRemove");
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Tarnwick"));
        QCOMPARE(m_boxes[0].icon, QMessageBox::Information);
        QCOMPARE(m_boxes[0].text.split(QLatin1Char('\n')).size(), 3);
        QVERIFY(m_boxes[0].text.startsWith(QStringLiteral("You can NOT remove this Ad Campaign because")));
        QCOMPARE(Count(QStringLiteral("LeadCampaign"), QStringLiteral("leadcode"), QStringLiteral("Mapped")), 1);

        ShowCampaign(QStringLiteral("Gone"));
        // Cleared so that index 0 below is the box from the next click and not the earlier
        // refusal.
        m_boxes.clear();
        m_reply = QMessageBox::No;
        Click("tlbRemove");
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Delete?"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("Are you sure you wish to remove this Ad Campaign?"));
        QCOMPARE(Count(QStringLiteral("LeadCampaign"), QStringLiteral("leadcode"), QStringLiteral("Gone")), 1);

        m_reply = QMessageBox::Yes;
        // Answering No left \"Gone\" selected, so the second click works on it without choosing it
        // again.
        Click("tlbRemove");
        QCOMPARE(Count(QStringLiteral("LeadCampaign"), QStringLiteral("leadcode"), QStringLiteral("Gone")), 0);
        // Periods are tied to the campaign by its code; any left behind would belong to no
        // campaign.
        QCOMPARE(Count(QStringLiteral("leadcampaigncost"), QStringLiteral("leadcode"), QStringLiteral("Gone")), 0);
        QCOMPARE(Child<QListWidget>("lstCamp")->count(), 1);
        QCOMPARE(GridRows(), 0);
        // With the campaign gone none is selected, so there is nothing to add a period to.
        QVERIFY(!Child<QPushButton>("cmdAdd")->isEnabled());
    }

    // A period is changed by a double-click and deleted after its confirmation.
    void editAndDeletePeriod()
    {
        Seed(QStringLiteral("Fair"), {{QDate(2024, 1, 1), QDate(2024, 1, 31), 10000}, {QDate(2024, 2, 1), QDate(2024, 2, 29), 20000}});
        Open();
        ShowCampaign(QStringLiteral("Fair"));
        auto *grid = Child<QTableWidget>("SGGrid1");
        QCOMPARE(grid->rowCount(), 2);
        // Grid rows count from 0 and record items from 1, so row 1 is Item(2) in the checks below.
        grid->selectRow(1);
        AnswerPeriod({QDate(2024, 2, 2), QDate(2024, 2, 28), 123456700});
        // The signal is sent directly in place of a real double-click; the dialog is armed and the
        // row selected beforehand.
        emit grid->cellDoubleClicked(1, 0);
        QVERIFY(m_dialog.Answered());
        Leadcampaigns stored;
        stored.Load(Leadcampaigns::OneCampaign, {QStringLiteral("Fair")});
        stored.Item(1)->LoadCosts();
        QCOMPARE(stored.Item(1)->CostObject().Item(2)->Costofcampaign(), 123456700);
        QCOMPARE(stored.Item(1)->CostObject().Item(2)->Dateofcampaignstart(), Day(QDate(2024, 2, 2)));

        grid->selectRow(0);
        Click("cmdRemove");
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Confirmation"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("Are you sure you wish to Delete this Campaign Period?"));
        QCOMPARE(grid->rowCount(), 1);
        // LoadCosts is called a second time on the same object. The count of 1 shows that it
        // replaces the periods read earlier and does not add to them.
        stored.Item(1)->LoadCosts();
        QCOMPARE(stored.Item(1)->CostObject().Count(), 1);
        // The remaining period has the edited cost of 12345.67, so the row deleted was the
        // selected one.
        QCOMPARE(stored.Item(1)->CostObject().Item(1)->Costofcampaign(), 123456700);
    }

    // An empty refusal means the dates must be accepted. The \"same day\" row marks the limit:
    // only a To Date earlier than the From Date is refused.
    void periodDialogChecks_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no from") << QDate() << QDate(2024, 1, 1) << "Please enter a valid From Date";
        QTest::newRow("no to") << QDate(2024, 1, 1) << QDate() << "Please enter a valid To Date";
        QTest::newRow("to before from") << QDate(2024, 1, 2) << QDate(2024, 1, 1)
                                        << "From Date can NOT be greater than To Date";
        QTest::newRow("same day") << QDate(2024, 1, 1) << QDate(2024, 1, 1) << "";
    }

    void periodDialogChecks()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, refusal);
        frmLeadCampEdit dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Enter Ad Campaign Cost"));
        // Opened with show() and not as a modal dialog, so the test drives it directly and needs
        // no armed answer.
        dlg.show();
        dlg.pvFrom()->SetValue(from);
        dlg.pvTo()->SetValue(to);
        dlg.findChild<QPushButton *>(QStringLiteral("cmdSave"))->click();
        if (refusal.isEmpty()) {
            QVERIFY(m_boxes.isEmpty());
            QVERIFY(!dlg.m_IsCancelled());
            // An accepted save closes the dialog, while a refused one leaves it open below so the
            // dates can be corrected.
            QVERIFY(!dlg.isVisible());
            return;
        }
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Tarnwick"));
        QCOMPARE(m_boxes[0].text, refusal);
        QVERIFY(dlg.isVisible());
        dlg.cmdCancel()->click();
        QVERIFY(dlg.m_IsCancelled());
    }

    // Values are in ten-thousandths: 1250.1 times 10000 is 12501000, and 0.0001 is the smallest
    // step, 1. A fifth decimal is refused, not rounded away. The large value lies above 2^53,
    // where a double can no longer hold every whole number.
    void currencyText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << "1250.1" << true << qint64(12501000);
        QTest::newRow("four decimals") << "0.0001" << true << qint64(1);
        QTest::newRow("too many decimals") << "1.00001" << false << qint64(0);
        QTest::newRow("letters") << "12a" << false << qint64(0);
        QTest::newRow("empty") << "" << true << qint64(0);
        QTest::newRow("large") << "922337203685" << true << qint64(9223372036850000);
    }

    // Amounts are read exactly and shown back as the same amount.
    void currencyText()
    {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        qint64 read = 0;
        QCOMPARE(CurrencyBox::Parse(typed, &read), ok);
        // Text that was refused has no amount to compare, so those rows end here.
        if (!ok)
            return;
        QCOMPARE(read, value);
        // Starts at -1, which no row expects, so a Parse that left it unset would be noticed.
        qint64 again = -1;
        // The amount expected back is the rounded one, so both the text shown and the comparison
        // go through RoundedCost.
        QVERIFY(CurrencyBox::Parse(CurrencyBox::Format(Leadcampaign::RoundedCost(read)), &again));
        QCOMPARE(again, Leadcampaign::RoundedCost(read));
    }
};

// The test class is declared in a .cpp file, so its generated moc code has to be included after
// it; without that the Q_OBJECT parts would be undefined at link time.
TW_TEST_MAIN_GUI(TestCampaignEditor)
#include "tst_campaigneditor.moc"
