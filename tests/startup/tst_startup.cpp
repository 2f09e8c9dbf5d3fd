// The start-up: first run without a profile, the set-up windows in order under their
// captions, the owner as current user, sign-in when a named Administrator exists, and a
// main window that fails to load.

#include "currentuser.h"
#include "frmlogin.h"
#include "generalinfos.h"
#include "installsettings.h"
#include "messageservice.h"
#include "modconnection.h"
#include "modsharedobject.h"
#include "modstartup.h"
#include "programwindows.h"
#include "rep.h"
#include "reps.h"
#include "roles.h"
#include "testsupport.h"
#include "twerror.h"
#include "usersettings.h"
#include "windowsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Stands in for a modal window: records the caption it was shown under and closes.
class FakeDialog : public QDialog
{
public:
    // The caption list is borrowed and must outlive the dialog. An empty onExec is allowed and
    // makes exec() end as rejected.
    FakeDialog(QStringList *shown, std::function<bool()> onExec = {})
        : m_shown(shown), m_onExec(std::move(onExec)) {}
    // Runs no event loop, so a test never blocks here. The title is read at this moment, so a
    // caption put on after the factory returned the dialog is the one recorded.
    int exec() override
    {
        *m_shown << windowTitle();
        // The && binds before the ?:, so a dialog without a callback is Rejected and the empty
        // function is never called. The set-up steps end this way, and firstRunSetup still expects
        // the next step to follow.
        return m_onExec && m_onExec() ? Accepted : Rejected;
    }

private:
    QStringList *m_shown;
    std::function<bool()> m_onExec;
};

// Writes the profile through Generalinfos. Tests call it either before Main(), to get a start with
// a profile, or from inside the profile dialog's callback, to act as the user filling it in.
void saveProfile()
{
    Generalinfos infos;
    infos.Create(QStringLiteral("Acme"), QStringLiteral("Ann"), QStringLiteral("ann@acme.test"), QStringLiteral("Lee"),
                 QString(), 0, false, QString(), QString(), QString(), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"),
                 0, 0, QStringLiteral("NA"), QString(), QString(), false, QString(), QString(), true);
}

// Stores a rep who can sign in. The cases vary only name, password, role and the inactive flag.
// Calling it twice with the same name is intended and gives the "twin" case of login().
void addUser(const QString &username, const QString &password, long role, bool inactive = false)
{
    Reps reps;
    reps.Create(QString(), QString(), QStringLiteral("First"), QString(), inactive, username, QString(), 0,
                QString(), true, username, password, role, 0, true);
}
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
    QList<MessageRequest> m_boxes;
    // Handed over by address in init(), so a test can still change the answer afterwards, as long
    // as it does so before calling Main().
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;
    // Captions in the order of showing. The main window adds the marker "SDIMain" instead of a
    // caption, so one list proves the whole sequence.
    QStringList m_shown;

    // Builds a full set of fake windows. Each callback stands for what the user does in that
    // dialog, and its result decides between accepted and rejected. An empty callback means the
    // user backs out.
    StartupWindows windows(std::function<bool()> profile, std::function<bool()> login = {})
    {
        StartupWindows w;
        // The callback is captured by copy because this lambda is returned inside w and runs after
        // windows() has ended. The captured this ties the result to the running test object.
        w.profile = [this, profile] {
            auto d = std::make_unique<FakeDialog>(&m_shown, profile);
            d->setWindowTitle(QStringLiteral("User Settings"));
            return std::unique_ptr<QDialog>(std::move(d));
        };
        // One factory serves all four steps, with a new dialog at each call. The dialogs carry no
        // title, so the step captions found in m_shown can only come from the start-up code.
        auto step = [this] { return std::unique_ptr<QDialog>(new FakeDialog(&m_shown)); };
        w.customFields = step;
        w.regions = step;
        w.campaigns = step;
        w.importMaps = step;
        w.login = [this, login] {
            auto d = std::make_unique<FakeDialog>(&m_shown, login);
            d->setWindowTitle(QStringLiteral("Tarnwick Login"));
            return std::unique_ptr<QDialog>(std::move(d));
        };
        // Takes over what the start-up expects of a main window: it shows itself, reports ready
        // and hides the splash. The splash is used without a null check, so it must exist before
        // this factory is called.
        w.mainWindow = [this] {
            m_shown << QStringLiteral("SDIMain");
            auto window = std::make_unique<QWidget>();
            window->show();
            SetMainWindowReady(true);
            SplashWindow()->hide();
            return window;
        };
        return w;
    }

