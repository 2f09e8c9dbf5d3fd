// The profile window: the first save creates the row with the new owner code, a later save
// keeps the assignment limit, the password boxes start empty and an empty box keeps the
// stored password, the required fields are asked for in order, and the Email tab follows
// the chosen mail type.

#include "frmsettings.h"
#include "generalinfos.h"
#include "jobrunner.h"
#include "messageservice.h"
#include "modsharedobject.h"
#include "testsupport.h"
#include "windowsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QtTest>

namespace {
// A port nothing listens on.
const QString kNoServer = QStringLiteral("127.0.0.1:1");

// Finds a line edit among the window's descendants by object name. The callers use the result
// without a null check, so a name here must match the widget's objectName exactly.
QLineEdit *box(QWidget &w, const char *name)
{
    return w.findChild<QLineEdit *>(QLatin1String(name));
}
// Searches by QAbstractButton, so push buttons and the optEmail radio buttons are pressed through
// one helper. The connected slots run before click() returns, so a test can check their effect on
// the next line. On a disabled button click() does nothing.
void click(QWidget &w, const char *name)
{
    w.findChild<QAbstractButton *>(QLatin1String(name))->click();
}
// Loads the profile through a collection of its own, so a test compares what was saved and not
// what the window or CurrentGeneralinfo still holds. Null means the table has no row, which the
// refusal tests use as their sign that nothing was written.
std::shared_ptr<Generalinfo> stored()
{
    Generalinfos infos;
    infos.Load(Generalinfos::All);
    return infos.Count() ? infos.Item(1) : nullptr;
}
} // namespace

// Drives the window through its named widgets, without showing it. Message boxes are recorded in
// m_boxes and answered at once instead of waiting for a user, so the count and order of the boxes
// are part of what is tested.
class TestFrmSettings : public QObject
{
    Q_OBJECT
    QList<MessageRequest> m_boxes;

private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // the profile or boxes of the one before.
    void init()
    {
        TestSupport::FreshDatabase();
        // laterSaveKeepsLimitAndPasswords leaves its profile in the global CurrentGeneralinfo.
        // Without this release the next test would open its window on a profile from the replaced
        // database.
        ReleaseCurrentGeneralinfo();
        m_boxes.clear();
        // The answer Yes matters to firstSaveCreatesTheRow, whose second save has to get past the
        // warning about the missing mail account.
        TestSupport::RecordBoxes(m_boxes, QMessageBox::Yes);
    }

