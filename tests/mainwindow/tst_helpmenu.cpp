// The Help menu: About for every role, Contents opening the page that ships with the
// program, and the reason given when that page cannot be found.

#include "currentuser.h"
#include "frmabout.h"
#include "helppage.h"
#include "installsettings.h"
#include "messageservice.h"
#include "rep.h"
#include "roles.h"
#include "sdimain.h"
#include "testsupport.h"
#include "twerror.h"
#include "windowsupport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Takes the pages the program asks the desktop to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Called by name through the meta-object system: the slot must keep the name given to
    // setUrlHandler and take a single QUrl.
    void open(const QUrl &url) { opened << url; }
};

// A scratch page that the tests write and remove. The shipped page is read from TW_PROGRAM_DIR
// instead.
QString PageBesideTheTest()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help/Tarnwick.html"));
}
} // namespace

// Checks the Help menu on a real main window, then the shipped page's text and the search for its
// folder. Tests that open Contents put a UrlRecorder in place of the desktop's handler for file
// addresses, so no browser starts and the address can be compared. The page beside the test
// program is removed before and after each test, because its presence decides whether Contents
// succeeds or reports an error. Message boxes are collected in m_boxes.
class TestHelpMenu : public QObject
{
    Q_OBJECT
    QList<MessageRequest> m_boxes;

    // The role is set before the window is built and loaded, so the menus are set up for that
    // role.
    std::unique_ptr<SDIMain> OpenWindow(long role)
    {
        CurrentUser().setRole(role);
        CurrentUser().setRepID(1);
        auto w = std::make_unique<SDIMain>();
        w->Load();
        return w;
    }

private slots:
    void init()
    {
        TestSupport::FreshDatabase();
        InstallSettings::setAppType(InstallSettings::AppKind::Manager);
        m_boxes.clear();
        TestSupport::RecordBoxes(m_boxes);
        // A page left behind by an interrupted run would make the missing-page test find one.
        QFile::remove(PageBesideTheTest());
    }

    void cleanup()
    {
        MessageService::SetResponder({});
        // The recorder is a local object of the test, so file addresses are handed back to the
        // default handling once it is gone.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QFile::remove(PageBesideTheTest());
        // The current user is shared by the whole program, so a role set by one test is not left
        // for the next.
        CurrentUser().setRole(RoleAdministrator);
    }

    void aboutForEveryRole_data()
    {
        QTest::addColumn<long>("role");
        QTest::newRow("Administrator") << RoleAdministrator;
        QTest::newRow("Manager") << RoleManager;
        QTest::newRow("Sales Rep") << RoleSalesRep;
        // The column was declared as long and QTest checks the type of each value, hence 0L and
        // not 0.
        QTest::newRow("no role") << 0L;
    }