private slots:
    // Qt Test runs this before each test function and again before each data row. Current user,
    // profile, splash and ready flag outlive a call to Main(), so without the reset one row would
    // decide the next one's outcome.
    void init()
    {
        TestSupport::FreshDatabase();
        ReleaseStartupWindows();
        ReleaseCurrentGeneralinfo();
        SetMainWindowReady(false);
        // A default Rep has the RepID 0 that login() expects after a refused sign-in.
        CurrentUser() = Rep();
        m_boxes.clear();
        m_shown.clear();
        m_answer = QMessageBox::Yes;
        TestSupport::RecordBoxes(m_boxes, &m_answer);
    }

    // The profile dialog is rejected and nothing is saved, so Main() must return false after the
    // second box without reaching a set-up step or the main window.
    void firstRunWithoutProfileEnds()
    {
        QVERIFY(!Main(windows([] { return false; })));
        QCOMPARE(m_shown, QStringList{"User Settings"});
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes[0].title, QStringLiteral("First Time Run"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("Please setup your User Profile now"));
        QCOMPARE(m_boxes[1].title, QStringLiteral("No user info found"));
        QCOMPARE(m_boxes[1].text, QStringLiteral("Program can not open without user settings"));
        QCOMPARE(m_boxes[1].icon, QMessageBox::Critical);
        // Here the splash must be gone altogether, whereas after a main window failure it still
        // exists and is merely hidden.
        QVERIFY(!SplashWindow());
    }

    // Answering no skips all four steps together, but the main window still opens.
    void firstRunSetup_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("yes") << true
                             << QStringList{"User Settings", "Setup Custom Fields --Step 1 of 4",
                                            "Setup Region Codes/Customer Types --Step 2 of 4",
                                            "Setup Lead Campaigns --Step 3 of 4",
                                            "Import Prospects from Email --Step 4 of 4", "SDIMain"};
        QTest::newRow("no") << false << QStringList{"User Settings", "SDIMain"};
    }

    // The program's own set-up steps open their editors, the import maps' one included.
    void defaultSetupWindows()
    {
        const StartupWindows w = ProgramStartupWindows({});
        QStringList names;
        // A step without a factory yields an empty name, so the comparison shows which one is
        // absent instead of an exception from calling an empty function. Each dialog lives only
        // for the statement that reads its name.
        for (const auto &step : {w.customFields, w.regions, w.campaigns, w.importMaps})
            names << (step ? step()->objectName() : QString());
        QCOMPARE(names, (QStringList{"frmCustomColumn", "frmRegion", "frmLeadCampaign", "frmImport"}));
    }

    void firstRunSetup()
    {
        QFETCH(bool, yes);
        QFETCH(QStringList, expected);
        m_answer = yes ? QMessageBox::Yes : QMessageBox::No;
        // The callback both saves the profile and returns true, so the start-up finds a stored
        // profile as well as an accepted dialog.
        QVERIFY(Main(windows([] { saveProfile(); return true; })));
        QCOMPARE(m_shown, expected);
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes[1].title, QStringLiteral("Finish Setup?"));
        QCOMPARE(m_boxes[1].text, QStringLiteral("Do you wish to setup your Other Information now?"));
        // The owner runs the installation.
        QCOMPARE(CurrentUser().RepID(), 7);
        QCOMPARE(CurrentUser().Role(), RoleAdministrator);
        QCOMPARE(CurrentUser().Firstname(), QStringLiteral("Ann"));
        QVERIFY(CurrentUser().HasTW());
        QVERIFY(GetCurrentGeneralinfo());
        QVERIFY(IsMainWindowReady());
        QVERIFY(!SplashWindow()->isVisible());
    }

    // Every set-up step shows a button that ends it, so the next step follows without the
    // title bar's close box.
    void setupStepsHaveAWayOn_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("custom fields") << 1;
        QTest::newRow("region codes") << 2;
        QTest::newRow("campaigns") << 3;
        QTest::newRow("import maps") << 4;
    }
    void setupStepsHaveAWayOn()
    {
        QFETCH(int, step);
        const StartupWindows real = ProgramStartupWindows({});
        // All branches are members of the same const object, so this binds a reference without
        // copying. The variable real must therefore stay alive while make is used.
        const StartupWindows::Dialog &make =
            step == 1 ? real.customFields : step == 2 ? real.regions : step == 3 ? real.campaigns : real.importMaps;
        std::unique_ptr<QDialog> dlg = make();
        dlg->show();
        // The button filter below relies on isVisible(), which is false for children of a window
        // not yet shown.
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        QPushButton *close = nullptr;
        // The search covers nested children too. Hidden or disabled buttons don't count, as a user
        // could not press them. The ampersand marking the shortcut is removed from a copy of the
        // text, so "&Close" matches "Close".
        for (QPushButton *button : dlg->findChildren<QPushButton *>()) {
            if (button->isVisible() && button->isEnabled() && button->text().remove(QLatin1Char('&')) == "Close")
                close = button;
        }
        // QVERIFY leaves the function on failure, which keeps the click below from using a null
        // pointer.
        QVERIFY(close);
        close->click();
        QVERIFY(!dlg->isVisible());
    }

    // Steps 1 to 3 only. The selection in the test sends any number other than 1 or 2 to the
    // campaigns window, so a further row needs a further branch there.
    void setupStepCaptionsFit_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("caption");
        QTest::newRow("custom fields") << 1 << "Setup Custom Fields --Step 1 of 4";
        QTest::newRow("region codes") << 2 << "Setup Region Codes/Customer Types --Step 2 of 4";
        QTest::newRow("campaigns") << 3 << "Setup Lead Campaigns --Step 3 of 4";
    }

    // The step captions are longer than the small editors are wide: the window grows so
    // its title bar can show the caption whole, and stays that wide once shown.
    void setupStepCaptionsFit()
    {
        QFETCH(int, step);
        QFETCH(QString, caption);
        const StartupWindows real = ProgramStartupWindows({});
        const StartupWindows::Dialog &make = step == 1 ? real.customFields : step == 2 ? real.regions : real.campaigns;
        std::unique_ptr<QDialog> dlg = make();
        // Taken before the caption is fitted, so it is the editor's own width and can show that
        // fitting never narrows the window.
        const int designed = dlg->sizeHint().width();
        SetCaptionFitted(dlg.get(), caption);
        dlg->show();
        // Lets the resize and layout events caused by showing take effect, so the widths checked
        // are the lasting ones.
        QApplication::processEvents();
        // The caption is measured in the bold application font, and the window must be at least
        // 100 pixels wider than that text.
        QFont bold = QApplication::font();
        bold.setBold(true);
        QCOMPARE(dlg->windowTitle(), caption);
        QVERIFY(dlg->width() >= QFontMetrics(bold).horizontalAdvance(caption) + 100);
        QVERIFY(dlg->width() >= designed);
        QVERIFY(dlg->height() >= dlg->minimumSizeHint().height());
    }

    void signInWhenAnAdministratorHasAPassword_data()
    {
        QTest::addColumn<bool>("activeAdmin");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("expected");
        // The administrator exists in this row too, but is inactive, while an active sales rep has
        // a password. Neither of them may bring up the sign-in.
        QTest::newRow("no sign-in") << false << false << QStringList{"SDIMain"};
        QTest::newRow("signed in") << true << true << QStringList{"Tarnwick Login", "SDIMain"};
        QTest::newRow("cancelled") << true << false << QStringList{"Tarnwick Login"};
    }

    void signInWhenAnAdministratorHasAPassword()
    {
        QFETCH(bool, activeAdmin);
        QFETCH(bool, signedIn);
        QFETCH(QStringList, expected);
        saveProfile();
        addUser(QStringLiteral("boss"), QStringLiteral("secret"), RoleAdministrator, !activeAdmin);
        addUser(QStringLiteral("rep"), QStringLiteral("secret"), RoleSalesRep);
        // Main() succeeds if no sign-in is needed or the sign-in is accepted. For "cancelled" this
        // gives !true || false, so false is expected, and the main window is never built.
        QCOMPARE(Main(windows({}, [signedIn] { return signedIn; })), !activeAdmin || signedIn);
        QCOMPARE(m_shown, expected);
    }

    void mainWindowFailureEndsTheRun()
    {
        saveProfile();
        StartupWindows w = windows({});
        // The return type must be written out: a body that only throws would be deduced as void
        // and would not fit the factory's type. The error has to end in one message box and a
        // false result, not escape from Main().
        w.mainWindow = []() -> std::unique_ptr<QWidget> {
            throw TwError(TwErr::Fail, QStringLiteral("SDIMain"), QStringLiteral("The lead list cannot be read."));
        };
        QVERIFY(!Main(w));
        QVERIFY(SplashWindow() && !SplashWindow()->isVisible());
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Tarnwick"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("The lead list cannot be read."));
    }

    // The refusal text is the title of the box. The rows pin down that passwords are compared with
    // case and surrounding blanks intact, that a password of blanks counts as none, and that a
    // name and password matching two users is refused.
    void login_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("refusal");   // empty: signed in
        QTest::newRow("accepted") << "boss" << "secret" << "";
        QTest::newRow("wrong password") << "boss" << "Secret" << "Invalid Username/Password";
        QTest::newRow("blanks around password") << "boss" << " secret " << "Invalid Username/Password";
        QTest::newRow("two users, one name") << "twin" << "same" << "Invalid Username/Password";
        QTest::newRow("inactive") << "gone" << "secret" << "Invalid Username/Password";
        QTest::newRow("no password") << "boss" << "   " << "No Password Found";
        QTest::newRow("no user") << " " << "secret" << "No User Name Found";
    }

    void login()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, refusal);
        // The accepted user is a manager, so the role check after signing in shows that the role
        // came from the stored row.
        addUser(QStringLiteral("boss"), QStringLiteral("secret"), RoleManager);
        addUser(QStringLiteral("twin"), QStringLiteral("same"), RoleSalesRep);
        addUser(QStringLiteral("twin"), QStringLiteral("same"), RoleSalesRep);
        addUser(QStringLiteral("gone"), QStringLiteral("secret"), RoleAdministrator, true);
        // No server was ever entered: the box names the installation's database, read-only.
        UserSettings::DeleteSetting(QStringLiteral("TWNAGENT"), QStringLiteral("DB"), QStringLiteral("Servername"));
        // Cleared so that the last check of this test sees only what this sign-in attempt stored.
        UserSettings::DeleteSetting(QStringLiteral("TWNAGENT"), QStringLiteral("DB"), QStringLiteral("UserName"));
        frmLogin dlg;
        dlg.show();
        // The controls are found by object name, so renaming one in the form must be repeated
        // here.
        auto *server = dlg.findChild<QComboBox *>(QStringLiteral("cboServer"));
        QCOMPARE(server->currentText(), QDir::toNativeSeparators(InstallSettings::DatabasePath()));
        QVERIFY(!server->isEditable());
        QCOMPARE(server->count(), 1);
        dlg.findChild<QLineEdit *>(QStringLiteral("txtUserName"))->setText(user);
        dlg.findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(password);
        dlg.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        QCOMPARE(dlg.SignedIn(), refusal.isEmpty());
        if (refusal.isEmpty()) {
            QVERIFY(m_boxes.isEmpty());
            QCOMPARE(CurrentUser().Role(), RoleManager);
            QCOMPARE(CurrentUser().Username(), QStringLiteral("boss"));
            QVERIFY(CurrentUser().RepID() > 1);
        } else {
            // A refusal shows exactly one box, keeps the window open for another try and leaves
            // the current user unset.
            QCOMPARE(m_boxes.size(), 1);
            QCOMPARE(m_boxes[0].title, refusal);
            QVERIFY(dlg.isVisible());
            QCOMPARE(CurrentUser().RepID(), 0);
        }
        // The name is remembered once both fields are filled, even if the sign-in is refused:
        // "wrong password" stores "boss". Titles starting with "No " mean a field was blank, and
        // then nothing is stored.
        QCOMPARE(UserSettings::GetSetting(QStringLiteral("TWNAGENT"), QStringLiteral("DB"), QStringLiteral("UserName")),
                 refusal.startsWith(QStringLiteral("No ")) ? QString() : user);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a source file
// instead of a header.
TW_TEST_MAIN_GUI(TestStartup)
#include "tst_startup.moc"
