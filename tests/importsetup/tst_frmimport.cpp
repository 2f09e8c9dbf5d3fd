// The e-mail import-map editor and its dialogs as a user drives them: load, the save checks,
// a pasted sample, save and reopen with rules, copy, Remove, the campaign rule window and
// the new-map and selection dialogs.

#include "importmapwindows.h"
#include "importmap.h"
#include "importmaps.h"
#include "leadimportrules.h"
#include "messageservice.h"
#include "modsharedobject.h"
#include "testsupport.h"
#include "windowsupport.h"

#include <QApplication>

using namespace ImportMapWindows;

// Drives the real windows against a database and checks both what they show and what SQL reads
// back. Message boxes are recorded in m_boxes and answered with m_answer, while m_dialog holds the
// handler that will answer the next modal dialog, so a handler is queued before the command that
// opens it. Qt Test runs initTestCase() once and init() before each test slot, so the slots do not
// depend on each other's order or data.
class TestFrmImport : public QObject
{
    Q_OBJECT

    QList<MessageRequest> m_boxes;
    // The button the recorded boxes are answered with. Tests change it between commands, and
    // init() sets it back to Yes.
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;
    DialogAnswer m_dialog;

    // Comparing this whole list with one expected text also proves that no second box came up
    // since m_boxes was last cleared.
    QStringList Texts() const
    {
        QStringList out;
        for (const auto &b : m_boxes)
            out << b.text;
        return out;
    }

    // A table name cannot be bound as an SQL parameter, so it is pasted into the statement; pass
    // fixed names from the test code.
    static qint64 Count(const char *table) { return TestSupport::Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))); }

    // A stored map as the editor saves it, with two pairs and one rule.
    static qint64 SeedMap(const QString &name, int mapType = 1)
    {
        // The values differ from the editor's defaults where that matters: format 2 and an
        // inactive status, so that openedMapSavedAgainKeepsPairsAndRules() can tell loaded values
        // from those a fresh window shows.
        Importmaps maps;
        auto map = maps.Create(0, name, QString(), QStringLiteral(":"), true, QStringLiteral("From:"),
                               QStringLiteral("forms@site.example;"), false, QString(), mapType, true,
                               QStringLiteral("-- Custom --"), 2, QString(), true);
        map->MapColumnObjects().Create(0, map->MapID(), QStringLiteral("First"), QStringLiteral("fname"), true, false);
        map->MapColumnObjects().Create(0, map->MapID(), QStringLiteral("City"), QStringLiteral("city"), true, false);
        // The rule has one condition, City with the value Dover. The unused connectors, fields and
        // values are single spaces, not empty strings, which is also how rules made in the rule
        // window come out.
        map->RulesObject().Create(QStringLiteral("Spring"), map->MapID(), QStringLiteral("City"), QStringLiteral("Dover"),
                                  QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
                                  QStringLiteral(" "), QStringLiteral(" "), 0, true);
        return map->MapID();
    }

    // Opens a stored map through the selection dialog. The map must be on that list, since first()
    // needs at least one match, and names are compared exactly.
    void OpenMap(frmImport &w, const QString &name)
    {
        // Queued before the command, because the dialog is answered while the command is still
        // running. The name is captured by value so that the handler holds its own copy.
        m_dialog.Next<frmImportSelect>([name](frmImportSelect *dlg) {
            auto *list = Child<QListWidget>(*dlg, "lstMaps");
            const auto found = list->findItems(name, Qt::MatchExactly);
            list->setCurrentItem(found.first());
            Child<QPushButton>(*dlg, "cmdSelect")->click();
        });
        Command(w, "OP");
        QVERIFY(m_dialog.Answered());
    }