    void firstSaveCreatesTheRow()
    {
        frmSettings dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("User Settings"));
        // Read before the save, so the comparison further down shows that the row gets the very
        // code the window displayed and not one generated again while saving.
        const QString code = box(dlg, "txtCode")->text();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(code).hasMatch());
        // With no number stored the box holds the pattern itself as its text, so an untouched
        // phone box is not an empty one.
        QCOMPARE(box(dlg, "txtWork")->text(), QStringLiteral("(###) ###-####  Ext. ###"));
        // No mail type is chosen yet, so there is nothing to test. This agrees with the "none" row
        // of emailTabFollowsTheMailType_data, which expects cmdTest to be disabled.
        QVERIFY(!dlg.findChild<QPushButton *>(QStringLiteral("cmdTest"))->isEnabled());

        // Company stays empty as well as the last name, yet one box appears and it asks for the
        // last name: the check stops at the first gap.
        box(dlg, "txtFname")->setText(QStringLiteral("Ann"));
        click(dlg, "cmdOk");
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Invalid Save Record"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("Please enter your last name"));
        QVERIFY(!stored());

        box(dlg, "txtLname")->setText(QStringLiteral("Lee"));
        box(dlg, "txtCompany")->setText(QStringLiteral("Acme"));
        click(dlg, "cmdOk");   // no mail account: asked, answered Yes
        // Takes the last box, because the refusal from the first attempt is still at index 0.
        QCOMPARE(m_boxes.last().title, QStringLiteral("Warning: No Email Information"));
        const auto info = stored();
        // QVERIFY leaves the test function when it fails, so the lines below can use the pointer.
        QVERIFY(info);
        QCOMPARE(info->AccessCode(), code);
        // 0 is the type without mail, the same number that optEmail_0 and the "none" row use. The
        // folder is then stored as the text NA, not as an empty string.
        QCOMPARE(info->MailSet(), 0);
        QCOMPARE(info->DefMapiFolder(), QStringLiteral("NA"));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    // Opens the window twice on one profile. The first save leaves both password boxes empty and
    // the second fills one, so keeping and replacing are both seen against stored values.
    void laterSaveKeepsLimitAndPasswords()
    {
        Generalinfos infos;
        // The window takes its starting values from this profile. The 2 is the mail type, seen
        // below as optEmail_2, and the 5 is the limit that must survive the save.
        CurrentGeneralinfo = infos.Create(
            QStringLiteral("Acme"), QStringLiteral("Ann"), QStringLiteral("ann@acme.test"), QStringLiteral("Lee"),
            QStringLiteral("smtp.acme.test"), 1, true, QStringLiteral("pop.acme.test"), QStringLiteral("ann"),
            QStringLiteral("poppw"), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), 2, 5, QStringLiteral("NA"),
            QStringLiteral("w"), QStringLiteral("o"), true, QStringLiteral("ann.smtp"), QStringLiteral("smtppw"), true);

        {
            // The block destroys this window before the row is read and before the second window
            // opens, so the second one starts from saved data.
            frmSettings dlg;
            QVERIFY(dlg.findChild<QRadioButton *>(QStringLiteral("optEmail_2"))->isChecked());
            QCOMPARE(box(dlg, "txtEmail")->text(), QStringLiteral("ann@acme.test"));
            QVERIFY(box(dlg, "txtPwd")->text().isEmpty());
            QVERIFY(box(dlg, "txtSMTPPWD")->text().isEmpty());
            // The box is enabled though empty, so its emptiness does not come from being switched
            // off.
            QVERIFY(box(dlg, "txtSMTPPWD")->isEnabled());
            box(dlg, "txtCompany")->setText(QStringLiteral("Acme Widgets"));
            click(dlg, "cmdOk");
            // This profile has a mail account, so the warning seen in firstSaveCreatesTheRow must
            // not appear.
            QVERIFY(m_boxes.isEmpty());
        }
        auto info = stored();
        QCOMPARE(info->Usercompany(), QStringLiteral("Acme Widgets"));
        // The test sets the limit nowhere but in the created profile, so 5 can be here only if the
        // save carried it over from the old row.
        QCOMPARE(info->AutoLimit(), 5);
        QCOMPARE(info->AutoAssign(), 1);
        QCOMPARE(info->Password(), QStringLiteral("poppw"));
        QCOMPARE(info->SMTPPWD(), QStringLiteral("smtppw"));

        {
            frmSettings dlg;
            // Just one of the two passwords is typed. The other must stay "smtppw", which shows
            // that the empty-box rule is applied to each box separately.
            box(dlg, "txtPwd")->setText(QStringLiteral("newpw"));
            click(dlg, "cmdOk");
        }
        // Loaded again, because info still points to the row as it was read before the second
        // save.
        info = stored();
        QCOMPARE(info->Password(), QStringLiteral("newpw"));
        QCOMPARE(info->SMTPPWD(), QStringLiteral("smtppw"));
    }

    // Qt Test calls emailTabFollowsTheMailType once per row. The enabled column lists the controls
    // that must take input, and the test expects its other controls to be disabled. An empty
    // serverRefusal ends the test before the save.
    void emailTabFollowsTheMailType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QString>("serverLabel");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("serverRefusal");
        // The controls that IMAP and POP3 have in common. txtPop and lblInfo_7 are left out
        // because IMAP has its own server and port boxes.
        const QStringList servers = {"txtSMTP", "txtAcct", "txtPwd", "chkAuth", "cmdTest",
                                     "lblInfo_3", "lblInfo_8", "lblInfo_9"};
        QTest::newRow("none") << 0 << QStringList() << "POP3 Server (incoming) :" << "Servers and log-on" << "";
        // The lblInfo_7 text still reads POP3 here: under IMAP that label is disabled, not
        // renamed, and lblImap names the IMAP box instead.
        QTest::newRow("IMAP") << 1
                              << (QStringList{"txtOLEmail", "cboFolders", "lblOLEmail", "lblFolders", "txtImap",
                                              "lblImap", "txtImapPort", "lblImapPort", "cmdFolders"}
                                  + servers)
                              << "POP3 Server (incoming) :" << "Servers and log-on (IMAP)"
                              << "Please enter your IMAP Server Address.";
        QTest::newRow("POP3") << 2 << (QStringList{"txtEmail", "lblInfo_2", "txtPop", "lblInfo_7"} + servers)
                              << "POP3 Server (incoming) :" << "Servers and log-on (POP3)"
                              << "Please enter your POP Server Address.";
    }

    // Only the chosen kind's controls take input, and its texts name its protocol, also
    // after switching from another kind.
    void emailTabFollowsTheMailType()
    {
        QFETCH(int, type);
        QFETCH(QStringList, enabled);
        QFETCH(QString, serverLabel);
        QFETCH(QString, group);
        QFETCH(QString, serverRefusal);
        // The union of the names in the data rows. A control missing from this list is not checked
        // at all, even if a row names it as enabled, so a new control has to be added in both
        // places.
        const QStringList controls = {"txtOLEmail", "cboFolders", "lblOLEmail", "lblFolders", "txtEmail", "lblInfo_2",
                                      "txtSMTP", "txtPop", "txtAcct", "txtPwd", "chkAuth", "cmdTest",
                                      "lblInfo_3", "lblInfo_7", "lblInfo_8", "lblInfo_9", "txtImap", "lblImap",
                                      "txtImapPort", "lblImapPort", "cmdFolders"};
        frmSettings dlg;
        // One window is used for the three rounds, so leftovers of an earlier choice would show.
        // For type 1 the clicks run 2 then 1, 1 then 1, and 0 then 1, which also covers choosing
        // the same kind again.
        for (int other : {2, 1, 0}) {
            click(dlg, qPrintable(QStringLiteral("optEmail_%1").arg(other)));
            click(dlg, qPrintable(QStringLiteral("optEmail_%1").arg(type)));
            QCOMPARE(dlg.MailType(), type);
            for (const QString &name : controls) {
                auto *w = dlg.findChild<QWidget *>(name);
                // Reports the missing control by name before it is used.
                QVERIFY2(w, qPrintable(name));
                // Compares for equality, so a control that is wrongly enabled fails just like one
                // that is wrongly disabled.
                QVERIFY2(w->isEnabled() == enabled.contains(name), qPrintable(name));
            }
            QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("lblInfo_7"))->text(), serverLabel);
            QCOMPARE(dlg.findChild<QGroupBox *>(QStringLiteral("fraPOP"))->title(), group);
        }
        if (serverRefusal.isEmpty())
            return;
        // The refusal of a missing incoming server names the protocol too.
        box(dlg, "txtFname")->setText(QStringLiteral("Ann"));
        box(dlg, "txtLname")->setText(QStringLiteral("Lee"));
        box(dlg, "txtCompany")->setText(QStringLiteral("Acme"));
        // The address goes into the box of the chosen kind, as the other one is disabled. The
        // outgoing server is still empty too, yet the single box names the incoming one.
        box(dlg, type == 1 ? "txtOLEmail" : "txtEmail")->setText(QStringLiteral("ann@acme.test"));
        click(dlg, "cmdOk");
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, serverRefusal);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Tarnwick"));
        QVERIFY(!stored());
    }

    // Choosing the IMAP account asks no server: not the POP3 server still in its box, not
    // any other. Nothing runs, no box opens, the window takes input and the choice stays.
    void choosingImapAsksNothing()
    {
        frmSettings dlg;
        click(dlg, "optEmail_2");
        // Port 1 has no listener, so a connection to the POP3 server left in this box would fail
        // and be noticed as a running job or a message box.
        box(dlg, "txtPop")->setText(kNoServer);
        box(dlg, "txtAcct")->setText(QStringLiteral("other"));
        box(dlg, "txtPwd")->setText(QStringLiteral("otherpw"));
        click(dlg, "optEmail_1");
        QVERIFY(!JobRunner::Instance().IsRunning());
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(dlg.isEnabled());
        QCOMPARE(dlg.MailType(), 1);
        // Listing with no IMAP server says which box is empty.
        click(dlg, "cmdFolders");
        // The empty server box is caught before a job starts, so the refusal comes from the window
        // and not from a failed connection.
        QVERIFY(!JobRunner::Instance().IsRunning());
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Please enter your IMAP Server Address."));
    }

    // The folder list is read when the user asks for it (the button, or leaving the server
    // boxes), from the IMAP server's own box and port, while the window stays usable and
    // the button stops it. A failure says why and leaves IMAP chosen.
    void folderList_data()
    {
        // button selects the trigger: true presses cmdFolders, false acts as if the port box were
        // left. An empty failure means the list must arrive.
        QTest::addColumn<bool>("button");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("failure");
        QTest::newRow("List Folders") << true << "otherpw" << "";
        QTest::newRow("leaving the port box") << false << "otherpw" << "";
        QTest::newRow("wrong password") << true << "wrong" << "Bad user name or password";
    }

    void folderList()
    {
        QFETCH(bool, button);
        QFETCH(QString, password);
        QFETCH(QString, failure);
        // The fixture gives its port as text, and an empty text means it is not running. The skip
        // sits here and not in init, so the tests that need no mail server still run.
        const QString port = TestSupport::MailFixture(QStringLiteral("servers/imap"));
        if (port.isEmpty())
            QSKIP("the mail fixture is not running");
        frmSettings dlg;
        click(dlg, "optEmail_1");
        box(dlg, "txtImap")->setText(QStringLiteral("127.0.0.1"));
        box(dlg, "txtImapPort")->setText(port);
        box(dlg, "txtAcct")->setText(QStringLiteral("other"));
        box(dlg, "txtPwd")->setText(password);
        // setText does not emit editingFinished, so the signal is sent by hand to stand for the
        // user leaving the box.
        if (button)
            click(dlg, "cmdFolders");
        else
            emit box(dlg, "txtImapPort")->editingFinished();
        // The job must already be running when the click or signal returns. The caption check
        // below depends on that too, since the button reads Stop just while the job runs.
        QCOMPARE(JobRunner::Instance().Running(), std::optional(JobRunner::Job::FolderList));
        QVERIFY(dlg.isEnabled());
        QCOMPARE(dlg.findChild<QPushButton *>(QStringLiteral("cmdFolders"))->text(), QStringLiteral("&Stop"));
        // Nothing asks the job to stop here; the call waits until it has ended by itself. The
        // caption, the list and any error box are final only after it.
        JobRunner::Instance().WaitForStop();
        QCOMPARE(dlg.findChild<QPushButton *>(QStringLiteral("cmdFolders"))->text(), QStringLiteral("&List Folders"));
        QCOMPARE(dlg.MailType(), 1);
        auto *folders = dlg.findChild<QComboBox *>(QStringLiteral("cboFolders"));
        if (failure.isEmpty()) {
            QVERIFY(m_boxes.isEmpty());
            // Index 0 is the blank entry for no folder and findText gives -1 for a missing text,
            // so a real folder must be found above 0.
            QVERIFY(folders->findText(QStringLiteral("INBOX")) > 0);
            QCOMPARE(folders->itemText(0), QString());
            return;
        }
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].icon, QMessageBox::Critical);
        QVERIFY2(m_boxes[0].text.contains(failure), qPrintable(m_boxes[0].text));
    }

    // Stop ends a list that waits on a silent server: no box, IMAP still chosen.
    void folderListStopped()
    {
        // Listens but sends no greeting: the connection succeeds and the client then waits for a
        // first line. The system picks a free port, which serverPort() reports.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        frmSettings dlg;
        click(dlg, "optEmail_1");
        box(dlg, "txtImap")->setText(QStringLiteral("127.0.0.1"));
        box(dlg, "txtImapPort")->setText(QString::number(silent.serverPort()));
        box(dlg, "txtAcct")->setText(QStringLiteral("other"));
        box(dlg, "txtPwd")->setText(QStringLiteral("otherpw"));
        click(dlg, "cmdFolders");
        // Has to hold before the second click, because the same button starts a list when idle and
        // stops it when one is running.
        QVERIFY(JobRunner::Instance().IsRunning());
        click(dlg, "cmdFolders");
        JobRunner::Instance().WaitForStop();
        // A stop asked for by the user is not a failure, so unlike a wrong password it must not
        // bring up a box.
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(dlg.MailType(), 1);
    }

    // The IMAP server is stored with its port and comes back in its own boxes, with the
    // chosen inbox, which stays chosen without asking the server.
    void imapServerStoredWithItsPort()
    {
        {
            frmSettings dlg;
            box(dlg, "txtFname")->setText(QStringLiteral("Ann"));
            box(dlg, "txtLname")->setText(QStringLiteral("Lee"));
            box(dlg, "txtCompany")->setText(QStringLiteral("Acme"));
            click(dlg, "optEmail_1");
            box(dlg, "txtOLEmail")->setText(QStringLiteral("ann@acme.test"));
            box(dlg, "txtImap")->setText(QStringLiteral("imap.acme.test"));
            box(dlg, "txtImapPort")->setText(QStringLiteral("1143"));
            box(dlg, "txtSMTP")->setText(QStringLiteral("smtp.acme.test"));
            box(dlg, "txtAcct")->setText(QStringLiteral("ann"));
            box(dlg, "txtPwd")->setText(QStringLiteral("pw"));
            auto *folders = dlg.findChild<QComboBox *>(QStringLiteral("cboFolders"));
            // Fills the list by hand in the shape a real listing has, blank entry first, so no
            // server is needed. Index 1 is then Leads.
            folders->addItems({QString(), QStringLiteral("Leads")});
            folders->setCurrentIndex(1);
            click(dlg, "cmdOk");
            QCOMPARE(m_boxes.size(), 0);
        }
        auto info = stored();
        // Server and port share the one incoming server field, joined by a colon: "imap.acme.test"
        // and "1143" become "imap.acme.test:1143". The next window has to split them again and
        // leave the POP3 box empty.
        QCOMPARE(info->UserPOPServer(), QStringLiteral("imap.acme.test:1143"));
        QCOMPARE(info->DefMapiFolder(), QStringLiteral("Leads"));
        frmSettings dlg;
        QCOMPARE(dlg.MailType(), 1);
        // Opening with IMAP stored must not start a listing; the chosen folder is shown from the
        // profile alone.
        QVERIFY(!JobRunner::Instance().IsRunning());
        QCOMPARE(box(dlg, "txtImap")->text(), QStringLiteral("imap.acme.test"));
        QCOMPARE(box(dlg, "txtImapPort")->text(), QStringLiteral("1143"));
        QCOMPARE(box(dlg, "txtPop")->text(), QString());
        QCOMPARE(dlg.findChild<QComboBox *>(QStringLiteral("cboFolders"))->currentText(), QStringLiteral("Leads"));
    }

    // The text is corrected when the box is left, not while typing: "acme WIDGETS" becomes "Acme
    // Widgets", so capitals inside a word are lowered as well.
    void properCaseOnLeaving()
    {
        frmSettings dlg;
        QLineEdit *company = box(dlg, "txtCompany");
        company->setText(QStringLiteral("acme WIDGETS"));
        emit company->editingFinished();
        QCOMPARE(company->text(), QStringLiteral("Acme Widgets"));
    }
};

// The Q_OBJECT class is defined in this source file, so the moc output has to be included below
// it.
TW_TEST_MAIN_GUI(TestFrmSettings)
#include "tst_frmsettings.moc"