    // Every role reaches About from the Help menu and by Ctrl+A; the box stays modeless.
    void aboutForEveryRole()
    {
        QFETCH(long, role);
        auto w = OpenWindow(role);
        auto *help = w->findChild<QMenu *>(QStringLiteral("mnuHelp"));
        // A menu that isn't popped up counts as hidden itself; its menu action tells whether the
        // bar offers it.
        QVERIFY(help->menuAction()->isVisible());
        auto *about = w->findChild<QAction *>(QStringLiteral("mnuAbout"));
        QVERIFY(help->actions().contains(about));
        QCOMPARE(about->text(), QStringLiteral("&About"));
        QCOMPARE(about->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
        QVERIFY(about->isVisible() && about->isEnabled());

        w->show();
        QApplication::setActiveWindow(w.get());
        // A window shortcut fires only in an active window, so the keys are sent after activation
        // is confirmed.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keySequence(w.get(), QKeySequence(QStringLiteral("Ctrl+A")));
        auto *box = w->findChild<frmAbout *>();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QVERIFY(!box->isModal());
        QCOMPARE(box->windowTitle(), QStringLiteral("About Tarnwick"));
        // OK closes it; the next About shows it again.
        box->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        QVERIFY(!box->isVisible());
        // The same box pointer is used after OK, so closing must hide the box and not delete it.
        about->trigger();
        QVERIFY(box->isVisible());
        QVERIFY(m_boxes.isEmpty());
    }

    void contentsOpensThePage()
    {
        // Opening a file for writing doesn't create its folder, so the help folder is made first.
        QDir().mkpath(QFileInfo(PageBesideTheTest()).absolutePath());
        QFile page(PageBesideTheTest());
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><body>help</body></html>");
        page.close();
        UrlRecorder desktop;
        // Registered before the action is triggered, otherwise the page would go to the real
        // desktop.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");

        auto w = OpenWindow(RoleSalesRep);
        w->findChild<QAction *>(QStringLiteral("mnuLocalHelp"))->trigger();
        QCOMPARE(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath())});
        QVERIFY(m_boxes.isEmpty());
    }

    void contentsWithoutThePageSaysWhy()
    {
        UrlRecorder desktop;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
        auto w = OpenWindow(RoleAdministrator);
        w->findChild<QAction *>(QStringLiteral("mnuLocalHelp"))->trigger();
        QVERIFY(desktop.opened.isEmpty());
        // Exactly one box: the failure is neither swallowed nor reported twice. The checks below
        // want it to name both the file and the folder, the latter with the platform's separators.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Tarnwick"));
        QCOMPARE(m_boxes[0].icon, QMessageBox::Critical);
        QVERIFY2(m_boxes[0].text.contains(QStringLiteral("Tarnwick.html")), qPrintable(m_boxes[0].text));
        QVERIFY2(m_boxes[0].text.contains(QDir::toNativeSeparators(QFileInfo(PageBesideTheTest()).absolutePath())),
                 qPrintable(m_boxes[0].text));
    }

    // The page shipped beside the program names every window and pane a user meets.
    void pageCoversTheWindows_data()
    {
        QTest::addColumn<QString>("text");
        // One row per text, so each missing name is reported separately. The search is
        // case-sensitive, and the doubled backslash stands for a single one on the page.
        for (const char *text :
             {"The lead window", "Appointment/Task Scheduler", "Add Notes", "Email Prospect", "Select Deletion Reason",
              "Find Lead", "Sort\\Group Leads", "Follow-ups", "Forward to Sales Rep", "Outbox", "Users", "Reports",
              "Save as PDF", "Print", "Mail Log", "Email Import Setup", "campaign rules", "Text File Import",
              "Lead Assignments", "Automated Workflow", "Messages between installations", "User Profile",
              "Enter Ad Campaign Cost"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }
    void pageCoversTheWindows()
    {
        QFETCH(QString, text);
        QFile page(QDir(QStringLiteral(TW_PROGRAM_DIR)).filePath(QStringLiteral("help/Tarnwick.html")));
        QVERIFY(page.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(page.readAll()).contains(text));
    }

    // Every shortcut of the main window's menus is listed on the page.
    void pageListsTheShortcuts()
    {
        QFile page(QDir(QStringLiteral(TW_PROGRAM_DIR)).filePath(QStringLiteral("help/Tarnwick.html")));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        auto w = OpenWindow(RoleAdministrator);
        int listed = 0;
        for (const QAction *action : w->findChildren<QAction *>()) {
            // Hidden or disabled actions are skipped, since the page needs to list only shortcuts
            // an Administrator can use in a freshly loaded window.
            if (action->shortcut().isEmpty() || !action->isVisible() || !action->isEnabled())
                continue;
            // The portable form doesn't vary with platform or language, so Ctrl+A is looked up as
            // exactly that text inside a kbd element.
            const QString key = action->shortcut().toString(QKeySequence::PortableText);
            QVERIFY2(html.contains(QStringLiteral("<kbd>") + key + QStringLiteral("</kbd>")), qPrintable(key));
            ++listed;
        }
        // Without this the test would pass if the loop found no shortcuts at all; at least 11 are
        // needed.
        QVERIFY(listed > 10);
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("program");   // the program's folder; relative: under a scratch prefix
        QTest::addColumn<QString>("page");      // where the page lies under the scratch prefix; empty: none
        QTest::newRow("the build, beside the program") << QStringLiteral(TW_PROGRAM_DIR) << "";
        QTest::newRow("an installation") << "bin" << "share/tarnwick/help/Tarnwick.html";
        QTest::newRow("nowhere") << "bin" << "";
    }

    // The build puts the page beside the program and an installation under its prefix; a
    // page found nowhere is reported with the folders searched.
    void lookup()
    {
        QFETCH(QString, program);
        QFETCH(QString, page);
        QTemporaryDir prefix;
        QDir root(prefix.path());
        // A relative "bin" becomes a real folder under the scratch prefix. TW_PROGRAM_DIR is
        // absolute and stays as it is, which is how the build's row is recognised below.
        if (!QDir::isAbsolutePath(program)) {
            root.mkpath(program);
            program = root.filePath(program);
        }
        if (!page.isEmpty()) {
            root.mkpath(QFileInfo(page).path());
            QFile f(root.filePath(page));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<title>Tarnwick Help</title>");
        }
        const bool shipped = program == QLatin1String(TW_PROGRAM_DIR);
        // Only the "nowhere" row gets past this block. The installation row must find exactly the
        // file written above; the build's row has no expected path and is judged by the page's
        // title alone.
        if (shipped || !page.isEmpty()) {
            const QString found = HelpPage::Find(program);
            if (!page.isEmpty())
                QCOMPARE(found, QFileInfo(root.filePath(page)).absoluteFilePath());
            QFile f(found);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll().contains("<title>Tarnwick Help</title>"));
            return;
        }
        // Here Find has to throw, and its message must name both places searched: for prefix/bin
        // these are prefix/bin/help and prefix/share/tarnwick/help.
        try {
            HelpPage::Find(program);
            QFAIL("a missing page was found");
        } catch (const TwError &e) {
            for (const QString &folder : {root.filePath(QStringLiteral("bin/help")),
                                          root.filePath(QStringLiteral("share/tarnwick/help"))})
                QVERIFY2(e.description().contains(QDir::toNativeSeparators(folder)), qPrintable(e.description()));
        }
    }
};

// The moc output is included below because the Q_OBJECT classes are declared in this source and
// not in a header.
TW_TEST_MAIN_GUI(TestHelpMenu)
#include "tst_helpmenu.moc"