private slots:
    void initTestCase()
    {
        // The address of m_answer is passed, not its value, so that a test can change the reply
        // after this one-time setup.
        TestSupport::RecordBoxes(m_boxes, &m_answer);
    }

    // CurrentGeneralinfo lives outside this class and would otherwise carry over from one test to
    // the next, so it is reset along with the database.
    void init()
    {
        TestSupport::FreshDatabase();
        CurrentGeneralinfo.reset();
        m_boxes.clear();
        m_answer = QMessageBox::Yes;
        for (const char *c : {"Web", "Spring", "Autumn"})
            TestSupport::Exec(QStringLiteral("INSERT INTO LeadCampaign (leadcode) VALUES (?)"), {QLatin1String(c)});
        // This custom column is what makes Budget available both as a database field in the grid
        // and as a field in the rule window.
        TestSupport::Exec(QStringLiteral("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) VALUES ('Budget', '1', 1)"));
    }

    void loadsLockedWithoutFolderList()
    {
        frmImport w;
        QVERIFY(!Child<QAction>(w, "tbrSV")->isEnabled());
        QVERIFY(!Child<QAction>(w, "tbrRM")->isEnabled());
        QVERIFY(Child<QAction>(w, "tbrOP")->isEnabled());
        QVERIFY(!Child<QLineEdit>(w, "txtDesc")->isEnabled());
        // The window is never shown here, so isVisible() would be false for every control;
        // isHidden() tells whether the list itself was hidden.
        QVERIFY(Child<QComboBox>(w, "cboFolders")->isHidden());
        QCOMPARE(Child<QComboBox>(w, "cboFormat")->currentText(), QStringLiteral("1-Lead details in body"));
        QCOMPARE(Child<QComboBox>(w, "cboStatus")->currentText(), QStringLiteral("Active"));
        // Three campaigns come from init(), so the list has two entries of its own besides them.
        QCOMPARE(Child<QComboBox>(w, "cboCamp")->count(), 5);
        QCOMPARE(Child<QComboBox>(w, "cboCamp")->currentIndex(), -1);

        // Open with no e-mail map on file (only a text map).
        SeedMap(QStringLiteral("Text file"), 3);
        // The type 3 map means the table is not empty, so the message proves that Open looks at
        // the map type. No dialog handler is queued because the selection dialog must not appear.
        Command(w, "OP");
        QCOMPARE(Texts(), QStringList{QStringLiteral("There are no Email Mappings on file")});
    }

    void pastedSampleSavedThenSaveAgainRefused()
    {
        frmImport w;
        CreateFromText(w, m_dialog,
                       QStringLiteral("Name : Ann Lee\nO'Brien's code: 7\nname: again\nno colon\nCity:Dover"));
        QVERIFY(m_dialog.Answered());
        // Of the five pasted lines three give a row. "Name :" loses the space before the colon,
        // "name:" is dropped as a repeat of Name regardless of case, and "no colon" has no label
        // to take. The columns are still unassigned, hence nothing after the equals sign.
        QCOMPARE(GridRows(w), (QStringList{"Name=", "O'Brien's code=", "City="}));
        QCOMPARE(m_boxes.last().title, QStringLiteral("Text Lead Import Successful!"));

        m_boxes.clear();
        Command(w, "SV");
        // The campaign and the database fields are missing too, so this also fixes that the
        // description is checked first.
        QCOMPARE(Texts(), QStringList{QStringLiteral("Please enter a Description for this Mapping")});

        Child<QLineEdit>(w, "txtDesc")->setText(QStringLiteral("Web form"));
        Choose(w, "cboSearchOnEmail", QStringLiteral("Subject:"));
        Choose(w, "cboCamp", QStringLiteral("Web"));
        Child<QPlainTextEdit>(w, "txtSearchforText")->setPlainText(QStringLiteral("New lead ; Web"));
        SetRow(w, 0, QStringLiteral("Name"), QStringLiteral("lname"));
        SetRow(w, 1, QStringLiteral("O'Brien's code"), QStringLiteral("Budget"));
        m_boxes.clear();
        Command(w, "SV");
        QCOMPARE(m_boxes.last().title, QStringLiteral("Empty Database Field"));
        // Rows 0 and 1 were given columns, so City in row 2 is the first incomplete one. The
        // refused save makes it the current row, and the Delete key below relies on that.
        QCOMPARE(Child<QTableWidget>(w, "SGGrid1")->currentRow(), 2);

        // Delete removes the selected row.
        Child<QTableWidget>(w, "SGGrid1")->setFocus();
        QTest::keyClick(Child<QTableWidget>(w, "SGGrid1"), Qt::Key_Delete);
        QCOMPARE(GridRows(w), (QStringList{"Name=lname", "O'Brien's code=Budget"}));
        m_boxes.clear();
        Command(w, "SV");
        QCOMPARE(Texts(), QStringList{QStringLiteral("Mapping record saved successfully")});
        // The search text "New lead ; Web" is stored as "New lead;Web;": blanks around the
        // separator go and a closing semicolon is added.
        QCOMPARE(TestSupport::Text("SELECT Mapname || '|' || searchfortext || '|' || maptype || '|' || leadformat "
                                   "|| '|' || leadcode FROM ImportMap"),
                 QStringLiteral("Web form|New lead;Web;|1|1|Web"));
        // The inner query sorts by id before the pairs are joined, so the result shows the order
        // in which they were stored. The apostrophe in O'Brien's must come through unchanged.
        QCOMPARE(TestSupport::Text("SELECT group_concat(p, ',') FROM (SELECT sourcecolname || '=' || destcolname AS p "
                                   "FROM ImportMapColumns ORDER BY Importmapcolumnid)"),
                 QStringLiteral("Name=lname,O'Brien's code=Budget"));

        // The window holds a new empty map: a further save is refused, nothing moves.
        QCOMPARE(Child<QLineEdit>(w, "txtDesc")->text(), QString());
        QVERIFY(Child<QAction>(w, "tbrSV")->isEnabled());
        m_boxes.clear();
        Command(w, "SV");
        QCOMPARE(Texts(), QStringList{QStringLiteral("Please enter a Description for this Mapping")});
        QCOMPARE(Count("ImportMap"), 1);
    }

    void openedMapSavedAgainKeepsPairsAndRules()
    {
        const qint64 id = SeedMap(QStringLiteral("Forms"));
        frmImport w;
        OpenMap(w, QStringLiteral("Forms"));
        QCOMPARE(Child<QLineEdit>(w, "txtDesc")->text(), QStringLiteral("Forms"));
        QCOMPARE(Child<QComboBox>(w, "cboCamp")->currentText(), QStringLiteral("-- Custom --"));
        QCOMPARE(Child<QComboBox>(w, "cboStatus")->currentText(), QStringLiteral("Inactive"));
        QCOMPARE(Child<QComboBox>(w, "cboFormat")->currentText(), QStringLiteral("2-Lead details in attachment"));
        QCOMPARE(Child<QPlainTextEdit>(w, "txtSearchforText")->toPlainText(), QStringLiteral("forms@site.example;"));
        QCOMPARE(GridRows(w), (QStringList{"First=fname", "City=city"}));

        // A second rule through the rule window, then save.
        m_dialog.Next<frmImportCamp>([](frmImportCamp *dlg) {
            // The one rule listed is the Spring rule from SeedMap().
            QCOMPARE(Child<QListWidget>(*dlg, "lstCamps")->count(), 1);
            // AddRule() reads the list in threes: State, NY, And fill the first row, Budget and
            // big the second. The missing sixth entry becomes a blank connector, and the third row
            // is not touched.
            AddRule(*dlg, QStringLiteral("Autumn"), {QStringLiteral("State"), QStringLiteral("NY"), QStringLiteral("And"),
                                                     QStringLiteral("Budget"), QStringLiteral("big")});
            // Cancel only closes the window. The rule was already put into the map's collection by
            // cmdSave in AddRule(), so it is there for the editor's save below.
            Child<QPushButton>(*dlg, "cmdCancel")->click();
        });
        Child<QPushButton>(w, "cmdCamp")->click();
        QVERIFY(m_dialog.Answered());
        Command(w, "SV");
        QCOMPARE(m_boxes.last().text, QStringLiteral("Mapping record saved successfully"));
        // Each rule reads as campaign, first field, connector, second field. Spring ends in two
        // spaces because its connector and second field are one space each.
        QCOMPARE(TestSupport::Text("SELECT group_concat(leadcode || ':' || col1 || op1 || col2, ',') FROM leadimportrules WHERE mapid=?", {id}),
                 QStringLiteral("Spring:City  ,Autumn:StateAndBudget"));

        // Reopened and saved again: nothing lost, nothing doubled.
        OpenMap(w, QStringLiteral("Forms"));
        Command(w, "SV");
        QCOMPARE(TestSupport::Scalar("SELECT COUNT(*) FROM leadimportrules WHERE mapid=?", {id}), 2);
        QCOMPARE(TestSupport::Text("SELECT group_concat(sourcecolname, ',') FROM (SELECT sourcecolname FROM ImportMapColumns "
                                   "WHERE importmapid=? ORDER BY Importmapcolumnid)", {id}),
                 QStringLiteral("First,City"));
        QCOMPARE(Count("ImportMap"), 1);
    }

    void copyTakesFieldsNotIdentity()
    {
        SeedMap(QStringLiteral("Forms"));
        frmImport w;
        m_dialog.Next<frmImportNew>([](frmImportNew *dlg) {
            Child<QRadioButton>(*dlg, "Option2")->setChecked(true);
            Choose(*dlg, "cboMaps", QStringLiteral("Forms"));
            Child<QPushButton>(*dlg, "cmdOk")->click();
        });
        Command(w, "NW");
        QVERIFY(m_dialog.Answered());
        // The description, search text, campaign and rules stay blank in a copy, while the header
        // to search and the column pairs are taken over.
        QCOMPARE(Child<QLineEdit>(w, "txtDesc")->text(), QString());
        QCOMPARE(Child<QPlainTextEdit>(w, "txtSearchforText")->toPlainText(), QString());
        QCOMPARE(Child<QComboBox>(w, "cboCamp")->currentIndex(), -1);
        QCOMPARE(Child<QComboBox>(w, "cboSearchOnEmail")->currentText(), QStringLiteral("From:"));
        QCOMPARE(GridRows(w), (QStringList{"First=fname", "City=city"}));
        QCOMPARE(w.CurrentMap().RulesObject().Count(), 0);
        Child<QLineEdit>(w, "txtDesc")->setText(QStringLiteral("Forms copy"));
        Choose(w, "cboCamp", QStringLiteral("Web"));
        Child<QPlainTextEdit>(w, "txtSearchforText")->setPlainText(QStringLiteral("other@site.example"));
        Command(w, "SV");
        QCOMPARE(Count("ImportMap"), 2);
        // Two pairs for each of the two maps; the single rule counted next still belongs to the
        // source map.
        QCOMPARE(Count("ImportMapColumns"), 4);
        QCOMPARE(Count("leadimportrules"), 1);
    }

    void removeTakesTheMapWithPairsAndRules()
    {
        SeedMap(QStringLiteral("Forms"));
        frmImport w;
        // Shown on purpose: in a window that was never shown, the last check for invisibility
        // would pass without Remove closing anything.
        w.show();
        OpenMap(w, QStringLiteral("Forms"));
        m_answer = QMessageBox::No;
        Command(w, "RM");
        QCOMPARE(Count("ImportMap"), 1);
        // Answering No keeps the map stored but leaves the editor locked, which is why the map is
        // opened again before the second attempt.
        QVERIFY(!Child<QAction>(w, "tbrSV")->isEnabled());
        QCOMPARE(m_boxes.last().title, QStringLiteral("Confirmatio"));

        OpenMap(w, QStringLiteral("Forms"));
        m_answer = QMessageBox::Yes;
        Command(w, "RM");
        QCOMPARE(Count("ImportMap"), 0);
        QCOMPARE(Count("ImportMapColumns"), 0);
        QCOMPARE(Count("leadimportrules"), 0);
        QVERIFY(!w.isVisible());
    }

    void removeWithoutStoredMapDeletesNothing()
    {
        SeedMap(QStringLiteral("Forms"));
        frmImport w;
        // OK is clicked without choosing an option, so the default Option1 applies and the editor
        // holds a map that has never been stored.
        m_dialog.Next<frmImportNew>([](frmImportNew *dlg) { Child<QPushButton>(*dlg, "cmdOk")->click(); });
        Command(w, "NW");
        QVERIFY(m_dialog.Answered());
        m_boxes.clear();
        Command(w, "RM");
        // Yes alone must not delete anything: the last of the two boxes is an error, and the
        // stored Forms map keeps its two pairs.
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes.last().title, QStringLiteral("Error in Tarnwick"));
        QCOMPARE(Count("ImportMap"), 1);
        QCOMPARE(Count("ImportMapColumns"), 2);
    }

    void ruleWindowEditsAndDeletes()
    {
        const qint64 id = SeedMap(QStringLiteral("Forms"));
        Importmaps maps;
        maps.Load(Importmaps::OneMap, {id});
        auto map = maps.Item(1);
        map->LoadRulesObjects();
        frmImportCamp dlg;
        // The window works directly on the map's own collection, so its changes can be read
        // through map->RulesObject() at once. The rules must be loaded first, and map is declared
        // before dlg so that it outlives the window.
        dlg.SetRulesObject(&map->RulesObject());
        auto *camps = Child<QComboBox>(dlg, "cboCamp");
        QCOMPARE(camps->count(), 4); // Spring already has a rule
        QVERIFY(!Child<QComboBox>(dlg, "cboFld_1")->isEnabled());

        // Refusals in order.
        Child<QPushButton>(dlg, "cmdSave")->click();
        QCOMPARE(m_boxes.last().text, QStringLiteral("Please select an Ad Campaign"));
        Choose(dlg, "cboCamp", QStringLiteral("Autumn"));
        Child<QPushButton>(dlg, "cmdSave")->click();
        QCOMPARE(m_boxes.last().text, QStringLiteral("Please select a Field"));

        // Row 2 with "--" drops out; rows 1 and 3 stay joined by row 2's connector.
        AddRule(dlg, QStringLiteral("Autumn"), {QStringLiteral("City"), QStringLiteral("a"), QStringLiteral("And"),
                                                QStringLiteral("--"), QString(), QStringLiteral("Or"),
                                                QStringLiteral("Zip"), QStringLiteral("c")});
        QCOMPARE(map->RulesObject().Count(), 2);
        auto added = map->RulesObject().Item(2);
        // Fields keep their positions and are not moved up. The second field turns blank along
        // with the And before it, while Or stays in front of Zip.
        QCOMPARE(QStringList({added->Field1(), added->Operator1(), added->Field2(), added->Operator2(), added->Field3()}),
                 (QStringList{"City", " ", " ", "Or", "Zip"}));
        // An ID of 0 marks a rule that has no row in the database yet.
        QCOMPARE(added->ID(), 0);
        // A campaign with a rule leaves the choice list, so it cannot be given a second one.
        QCOMPARE(camps->findText(QStringLiteral("Autumn")), -1);

        // Edit the stored rule and the new one.
        auto *list = Child<QListWidget>(dlg, "lstCamps");
        // The signal is emitted directly in place of a real double click. The question is answered
        // Yes through m_answer, and the rule is then loaded into the fields.
        emit list->itemDoubleClicked(list->findItems(QStringLiteral("Spring"), Qt::MatchExactly).first());
        // The question carries no icon.
        QCOMPARE(m_boxes.last().text, QStringLiteral("Are you sure you wish to edit the Import Rule?"));
        QCOMPARE(m_boxes.last().title, QStringLiteral("Confirmation"));
        QCOMPARE(m_boxes.last().icon, QMessageBox::NoIcon);
        QCOMPARE(Child<QComboBox>(dlg, "cboFld_0")->currentText(), QStringLiteral("City"));
        Child<QLineEdit>(dlg, "txtVal_0")->setText(QStringLiteral("Salem"));
        Child<QPushButton>(dlg, "cmdSave")->click();
        QCOMPARE(map->RulesObject().Item(1)->Val1(), QStringLiteral("Salem"));
        emit list->itemDoubleClicked(list->findItems(QStringLiteral("Autumn"), Qt::MatchExactly).first());
        QCOMPARE(Child<QComboBox>(dlg, "cboFld_2")->currentText(), QStringLiteral("Zip"));
        Choose(dlg, "cboFld_0", QStringLiteral("State"));
        Child<QPushButton>(dlg, "cmdSave")->click();
        // Editing replaces the rule in its place in the collection, and the untouched third
        // condition survives.
        QCOMPARE(map->RulesObject().Item(2)->Field1(), QStringLiteral("State"));
        QCOMPARE(map->RulesObject().Item(2)->Field3(), QStringLiteral("Zip"));

        // Delete the stored rule: its campaign returns, the map's next save deletes its row.
        list->setCurrentItem(list->findItems(QStringLiteral("Spring"), Qt::MatchExactly).first());
        Child<QAction>(dlg, "mnuDelete")->trigger();
        QCOMPARE(map->RulesObject().Count(), 1);
        QVERIFY(camps->findText(QStringLiteral("Spring")) >= 0);
        // The one row is still Spring: neither its deletion nor the new Autumn rule reaches the
        // table before SaveWhole().
        QCOMPARE(Count("leadimportrules"), 1);
        map->SaveWhole();
        // Field State and value "a": the edit changed the field of the Autumn rule but not its
        // value, and the Spring row is gone.
        QCOMPARE(TestSupport::Text("SELECT group_concat(leadcode || ':' || col1 || val1, ',') FROM leadimportrules"),
                 QStringLiteral("Autumn:Statea"));
    }

    void newMapDialogStates()
    {
        {
            // Built while no map is stored, so there is nothing to copy from and Option2 is
            // disabled. The second dialog is created after the seeding to see the other state.
            frmImportNew dlg;
            QVERIFY(!Child<QRadioButton>(dlg, "Option2")->isEnabled());
            QVERIFY(!Child<QPlainTextEdit>(dlg, "Text1")->isEnabled());
            QVERIFY(Child<QRadioButton>(dlg, "Option1")->isChecked());
        }
        SeedMap(QStringLiteral("Sample Website from Tarnwick"));
        SeedMap(QStringLiteral("Forms"));
        frmImportNew dlg;
        // Two maps were seeded, but the sample website map is not offered for copying.
        QCOMPARE(Child<QComboBox>(dlg, "cboMaps")->count(), 1);
        Child<QRadioButton>(dlg, "Option2")->setChecked(true);
        Child<QPushButton>(dlg, "cmdOk")->click();
        QCOMPARE(m_boxes.last().text, QStringLiteral("Please select a Map to copy from"));
        Child<QRadioButton>(dlg, "Option3")->setChecked(true);
        QVERIFY(Child<QPlainTextEdit>(dlg, "Text1")->isEnabled());
        QVERIFY(!Child<QComboBox>(dlg, "cboMaps")->isEnabled());
        Child<QPushButton>(dlg, "cmdOk")->click();
        QCOMPARE(m_boxes.last().text, QStringLiteral("Please copy and paste your lead into the box"));
        Child<QPlainTextEdit>(dlg, "Text1")->setPlainText(QStringLiteral("   "));
        Child<QPushButton>(dlg, "cmdOk")->click();
        // Blanks count as pasted text, so they pass the check for an empty box and are refused for
        // the missing colon instead. A refused OK leaves m_IsCancelled true.
        QCOMPARE(m_boxes.last().text, QStringLiteral("There was no Semicolon (:) found in this text"));
        QVERIFY(dlg.m_IsCancelled);
        // A label with a colon is enough; no value has to follow it.
        Child<QPlainTextEdit>(dlg, "Text1")->setPlainText(QStringLiteral("x:"));
        Child<QPushButton>(dlg, "cmdOk")->click();
        QVERIFY(!dlg.m_IsCancelled);
        QCOMPARE(dlg.ChosenOption(), frmImportNew::CopyText);
    }

    void selectionDialogSortsAndRefusesNoChoice()
    {
        SeedMap(QStringLiteral("Zeta"));
        SeedMap(QStringLiteral("Alpha"));
        // A second map of the same name, to check that both entries are listed and can be told
        // apart by the id in their user data.
        const qint64 second = SeedMap(QStringLiteral("Alpha"));
        Importmaps maps;
        maps.Load(Importmaps::EmailMaps, {});
        frmImportSelect dlg;
        dlg.LoadMaps(&maps);
        auto *list = Child<QListWidget>(dlg, "lstMaps");
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Alpha"));
        QCOMPARE(list->item(2)->text(), QStringLiteral("Zeta"));
        Child<QPushButton>(dlg, "cmdSelect")->click();
        QCOMPARE(m_boxes.last().text, QStringLiteral("Please select a Lead Type"));
        QVERIFY(dlg.IsCancelled());
        // Emitting the signal does not move the selection as a real click would, so the row is
        // made current first.
        list->setCurrentRow(1);
        emit list->itemDoubleClicked(list->item(1));
        QVERIFY(!dlg.IsCancelled());
        QVERIFY(dlg.SelectedMapID() > 0);
        QVERIFY(list->item(0)->data(Qt::UserRole) != list->item(1)->data(Qt::UserRole));
        Q_UNUSED(second);
        // Escape must also undo a choice already made: the dialog counts as cancelled again and
        // the chosen id returns to 0.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(dlg.IsCancelled());
        QCOMPARE(dlg.SelectedMapID(), 0);
    }
};

// The class has Q_OBJECT and is declared in a .cpp file, so the generated .moc file has to be
// included after it.
TW_TEST_MAIN_GUI(TestFrmImport)
#include "tst_frmimport.moc"
