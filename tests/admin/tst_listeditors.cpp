// The four lookup-list editors on their shared pattern: naming in proper case, renames that
// the database carries, withdrawn new entries, in-use guards with their messages, duplicate
// names, close guards and new-entry numbering.

#include "currstates.h"
#include "dialoganswer.h"
#include "frmcustomcolumn.h"
#include "frmdept.h"
#include "frmedit.h"
#include "frmregion.h"
#include "frmstatus.h"
#include "keyedlist.h"
#include "leadcustomcolumnss.h"
#include "messageservice.h"
#include "modconnection.h"
#include "recordstore.h"
#include "regioncodes.h"
#include "statuss.h"
#include "testsupport.h"
#include "windowsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Creates the editor for a window name and hands its ownership to the caller as the shared base
// type. Names other than the first three give the stage editor.
std::unique_ptr<ListEditor> OpenEditor(const QString &name)
{
    std::unique_ptr<ListEditor> w;
    if (name == QLatin1String("frmCustomColumn"))
        w = std::make_unique<frmCustomColumn>();
    else if (name == QLatin1String("frmRegion"))
        w = std::make_unique<frmRegion>();
    else if (name == QLatin1String("frmStatus"))
        w = std::make_unique<frmStatus>();
    else
        w = std::make_unique<frmDept>();
    // The tests about closing check isVisible(), which would be false from the start in a window
    // that was not shown.
    w->show();
    return w;
}

// The names the window's table holds, system rows left out.
QStringList Stored(const QString &window)
{
    // Read from the table through a new collection, so a test can tell what was saved from what
    // the list shows. The result is sorted to be comparable with Captions().
    QStringList names;
    if (window == QLatin1String("frmCustomColumn")) {
        Leadcustomcolumnss c;
        // Custom fields are selected by lead type 1, whereas the other three tables have a filter
        // that leaves out their system rows.
        c.Load(Leadcustomcolumnss::ByLeadType, {1});
        for (const auto &r : c)
            names << r->ColumnName();
    } else if (window == QLatin1String("frmRegion")) {
        Regioncodes c;
        c.Load(Regioncodes::NotSystem, {});
        for (const auto &r : c)
            names << r->regioncode();
    } else if (window == QLatin1String("frmStatus")) {
        Statuss c;
        c.Load(Statuss::NotSystem, {});
        for (const auto &r : c)
            names << r->Statusdescription();
    } else {
        CurrStates c;
        c.Load(CurrStates::NotSystem, {});
        for (const auto &r : c)
            names << r->StateName();
    }
    names.sort();
    return names;
}

// The entries as the window shows them, sorted the same way as Stored(). Equal lists therefore
// mean that window and table agree, whatever order each uses.
QStringList Captions(const ListEditor &w)
{
    QStringList c;
    for (int i = 0; i < w.sui1()->EntryCount(); ++i)
        c << w.sui1()->Caption(i);
    c.sort();
    return c;
}

// Runs the whole action before returning, with any naming prompt it opens. The answer therefore
// has to be armed before the click.
void Click(ListEditor &w, const char *button)
{
    w.findChild<QPushButton *>(QLatin1String(button))->click();
}

// Changes the database past the editors, which lets a test put an entry to use while its window
// stays open.
void Sql(const QString &statement)
{
    RecordStore::Execute(GetConnection(), statement, {}, QStringLiteral("test"));
}

// The order counts: windowsHaveTheirNamesAndCaptions pairs these names with its captions by index.
const QStringList Windows{QStringLiteral("frmCustomColumn"), QStringLiteral("frmRegion"), QStringLiteral("frmStatus"),
                          QStringLiteral("frmDept")};

} // namespace

// Runs the same scenarios over the four editors through their common base, with data columns for
// the points where they differ. Message boxes are answered from m_reply and naming prompts from
// m_prompt.
class TestListEditors : public QObject
{
    Q_OBJECT
    QList<MessageRequest> m_boxes;
    // The recorder is given the address of this member and not its value, so a test can switch
    // from No to Yes between two clicks.
    QMessageBox::StandardButton m_reply = QMessageBox::Yes;
    DialogAnswer m_prompt;

