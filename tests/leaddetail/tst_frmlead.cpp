// The lead window against a small fixture: opened from the main window's grid and saved,
// new leads with their refusals, notes and assignment, closing in every way with what the
// opener reads and what is stored, the save question before Add, values the lists no longer
// offer or hold in another case, a lead deleted behind the window, the phone masks of the
// settings with one form of a number in the window and the detail panel, numbers typed and
// pasted into the phone boxes, and custom values edited from the keyboard.

#include "dialoganswer.h"
#include "currentuser.h"
#include "frmdeletion.h"
#include "frmemail.h"
#include "frmfollowup.h"
#include "frmlead.h"
#include "frmnotes.h"
#include "generalinfos.h"
#include "installsettings.h"
#include "jobrunner.h"
#include "lead.h"
#include "leadcampaigns.h"
#include "leaddetailpanel.h"
#include "leadentry.h"
#include "leadgrid.h"
#include "leadgridmodel.h"
#include "leadmodify.h"
#include "leadopener.h"
#include "leads.h"
#include "mailutil.h"
#include "messageservice.h"
#include "modsharedobject.h"
#include "phonefield.h"
#include "phoneformat.h"
#include "propertypanel.h"
#include "regioncodes.h"
#include "rep.h"
#include "reps.h"
#include "roles.h"
#include "sdimain.h"
#include "statuss.h"
#include "testsupport.h"
#include "twerror.h"
#include "usersettings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QScopeGuard>
#include <QtTest>

using TestSupport::Exec;
using TestSupport::Scalar;
using TestSupport::Text;

namespace {

// Rep ids double as the data of the rep box's entries: tests pick a rep with findData(Tia) and
// compare currentData() with Sam. Sam and Tia must match the ids written out in seedFixture's
// INSERT into Rep.
constexpr qint64 Sys = 1;   // the unassigned rep of every new database
constexpr qint64 Sam = 2;
constexpr qint64 Tia = 3;
// Written both as the installation's access code and as the seeded lead's ownercode. That equality
// is what leaves the rep box enabled; leadOwnedElsewhereKeepsItsRep breaks it on purpose, and
// newLeadIsNotedAndAssigned expects a new lead to be stamped with the same value.
const QString kAccessCode = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// Two reps, two statuses, a region, a campaign, two custom fields and one lead of Sam's
// with a stored budget; the installation's settings with US phone formats.
qint64 seedFixture()
{
    // The work and the other phone format differ on purpose, so a box using the wrong one shows.
    // mailset starts at 0, which the e-mail command refuses; the mail tests raise it themselves.
    Exec("INSERT INTO GeneralInfo (accesscode, mailset, userfromaddress, userfname, userlname, phwork, phother) "
         "VALUES (?, 0, 'owner@example.org', 'Olga', 'Owner', '(###) ###-####', '###-####')",
         {kAccessCode});
    // The settings are read back into the in-memory object the program works with. A later SQL
    // update of GeneralInfo does not reach this object, so a test that changes settings there
    // either reloads it or sets the same values on it.
    Generalinfos infos;
    infos.Load(Generalinfos::All);
    CurrentGeneralinfo = infos.Item(1);
    Exec("INSERT INTO Rep (repid, firstname, lastname, srvrole) VALUES (2, 'Sam', 'Seller', 3), (3, 'Tia', 'Trader', 3)");
    Exec("INSERT INTO Status (statusdescription) VALUES ('Hot'), ('Quoted')");
    Exec("INSERT INTO RegionCode (regioncode) VALUES ('Northeast')");
    Exec("INSERT INTO LeadCampaign (leadcode, regioncode) VALUES ('Web Form', 'Northeast')");
    // Budget has to come first: the customdata row below refers to it as leadcustomid 1, which
    // holds only for the first row of an empty table.
    Exec("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) VALUES ('Budget', '1', 1), "
         "('Industry', '1', 1)");
    // The home phone is stored as bare digits, so seeing 555-1234 in the window proves that the
    // format was applied. Status, region and campaign all match entries seeded above, so the lists
    // can select them.
    Exec("INSERT INTO Lead (fname, lname, city, statusid, regioncode, leadcode, repid, ownercode, leadtype, "
         "hphone, datein) VALUES ('Mary', 'Van Dyke', 'Boston', 'Hot', 'Northeast', 'Web Form', 2, ?, 1, "
         "'5551234', '2024-03-05 09:30:00')",
         {kAccessCode});
    // The lead just inserted is the only one, which is why tests count from one: a count of 1
    // means nothing was added, 2 means one new lead was stored.
    const qint64 id = Scalar("SELECT MAX(leadid) FROM Lead");
    // Only Budget gets a stored value. Industry stays without a row, so saving covers both the
    // change of an existing value and the first entry of a new one.
    Exec("INSERT INTO customdata (customdata, leadcustomid, leadid) VALUES ('50000', 1, ?)", {id});
    return id;
}

// Finds a descendant by its object name and type. A missing control ends the whole test program
// through qFatal, so callers use the pointer without checking it, and a renamed control is
// reported by name.
template <class W>
W *child(QWidget &w, const char *name)
{
    W *found = w.findChild<W *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Toolbar commands are named "tlb" plus a two-letter key, so "SV" finds "tlbSV". Callers trigger
// the action directly, which leaves the focus where it was; several tests depend on a box or
// editor still being active when Save runs.
QAction *command(frmLead &w, const char *key)
{
    return child<QAction>(w, (QByteArray("tlb") + key).constData());
}

// What a user does in the sheet: edits an item's value in place.
void editCustom(frmLead &w, const QString &name, const QString &value)
{
    // Writes the value column straight into the item, with no editor involved. The name must be a
    // column of the fixture, as the found item is used unchecked. Typing through a real editor is
    // covered by customFieldEdits and customFieldFromTheKeyboard.
    w.sui1()->FindItem(name)->setText(1, value);
}

QString customShown(frmLead &w, const QString &name)
{
    return w.sui1()->FindItem(name)->text(1);
}

// The user picks a status.
void pickStatus(frmLead &w, const QString &status)
{
    // The status must be in the list, because first() needs a match. Changing the current item
    // counts as the user's edit, which changedByTheUserOnly relies on.
    w.lstStatus()->setCurrentItem(w.lstStatus()->findItems(status, Qt::MatchExactly).first());
}

// Types at the cursor and leaves existing text in place, so callers clear a filled box first.
// Taking the focus also makes the previous box lose it, and that is the moment its text gets its
// final case.
void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    QTest::keyClicks(field, text);
}

} // namespace

// Every test function and every data row starts from a new database with the fixture, set up by
// init(). Message boxes never appear on screen: the responder records them in m_boxes and answers
// from m_answers. The collections given to the window are members, so they outlive a window that a
// test holds in a local variable.
class TestFrmLead : public QObject
{
    Q_OBJECT

    QList<MessageRequest> m_boxes;
    QList<QMessageBox::StandardButton> m_answers;   // handed out in turn; then Yes
    // Id of the seeded lead, set by init(). Tests pass 0 to open() instead when they want an empty
    // new lead.
    qint64 m_lead = 0;
    std::unique_ptr<Leads> m_leads;
    std::unique_ptr<Reps> m_reps;
    std::unique_ptr<Regioncodes> m_regions;
    std::unique_ptr<Statuss> m_statuses;
    std::unique_ptr<Leadcampaigns> m_campaigns;

