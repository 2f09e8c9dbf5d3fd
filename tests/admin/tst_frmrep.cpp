// The Users window against the live widgets: the password kept only as a hash and never
// shown, the four refusals, what is shown of a user, IsCancelled, the removal that asks and
// refuses a user who holds leads, the question before sign-in is switched off, and what the
// sign-in check and the lead lists make of a user saved here.

#include "currentuser.h"
#include "frmrep.h"
#include "leads.h"
#include "messageservice.h"
#include "modconnection.h"
#include "passwordhash.h"
#include "reps.h"
#include "roles.h"
#include "testsupport.h"
#include "windowsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {
// Writes a user straight into the Rep table, past the window's own checks and hashing. pwd is
// stored exactly as given, so a user who must be able to sign in needs PasswordHash::Hash applied
// by the caller. Returns the new id, which callers use as a manager or as the holder of a lead.
qint64 addRep(const QString &first, const QString &last, long role, qint64 manager = 0,
              const QString &username = QString(), const QString &pwd = QString(), bool inactive = false)
{
    // Joining a non-null string onto username and pwd keeps the default arguments from reaching
    // the query as null QStrings.
    TestSupport::Exec(QStringLiteral("INSERT INTO Rep (firstname, lastname, srvrole, manager, username, pwd, inactive) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {first, last, qint64(role), manager, username + QString(""), pwd + QString(""), inactive ? 1 : 0});
    // The highest id is the row just inserted as long as ids grow and nothing else inserts in
    // between.
    return TestSupport::Scalar(QStringLiteral("SELECT MAX(repid) FROM Rep"));
}

void addLead(const QString &lname, qint64 repId)
{
    TestSupport::Exec(QStringLiteral("INSERT INTO Lead (lname, repid) VALUES (?, ?)"), {lname, repId});
}

// Reads one column of one user as text, so numeric columns have to be compared with
// QString::number. The column name is pasted into the SQL because a placeholder can't stand for an
// identifier; pass literals from the test and nothing else.
QString stored(const char *column, qint64 repId)
{
    return TestSupport::Text(QStringLiteral("SELECT %1 FROM Rep WHERE repid = ?").arg(QLatin1String(column)), {repId});
}

// The sign-in check of the login window: the one active user with that name and password.
bool signIn(const QString &user, const QString &password)
{
    Reps reps;
    reps.Load(Reps::SignIn, {user, password});
    if (reps.Count() != 1)
        return false;
    // Item counts from 1. The Rep is copied into the shared current user, since reps goes out of
    // scope on return. A failed sign-in returns before this point and leaves the previous user in
    // place.
    CurrentUser() = *reps.Item(1);
    return true;
}

// The Active folder as the signed-in user's role lists it.
QStringList activeLeads()
{
    // The role decides which leads are loaded. The names are sorted so that the comparisons don't
    // depend on the order in which the folder delivers them.
    QStringList names = TestSupport::FolderLastNames(Leads::FolderActive, CurrentUser().Role());
    names.sort();
    return names;
}

// Drives the window through its child widgets, found by object name, so the tests need no access
// to private members. It holds a reference, so the frmRep must outlive it.
class Form
{
public:
    explicit Form(frmRep &w) : w(w) {}
    template <class T>
    T *get(const char *name) const { return w.findChild<T *>(QLatin1String(name)); }
    QLineEdit *box(const char *name) const { return get<QLineEdit>(name); }
    QComboBox *list(const char *name) const { return get<QComboBox>(name); }
    // click() runs the connected slots before it returns, so results can be checked on the next
    // line. On a disabled button it does nothing.
    void click(const char *name) const { get<QPushButton>(name)->click(); }
    // Picks the user whose list entry is exactly entryText, the first one if two share a name. A
    // failed QVERIFY2 leaves this helper but not the calling test, which runs on with the failure
    // recorded.
    void show(const QString &entryText) const
    {
        auto *users = get<QListWidget>("lstReps");
        const auto found = users->findItems(entryText, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(entryText));
        users->setCurrentItem(found.first());
        // Changing the current item in code doesn't emit itemClicked, so the signal is sent by
        // hand to act as the mouse click would.
        emit users->itemClicked(found.first());
    }
    // Fills a new user's fields as a user would (the list entries by their text).
    void enter(const QString &first, const QString &last, const QString &status, const QString &role,
               const QString &username = QString(), const QString &password = QString()) const
    {
        box("txtFName")->setText(first);
        box("txtLName")->setText(last);
        // findText gives -1 for a text that isn't in the list, and setCurrentIndex(-1) leaves the
        // combo box without a selection. The refusal rows for a missing status or role rely on
        // this.
        list("cboStatus")->setCurrentIndex(list("cboStatus")->findText(status));
        list("cboRole")->setCurrentIndex(list("cboRole")->findText(role));
        box("txtUsername")->setText(username);
        box("txtPWD")->setText(password);
    }
    frmRep &w;
};
} // namespace

// The private slots are the tests. Qt Test runs init and cleanup around every test and every data
// row, so no row sees the records, boxes or signed-in user of the one before.
class TestFrmRep : public QObject
{
    Q_OBJECT
    QList<MessageRequest> m_boxes;
    // The reply given to message boxes. init hands over its address, so a test can still change
    // the reply afterwards by assigning to this member.
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;

private slots:
    void init()
    {
        TestSupport::FreshDatabase();
        m_boxes.clear();
        m_answer = QMessageBox::Yes;
        TestSupport::RecordBoxes(m_boxes, &m_answer);
    }

    void cleanup()
    {
        // Responders may refer to this object or to locals of a test, so none may stay installed
        // once the test is over.
        MessageService::SetResponder({});
        // signIn overwrites the shared current user. Putting back an Administrator keeps one
        // test's sign-in from deciding what the next may see.
        CurrentUser() = Rep();
        CurrentUser().setRole(RoleAdministrator);
    }

    void opening()
    {
        // Four users who separate the rules: Mary is an active Manager, Ina an inactive one, Al an
        // Administrator and Zed a rep under Mary. All four belong in the user list, but only Mary
        // in the manager list.
        const qint64 mary = addRep(QStringLiteral("Mary"), QStringLiteral("Major"), RoleManager);
        addRep(QStringLiteral("Ina"), QStringLiteral("Idle"), RoleManager, 0, QString(), QString(), true);
        addRep(QStringLiteral("Al"), QStringLiteral("Admin"), RoleAdministrator);
        addRep(QStringLiteral("Zed"), QStringLiteral("Rep"), RoleSalesRep, mary);
        frmRep w;
        Form f(w);
        QCOMPARE(w.windowTitle(), QStringLiteral("Users"));
        QStringList users;
        for (int i = 0; i < f.get<QListWidget>("lstReps")->count(); ++i)
            users << f.get<QListWidget>("lstReps")->item(i)->text();
        // The system rep is never listed; inactive users are.
        QCOMPARE(users, (QStringList{"Al Admin", "Ina Idle", "Mary Major", "Zed Rep"}));
        QCOMPARE(f.list("cboManager")->count(), 1);
        QCOMPARE(f.list("cboManager")->itemText(0), QStringLiteral("Mary Major"));
        QCOMPARE(f.list("cboStatus")->currentText(), QStringLiteral("Active"));
        QCOMPARE(f.list("cboRole")->count(), 3);
        // With no user picked yet the fields and their labels are disabled, while Remove stays
        // enabled.
        QVERIFY(!f.box("txtFName")->isEnabled());
        QVERIFY(!f.get<QLabel>("lblPWD")->isEnabled());
        QVERIFY(f.get<QPushButton>("tlbRemove")->isEnabled());
        QCOMPARE(f.box("txtPWD")->echoMode(), QLineEdit::Password);

        // Tab order: the list, the fields, then the buttons from Save to Add.
        QStringList order;
        // The focus chain also runs through widgets that Tab skips, such as labels, so the inner
        // loop moves on until the focus policy includes TabFocus. The policy doesn't depend on the
        // enabled state, so the fields disabled at this point are still counted. The 15 rounds
        // match the 15 expected names, starting with the list itself.
        QWidget *at = f.get<QListWidget>("lstReps");
        for (int i = 0; i < 15; ++i, at = at->nextInFocusChain()) {
            while (!(at->focusPolicy() & Qt::TabFocus))
                at = at->nextInFocusChain();
            order << at->objectName();
        }
        QCOMPARE(order, (QStringList{"lstReps", "txtFName", "txtMI", "txtLName", "cboStatus", "cboRole", "txtEmail",
                                     "txtUsername", "txtPWD", "cboManager", "chkReceivesLeads", "tlbSaveClose",
                                     "tlbSaveAdd", "tlbRemove", "tlbAdd"}));
    }

    // A user of no known role shows none, a manager who is no longer an active Manager
    // shows none, and an Administrator's manager list is disabled.
    void showingAUser()
    {
        // Gus is an inactive Manager, so he is missing from the manager list although Old Timer's
        // record still points to him.
        const qint64 gone = addRep(QStringLiteral("Gus"), QStringLiteral("Gone"), RoleManager, 0, {}, {}, true);
        // Role 0 matches none of the role entries. The stored hash makes the empty password box
        // below a real check: there is something that could have been shown.
        addRep(QStringLiteral("Old"), QStringLiteral("Timer"), 0, gone, QStringLiteral("old"),
               PasswordHash::Hash(QStringLiteral("x")), true);
        addRep(QStringLiteral("Al"), QStringLiteral("Admin"), RoleAdministrator);
        frmRep w;
        Form f(w);
        f.show(QStringLiteral("Old Timer"));
        QCOMPARE(f.box("txtUsername")->text(), QStringLiteral("old"));
        QVERIFY(f.box("txtPWD")->text().isEmpty());
        QCOMPARE(f.list("cboStatus")->currentText(), QStringLiteral("Inactive"));
        QCOMPARE(f.list("cboRole")->currentIndex(), -1);
        QCOMPARE(f.list("cboManager")->currentIndex(), -1);
        QVERIFY(f.list("cboManager")->isEnabled());
        // A record that was already in the table is checked like a new one: without a role it
        // can't be saved.
        f.click("tlbSaveClose");
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Please select a Role"));

        f.show(QStringLiteral("Al Admin"));
        QCOMPARE(f.list("cboRole")->currentText(), QStringLiteral("Administrator"));
        QVERIFY(!f.list("cboManager")->isEnabled());
        // The manager list follows the role chosen on screen at once, before anything is saved.
        f.list("cboRole")->setCurrentIndex(f.list("cboRole")->findText(QStringLiteral("Sales Rep")));
        QVERIFY(f.list("cboManager")->isEnabled());
    }

    // In every row one field is missing and the other three are good, so the message can come from
    // that field alone.
    void refusals_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("text");
        QTest::newRow("no first name") << "" << "Lee" << "Active" << "Sales Rep" << "Please enter a First Name";
        QTest::newRow("no last name") << "Ann" << "" << "Active" << "Sales Rep" << "Please enter a Last Name";
        QTest::newRow("no status") << "Ann" << "Lee" << "" << "Sales Rep" << "Please select a Status";
        QTest::newRow("no role") << "Ann" << "Lee" << "Active" << "" << "Please select a Role";
    }

    void refusals()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, status);
        QFETCH(QString, role);
        QFETCH(QString, text);
        frmRep w;
        // The window has to be visible first, or the isVisible check after the refused save would
        // prove nothing.
        w.show();
        Form f(w);
        f.click("tlbAdd");
        f.enter(first, last, status, role);
        f.click("tlbSaveClose");
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Can NOT save record"));
        QCOMPARE(m_boxes[0].text, text);
        QCOMPARE(m_boxes[0].icon, QMessageBox::Critical);
        QVERIFY(w.isVisible());
        // The system rep is left out of the count, so 0 means that the refused user wasn't
        // written.
        QCOMPARE(TestSupport::Scalar(QStringLiteral("SELECT COUNT(*) FROM Rep WHERE issystem = 0")), 0);
    }

    // The typed password is stored as its hash only, never shown again; an empty box keeps
    // it, a new one replaces it.
    void passwordKeptAsHash()
    {
        const QString first = QStringLiteral("tiger-Pass-77");
        frmRep w;
        Form f(w);
        f.click("tlbAdd");
        // The names stay in small letters because setText never moves the focus, and the case is
        // set on leaving a box. The list entry is therefore looked up as "sam sales" further down.
        f.enter(QStringLiteral("sam"), QStringLiteral("sales"), QStringLiteral("Active"), QStringLiteral("Sales Rep"),
                QStringLiteral("sam"), first);
        f.click("tlbSaveAdd");
        QVERIFY(m_boxes.isEmpty());
        const qint64 sam = TestSupport::Scalar(QStringLiteral("SELECT repid FROM Rep WHERE username = 'sam'"));
        const QString hash = stored("pwd", sam);
        QVERIFY(PasswordHash::IsHashed(hash));
        QVERIFY(!hash.contains(first));
        QVERIFY(PasswordHash::Verify(hash, first));
        // The role's number is stored, not the text of the list entry.
        QCOMPARE(stored("srvrole", sam), QString::number(RoleSalesRep));
        QVERIFY(f.box("txtPWD")->text().isEmpty());

        f.show(QStringLiteral("sam sales"));
        QVERIFY(f.box("txtPWD")->text().isEmpty());
        // Changing another field makes this a real save: the new middle initial must arrive while
        // the stored hash stays the same, character for character.
        f.box("txtMI")->setText(QStringLiteral("Q"));
        f.click("tlbSaveAdd");
        QCOMPARE(stored("pwd", sam), hash);
        QCOMPARE(stored("middle", sam), QStringLiteral("Q"));

        f.show(QStringLiteral("sam sales"));
        f.box("txtPWD")->setText(QStringLiteral("lion-Pass-88"));
        f.click("tlbSaveClose");
        QVERIFY(!w.IsCancelled());
        QVERIFY(PasswordHash::Verify(stored("pwd", sam), QStringLiteral("lion-Pass-88")));
        // The old password must stop working, not merely be joined by the new one.
        QVERIFY(!PasswordHash::Verify(stored("pwd", sam), first));
        QVERIFY(m_boxes.isEmpty());
    }

    // Leaving a box sets its case; names are trimmed when saved.
    void caseAndBlanks()
    {
        frmRep w;
        w.show();
        // Focus changes are dependable only in a window that is on screen, and the case is set
        // when a box loses the focus.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Form f(w);
        f.click("tlbAdd");
        f.enter(QStringLiteral("  mARY ann "), QStringLiteral("o'neil"), QStringLiteral("Active"),
                QStringLiteral("Manager"));
        f.box("txtMI")->setText(QStringLiteral("q"));
        f.box("txtEmail")->setText(QStringLiteral(" Mary@Acme.TEST "));
        // Enters each box and moves on to the user list, which makes the box lose the focus as it
        // would when a user tabs away.
        for (const char *name : {"txtFName", "txtMI", "txtLName", "txtEmail"}) {
            f.box(name)->setFocus();
            f.get<QListWidget>("lstReps")->setFocus();
        }
        // The box keeps its outer blanks, "  Mary Ann ", and the trimming shows up only in the
        // stored value, "Mary Ann".
        QCOMPARE(f.box("txtFName")->text(), QStringLiteral("  Mary Ann "));
        QCOMPARE(f.box("txtMI")->text(), QStringLiteral("Q"));
        QCOMPARE(f.box("txtEmail")->text(), QStringLiteral(" mary@acme.test "));
        f.click("tlbSaveAdd");
        const qint64 id = TestSupport::Scalar(QStringLiteral("SELECT MAX(repid) FROM Rep"));
        QCOMPARE(stored("firstname", id), QStringLiteral("Mary Ann"));
        // Only the first letter of a word is raised: the n after the apostrophe stays small. The
        // apostrophe also has to get through the SQL unharmed.
        QCOMPARE(stored("lastname", id), QStringLiteral("O'neil"));
        QCOMPARE(stored("email", id), QStringLiteral("mary@acme.test"));
        QCOMPARE(f.get<QListWidget>("lstReps")->item(0)->text(), QStringLiteral("Mary Ann O'neil"));
    }

    // Both ways hide the window, but they report differently: Esc leaves IsCancelled false, the
    // close box makes it true.
    void isCancelled_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("Esc") << "esc" << false;
        QTest::newRow("close box") << "close" << true;
    }

    void isCancelled()
    {
        QFETCH(QString, how);
        QFETCH(bool, cancelled);
        addRep(QStringLiteral("Ann"), QStringLiteral("Lee"), RoleSalesRep);
        frmRep w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Form f(w);
        f.show(QStringLiteral("Ann Lee"));
        if (how == QLatin1String("esc")) {
            w.activateWindow();
            f.box("txtFName")->setFocus();
            // The key goes to the text box that has the focus, as in real use, and must still
            // close the window from there.
            QTest::keyClick(f.box("txtFName"), Qt::Key_Escape);
        } else {
            // close() sends the same close event as the close box in the title bar.
            w.close();
        }
        QVERIFY(!w.isVisible());
        QCOMPARE(w.IsCancelled(), cancelled);
    }

    // The new rep signs in with his role and sees his leads only; inactive he is refused;
    // made a Manager with a rep under him, he sees both reps' leads.
    void signInFollowsWhatIsSaved()
    {
        // Olga and her lead are the counter-check: OtherLead must stay hidden from Ned as a Sales
        // Rep and appear once he is her manager.
        const qint64 other = addRep(QStringLiteral("Olga"), QStringLiteral("Other"), RoleSalesRep);
        addLead(QStringLiteral("OtherLead"), other);
        frmRep w;
        Form f(w);
        f.click("tlbAdd");
        f.enter(QStringLiteral("Ned"), QStringLiteral("New"), QStringLiteral("Active"), QStringLiteral("Sales Rep"),
                QStringLiteral("ned"), QStringLiteral("n3d-pw"));
        // This button saves and leaves the window open, so the same window can go on editing Ned
        // while the sign-in check is tried in between.
        f.click("tlbSaveAdd");
        const qint64 ned = TestSupport::Scalar(QStringLiteral("SELECT repid FROM Rep WHERE username = 'ned'"));
        addLead(QStringLiteral("NedLead"), ned);

        // The wrong password is tried first, so the sign-in that follows can't succeed merely
        // because any password is accepted.
        QVERIFY(!signIn(QStringLiteral("ned"), QStringLiteral("wrong")));
        QVERIFY(signIn(QStringLiteral("ned"), QStringLiteral("n3d-pw")));
        QCOMPARE(CurrentUser().Role(), RoleSalesRep);
        QCOMPARE(activeLeads(), QStringList{QStringLiteral("NedLead")});

        f.show(QStringLiteral("Ned New"));
        f.list("cboStatus")->setCurrentIndex(f.list("cboStatus")->findText(QStringLiteral("Inactive")));
        f.click("tlbSaveAdd");
        // Name and password are unchanged since the successful sign-in, so the refusal comes from
        // the inactive status alone.
        QVERIFY(!signIn(QStringLiteral("ned"), QStringLiteral("n3d-pw")));

        // The password box is left empty in this save and the one before, so the last sign-in also
        // shows that the first password survived both.
        f.show(QStringLiteral("Ned New"));
        f.list("cboStatus")->setCurrentIndex(f.list("cboStatus")->findText(QStringLiteral("Active")));
        f.list("cboRole")->setCurrentIndex(f.list("cboRole")->findText(QStringLiteral("Manager")));
        f.click("tlbSaveClose");
        // The manager list is filled when the window opens.
        frmRep again;
        Form g(again);
        // Index 0 means found, at the top: Ned is the first entry of the manager list, which is
        // why index 0 can be picked for Olga below.
        QCOMPARE(g.list("cboManager")->findText(QStringLiteral("Ned New")), 0);
        g.show(QStringLiteral("Olga Other"));
        g.list("cboManager")->setCurrentIndex(0);
        g.click("tlbSaveClose");
        QCOMPARE(stored("manager", other), QString::number(ned));

        // Signs in again because the current user is a copy taken while Ned was still a Sales Rep;
        // the saved role reaches it through a new load.
        QVERIFY(signIn(QStringLiteral("ned"), QStringLiteral("n3d-pw")));
        QCOMPARE(CurrentUser().Role(), RoleManager);
        QCOMPARE(activeLeads(), (QStringList{"NedLead", "OtherLead"}));
        QVERIFY(m_boxes.isEmpty());
    }

    // The first row answers Yes on purpose: a user with a lead must stay even if every box is
    // agreed to. The answer travels as an int and is cast back in the test.
    void remove_data()
    {
        QTest::addColumn<bool>("holdsLead");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("removed");
        QTest::newRow("holds a lead: refused") << true << int(QMessageBox::Yes) << false;
        QTest::newRow("no leads, No") << false << int(QMessageBox::No) << false;
        QTest::newRow("no leads, Yes") << false << int(QMessageBox::Yes) << true;
    }

    void remove()
    {
        QFETCH(bool, holdsLead);
        QFETCH(int, answer);
        QFETCH(bool, removed);
        const qint64 ann = addRep(QStringLiteral("Ann"), QStringLiteral("Lee"), RoleSalesRep);
        addRep(QStringLiteral("Bob"), QStringLiteral("Bay"), RoleSalesRep);
        if (holdsLead)
            addLead(QStringLiteral("Kept"), ann);
        m_answer = QMessageBox::StandardButton(answer);
        frmRep w;
        Form f(w);
        f.show(QStringLiteral("Ann Lee"));
        f.click("tlbRemove");
        // One box in every row: the refusal takes the place of the question and doesn't follow it.
        QCOMPARE(m_boxes.size(), 1);
        if (holdsLead) {
            QCOMPARE(m_boxes[0].title, QStringLiteral("Can NOT remove user"));
            QVERIFY(m_boxes[0].text.contains(QLatin1String("1 lead")));
        } else {
            QCOMPARE(m_boxes[0].title, QStringLiteral("Confirmation"));
            QCOMPARE(m_boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
        }
        // Counts Ann's own row, so the result is 1 while she is there and 0 after the removal.
        QCOMPARE(TestSupport::Scalar(QStringLiteral("SELECT COUNT(*) FROM Rep WHERE repid = ?"), {ann}),
                 removed ? 0 : 1);
        // Bob remains in every row, which shows that no more than the chosen user goes.
        QCOMPARE(f.get<QListWidget>("lstReps")->count(), removed ? 1 : 2);
        // After a removal no user is being edited, so the fields go back to disabled; after a
        // refusal or a No, Ann is still shown.
        QCOMPARE(f.box("txtFName")->isEnabled(), !removed);
    }

    // Sign-in is on while one active Administrator has a user name and a password; a
    // change that ends it asks first, and No leaves everything as it was.
    void signInOffAsksFirst_data()
    {
        // The columns are the change to make, whether a second Administrator can sign in, the
        // reply to the question, whether it is asked at all, and whether sign-in is still on
        // afterwards.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("secondAdmin");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("signInAfter");
        QTest::newRow("set inactive, No") << "inactive" << false << int(QMessageBox::No) << true << true;
        QTest::newRow("set inactive, Yes") << "inactive" << false << int(QMessageBox::Yes) << true << false;
        QTest::newRow("made Manager, Yes") << "manager" << false << int(QMessageBox::Yes) << true << false;
        QTest::newRow("user name cleared, No") << "username" << false << int(QMessageBox::No) << true << true;
        QTest::newRow("removed, No") << "remove" << false << int(QMessageBox::No) << true << true;
        QTest::newRow("removed, Yes") << "remove" << false << int(QMessageBox::Yes) << true << false;
        // In this row and the next the reply would be No, but no question may come up. With Bea
        // able to sign in, Al can be set inactive and sign-in stays on.
        QTest::newRow("another Administrator signs in") << "inactive" << true << int(QMessageBox::No) << false << true;
        QTest::newRow("name changed only") << "name" << false << int(QMessageBox::No) << false << true;
    }

    void signInOffAsksFirst()
    {
        QFETCH(QString, change);
        QFETCH(bool, secondAdmin);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, signInAfter);
        const qint64 al = addRep(QStringLiteral("Al"), QStringLiteral("Admin"), RoleAdministrator, 0,
                                 QStringLiteral("al"), PasswordHash::Hash(QStringLiteral("al-pw")));
        if (secondAdmin)
            addRep(QStringLiteral("Bea"), QStringLiteral("Boss"), RoleAdministrator, 0, QStringLiteral("bea"),
                   PasswordHash::Hash(QStringLiteral("bea-pw")));
        // The starting point must hold, or a row that expects sign-in to end would pass without
        // any change.
        QVERIFY(SignInRequired());
        // Joins the three columns that the rows alter into one text, so a single comparison after
        // a No shows whether any of them was written.
        const QString before = stored("inactive", al) + stored("srvrole", al) + stored("username", al);

        m_answer = QMessageBox::StandardButton(answer);
        frmRep w;
        w.show();
        Form f(w);
        f.show(QStringLiteral("Al Admin"));
        // The question is for this change: a confirmation of the removal comes first.
        int questions = 0;
        if (change == QLatin1String("remove")) {
            m_answer = QMessageBox::Yes;
            questions = 1;
            // Removing brings two boxes, and the fixed reply can't tell them apart. This responder
            // records the box first and then looks at the count: at 1 it is the removal question
            // and gets Yes, after that the reply of the row is given. It replaces the recorder
            // from init, so it has to add to m_boxes itself.
            MessageService::SetResponder([&](const MessageRequest &r) {
                m_boxes << r;
                return m_boxes.size() == 1 ? QMessageBox::Yes : QMessageBox::StandardButton(answer);
            });
            f.click("tlbRemove");
        } else {
            // Index 1 of the status list is Inactive. A user name of two blanks counts as cleared,
            // since names are trimmed, and so ends sign-in. The first name has no part in sign-in,
            // so changing it must pass without a question.
            if (change == QLatin1String("inactive"))
                f.list("cboStatus")->setCurrentIndex(1);
            else if (change == QLatin1String("manager"))
                f.list("cboRole")->setCurrentIndex(f.list("cboRole")->findText(QStringLiteral("Manager")));
            else if (change == QLatin1String("username"))
                f.box("txtUsername")->setText(QStringLiteral("  "));
            else
                f.box("txtFName")->setText(QStringLiteral("Alan"));
            f.click("tlbSaveClose");
        }
        // For "removed, No" this is 1 + 1 = 2 boxes, for "set inactive, No" 0 + 1 = 1, and for
        // "name changed only" 0.
        QCOMPARE(m_boxes.size(), questions + (asked ? 1 : 0));
        if (asked) {
            QCOMPARE(m_boxes.last().title, QStringLiteral("Confirmation"));
            QVERIFY(m_boxes.last().text.contains(QLatin1String("run as Administrator")));
            QCOMPARE(m_boxes.last().buttons, QMessageBox::Yes | QMessageBox::No);
        }
        // Asked again after the change, so it reflects what was really stored and not what the
        // window showed.
        QCOMPARE(SignInRequired(), signInAfter);
        if (asked && answer == QMessageBox::No) {
            QCOMPARE(stored("inactive", al) + stored("srvrole", al) + stored("username", al), before);
            // A save answered with No must leave the window open with the edit still in it. The
            // removal rows are exempt, so nothing is checked about the window for them.
            QVERIFY(w.isVisible() || change == QLatin1String("remove"));
        }
    }
};

// The class with Q_OBJECT is defined in this source file, not in a header, so the generated moc
// code has to be included below it.
TW_TEST_MAIN_GUI(TestFrmRep)
#include "tst_frmrep.moc"