    // Arms the naming prompt: text typed and Ok, or Cancel when text is null.
    void Answer(const QString &text)
    {
        // The text is captured by value because the handler runs later, when the prompt opens.
        // Cancel is chosen for a null string only; an empty but non-null one would be typed and
        // confirmed.
        m_prompt.Next<frmEdit>([text](frmEdit *dlg) {
            if (text.isNull()) {
                dlg->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
                return;
            }
            dlg->txtEdit()->setText(text);
            dlg->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
        });
    }
    // Arms the prompt to confirm the name it was started with.
    void AnswerUnchanged()
    {
        m_prompt.Next<frmEdit>([](frmEdit *dlg) { dlg->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click(); });
    }
    // Arms the answer, presses Add and checks that the prompt really came up. A QVERIFY that fails
    // in here marks the test as failed but returns only from this helper.
    void Create(ListEditor &w, const QString &name)
    {
        Answer(name);
        Click(w, "cmdAdd");
        QVERIFY(m_prompt.Answered());
    }
    // A caption that is not in the list leaves the selection as it was, so callers pass names they
    // know to be there.
    void Select(ListEditor &w, const QString &caption)
    {
        for (int i = 0; i < w.sui1()->EntryCount(); ++i) {
            if (w.sui1()->Caption(i) == caption)
                w.sui1()->SelectEntry(i);
        }
    }

private slots:
    void init()
    {
        TestSupport::FreshDatabase();
        m_boxes.clear();
        // createRenameDelete switches the answer to No along the way, so it is set back to Yes
        // before the next test.
        m_reply = QMessageBox::Yes;
        TestSupport::RecordBoxes(m_boxes, &m_reply);
    }

    void windowsHaveTheirNamesAndCaptions()
    {
        const QStringList captions{QStringLiteral("Custom Fields"), QStringLiteral("Region\\Customer Types"),
                                   QStringLiteral("Status"), QStringLiteral("Stage/Department")};
        // Each editor is destroyed before the next is opened, so the four do not influence one
        // another.
        for (int i = 0; i < Windows.size(); ++i) {
            auto w = OpenEditor(Windows[i]);
            QCOMPARE(w->objectName(), Windows[i]);
            QCOMPARE(w->windowTitle(), captions[i]);
            // Click() finds the buttons by these names in all four windows, so the later tests
            // depend on this check.
            for (const char *b : {"cmdAdd", "cmdRemove", "cmdRename", "cmdClose"})
                QVERIFY(w->findChild<QPushButton *>(QLatin1String(b)));
        }
    }

    void createRenameDelete_data()
    {
        QTest::addColumn<QString>("window");
        for (const QString &w : Windows)
            QTest::newRow(qPrintable(w)) << w;
    }

    // Names are stored in proper case; a renamed entry is found and deleted under its new name.
    void createRenameDelete()
    {
        QFETCH(QString, window);
        auto w = OpenEditor(window);
        // "north EAST" is stored as "North East": the first letter of a word is raised and the
        // others lowered.
        Create(*w, QStringLiteral("north EAST"));
        QCOMPARE(Captions(*w), QStringList{QStringLiteral("North East")});
        QCOMPARE(Stored(window), QStringList{QStringLiteral("North East")});

        // Shows where a word begins: after a space or a tab, but not after a hyphen or an
        // apostrophe. So "SOUTH-WEST" becomes "South-west" and "o'neil" becomes "O'neil".
        Answer(QStringLiteral("SOUTH-WEST o'neil\tzone"));
        // Needs no Select(), as the entry just created is still the current one.
        Click(*w, "cmdRename");
        QCOMPARE(Captions(*w), QStringList{QStringLiteral("South-west O'neil\tZone")});
        QCOMPARE(Stored(window), QStringList{QStringLiteral("South-west O'neil\tZone")});

        // A second rename of the same entry works on the renamed row.
        Answer(QStringLiteral("west"));
        Click(*w, "cmdRename");
        QCOMPARE(Stored(window), QStringList{QStringLiteral("West")});

        m_reply = QMessageBox::No;
        Click(*w, "cmdRemove");
        // The confirmation is the first box of the test, so creating and renaming went through
        // without any.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Confirmation"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("Are you sure you wish to remove this item?"));
        QCOMPARE(m_boxes[0].icon, QMessageBox::Information);
        QCOMPARE(Stored(window), QStringList{QStringLiteral("West")});

        m_reply = QMessageBox::Yes;
        Click(*w, "cmdRemove");
        QVERIFY(Captions(*w).isEmpty());
        QVERIFY(Stored(window).isEmpty());
        // Removing the last entry leaves an empty list, not a closed window.
        QVERIFY(w->isVisible());
    }