    // Joins title and text of each recorded box, in order of appearance, so that one comparison
    // checks number, order and wording. An empty list means no box came up.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const MessageRequest &r : m_boxes)
            texts << r.title + ": " + r.text;
        return texts;
    }

    // Opens the window as the main window's opener fills it, without its modal loop.
    std::unique_ptr<frmLead> open(qint64 leadId)
    {
        // The lists are loaded in full, while m_leads stays empty and Prepare is given the id to
        // open. Each call replaces the collections of the previous one, so an earlier window has
        // to be destroyed before open() is called again.
        m_leads = std::make_unique<Leads>();
        m_reps = std::make_unique<Reps>();
        m_reps->Load(Reps::All);
        m_regions = std::make_unique<Regioncodes>();
        m_regions->Load(Regioncodes::All);
        m_statuses = std::make_unique<Statuss>();
        m_statuses->Load(Statuss::All);
        m_campaigns = std::make_unique<Leadcampaigns>();
        m_campaigns->Load(Leadcampaigns::AllCampaigns, {});
        auto w = std::make_unique<frmLead>();
        // For a lead the current user may not see, this throws a TwError; the window is then
        // destroyed by its unique_ptr and never shown.
        LeadOpener::Prepare(*w, leadId, {*m_leads, *m_reps, *m_regions, *m_statuses, *m_campaigns}, nullptr);
        w->show();
        w->activateWindow();
        // Keyboard tests need an active window, since otherwise no widget has the focus. A failure
        // only warns, because tests that do not depend on the focus can still give a result.
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("the lead window did not become active");
        return w;
    }

    // Lets the send a command started end before its engine goes; the failure box it may
    // bring declines the mail log.
    void endSend()
    {
        // Replaces whatever answers are left, as the responder's default of Yes would accept the
        // offer of the mail log. Tests call this as their last step while their local MailUtil
        // still exists.
        m_answers = {QMessageBox::No};
        JobRunner::Instance().WaitForStop();
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so a row may
    // change the database, role or settings without affecting the next.
    void init()
    {
        // The order matters: the fixture needs the new database, and the responder is installed
        // last so that a test begins with no recorded boxes and no leftover answers.
        TestSupport::FreshDatabase();
        // An administrator whose rep id is Sam's is the starting point. Tests that need another
        // role set it before open(), and need not restore it.
        CurrentUser().setRole(RoleAdministrator);
        CurrentUser().setRepID(Sam);
        m_lead = seedFixture();
        m_boxes.clear();
        m_answers.clear();
        // Records first, then answers. When the queue is empty the answer is Yes, so an unexpected
        // question does not block a test but is silently accepted; tests that expect no box
        // therefore compare boxTexts() with an empty list.
        MessageService::SetResponder([this](const MessageRequest &r) {
            m_boxes << r;
            return m_answers.isEmpty() ? QMessageBox::Yes : m_answers.takeFirst();
        });
    }

    void cleanup()
    {
        // The responder captures this object, so it is taken out after each test. Qt Test calls
        // cleanup() also after a failed check.
        MessageService::SetResponder({});
        CurrentGeneralinfo.reset();
    }

    // The whole way of a user: the grid opens the lead, the user edits, saves and closes,
    // and the grid shows the new status.
    void openFromGridEditSaveClose()
    {
        // The row is searched by the raw lead id, not by position, so the test does not depend on
        // the grid's sorting. The index kept is that of the last name cell in the same row.
        SDIMain main;
        main.Load();
        QTreeView *view = main.Grid()->View();
        QModelIndex row;
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            if (view->model()->index(r, LeadGridModel::ColLeadId).data(LeadGridModel::RawValueRole).toLongLong() == m_lead)
                row = view->model()->index(r, LeadGridModel::ColLastName);
        }
        QVERIFY(row.isValid());

        // The lambda runs while the lead window's modal loop holds up the line that opened it. A
        // failed check inside leaves only the lambda, so the flag tells the outer function that
        // the window really came up.
        DialogAnswer answer;
        bool seen = false;
        answer.Next<frmLead>([&](frmLead *w) {
            seen = true;
            // A failed check returns early: the window must not stay open behind it.
            const auto closeAnyway = qScopeGuard([w] { w->done(QDialog::Rejected); });
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            QCOMPARE(w->windowTitle(), QString("Mary Van Dyke"));
            QCOMPARE(customShown(*w, "Budget"), QString("50000"));
            QLineEdit *city = child<QLineEdit>(*w, "txtCity");
            // The box is checked only after the focus has moved to the state box, because the
            // casing happens on leaving the field: "springfield" is what was typed, "Springfield"
            // what is kept.
            city->clear();
            typeInto(city, "springfield");
            child<QLineEdit>(*w, "txtState")->setFocus();
            QCOMPARE(city->text(), QString("Springfield"));
            pickStatus(*w, "Quoted");
            // An emptied custom value is not removed from storage. It is kept as a single space,
            // which is why the check below expects "Budget= " and not a list without Budget.
            editCustom(*w, "Budget", "");
            editCustom(*w, "Industry", "Retail");
            command(*w, "SV")->trigger();
            child<QPushButton>(*w, "cmdClose")->click();
        });
        // Emitting the signal takes the path of a double click without mouse coordinates. It
        // returns only once the lead window is closed, so everything below sees the final state.
        emit view->doubleClicked(row);
        QVERIFY(seen);
        QCOMPARE(boxTexts(), QStringList());

        QCOMPARE(Text("SELECT city || '|' || statusid FROM Lead WHERE leadid = ?", {m_lead}), QString("Springfield|Quoted"));
        // Of the four edits only the status leaves a note; city and custom values are changed
        // without one.
        QCOMPARE(TestSupport::LeadNotes(m_lead), QStringList{"4 Status Changed to: [Quoted]"});
        QCOMPARE(TestSupport::LeadCustomValues(m_lead), (QStringList{"Budget= ", "Industry=Retail"}));
        // The rows are searched again and the earlier index is not reused, since a refresh of the
        // grid after closing may have moved or rebuilt them.
        bool shown = false;
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            if (view->model()->index(r, LeadGridModel::ColLeadId).data(LeadGridModel::RawValueRole).toLongLong() == m_lead) {
                QCOMPARE(view->model()->index(r, LeadGridModel::ColStatus).data(LeadGridModel::RawValueRole).toString(),
                         QString("Quoted"));
                shown = true;
            }
        }
        QVERIFY(shown);
    }

    void typedTextIsCased_data()
    {
        // Each row gives a box, the text typed and the text expected after the box is left. The
        // pairs differ by kind of field: name and address words get one capital, a state is
        // treated by its length, and country and e-mail stay as typed.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("city") << "txtCity" << "springfield" << "Springfield";
        // Letters after the first are lowered without exception for name prefixes, so MCDONALD
        // becomes Mcdonald and not McDonald.
        QTest::newRow("name in capitals") << "txtLName" << "MCDONALD" << "Mcdonald";
        QTest::newRow("address") << "txtAddr1" << "12 MAIN STREET" << "12 Main Street";
        // Two letters are taken as a state code and put in capitals, ma to MA; anything longer is
        // cased word by word, as the next row shows.
        QTest::newRow("two-letter state") << "txtState" << "ma" << "MA";
        QTest::newRow("longer state") << "txtState" << "new hampshire" << "New Hampshire";
        QTest::newRow("country keeps its case") << "txtCountry" << "usa" << "usa";
        QTest::newRow("e-mail keeps its case") << "txtEmail" << "Ann@Example.COM" << "Ann@Example.COM";
    }

    void typedTextIsCased()
    {
        // The text is compared twice: while the box has the focus it must still be exactly what
        // was typed, and only after moving to txtZip may it be cased. None of the rows uses txtZip
        // itself, so the focus really moves.
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        auto w = open(m_lead);
        auto *edit = w->findChild<QLineEdit *>(field);
        edit->clear();
        typeInto(edit, typed);
        QCOMPARE(edit->text(), typed);
        child<QLineEdit>(*w, "txtZip")->setFocus();
        QCOMPARE(edit->text(), kept);
        QVERIFY(w->IsChanged());
    }

    // "New Lead" and the toolbar's Add open an empty lead; once saved, the grid lists it.
    void newLeadFromTheMainWindow_data()
    {
        // The values are object names of actions in the main window, so both ways in run through
        // the same test body.
        QTest::addColumn<QString>("entry");
        QTest::newRow("New Lead") << "mnuNew";
        QTest::newRow("toolbar Add") << "tbrAN";
    }

    void newLeadFromTheMainWindow()
    {
        QFETCH(QString, entry);
        SDIMain main;
        main.Load();
        auto *action = main.findChild<QAction *>(entry);
        QVERIFY(action && action->isEnabled());
        DialogAnswer answer;
        // A rep has to be chosen, since saving without one is refused. After Save the guard closes
        // the window with Rejected, so the grid must pick up the new lead from what was stored and
        // not from the dialog's result.
        answer.Next<frmLead>([this](frmLead *w) {
            const auto closeAnyway = qScopeGuard([w] { w->done(QDialog::Rejected); });
            QCOMPARE(w->windowTitle(), QString("Lead"));
            child<QLineEdit>(*w, "txtLName")->setText("Parker");
            w->cboRep()->setCurrentIndex(w->cboRep()->findData(Tia));
            command(*w, "SV")->trigger();
            QCOMPARE(boxTexts(), QStringList());
        });
        // Returns after the lead window has closed, so the grid can be read directly afterwards.
        action->trigger();
        QVERIFY(answer.Answered());
        QTreeView *view = main.Grid()->View();
        QStringList names;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            names << view->model()->index(r, LeadGridModel::ColLastName).data().toString();
        QVERIFY2(names.contains("Parker"), qPrintable(names.join(',')));
    }

    void existingLeadShown()
    {
        // The window as filled from the fixture. Filling must not set the changed flag; if it did,
        // closing an untouched lead would ask to save.
        auto w = open(m_lead);
        QCOMPARE(w->lstStatus()->selectedItems().first()->text(), QString("Hot"));
        QCOMPARE(w->cboRegion()->currentText(), QString("Northeast"));
        QCOMPARE(w->cboRep()->currentData().toLongLong(), Sam);
        QVERIFY(w->cboRep()->isEnabled());
        // Stored as 5551234 and shown through the format for other phones, ###-####. The work
        // format has ten places and would not give this result.
        QCOMPARE(child<QLineEdit>(*w, "pvHPhone")->text(), QString("555-1234"));
        QVERIFY(!child<QLabel>(*w, "lblInputDate")->text().isEmpty());
        QVERIFY(command(*w, "CV")->isEnabled());
        QVERIFY(!w->IsChanged());
        QCOMPARE(child<QTableView>(*w, "GridEX1")->model()->rowCount(), 0);
    }

    // A manual assignment's note carries the day alone and shows so; a note written at a
    // moment shows its time.
    void noteDates()
    {
        // Produces the first note through the program's own assignment code, and the second by SQL
        // with a fixed time of day. Together they cover a date without time and one with it.
        LeadModify::Apply(LeadModify::SalesRep, Tia, {m_lead});
        Exec("INSERT INTO LeadNotes (notes, notedate, leadid, notetype) VALUES ('Called', '2024-03-04 09:15:00', ?, 1)",
             {m_lead});
        auto w = open(m_lead);
        const QAbstractItemModel *grid = child<QTableView>(*w, "GridEX1")->model();
        QStringList shown;
        // Column 0 is the date and column 1 the note's text, joined to one string per row.
        for (int r = 0; r < grid->rowCount(); ++r)
            shown << grid->index(r, 0).data().toString() + ' ' + grid->index(r, 1).data().toString();
        shown.sort();
        const QLocale locale;
        // Built with the same locale's short formats, so the test does not depend on the machine's
        // regional settings. Both lists are sorted, because the order of the rows is not what is
        // tested here.
        QStringList expected{locale.toString(QDate::currentDate(), QLocale::ShortFormat) + " Lead Manually Assigned to Tia Trader",
                             locale.toString(QDateTime(QDate(2024, 3, 4), QTime(9, 15)), QLocale::ShortFormat) + " Called"};
        expected.sort();
        QCOMPARE(shown, expected);
    }

    void newLeadShown()
    {
        // An id of 0 opens an empty lead. No rep is preselected, which means the first save is
        // refused until one is picked, while the status starts on an entry of its own.
        auto w = open(0);
        QCOMPARE(w->windowTitle(), QString("Lead"));
        QVERIFY(w->cboRep()->isEnabled());
        QCOMPARE(w->cboRep()->currentIndex(), -1);
        QCOMPARE(w->lstStatus()->selectedItems().first()->text(), QString("- New -"));
        // No campaign until the user picks one ("-- Custom --" is the import maps').
        QCOMPARE(w->cboSource()->currentIndex(), -1);
        QCOMPARE(customShown(*w, "Budget"), QString());
        // Follow-up, note and convert need a stored lead and stay disabled; e-mail is offered even
        // so, and handles the unsaved lead when triggered. The key is passed as the message so
        // that a failure names the command.
        for (const char *key : {"FU", "NT", "CV"})
            QVERIFY2(!command(*w, key)->isEnabled(), key);
        QVERIFY(command(*w, "EP")->isEnabled());
        // Remove is offered and does nothing on a lead not stored yet: no dialog, no lead.
        QVERIFY(command(*w, "DL")->isEnabled());
        // If Remove did open a dialog, its modal loop would hold the test forever. The timer fires
        // inside such a loop, notes the dialog and rejects it; with no dialog the trigger returns
        // at once and the flag stays false.
        bool asked = false;
        QTimer watch;   // a dialog that opens is noted and closed
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, [&] {
            if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                asked = true;
                dlg->reject();
            }
        });
        watch.start();
        command(*w, "DL")->trigger();
        QVERIFY(!asked);
        QVERIFY(w->isVisible());
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Lead WHERE deleted <> 0"), qint64(0));
        QVERIFY(!w->IsChanged());
    }

    void newLeadRefusals()
    {
        // Nothing is entered before the first save, yet only the name is asked for: the check
        // stops at the first thing missing. With the name typed, the second save gets as far as
        // the rep. The single lead counted is the fixture's.
        auto w = open(0);
        command(*w, "SV")->trigger();
        typeInto(child<QLineEdit>(*w, "txtLName"), "Parker");
        command(*w, "SV")->trigger();
        QCOMPARE(boxTexts(), (QStringList{"Unable to add record: Please enter a valid First and/or Last Name",
                                          "Unable to add record: Please select a valid Sales Rep"}));
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Lead"), qint64(1));
        QVERIFY(w->IsCancelled());
    }

    // A new lead with a status, left with the unassigned rep while leads are assigned by
    // rules: its notes in order, and the window shows the rep the rule gave it.
    void newLeadIsNotedAndAssigned()
    {
        // Changed in the table alone; the in-memory settings are not reloaded here, so the
        // assignment mode has to be found in the database for the rule to apply.
        Exec("UPDATE GeneralInfo SET AutoAssign = 2");
        Exec("INSERT INTO AutoAssignments (description, tablename, columnname, operator, columnvalue) "
             "VALUES ('Massachusetts', 'Lead', 'State', 'Equals', 'MA;')");
        // The rule inserted just before has the highest id, so the subquery attaches Tia to it.
        Exec("INSERT INTO Autoreps (autoassignid, repid, noassigns) VALUES "
             "((SELECT MAX(autoassignid) FROM AutoAssignments), ?, 0)",
             {Tia});
        auto w = open(0);
        typeInto(child<QLineEdit>(*w, "txtLName"), "Parker");
        // No later step takes the focus away from the state box, so Save itself has to finish the
        // entry. Only then is "ma" stored as MA and does it meet the rule's value.
        typeInto(child<QLineEdit>(*w, "txtState"), "ma");
        // A rep is required for saving, and the unassigned one satisfies that while still leaving
        // the lead to the rules.
        w->cboRep()->setCurrentIndex(w->cboRep()->findData(Sys));
        pickStatus(*w, "Quoted");
        command(*w, "SV")->trigger();
        QCOMPARE(boxTexts(), QStringList());
        const qint64 id = w->lead()->LeadID();
        QVERIFY(id > 0);
        const QStringList notes = TestSupport::LeadNotes(id);
        // Status and creation make two notes, and the assignment must add at least one more. Only
        // the first two are compared word for word, as their order is fixed: the status note comes
        // before the creation note.
        QVERIFY(notes.size() > 2);
        QCOMPARE(notes.mid(0, 2), (QStringList{"4 Status Changed to: [Quoted]", "3 Lead record created"}));
        QCOMPARE(Scalar("SELECT repid FROM Lead WHERE leadid = ?", {id}), Tia);
        QCOMPARE(Text("SELECT state FROM Lead WHERE leadid = ?", {id}), QString("MA"));
        // The box was set to the unassigned rep before saving, so showing Tia means the window
        // took over the rep that the rule wrote to the database.
        QCOMPARE(w->cboRep()->currentData().toLongLong(), Tia);
        QCOMPARE(child<QTableView>(*w, "GridEX1")->model()->rowCount(), notes.size());
        QCOMPARE(Text("SELECT ownercode FROM Lead WHERE leadid = ?", {id}), kAccessCode);
        QVERIFY(command(*w, "CV")->isEnabled());
        QVERIFY(!w->IsCancelled());
    }

    // Closing, as sequences of what the user does; the window either closes or stays,
    // and the opener reads whether anything was stored.
    void closing_data()
    {
        // A row is a list of step names run in turn, with the answers for the boxes they bring.
        // "open" is whether the window is still visible, "cancelled" what the opener reads, and
        // "leads" the stored count including the fixture's lead.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("answers");   // to the save question, in turn
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<qint64>("leads");
        // Plain int values are used so that QList<int> can serve as a column type; the test body
        // turns them back into buttons.
        const int Yes = QMessageBox::Yes, No = QMessageBox::No;
        QTest::newRow("Close untouched") << QStringList{"close"} << QList<int>{} << false << true << qint64(1);
        QTest::newRow("typed, Close, No") << QStringList{"name", "close"} << QList<int>{No} << false << true << qint64(1);
        QTest::newRow("typed, Close, Yes") << QStringList{"name", "close"} << QList<int>{Yes} << false << false << qint64(2);
        QTest::newRow("saved, Close") << QStringList{"name", "save", "close"} << QList<int>{} << false << false << qint64(2);
        // The answer No drops only the city typed after the save. The lead was already stored, so
        // the opener must not read this as cancelled.
        QTest::newRow("saved, typed, close box, No")
            << QStringList{"name", "save", "city", "box"} << QList<int>{No} << false << false << qint64(2);
        QTest::newRow("typed, Esc, No") << QStringList{"name", "esc"} << QList<int>{No} << false << true << qint64(1);
        // Yes leads to a save that is refused for want of a name. The refusal box finds the queue
        // empty and gets the default answer, and the window stays open with nothing stored.
        QTest::newRow("no name, Esc, Yes: refused, stays open")
            << QStringList{"city", "esc"} << QList<int>{Yes} << true << true << qint64(1);
        QTest::newRow("status picked, close box, Yes")
            << QStringList{"name", "save", "status", "box"} << QList<int>{Yes} << false << false << qint64(2);
    }

    void closing()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, answers);
        QFETCH(bool, open);
        QFETCH(bool, cancelled);
        QFETCH(qint64, leads);
        for (int a : answers)
            m_answers << QMessageBox::StandardButton(a);
        // Written with this-> because the fetched column "open" is a local bool that hides the
        // member function.
        auto w = this->open(0);
        // Setting the rep from code must not count as an edit. In the row "Close untouched" a save
        // question would otherwise get the default Yes, be refused for the missing name and leave
        // the window open.
        w->cboRep()->setCurrentIndex(w->cboRep()->findData(Sam));
        // Esc is sent to whichever widget has the focus, as from a real keyboard, so it has to
        // find its way from the edit box to the window. "box" stands for the window's own close
        // button, "close" for the button inside it.
        for (const QString &step : steps) {
            if (step == "name")
                typeInto(child<QLineEdit>(*w, "txtLName"), "Parker");
            else if (step == "city")
                typeInto(child<QLineEdit>(*w, "txtCity"), "Salem");
            else if (step == "status")
                pickStatus(*w, "Hot");
            else if (step == "save")
                command(*w, "SV")->trigger();
            else if (step == "close")
                child<QPushButton>(*w, "cmdClose")->click();
            else if (step == "esc")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else if (step == "box")
                w->close();
        }
        QCOMPARE(w->isVisible(), open);
        QCOMPARE(w->IsCancelled(), cancelled);
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Lead"), leads);
        // Proves that the save question was asked: an answer left over means an expected question
        // never came.
        QVERIFY(m_answers.isEmpty());
        if (steps.contains("status"))
            QCOMPARE(Text("SELECT statusid FROM Lead WHERE lname = 'Parker'"), QString("Hot"));
    }

    // Add asks before it drops what was typed; a Yes that cannot save keeps the input.
    void addAsksFirst()
    {
        // In turn: Yes to the first save question, Ok to the refusal that follows, and No to the
        // question of the second Add.
        m_answers = {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::No};
        auto w = open(m_lead);
        QLineEdit *last = child<QLineEdit>(*w, "txtLName");
        last->clear();
        typeInto(last, "Van Dijk");
        w->cboRep()->setCurrentIndex(-1);   // so that the Yes cannot save
        // First Add: the attempted save fails, so the typed name has to survive and no empty lead
        // may replace it.
        command(*w, "AN")->trigger();
        QCOMPARE(last->text(), QString("Van Dijk"));
        QCOMPARE(boxTexts(), (QStringList{"Tarnwick: Do you wish to save this lead record?",
                                          "Unable to add record: Please select a valid Sales Rep"}));
        // Second Add: the question is answered No, so the input is dropped and the window starts
        // an empty lead with id 0 on the first tab. The stored record keeps its old name.
        command(*w, "AN")->trigger();
        QCOMPARE(last->text(), QString());
        QCOMPARE(w->lead()->LeadID(), qint64(0));
        QCOMPARE(customShown(*w, "Budget"), QString());
        QCOMPARE(child<QTabWidget>(*w, "vaTabPro1")->currentIndex(), 0);
        QVERIFY(!command(*w, "CV")->isEnabled());
        QCOMPARE(Text("SELECT lname FROM Lead WHERE leadid = ?", {m_lead}), QString("Van Dyke"));
        QVERIFY(!w->IsChanged());
    }

    void saveAndAddStartsAnother()
    {
        // Save and Add stores the lead and clears the window in one step. The campaign is reset
        // with the other fields, but the rep is carried over to the next lead.
        auto w = open(0);
        typeInto(child<QLineEdit>(*w, "txtLName"), "Parker");
        w->cboRep()->setCurrentIndex(w->cboRep()->findData(Tia));
        w->cboSource()->setCurrentIndex(w->cboSource()->findText("Web Form"));
        command(*w, "SN")->trigger();
        QCOMPARE(Scalar("SELECT repid FROM Lead WHERE lname = 'Parker'"), Tia);
        QCOMPARE(Text("SELECT leadcode FROM Lead WHERE lname = 'Parker'"), QString("Web Form"));
        QCOMPARE(w->cboSource()->currentIndex(), -1);
        QCOMPARE(w->lead()->LeadID(), qint64(0));
        QCOMPARE(child<QLineEdit>(*w, "txtLName")->text(), QString());
        QCOMPARE(w->cboRep()->currentData().toLongLong(), Tia);
        QVERIFY(!w->IsCancelled());
        // The next lead, saved without a campaign picked, has none.
        typeInto(child<QLineEdit>(*w, "txtLName"), "Quinn");
        // No rep is picked for this second lead. The save can only succeed because Tia was carried
        // over.
        command(*w, "SV")->trigger();
        QCOMPARE(Text("SELECT leadcode FROM Lead WHERE lname = 'Quinn'"), LeadEntry::UnknownCampaign());
    }

    // The opener's own selections do not count as changes; the user's picks do.
    void changedByTheUserOnly()
    {
        auto w = open(m_lead);
        QVERIFY(!w->IsChanged());
        pickStatus(*w, "Quoted");
        QVERIFY(w->IsChanged());
        // The answer queue is empty, so the save question gets the default Yes and the close
        // stores the picked status.
        w->close();
        QVERIFY(!w->isVisible());   // answered Yes: saved
        QCOMPARE(Text("SELECT statusid FROM Lead WHERE leadid = ?", {m_lead}), QString("Quoted"));
    }

    void valuesOutsideTheListsAreKept()
    {
        // None of the three values exists in the fixture's lists. The window selects nothing and
        // shows region and campaign as placeholder text; without that fallback, saving a changed
        // zip code would overwrite them with blanks.
        Exec("UPDATE Lead SET statusid = 'Retired', regioncode = 'Old North', leadcode = 'Radio 1998' WHERE leadid = ?",
             {m_lead});
        auto w = open(m_lead);
        QVERIFY(w->lstStatus()->selectedItems().isEmpty());
        QCOMPARE(w->cboRegion()->currentIndex(), -1);
        QCOMPARE(w->cboRegion()->placeholderText(), QString("Old North"));
        QCOMPARE(w->cboSource()->placeholderText(), QString("Radio 1998"));
        typeInto(child<QLineEdit>(*w, "txtZip"), "02110");
        command(*w, "SV")->trigger();
        QCOMPARE(Text("SELECT statusid || '|' || regioncode || '|' || leadcode FROM Lead WHERE leadid = ?", {m_lead}),
                 QString("Retired|Old North|Radio 1998"));
        // A status missing from the list and left alone is not a status change, so the save must
        // not write a note about one.
        QCOMPARE(TestSupport::LeadNotes(m_lead), QStringList());
    }

    // Region and campaign codes ignore case, as the database's keys do: a file's capitals
    // pick the list's entry.
    void listEntryDifferingOnlyByCaseIsChosen()
    {
        // Counterpart of the test above: a value that differs only in case is found in the list,
        // so no placeholder is needed. Showing the list's spelling instead of the stored one must
        // not mark the lead as changed.
        Exec("UPDATE Lead SET regioncode = 'NORTHEAST', leadcode = 'web form' WHERE leadid = ?", {m_lead});
        auto w = open(m_lead);
        QCOMPARE(w->cboRegion()->currentText(), QString("Northeast"));
        QCOMPARE(w->cboRegion()->placeholderText(), QString());
        QCOMPARE(w->cboSource()->currentText(), QString("Web Form"));
        QVERIFY(!w->IsChanged());
    }

    // A value still in its editor when Save is clicked (the toolbar takes no focus) is
    // the value saved; values the window puts in are no change of the user's.
    void customFieldEdits()
    {
        auto w = open(m_lead);
        QVERIFY(!w->IsChanged());
        QTreeWidgetItem *industry = w->sui1()->FindItem("Industry");
        w->sui1()->setCurrentItem(industry, 1);
        // Opens the in-place editor, which takes the focus and is therefore found as the focus
        // widget. It is still open when Save is triggered below, so the save has to commit its
        // text first.
        w->sui1()->editItem(industry, 1);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClicks(editor, "Retail");
        command(*w, "SV")->trigger();
        QCOMPARE(boxTexts(), QStringList());
        // Budget was not touched and must come back unchanged beside the new value.
        QCOMPARE(TestSupport::LeadCustomValues(m_lead), (QStringList{"Budget=50000", "Industry=Retail"}));
        QVERIFY(!w->IsChanged());
        editCustom(*w, "Budget", "75000");
        QVERIFY(w->IsChanged());
    }

    // A click on a line, F2 or the first key typed edits the value, also with the caption
    // current; the key typed is the value's first character.
    void customFieldFromTheKeyboard_data()
    {
        // "start" names the way into the editor: F2, one of the two clicks, or else a key to type
        // as it stands. "typed" is what follows once the editor is open.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("F2") << "F2" << "Retail" << "Industry=Retail";
        // The R both opens the editor and becomes its first character, and "etail" completes it.
        // If the opening key were swallowed, the value would end up as "etail".
        QTest::newRow("printable key") << "R" << "etail" << "Industry=Retail";
        QTest::newRow("click on the caption") << "click caption" << "Retail" << "Industry=Retail";
        QTest::newRow("click on the value") << "click value" << "Retail" << "Industry=Retail";
    }
    void customFieldFromTheKeyboard()
    {
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        auto w = open(m_lead);
        PropertyPanel *sheet = w->sui1();
        // The sheet has to be on the visible tab, or neither clicks nor focus would reach it.
        child<QTabWidget>(*w, "vaTabPro1")->setCurrentIndex(0);
        QTreeWidgetItem *industry = sheet->FindItem("Industry");
        // The caption is column 0 and the value begins where that column ends, so the two x
        // positions land five pixels inside each. Clicks go to the viewport because that is where
        // an item view receives its mouse events.
        if (start.startsWith("click")) {
            const QRect cell = sheet->visualItemRect(industry);
            const int x = start == "click caption" ? cell.left() + 5 : sheet->columnWidth(0) + 5;
            QTest::mouseClick(sheet->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
        } else {
            // The line is current with no edit open (the user left an edit with Esc).
            sheet->setFocus();
            // Column 0 makes the caption current, the harder case, as the edit must still open on
            // the value. If this already opened an editor, Esc closes it, so that the next key
            // goes to the sheet itself.
            sheet->setCurrentItem(industry, 0);
            if (QApplication::focusWidget() != sheet)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QCOMPARE(QApplication::focusWidget(), sheet);
            if (start == "F2")
                QTest::keyClick(sheet, Qt::Key_F2);
            else
                QTest::keyClicks(sheet, start);
        }
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        // Checking the parent makes sure this is the sheet's in-place editor and not some other
        // line edit of the window that happens to have the focus.
        QVERIFY2(editor && editor->parentWidget() == sheet->viewport(), "no editor on the value");
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // The edit is committed once the event that ended it has been handled.
        QCoreApplication::processEvents();
        QCOMPARE(customShown(*w, "Industry"), QString("Retail"));
        QVERIFY(w->IsChanged());
        command(*w, "SV")->trigger();
        QCOMPARE(boxTexts(), QStringList());
        QVERIFY(TestSupport::LeadCustomValues(m_lead).contains(stored));
    }

    // The lead window and the detail panel show a number in one form: the settings' format
    // when the number fits it, else as stored.
    void phoneShownAlike_data()
    {
        // All rows go through the work format, (###) ###-####. A leading +1 is left out to make
        // ten digits fit, whereas the +44 number does not fit and is shown as stored.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("digits only") << "6175551234" << "(617) 555-1234";
        QTest::newRow("other punctuation") << "617.555.1234" << "(617) 555-1234";
        QTest::newRow("already in the format") << "(617) 555-1234" << "(617) 555-1234";
        QTest::newRow("with a country code") << "+1 617 555 1234" << "(617) 555-1234";
        // An extension the format has no place for follows the number as written.
        QTest::newRow("with an extension") << "617-555-1234 x12" << "(617) 555-1234 x12";
        QTest::newRow("another country") << "+44 20 7946 0958" << "+44 20 7946 0958";
    }
    void phoneShownAlike()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        Exec("UPDATE Lead SET wphone = ? WHERE leadid = ?", {stored, m_lead});
        auto w = open(m_lead);
        QCOMPARE(child<QLineEdit>(*w, "pvWPhone")->text(), shown);
        // The panel gets its own collection and loads the lead by id, so both views start from the
        // database and agree only if they format alike.
        LeadDetailPanel panel;
        Leads leads;
        panel.SetLeads(&leads);
        panel.DisplayDetails(m_lead);
        QString inPanel;
        // When no line has this caption the string stays empty and the comparison below fails, as
        // each row expects some text.
        for (const PropertyPanel::Line &line : panel.Lines()) {
            if (line.caption == "Work Phone")
                inPanel = line.value;
        }
        QCOMPARE(inPanel, shown);
    }

    // A number typed into an empty box after a click anywhere in it, or pasted in any
    // common form, lands whole and comes back in the one shown form.
    void phoneBoxTakesTheNumber_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("pasted");   // empty: typed
        QTest::addColumn<bool>("byMenu");      // pasted through the box's context menu
        QTest::addColumn<QString>("shown");
        // Each box is paired with the column it is stored in. The loop makes six rows for either
        // box: one typed, four pasted by keyboard and one pasted from the menu.
        const std::pair<const char *, const char *> boxes[] = {{"pvHPhone", "hphone"}, {"pvWPhone", "wphone"}};
        for (const auto &[box, column] : boxes) {
            QTest::addRow("%s, typed", box) << box << column << QString() << false << "(603) 555-0147";
            // The +1 form is the telling one. Filling the places from the left with all its digits
            // would give (160) 355-5014, so the country code has to be dropped before the mask is
            // filled.
            for (const char *form : {"603-555-0147", "(603) 555 0147", "+1 603 555 0147", "603.555.0147"})
                QTest::addRow("%s, pasted %s", box, form) << box << column << form << false << "(603) 555-0147";
            QTest::addRow("%s, pasted from the menu", box) << box << column << "(603) 555 0147" << true
                                                           << "(603) 555-0147";
        }
        // Only the work format has places for an extension. The "x12" of the pasted text fills two
        // of the three, and the mask supplies the word "Ext." in the result.
        QTest::newRow("pvWPhone, pasted with an extension")
            << "pvWPhone" << "wphone" << "603-555-0147 x12" << false << "(603) 555-0147  Ext. 12";
    }

    void phoneBoxTakesTheNumber()
    {
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(QString, pasted);
        QFETCH(bool, byMenu);
        QFETCH(QString, shown);
        const QString work = QStringLiteral("(###) ###-####  Ext. ###");
        const QString other = QStringLiteral("(###) ###-####");
        // The update alone would not change the formats in use, so the settings object is loaded
        // again before the window is opened.
        Exec("UPDATE GeneralInfo SET phwork = ?, phother = ?", {work, other});
        Generalinfos infos;
        infos.Load(Generalinfos::All);
        CurrentGeneralinfo = infos.Item(1);
        // A single space is how an empty value is stored. The box must treat it as empty, or the
        // typed digits would have no free places.
        Exec("UPDATE Lead SET hphone = ' ', wphone = ' ' WHERE leadid = ?", {m_lead});

        auto w = open(m_lead);
        QLineEdit *field = child<QLineEdit>(*w, box.toLatin1().constData());
        // Well right of the mask's places, where a click used to leave the cursor.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 4, field->height() / 2));
        QVERIFY(field->hasFocus());
        // The click far to the right must put the cursor at the start, since digits typed further
        // along the mask would miss the first places.
        QCOMPARE(field->cursorPosition(), 0);
        if (pasted.isEmpty()) {
            // Only the ten digits are typed; brackets, space and dash come from the mask.
            QTest::keyClicks(field, "6035550147");
        } else if (!byMenu) {
            QGuiApplication::clipboard()->setText(pasted);
            QTest::keySequence(field, QKeySequence::Paste);
        } else {
            QGuiApplication::clipboard()->setText(pasted);
            // The event is sent by hand, and the box is expected to pop its menu up without
            // waiting for it to close. The menu is then found as the visible QMenu among the
            // top-level widgets.
            QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(4, 4), field->mapToGlobal(QPoint(4, 4)));
            QApplication::sendEvent(field, &menuEvent);
            QMenu *menu = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *m = qobject_cast<QMenu *>(top); m && m->isVisible())
                    menu = m;
            }
            QVERIFY(menu);
            QAction *paste = nullptr;
            for (QAction *action : menu->actions()) {
                // Only the beginning is compared, because the action's text may carry its shortcut
                // after the name.
                if (action->text().startsWith("&Paste"))
                    paste = action;
            }
            QVERIFY(paste);
            paste->trigger();
            // Triggering the action does not close the popup, which would otherwise keep catching
            // input meant for the window.
            menu->close();
        }
        QVERIFY(w->IsChanged());
        command(*w, "SV")->trigger();
        QCOMPARE(boxTexts(), QStringList());
        // The exact stored form is left open: the test only requires that the stored text gives
        // the expected form when shown through that column's format.
        const QString stored = Text("SELECT " + column + " FROM Lead WHERE leadid = ?", {m_lead});
        const QString format = column == "wphone" ? work : other;
        QCOMPARE(PhoneFormat::Shown(stored, format), shown);
        // The window goes first because the second open() replaces the collections it was filled
        // from.
        w.reset();
        auto again = open(m_lead);
        // PhoneField::Text is used and not text(), since a masked line edit also returns the
        // mask's fixed characters; for a number without extension the work box would still contain
        // "Ext.".
        QCOMPARE(PhoneField::Text(child<QLineEdit>(*again, box.toLatin1().constData())), shown);
    }

    void leadOutsideTheUsersListsIsNotOpened()
    {
        // The lead belongs to Sam, so a sales rep signed in as Tia must not get it even by its id.
        CurrentUser().setRole(RoleSalesRep);
        CurrentUser().setRepID(Tia);
        // The error is thrown by Prepare inside open(). Source and description are both compared,
        // because they are what the caller has for its error box.
        try {
            open(m_lead);
            QFAIL("the lead window opened");
        } catch (const TwError &e) {
            QCOMPARE(e.description(), QString("Lead not found"));
            QCOMPARE(e.source(), QString("Open Lead"));
        }
    }

    void leadOwnedElsewhereKeepsItsRep()
    {
        // Any owner code other than the installation's own locks the rep box, even for an
        // administrator. The rest of the lead stays editable.
        Exec("UPDATE Lead SET ownercode = 'FEDCBA9876543210FEDCBA9876543210' WHERE leadid = ?", {m_lead});
        auto w = open(m_lead);
        QCOMPARE(w->cboRep()->currentData().toLongLong(), Sam);
        QVERIFY(!w->cboRep()->isEnabled());
        QVERIFY(child<QLineEdit>(*w, "txtCity")->isEnabled());
    }

    void deletedBehindTheWindowIsReported()
    {
        auto w = open(m_lead);
        typeInto(child<QLineEdit>(*w, "txtZip"), "02110");
        pickStatus(*w, "Quoted");
        // The row disappears after the window has loaded it and while edits are waiting. The save
        // must notice this and neither insert the lead again nor leave a status note without a
        // lead.
        Exec("DELETE FROM Lead WHERE leadid = ?", {m_lead});
        command(*w, "SV")->trigger();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().title, QString("Error in Tarnwick"));
        QVERIFY(m_boxes.first().text.contains("deleted"));
        QVERIFY(w->isVisible());
        // The input is still marked as unsaved after the failure, and the opener is told that
        // nothing was stored.
        QVERIFY(w->IsChanged());
        QVERIFY(w->IsCancelled());
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Lead"), qint64(0));
        QCOMPARE(Scalar("SELECT COUNT(*) FROM LeadNotes"), qint64(0));
    }

    // A note from the Notes button: stored, marked on the lead and listed; the note queue
    // then goes to the mail engine, also after a cancel. Without an engine that step fails
    // with the toolbar's error box and the note stays stored.
    void notes_data()
    {
        // The two flags are independent: the step to the mail engine follows the dialog whether or
        // not a note was written, so both cases without an engine expect the same error box.
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("engine");
        QTest::newRow("a note written") << true << true;
        QTest::newRow("cancelled") << false << true;
        QTest::newRow("a note written, no mail engine") << true << false;
        QTest::newRow("cancelled, no mail engine") << false << false;
    }

    void notes()
    {
        QFETCH(bool, write);
        QFETCH(bool, engine);
        // Declared before the window, so it is destroyed after it: the window is given a plain
        // pointer to this object.
        MailUtil mail;
        auto w = open(m_lead);
        w->setMailUtilObject(engine ? &mail : nullptr);
        DialogAnswer answer;
        answer.Next<frmNotes>([write](frmNotes *dlg) {
            if (!write) {
                child<QPushButton>(*dlg, "cmdCancel")->click();
                return;
            }
            child<QPlainTextEdit>(*dlg, "txtMemo")->setPlainText("Wants a call on Monday");
            child<QPushButton>(*dlg, "cmdSave")->click();
        });
        command(*w, "NT")->trigger();
        QVERIFY(answer.Answered());
        QCOMPARE(boxTexts(), engine ? QStringList()
                                    : QStringList{"Error in Tarnwick: Object variable or With block variable not set: "
                                                  "LoadNotes"});
        QCOMPARE(TestSupport::LeadNotes(m_lead), write ? QStringList{"1 Wants a call on Monday"} : QStringList());
        // The flag on the lead, the list in the window and the stored note must agree. A written
        // note also counts as something stored, so IsCancelled() turns false without any Save.
        QCOMPARE(Scalar("SELECT hasnotes FROM Lead WHERE leadid = ?", {m_lead}), qint64(write ? 1 : 0));
        QCOMPARE(child<QTableView>(*w, "GridEX1")->model()->rowCount(), write ? 1 : 0);
        QCOMPARE(w->IsCancelled(), !write);
        endSend();
    }

    void followup()
    {
        auto w = open(m_lead);
        DialogAnswer answer;
        answer.Next<frmFollowup>([](frmFollowup *dlg) {
            // The follow-up must already carry the lead's name when its dialog opens; nothing in
            // this test enters it.
            QCOMPARE(dlg->LeadFollowupObject()->LeadFullName(), QString("Mary Van Dyke"));
            child<QPlainTextEdit>(*dlg, "txtMemo")->setPlainText("Site visit");
            child<QToolButton>(*dlg, "tlbSaveClose")->click();
        });
        command(*w, "FU")->trigger();
        QVERIFY(answer.Answered());
        QCOMPARE(boxTexts(), QStringList());
        // Checked in three places: the follow-up's own table, the flag on the lead and the
        // window's history list. The opener must also learn that something was stored.
        QCOMPARE(Scalar("SELECT COUNT(*) FROM LeadFollowups WHERE leadid = ?", {m_lead}), qint64(1));
        QCOMPARE(Scalar("SELECT hasfollowups FROM Lead WHERE leadid = ?", {m_lead}), qint64(1));
        QVERIFY(child<QTableView>(*w, "GridEX1")->model()->rowCount() > 0);
        QVERIFY(!w->IsCancelled());
    }

    void followupNeedsAStoredName()
    {
        // Only the last name is blanked, and the new one is typed but not saved. The command looks
        // at the stored name, so it refuses although the box is filled.
        Exec("UPDATE Lead SET lname = ' ' WHERE leadid = ?", {m_lead});
        auto w = open(m_lead);
        typeInto(child<QLineEdit>(*w, "txtLName"), "Typed");
        command(*w, "FU")->trigger();
        QCOMPARE(boxTexts(), QStringList{"No Name for Prospect: Please enter and save a Lead Name first!"});
    }

    // Remove marks the lead and closes the window; the opener refreshes its list.
    void remove_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("a reason chosen") << true;
        QTest::newRow("cancelled") << false;
    }

    void remove()
    {
        QFETCH(bool, confirm);
        auto w = open(m_lead);
        QString reason;
        DialogAnswer answer;
        answer.Next<frmDeletion>([&](frmDeletion *dlg) {
            if (!confirm) {
                child<QPushButton>(*dlg, "Command2")->click();
                return;
            }
            // Takes the last reason whatever it is and reads its text back, so the expected note
            // follows the list and not a fixed wording.
            dlg->Combo1()->setCurrentIndex(dlg->Combo1()->count() - 1);
            reason = dlg->Combo1()->currentText();
            child<QPushButton>(*dlg, "Command1")->click();
        });
        command(*w, "DL")->trigger();
        QVERIFY(answer.Answered());
        // Removing sets a mark and keeps the row, so the lead can still be read by its id. After a
        // cancel there is no mark and no note, and the window stays open.
        QCOMPARE(Scalar("SELECT deleted FROM Lead WHERE leadid = ?", {m_lead}), qint64(confirm ? 1 : 0));
        QCOMPARE(TestSupport::LeadNotes(m_lead), confirm ? QStringList{"4 Marked: [" + reason + "]"} : QStringList());
        QCOMPARE(w->isVisible(), !confirm);
        QCOMPARE(w->IsCancelled(), !confirm);
    }

    void emailRefusals_data()
    {
        // The rows follow the order of the checks. The first has a valid address but no mail
        // account, so the account is looked at first; the other two have an account and fail on
        // the address.
        QTest::addColumn<int>("mailset");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("box");
        QTest::newRow("no mail account") << 0 << "mary@example.com"
                                         << "No Name for Prospect: You do NOT have Email settings in the database";
        QTest::newRow("no address") << 2 << " "
                                    << "No Email Address for Prospect: Please enter and save an Email address first!";
        QTest::newRow("no at sign") << 2 << "mary.example.com"
                                    << "No Email Address for Prospect: Please enter and save a valid Email Address!";
    }

    void emailRefusals()
    {
        QFETCH(int, mailset);
        QFETCH(QString, email);
        QFETCH(QString, box);
        Exec("UPDATE Lead SET email = ? WHERE leadid = ?", {email, m_lead});
        // Set on the in-memory settings only; for these refusals the database is not changed.
        CurrentGeneralinfo->setMailSet(mailset);
        CurrentGeneralinfo->setUseMapi(mailset != 0);
        auto w = open(m_lead);
        command(*w, "EP")->trigger();
        QCOMPARE(boxTexts(), QStringList{box});
    }

    // A new lead: the user declines to save first and types no address.
    void emailOnANewLeadNotSaved()
    {
        CurrentGeneralinfo->setMailSet(2);
        CurrentGeneralinfo->setUseMapi(true);
        // Answers the offer to save first. The address is only typed, not stored, so the command
        // goes on to refuse for want of one, and two boxes are recorded.
        m_answers = {QMessageBox::No};
        auto w = open(0);
        typeInto(child<QLineEdit>(*w, "txtEmail"), "new@example.com");
        command(*w, "EP")->trigger();
        QCOMPARE(boxTexts().size(), 2);
        QCOMPARE(m_boxes.first().title, QString("No History File Created"));
        QCOMPARE(boxTexts().last(), QString("No Email Address for Prospect: Please enter and save an Email address first!"));
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Lead"), qint64(1));
    }

    void emailQueuedAndSent()
    {
        // The mail settings go both into the in-memory object, which the other mail tests show to
        // be enough for the command's own checks, and into the database for the mail engine.
        CurrentGeneralinfo->setMailSet(2);
        CurrentGeneralinfo->setUseMapi(true);
        Exec("UPDATE GeneralInfo SET mailset = 2, usemapi = 1, usersmtpserver = 'smtp.example.org'");
        Exec("UPDATE Lead SET email = 'mary@example.com' WHERE leadid = ?", {m_lead});
        MailUtil mail;
        auto w = open(m_lead);
        w->setMailUtilObject(&mail);
        DialogAnswer answer;
        answer.Next<frmEmail>([](frmEmail *dlg) {
            child<QLineEdit>(*dlg, "txtSubject")->setText("Your quote");
            child<QPlainTextEdit>(*dlg, "txtMemo")->setPlainText("Dear Mary, here it is.");
            child<QPushButton>(*dlg, "cmdSend")->click();
        });
        command(*w, "EP")->trigger();
        QVERIFY(answer.Answered());
        QCOMPARE(boxTexts(), QStringList());
        // The message is counted right after the command returns, before endSend(). The window's
        // history list must show it too, and sending counts as something stored.
        QCOMPARE(Scalar("SELECT COUNT(*) FROM OutboundEmailQueue WHERE sendto = 'mary@example.com'"), qint64(1));
        QVERIFY(child<QTableView>(*w, "GridEX1")->model()->rowCount() > 0);
        QVERIFY(!w->IsCancelled());
        endSend();
    }

    // Send against a mail server that takes the connection and never answers: the command
    // returns at once, the window takes events while the send waits, and the end brings the
    // failure box with the reason; the message stays queued.
    void emailSendSilentServer()
    {
        QTcpServer silent;
        // Listens on a free local port and has no handler for connections, so a client connects
        // but never receives a greeting.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // One second each keeps the test short. These settings are stored outside the database, so
        // a new database does not clear them and the guard below has to.
        for (const char *key : {"ConnectSeconds", "StallSeconds"})
            UserSettings::SaveSetting(QStringLiteral("TW"), QStringLiteral("Mail"), QLatin1String(key),
                                      QStringLiteral("1"));
        CurrentGeneralinfo->setMailSet(2);
        CurrentGeneralinfo->setUseMapi(true);
        Exec("UPDATE GeneralInfo SET mailset = 2, usemapi = 1, usersmtpserver = ?",
             {QStringLiteral("127.0.0.1:%1").arg(silent.serverPort())});
        Exec("UPDATE Lead SET email = 'mary@example.com' WHERE leadid = ?", {m_lead});
        // The engine works on the runner's thread, as the main window sets it up.
        const QString connection = InstallSettings::BuildConnectionString();
        MailUtil mail;
        // Qt allows a database connection to be used only from the thread that created it, so the
        // engine is set up on the runner's thread, where it will also do the sending.
        JobRunner::Instance().RunBlocking([&] { mail.SetServerString(connection); });
        // Undoes the setup on the same thread. Being declared after mail and before the window, it
        // runs once the window is gone and while the engine still exists, also when a check fails
        // early.
        const auto forget = qScopeGuard([&] {
            JobRunner::Instance().RunBlocking([&] { mail.SetServerString(QString()); });
            for (const char *key : {"ConnectSeconds", "StallSeconds"})
                UserSettings::DeleteSetting(QStringLiteral("TW"), QStringLiteral("Mail"), QLatin1String(key));
        });
        auto w = open(m_lead);
        w->setMailUtilObject(&mail);
        DialogAnswer answer;
        answer.Next<frmEmail>([](frmEmail *dlg) {
            child<QLineEdit>(*dlg, "txtSubject")->setText("Your quote");
            child<QPlainTextEdit>(*dlg, "txtMemo")->setPlainText("Dear Mary, here it is.");
            child<QPushButton>(*dlg, "cmdSend")->click();
        });
        command(*w, "EP")->trigger();
        QVERIFY(answer.Answered());
        // The command has returned while the job is still running, which shows that the send did
        // not block the window. With a silent server the job cannot have finished this early.
        QVERIFY(JobRunner::Instance().Running() == JobRunner::Job::EmailSend);
        QCOMPARE(boxTexts(), QStringList());

        // Counts timer events that arrive on the window's thread while the job runs. With a tick
        // every 20 ms and a wait of about a second there is ample room, and a wait that blocked
        // events would leave the count at 0.
        int ticks = 0;
        QTimer during;
        during.setInterval(20);
        connect(&during, &QTimer::timeout, [&] {
            if (JobRunner::Instance().IsRunning())
                ++ticks;
        });
        during.start();
        endSend();
        during.stop();

        QVERIFY(ticks > 0);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QString("Email"));
        QCOMPARE(m_boxes[0].icon, QMessageBox::Warning);
        // The wording separates a server that accepts the connection and stays silent from one
        // that cannot be reached at all, which is the point of the listening socket.
        QVERIFY2(m_boxes[0].text.contains("was reached but did not answer"), qPrintable(m_boxes[0].text));
        QCOMPARE(Scalar("SELECT COUNT(*) FROM OutboundEmailQueue WHERE sendto = 'mary@example.com'"), qint64(1));
        QVERIFY(w->isVisible());
    }

    void convertForAdministratorsOnly_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("leadType");
        QTest::addColumn<bool>("enabled");
        // Both conditions have to hold: the role must be administrator and the lead of type 1.
        // Each of the other rows breaks exactly one of them.
        QTest::newRow("Administrator, type 1") << int(RoleAdministrator) << 1 << true;
        QTest::newRow("Administrator, type 2") << int(RoleAdministrator) << 2 << false;
        QTest::newRow("Manager") << int(RoleManager) << 1 << false;
        QTest::newRow("Sales Rep") << int(RoleSalesRep) << 1 << false;
    }

    void convertForAdministratorsOnly()
    {
        QFETCH(int, role);
        QFETCH(int, leadType);
        QFETCH(bool, enabled);
        Exec("UPDATE Lead SET leadtype = ? WHERE leadid = ?", {leadType, m_lead});
        // The rep id stays Sam's from init(), so the sales rep row may open the lead and the test
        // reaches the command's state.
        CurrentUser().setRole(role);
        auto w = open(m_lead);
        QCOMPARE(command(*w, "CV")->isEnabled(), enabled);
    }

    void phoneMasks_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // Each # becomes a 0, which in a Qt input mask is an optional digit, and ";_" makes the
        // underscore the sign for an empty place.
        QTest::newRow("US number") << "(###) ###-####" << "(000) 000-0000;_" << "6175551234" << "(617) 555-1234";
        // A plain A is itself a mask character in Qt, standing for a required letter, so it has to
        // be escaped. The digits 12345 then fill the five places: A-123.45.
        QTest::newRow("mask characters stand as text") << "A-###.##" << "\\A-000.00;_" << "12345" << "A-123.45";
        QTest::newRow("no format") << "" << "" << "+44 20 7946 0958" << "+44 20 7946 0958";
        // Seven places cannot hold this number. Forcing it in would cut digits off, so the box has
        // to show the whole text as stored.
        QTest::newRow("a number that does not fit stays whole")
            << "###-####" << "000-0000;_" << "+44 20 7946 0958" << "+44 20 7946 0958";
        QTest::newRow("nothing stored") << "###-####" << "000-0000;_" << "" << "";
        QTest::newRow("an extension stays") << "###-####" << "000-0000;_" << "555-1234 x2" << "555-1234 x2";
    }

    void phoneMasks()
    {
        QFETCH(QString, format);
        QFETCH(QString, mask);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(PhoneField::InputMask(format), mask);
        // A bare line edit is enough here, as the phone functions need no lead window. The format
        // is set up first, since Show has to decide whether the number fits it.
        QLineEdit field;
        PhoneField::SetUp(&field, format);
        PhoneField::Show(&field, stored);
        QCOMPARE(PhoneField::Text(&field), shown);
        // Ties the two paths together: the text formatted for the detail panel must equal what the
        // box gives back. The row with nothing stored is left out of this comparison.
        if (!stored.isEmpty())
            QCOMPARE(PhoneFormat::Shown(stored, format), shown);
    }
};

// Supplies the program's main function for this class. The moc include after it is needed because
// a class with Q_OBJECT is defined in a .cpp file.
TW_TEST_MAIN_GUI(TestFrmLead)
#include "tst_frmlead.moc"