    // kept marks the one editor whose new entry stays when its naming is cancelled.
    void cancelledNaming_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("kept");
        QTest::newRow("custom") << "frmCustomColumn" << false;
        QTest::newRow("region") << "frmRegion" << false;
        QTest::newRow("status") << "frmStatus" << false;
        QTest::newRow("stage") << "frmDept" << true;
    }

    // A new entry whose naming is cancelled is withdrawn (the stage keeps its default name);
    // a cancelled Rename of another entry changes nothing.
    void cancelledNaming()
    {
        QFETCH(QString, window);
        QFETCH(bool, kept);
        auto w = OpenEditor(window);
        Create(*w, QStringLiteral("Kept"));
        // A null string arms Cancel, not an empty name.
        Answer(QString());
        Click(*w, "cmdAdd");
        QVERIFY(m_prompt.Answered());
        const QStringList stored = Stored(window);
        QCOMPARE(Captions(*w), stored);
        // The entry "Kept" is there in any case; the stage editor has the default-named one
        // besides.
        QCOMPARE(stored.size(), kept ? 2 : 1);
        // The list is sorted and "Kept" comes before "New Stage", so the last name is the new
        // entry's.
        if (kept)
            QVERIFY(stored.last().startsWith(QStringLiteral("New Stage ")));

        // The cancelled Add may have left another entry current, so the one to rename is chosen
        // explicitly.
        Select(*w, QStringLiteral("Kept"));
        Answer(QString());
        Click(*w, "cmdRename");
        QCOMPARE(Stored(window), stored);
        QVERIFY(m_boxes.isEmpty());
    }

    // The numbers of new entries go on from one opening to the next within a run.
    void numberingLastsAcrossOpenings()
    {
        // Two stages are added in one window and a third in another, opened after the first was
        // destroyed. A counter kept in the window would start again and give the third a used
        // number.
        QStringList names;
        {
            auto w = OpenEditor(QStringLiteral("frmDept"));
            for (int i = 0; i < 2; ++i) {
                AnswerUnchanged();
                Click(*w, "cmdAdd");
            }
        }
        {
            auto w = OpenEditor(QStringLiteral("frmDept"));
            AnswerUnchanged();
            Click(*w, "cmdAdd");
        }
        names = Stored(QStringLiteral("frmDept"));
        QCOMPARE(names.size(), 3);
        // The starting number depends on the stages added by earlier tests in this run, so it is
        // read from the first name. If that is 4, the names must end in 4, 5 and 6.
        const int first = names[0].mid(QStringLiteral("New Stage ").size()).toInt();
        QCOMPARE(names, (QStringList{QStringLiteral("New Stage %1").arg(first), QStringLiteral("New Stage %1").arg(first + 1),
                                     QStringLiteral("New Stage %1").arg(first + 2)}));
    }

    // use is the statement that ties a lead to the entry "Used". An empty title means that the
    // editor has no guard and the delete goes through.
    void deleteWhileLeadsHoldTheValue_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("use");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString related = QStringLiteral("You can NOT remove items which have related Leads in the database");
        // A custom field is in use through a customdata row and not through a column of Lead, so
        // the statement looks up the field by name and takes the newest lead.
        QTest::newRow("custom") << "frmCustomColumn"
                                << "INSERT INTO customdata (customdata, leadcustomid, leadid) VALUES ('x', "
                                   "(SELECT leadcustomid FROM LeadCustomColumns WHERE columnname='Used'), "
                                   "(SELECT max(leadid) FROM Lead))"
                                << "Can NOT Remove" << related;
        // The lead is marked deleted and still blocks the removal, so the guard must not limit
        // itself to active leads.
        QTest::newRow("region") << "frmRegion" << "UPDATE Lead SET regioncode='Used', deleted=1"
                                << "Can NOT Remove" << related;
        QTest::newRow("status") << "frmStatus" << "UPDATE Lead SET statusid='Used', substate=1"
                                << "Can NOT Delete Status" << "There are lead records that contain this Status";
        QTest::newRow("stage, no guard") << "frmDept" << "UPDATE Lead SET currstate='Used'" << "" << "";
    }

    void deleteWhileLeadsHoldTheValue()
    {
        QFETCH(QString, window);
        QFETCH(QString, use);
        QFETCH(QString, title);
        QFETCH(QString, text);
        auto w = OpenEditor(window);
        // Typed in lower case but stored as "Used", which is the spelling the statements in the
        // data rows search for.
        Create(*w, QStringLiteral("used"));
        // The lead must exist before the next statement: an update of an empty table would change
        // nothing, and the guard would have nothing to find.
        Sql(QStringLiteral("INSERT INTO Lead (lname) VALUES ('Smith')"));
        Sql(use);
        Click(*w, "cmdRemove");
        if (title.isEmpty()) {
            // The one box is the confirmation; no refusal follows it.
            QCOMPARE(m_boxes.size(), 1);
            QVERIFY(Stored(window).isEmpty());
            QVERIFY(Captions(*w).isEmpty());
            return;
        }
        // The guard speaks after the confirmation: box 0 asks and is answered Yes, and box 1
        // refuses.
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes[1].title, title);
        QCOMPARE(m_boxes[1].text, text);
        QCOMPARE(m_boxes[1].icon, QMessageBox::Critical);
        QCOMPARE(Stored(window), QStringList{QStringLiteral("Used")});
        QCOMPARE(Captions(*w), QStringList{QStringLiteral("Used")});
    }

    // Custom fields are left out because their window checks names itself, with its own message;
    // customFieldNameRefused covers that.
    void duplicateName_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("region") << "frmRegion" << "New Region ";
        QTest::newRow("status") << "frmStatus" << "New Status ";
        QTest::newRow("stage") << "frmDept" << "New Stage ";
    }

    // The database refuses a name another row holds; the entry keeps its stored name.
    void duplicateName()
    {
        QFETCH(QString, window);
        QFETCH(QString, prefix);
        auto w = OpenEditor(window);
        Create(*w, QStringLiteral("North"));
        // Proper case turns "NORTH" into "North", so the clash arises only after the conversion.
        Create(*w, QStringLiteral("NORTH"));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Tarnwick"));
        QCOMPARE(m_boxes[0].icon, QMessageBox::Critical);
        // The wording comes with the database error, so the test only asks that there is some.
        QVERIFY(!m_boxes[0].text.isEmpty());
        const QStringList stored = Stored(window);
        QCOMPARE(stored.size(), 2);
        QVERIFY(stored.contains(QStringLiteral("North")));
        // Of the two stored names this takes the one that is not "North", wherever the sort has
        // put it. The default name shows that the new row was kept when its naming failed.
        const QString unnamed = stored[stored.indexOf(QStringLiteral("North")) == 0 ? 1 : 0];
        QVERIFY(unnamed.startsWith(prefix));
        QCOMPARE(Captions(*w), stored);

        // A rename of an existing entry to a taken name leaves it as it was.
        m_boxes.clear();
        // Tries the same clash through Rename, where again neither table nor list may change.
        Select(*w, unnamed);
        Answer(QStringLiteral("north"));
        Click(*w, "cmdRename");
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(Stored(window), stored);
        QCOMPARE(Captions(*w), stored);
    }

    // Taken names come from three places: columns of Lead, captions the program already uses, and
    // fields the user has added. Case makes no difference.
    void customFieldNameRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("lead column") << "social";
        QTest::newRow("lead column, capitals") << "SOCIAL";
        QTest::newRow("built-in caption") << "home phone";
        QTest::newRow("existing field") << "industry";
    }

    // A new field given a taken name is withdrawn with the window's message.
    void customFieldNameRefused()
    {
        QFETCH(QString, typed);
        auto w = OpenEditor(QStringLiteral("frmCustomColumn"));
        // Created for every row, so the list checks below also show that an existing field
        // survives the refusal. In the last row it is the field being clashed with.
        Create(*w, QStringLiteral("Industry"));
        Create(*w, typed);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Column Duplication NOT Allowed"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("This column already exists in the database"));
        QCOMPARE(m_boxes[0].icon, QMessageBox::Information);
        // Unlike the default-named region, status or stage in duplicateName, the refused field
        // leaves no row behind.
        QCOMPARE(Stored(QStringLiteral("frmCustomColumn")), QStringList{QStringLiteral("Industry")});
        QCOMPARE(Captions(*w), QStringList{QStringLiteral("Industry")});
    }

    // Confirming a field's own name is refused too and leaves it; colons are not kept.
    void customFieldRename()
    {
        auto w = OpenEditor(QStringLiteral("frmCustomColumn"));
        // The colon is dropped and the parts are joined: "Ind:ustry" gives "Industry", with no
        // capital after the gap.
        Create(*w, QStringLiteral("Ind:ustry"));
        QCOMPARE(Stored(QStringLiteral("frmCustomColumn")), QStringList{QStringLiteral("Industry")});
        // The prompt comes up with "Industry" and that is confirmed as it stands, so the name
        // clashes with the field's own row.
        AnswerUnchanged();
        Click(*w, "cmdRename");
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Column Duplication NOT Allowed"));
        QCOMPARE(Stored(QStringLiteral("frmCustomColumn")), QStringList{QStringLiteral("Industry")});
        QCOMPARE(Captions(*w), QStringList{QStringLiteral("Industry")});
    }

    // guarded tells the two editors that insist on proper names from the two that close
    // regardless.
    void closeGuard_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("guarded");
        QTest::newRow("custom") << "frmCustomColumn" << true;
        QTest::newRow("region") << "frmRegion" << true;
        QTest::newRow("status") << "frmStatus" << false;
        QTest::newRow("stage") << "frmDept" << false;
    }

    // An entry left under its default name keeps the custom field and region windows open.
    void closeGuard()
    {
        QFETCH(QString, window);
        QFETCH(bool, guarded);
        auto w = OpenEditor(window);
        // Confirming the suggested name stores the entry with its default name, which is just what
        // the guard looks for.
        AnswerUnchanged();
        Click(*w, "cmdAdd");
        QCOMPARE(Stored(window).size(), 1);
        Click(*w, "cmdClose");
        QCOMPARE(w->isVisible(), guarded);
        if (!guarded) {
            QVERIFY(m_boxes.isEmpty());
            return;
        }
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Can NOT Close"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("Please rename all values before closing"));
        // Escape is another way to close a dialog and must be held back like the Close button.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QVERIFY(w->isVisible());
        Answer(QStringLiteral("named"));
        Click(*w, "cmdRename");
        // The same key closes the window once the entry has a name of its own, so the guard judges
        // the present names and not an earlier refusal.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }

    // With an empty list Delete and Rename do nothing.
    void emptyList()
    {
        auto w = OpenEditor(QStringLiteral("frmRegion"));
        QCOMPARE(w->sui1()->EntryCount(), 0);
        // There is no current entry, so Delete must stop before its confirmation. No prompt answer
        // is armed, as Rename must not open one.
        Click(*w, "cmdRemove");
        Click(*w, "cmdRename");
        QVERIFY(m_boxes.isEmpty());
    }
};

// As with any Q_OBJECT class defined in a source file, its moc output is included at the end,
// after the class.
TW_TEST_MAIN_GUI(TestListEditors)
#include "tst_listeditors.moc"
