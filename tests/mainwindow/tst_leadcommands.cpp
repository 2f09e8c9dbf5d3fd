// The commands on the leads selected in the main window's grid, run from their menu
// entries: Forward to Sales Rep against the SMTP sink (boxes, queue rows, what was sent),
// mark and unmark, archive, delete; and the Outbox pane that lists the lead queue.

#include "jobrunner.h"
#include "dialoganswer.h"
#include "currentuser.h"
#include "frmimporttext.h"
#include "frmmodify.h"
#include "installsettings.h"
#include "leadfixture.h"
#include "leadgrid.h"
#include "leadgridmodel.h"
#include "mailmessage.h"
#include "mailutil.h"
#include "messageservice.h"
#include "outboxmodel.h"
#include "roles.h"
#include "sdimain.h"
#include "testsupport.h"
#include "windowsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeView>
#include <QtTest>

using namespace LeadFixture;

namespace {
// The owner's address lies outside commands.example, so mail that goes to it is dropped by
// sentSince() and does not disturb the recipient lists the tests compare.
const QString kOwner = QStringLiteral("owner@us.example");
const QString kRita = QStringLiteral("rita@commands.example");   // does not run the program
const QString kTom = QStringLiteral("tom@commands.example");     // runs the program
// Outside commands.example too. The tests expect the mail server to refuse this recipient, so a
// lead for it stays in the queue with a reason.
const QString kRefused = QStringLiteral("gone@refused.invalid");

// A snapshot of the names in the sink. Take it just before the command under test and hand it to
// sentSince(), which then reports what came after it.
QStringList sinkFiles()
{
    return TestSupport::SinkNames();
}

// One mail as the tests compare it, with subject and body already decoded from the raw message, so
// a check can use plain text such as "trackingid: ".
struct Sent
{
    QString to;
    QString subject;
    QString body;
};

// What the sink got since `before` for this test's recipients, in arrival order.
QList<Sent> sentSince(const QStringList &before)
{
    QList<Sent> out;
    for (const TestSupport::SinkMessage &stored : TestSupport::SinkSince(before)) {
        // value(0) gives an empty string for a message without recipients. That fails the suffix
        // test below and the message is skipped, where at(0) would stop the program.
        const QString to = stored.to.value(0);
        if (!to.endsWith(QLatin1String("@commands.example")))
            continue;
        const MailMessage m = MailMessage::Parse(stored.raw);
        out << Sent{to, m.Subject(), m.TextBody()};
    }
    return out;
}

// The addresses in sorted order, so a test does not depend on which mail arrived first. Duplicates
// stay: tom, rita, tom becomes rita, tom, tom, and a lead mailed twice shows as one entry too
// many. Expected lists must be written in sorted order as well.
QStringList recipients(const QList<Sent> &sent)
{
    QStringList to;
    for (const Sent &s : sent)
        to << s.to;
    to.sort();
    return to;
}

} // namespace

// Drives the real main window against a fresh database for each test. A test adds leads, opens the
// window, selects rows by last name and triggers a menu entry. It then compares four traces: the
// message boxes, the queue rows, the lead notes and the mail in the sink. Message boxes are
// answered from m_answer and recorded in m_boxes, so no test waits for a user.
class TestLeadCommands : public QObject
{
    Q_OBJECT
    QList<MessageRequest> m_boxes;
    // Its address goes to RecordBoxes() in init(), so a test changes the reply to later boxes by
    // assigning here before it triggers the command. One value answers every box until it is
    // changed.
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;
    // Holds the function that fills in the next dialog of a given type. It must be set before the
    // entry that opens the dialog is triggered, because the dialog comes up during that call.
    DialogAnswer m_dialog;
    // Rep ids, filled by init() after the database is made anew; they are not valid from one test
    // to the next.
    qint64 m_rita = 0, m_tom = 0, m_nomail = 0;

    // Signs in before the window is built, since the role decides which entries are enabled (see
    // roleEntries). Leads a test wants in the grid are added before this call; one added later
    // needs a click on a folder before it can be selected, as forwardEndToEndWithTheOutbox does
    // with "Dog".
    std::unique_ptr<SDIMain> openWindow()
    {
        signIn(RoleAdministrator, m_rita);
        auto w = std::make_unique<SDIMain>();
        w->Load();
        return w;
    }

    // Selects the grid rows of these last names.
    static void select(SDIMain &w, const QStringList &names)
    {
        // The old selection is cleared first, so an empty list of names leaves nothing selected.
        // The "no selection" case of forwardToSalesRep relies on this.
        QTreeView *view = w.Grid()->View();
        view->clearSelection();
        QAbstractItemModel *model = view->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex index = model->index(r, LeadGridModel::ColLastName);
            // The index is one cell; the Rows flag widens it to the whole row, which is how a
            // user's click selects a lead.
            if (names.contains(index.data().toString()))
                view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // Catches a name the grid does not show, and two leads that share a last name. With
        // {"Ant", "Bee"} the grid must report exactly 2 ids. A failed check returns from this
        // helper but not from its caller: the test is marked failed and still runs on.
        QCOMPARE(w.Grid()->SelectedLeadIds().size(), names.size());
    }

    // Runs a grid entry to its end: when this returns, the job it started has stopped and the
    // database, the boxes and the sink can be compared. Use it for entries of the grid; actions of
    // the window itself are triggered by hand and followed by WaitForStop().
    static void trigger(SDIMain &w, const char *action)
    {
        QAction *a = w.Grid()->Action(QString::fromLatin1(action));
        // A disabled entry may ignore trigger(), and the test would then compare unchanged data.
        // Checking first puts the name of the entry in the failure message.
        QVERIFY2(a && a->isEnabled(), action);
        a->trigger();
        // The sends run as a job; the test reads what it left.
        JobRunner::Instance().WaitForStop();
    }

    // Chooses a folder by its caption. It also serves to refresh: the grid and the Outbox list are
    // read again when their folder is chosen, even if it is the current one.
    static void clickNavigation(SDIMain &w, const QString &caption)
    {
        auto *nav = w.findChild<QListWidget *>(QStringLiteral("suiNav"));
        const auto found = nav->findItems(caption, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        // Emits the list's signal directly instead of faking a mouse click, so the item need not
        // be on screen. The list's own current row is not moved by this.
        emit nav->itemClicked(found.first());
    }

    // The model behind the Outbox table. The pointer may be kept over later clicks on Outbox:
    // outboxPane reads the new rows through the one it fetched at the start.
    static QAbstractItemModel *outbox(SDIMain &w)
    {
        return w.findChild<QTableView *>(QStringLiteral("sgOB"))->model();
    }

    static QString paneTitle(SDIMain &w)
    {
        return w.findChild<QLabel *>(QStringLiteral("lblLeadsTitle0"))->text();
    }

    // Text and title of the newest box, in the order the tests write them. With no box recorded it
    // returns an empty list, so the comparison fails cleanly where last() on an empty list would
    // stop the program.
    QStringList lastBox() const
    {
        if (m_boxes.isEmpty())
            return {};
        return {m_boxes.last().text, m_boxes.last().title};
    }

private slots:
    void init()
    {
        // Comes first, so that without the mail server the test is skipped before any database is
        // made.
        if (TestSupport::MailFixture(QStringLiteral("servers/smtp")).isEmpty())
            QSKIP("the mail fixture is not running");
        // The settings and reps below are written to this database, so it has to exist before
        // them.
        TestSupport::FreshDatabase();
        InstallSettings::setAppType(InstallSettings::AppKind::Manager);
        m_boxes.clear();
        m_answer = QMessageBox::Yes;
        // From here on each message box is appended to m_boxes and answered with the current
        // m_answer. Both were reset just above, so nothing carries over from the test before.
        TestSupport::RecordBoxes(m_boxes, &m_answer);
        setSettings(QStringLiteral("11111111111111111111111111111111"), 2, kOwner);
        // Points the program at the local sink; the fixture's text supplies the port.
        // forwardAgainWhileTheServerIsDown overwrites this value and later puts the same one back.
        exec(QStringLiteral("UPDATE GeneralInfo SET usersmtpserver = ?"),
             {QStringLiteral("127.0.0.1:") + TestSupport::MailFixture(QStringLiteral("servers/smtp"))});
        m_rita = addRep(QStringLiteral("Rita"), QStringLiteral("Rep"), RoleSalesRep, 0, kRita);
        m_tom = addRep(QStringLiteral("Tom"), QStringLiteral("Tee"), RoleSalesRep, 0, kTom);
        // This flag is what sets Tom apart from Rita: his mail has the machine layout that starts
        // with "trackingid: ", hers the labelled one.
        exec(QStringLiteral("UPDATE Rep SET hastw = 1 WHERE repid = ?"), {m_tom});
        // Nora's address is a single space, not an empty string. It covers the case where a column
        // has content but still gives no address to send to.
        m_nomail = addRep(QStringLiteral("Nora"), QStringLiteral("Nomail"), RoleSalesRep, 0, QStringLiteral(" "));
    }

    // Removes the message responder and restores the role. roleEntries ends with a Manager signed
    // in, and outboxDates signs nobody in, so a role left behind would reach into the next test.
    void cleanup()
    {
        MessageService::SetResponder({});
        CurrentUser().setRole(RoleAdministrator);
    }

    void forwardToSalesRep_data()
    {
        QTest::addColumn<QStringList>("leads");     // last name ":" rep (rita, tom, nomail, system, gone)
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("waiting");   // leads that already wait in the queue for their rep
        QTest::addColumn<QStringList>("box");       // text, title
        QTest::addColumn<QStringList>("queued");    // recipients left in the queue
        QTest::addColumn<QStringList>("sent");      // recipients the sink got

        // The wording follows the number of leads selected, not the number that failed: one
        // selected lead gives "This Lead", two or more give "At least one Lead" even if a single
        // one failed.
        const QString one = QStringLiteral("This Lead could NOT be sent because either invalid Sales Rep OR email address");
        const QString some = QStringLiteral("At least one Lead could NOT be sent because either invalid Sales Rep OR email address");
        // A lead nobody holds yet: the box says to assign it first.
        QTest::newRow("system rep's lead")
            << QStringList{"Sys:system"} << QStringList{"Sys"} << QStringList()
            << QStringList{one + "\r\n\r\nThis lead is not assigned to a Sales Rep. Assign it first (Assign), then forward it.",
                           "Tarnwick"}
            << QStringList() << QStringList();
        // One failing lead holds back the send for the whole command. Ant is good and is put in
        // the queue, but stays there: the queue holds Rita's address and the sink gets nothing.
        QTest::newRow("one of two leads unassigned")
            << QStringList{"Sys:system", "Ant:rita"} << QStringList{"Sys", "Ant"} << QStringList()
            << QStringList{some + "\r\n\r\nOne of the selected leads is not assigned to a Sales Rep. Assign it first (Assign), then forward it.",
                           "Tarnwick"}
            << QStringList{kRita} << QStringList();
        // Nora is a real rep, so the box lacks the advice to assign the lead first. Ant and Cow
        // are queued on either side of the failure, which shows that the loop over the leads goes
        // on after it.
        QTest::newRow("three leads, one rep without e-mail")
            << QStringList{"Ant:rita", "Bee:nomail", "Cow:rita"} << QStringList{"Ant", "Bee", "Cow"} << QStringList()
            << QStringList{some, "Tarnwick"} << QStringList{kRita, kRita} << QStringList();
        // With nothing selected the command queues nothing and sends what waits. Ant's row was put
        // there by the test, so the sink gets one mail and the queue ends empty.
        QTest::newRow("no selection: the waiting queue goes")
            << QStringList{"Ant:rita"} << QStringList() << QStringList{"Ant"}
            << QStringList{"Leads placed into Outbox for submission", "Leads Sent"} << QStringList() << QStringList{kRita};
        // A lead that waits for its rep is not queued again: the rep gets it once.
        QTest::newRow("a lead that waits already")
            << QStringList{"Ant:rita"} << QStringList{"Ant"} << QStringList{"Ant"}
            << QStringList{"This Lead already waits in the Outbox for its Sales Rep; it was not placed there again.",
                           "Tarnwick"}
            << QStringList() << QStringList{kRita};
        // Both leads go out, though only Tea is new in the queue. The hint about Ant is appended
        // to the success text, and the title stays the one for success.
        QTest::newRow("one of two waits already")
            << QStringList{"Ant:rita", "Tea:tom"} << QStringList{"Ant", "Tea"} << QStringList{"Ant"}
            << QStringList{"Leads placed into Outbox for submission\r\n\r\nOne of the selected leads already waits "
                           "in the Outbox for its Sales Rep; it was not placed there again.",
                           "Leads Sent"}
            << QStringList() << QStringList{kRita, kTom};
        // The failure wins over the hint: the title is the one for failure and no send starts.
        // Ant's old row is neither doubled nor removed.
        QTest::newRow("waiting, with a failure")
            << QStringList{"Ant:rita", "Bee:nomail"} << QStringList{"Ant", "Bee"} << QStringList{"Ant"}
            << QStringList{some + "\r\n\r\nOne of the selected leads already waits in the Outbox for its Sales Rep; "
                                  "it was not placed there again.",
                           "Tarnwick"}
            << QStringList{kRita} << QStringList();
        // One lead gives the singular in both text and title.
        QTest::newRow("a rep who runs the program")
            << QStringList{"Tea:tom"} << QStringList{"Tea"} << QStringList()
            << QStringList{"Lead placed into Outbox for submission", "Lead Sent"} << QStringList() << QStringList{kTom};
        // Rows gone between the selection and the command: the command goes on.
        QTest::newRow("a rep row gone") << QStringList{"Orphan:doomed", "Ant:rita"} << QStringList{"Orphan", "Ant"} << QStringList()
                                        << QStringList{some, "Tarnwick"} << QStringList{kRita} << QStringList();
        // Here the lead itself is deleted after it was selected. The selection still holds its id,
        // which counts as a failure, so Ant is queued but not sent.
        QTest::newRow("a lead row gone") << QStringList{"Doomed:rita", "Ant:rita"} << QStringList{"Doomed", "Ant"} << QStringList()
                                         << QStringList{some, "Tarnwick"} << QStringList{kRita} << QStringList();
    }

    // Builds one data row's leads, selects them, pulls some rows away and forwards. Then it
    // compares the box, the remaining queue, the sink and the notes, which must all agree on what
    // happened.
    void forwardToSalesRep()
    {
        QFETCH(QStringList, leads);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, waiting);
        QFETCH(QStringList, box);
        QFETCH(QStringList, queued);
        QFETCH(QStringList, sent);

        // Dora gets a valid address on purpose. When her row is deleted below, the failure of the
        // "Orphan" lead can come only from the missing rep, not from a bad address.
        const qint64 doomed = addRep(QStringLiteral("Dora"), QStringLiteral("Doomed"), RoleSalesRep, 0, kRita);
        // Translates the names used in the data rows to ids. The system rep is repid 1; a lead
        // held by it counts as not assigned.
        const QHash<QString, qint64> reps{{"rita", m_rita}, {"tom", m_tom}, {"nomail", m_nomail}, {"system", 1}, {"doomed", doomed}};
        for (const QString &l : leads) {
            const QStringList parts = l.split(QLatin1Char(':'));
            const qint64 id = addLead(parts.at(0), reps.value(parts.at(1)), {{"fname", "Zoë"}});
            // The waiting row is written directly to the queue and always for Rita, so `waiting`
            // may name only leads of hers. No "Lead queued" note is written here, which the note
            // count at the end allows for.
            if (waiting.contains(parts.at(0)))
                exec(QStringLiteral("INSERT INTO OutboundLeadQueue (leadid, recipientsemail, repid) VALUES (?, ?, ?)"),
                     {id, kRita, m_rita});
        }
        auto w = openWindow();
        select(*w, selected);
        // These deletes must follow select(). Done earlier, the doomed lead would not be in the
        // grid and select() would fail. In data rows without such leads only the unused rep Dora
        // goes.
        exec(QStringLiteral("DELETE FROM Rep WHERE repid = ?"), {doomed});
        exec(QStringLiteral("DELETE FROM Lead WHERE lname = 'Doomed'"));
        const QStringList before = sinkFiles();

        trigger(*w, "mnuSendOnly");

        // Exactly one box also shows that no second one about a failed send appeared.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(lastBox(), box);
        QCOMPARE(m_boxes.last().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // Read without an order and sorted here, so the `queued` lists in the data rows have to be
        // sorted too.
        QStringList left = TestSupport::Column(QStringLiteral("SELECT recipientsemail FROM OutboundLeadQueue"));
        left.sort();
        QCOMPARE(left, queued);
        const QList<Sent> got = sentSince(before);
        QCOMPARE(recipients(got), sent);
        for (const Sent &s : got) {
            QCOMPARE(s.subject, QStringLiteral("** New Lead ** Auto-generated from Tarnwick"));
            // The machine layout for a rep who runs the program, the labelled one otherwise.
            QCOMPARE(s.body.startsWith(QLatin1String("trackingid: ")), s.to == kTom);
        }
        // Each mail that left has one note. Leads that stay in the queue have none of these.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM LeadNotes WHERE notes LIKE 'Lead sent to %'")), qint64(sent.size()));
        // Each lead queued now has its note; one that waited already has none.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM LeadNotes WHERE notes LIKE 'Lead queued for %'")),
                 qint64(sent.size() + queued.size() - waiting.size()));
        // The wait cursor must be gone in the failing cases as well as in the good ones.
        QVERIFY(!QApplication::overrideCursor());
    }

    // An Administrator forwards three leads, then a lead whose rep's address is refused: the
    // Outbox lists what did not go, with its attempts, and each later forward tries again.
    void forwardEndToEndWithTheOutbox()
    {
        const qint64 a = addLead(QStringLiteral("Ant"), m_tom);
        const qint64 b = addLead(QStringLiteral("Bee"), m_tom);
        const qint64 c = addLead(QStringLiteral("Cow"), m_tom);
        auto w = openWindow();
        select(*w, {"Ant", "Bee", "Cow"});
        QStringList before = sinkFiles();
        trigger(*w, "mnuSendOnly");
        QCOMPARE(lastBox(), (QStringList{"Leads placed into Outbox for submission", "Leads Sent"}));
        const QList<Sent> got = sentSince(before);
        QCOMPARE(recipients(got), (QStringList{kTom, kTom, kTom}));
        for (const Sent &s : got)
            QVERIFY(s.body.startsWith(QLatin1String("trackingid: ")));
        // Ordered by note id, so this also proves that the queue note was written before the sent
        // note.
        for (const qint64 id : {a, b, c})
            QCOMPARE(TestSupport::Column(QStringLiteral("SELECT notes FROM LeadNotes WHERE leadid = ? ORDER BY leadnoteid"),
                                         {id}),
                     (QStringList{QStringLiteral("Lead queued for ") + kTom, QStringLiteral("Lead sent to ") + kTom}));
        clickNavigation(*w, QStringLiteral("Outbox"));
        QCOMPARE(w->CurrentFolder(), 2);
        QCOMPARE(w->ContentTitle(), QStringLiteral("Outbox"));
        // The pane is a page of a stack. The title and folder number could be right while the
        // wrong page shows, so the page is checked by name.
        QCOMPARE(w->findChild<QStackedWidget *>(QStringLiteral("asLeadsStack0"))->currentWidget()->objectName(),
                 QStringLiteral("picOutbox"));
        QCOMPARE(paneTitle(*w), QStringLiteral("0 item(s)"));
        QCOMPARE(outbox(*w)->rowCount(), 0);

        // A refused recipient stays with the server's reason.
        exec(QStringLiteral("UPDATE Rep SET email = ? WHERE repid = ?"), {kRefused, m_rita});
        // Added while the window is open, so Active is clicked next to bring it into the grid. Its
        // rep's address was changed in the database, and the forward has to read the new one.
        addLead(QStringLiteral("Dog"), m_rita, {{"fname", "Dan"}});
        clickNavigation(*w, QStringLiteral("Active"));
        select(*w, {"Dog"});
        // The failed send is reported at once; No to its offer of the mail log.
        m_answer = QMessageBox::No;
        trigger(*w, "mnuSendOnly");
        // Two boxes come from this command: first the one about queuing, then the one about the
        // failed send. That is why the first is read one before the last.
        QCOMPARE(m_boxes.at(m_boxes.size() - 2).text, QStringLiteral("Lead placed into Outbox for submission"));
        QCOMPARE(m_boxes.last().title, QStringLiteral("Forward to Sales Rep"));
        QVERIFY2(m_boxes.last().text.contains(QLatin1String("recipient")), qPrintable(m_boxes.last().text));
        QVERIFY(m_boxes.last().text.contains(QLatin1String("goes with the next send")));
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("sb1Panel6"))->text(), QStringLiteral("Error/Warning"));
        clickNavigation(*w, QStringLiteral("Outbox"));
        QCOMPARE(paneTitle(*w), QStringLiteral("1 item(s)"));
        QAbstractItemModel *m = outbox(*w);
        QCOMPARE(m->rowCount(), 1);
        // The Outbox joins last name and first name, in that order.
        QCOMPARE(m->index(0, OutboxModel::ColName).data().toString(), QStringLiteral("Dog Dan"));
        QCOMPARE(m->index(0, OutboxModel::ColAttempts).data().toString(), QStringLiteral("1"));
        QCOMPARE(m->index(0, OutboxModel::ColSentTo).data().toString(), kRefused);
        QVERIFY(m->index(0, OutboxModel::ColStatus).data().toString().contains(QLatin1String("recipient")));
        // This column carries its flag in the user role. 1 means the last attempt is a valid
        // moment; see outboxDates for the values that give 0.
        QCOMPARE(m->index(0, OutboxModel::ColSubmitted).data(Qt::UserRole).toInt(), 1);
        QVERIFY(!m->index(0, OutboxModel::ColLastAttempt).data().toString().isEmpty());

        clickNavigation(*w, QStringLiteral("Active"));
        // With no selection the command retries the waiting row instead of reporting Dog as
        // already queued. The same row then counts 2 attempts.
        w->Grid()->View()->clearSelection();
        trigger(*w, "mnuSendOnly");
        QCOMPARE(m_boxes.at(m_boxes.size() - 2).title, QStringLiteral("Leads Sent"));
        QCOMPARE(m_boxes.last().title, QStringLiteral("Forward to Sales Rep"));
        clickNavigation(*w, QStringLiteral("Outbox"));
        QCOMPARE(outbox(*w)->index(0, OutboxModel::ColAttempts).data().toString(), QStringLiteral("2"));
    }

    // The server is down: each Forward of the same lead tells that it waits already, the
    // queue keeps one row for it, and when the server is back the rep gets the lead once.
    void forwardAgainWhileTheServerIsDown()
    {
        const qint64 ant = addLead(QStringLiteral("Ant"), m_rita);
        quint16 closedPort = 0;
        {
            // Finds a port with nobody listening: the system assigns a free one, and leaving this
            // block closes the socket again. A connection to it is then refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        exec(QStringLiteral("UPDATE GeneralInfo SET usersmtpserver = ?"),
             {QStringLiteral("127.0.0.1:") + QString::number(closedPort)});
        auto w = openWindow();
        m_answer = QMessageBox::No;   // to the offer of the mail log
        // The first round queues the lead; the next two find it waiting. Each round still starts a
        // send, which fails and counts one attempt. The boxes are cleared each time so that
        // first() and last() belong to the round at hand.
        for (int i = 0; i < 3; ++i) {
            select(*w, {"Ant"});
            m_boxes.clear();
            trigger(*w, "mnuSendOnly");
            QCOMPARE(m_boxes.size(), 2);
            QCOMPARE(m_boxes.first().text, i == 0 ? QStringLiteral("Lead placed into Outbox for submission")
                                                  : QStringLiteral("This Lead already waits in the Outbox for its "
                                                                   "Sales Rep; it was not placed there again."));
            QCOMPARE(m_boxes.last().title, QStringLiteral("Forward to Sales Rep"));
            QVERIFY(m_boxes.last().text.contains(QLatin1String("waits in its queue")));
        }
        // A list with one entry checks two things: the queue kept a single row, and that row was
        // tried 3 times, once for each round.
        QCOMPARE(TestSupport::Column(QStringLiteral("SELECT attempts FROM OutboundLeadQueue")), QStringList{"3"});

        // Changed with the window still open: the next send must read the server address again,
        // not keep the one from when the window was built.
        exec(QStringLiteral("UPDATE GeneralInfo SET usersmtpserver = ?"),
             {QStringLiteral("127.0.0.1:") + TestSupport::MailFixture(QStringLiteral("servers/smtp"))});
        const QStringList before = sinkFiles();
        w->Grid()->View()->clearSelection();
        trigger(*w, "mnuSendOnly");
        QCOMPARE(recipients(sentSince(before)), QStringList{kRita});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM OutboundLeadQueue")), qint64(0));
        // Three forwards and three failed attempts leave no trace here: one note for the queuing,
        // one for the mail that finally went.
        QCOMPARE(TestSupport::Column(QStringLiteral("SELECT notes FROM LeadNotes WHERE leadid = ? ORDER BY leadnoteid"),
                                     {ant}),
                 (QStringList{QStringLiteral("Lead queued for ") + kRita, QStringLiteral("Lead sent to ") + kRita}));
    }

    // The text import's "Assign and Send" question answered Yes: the leads a rule gives to
    // a rep are queued for him, the end message says so, and the main window sends them.
    // No assigns them and sends nothing.
    void textImportAssignAndSend_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("Yes") << true << QStringList{kRita, kRita};
        QTest::newRow("No") << false << QStringList();
    }

    void textImportAssignAndSend()
    {
        QFETCH(bool, yes);
        QFETCH(QStringList, sent);
        // Sets up a rule that matches leads whose Origin equals 'Text Import', which the imported
        // leads are expected to have. The rep is tied to it through MAX(autoassignid), the rule
        // just inserted, so the order of the two inserts matters.
        exec(QStringLiteral("UPDATE GeneralInfo SET autoassign = 2"));
        exec(QStringLiteral("INSERT INTO AutoAssignments (description, columnvalue, columnname, tablename, operator) "
                            "VALUES ('Imports', 'Text Import', 'Origin', 'Lead', 'Equals')"));
        exec(QStringLiteral("INSERT INTO Autoreps (autoassignid, repid) VALUES ((SELECT MAX(autoassignid) FROM "
                            "AutoAssignments), ?)"),
             {m_rita});
        // Removes the folder with its file when it is destroyed. It is declared at function level
        // so that the file lives until the import has ended.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fair.csv"));
        {
            // The inner block closes the file, and so writes it out, before the dialog reads it.
            // The first line holds the headings; the other two become the 2 leads counted below.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("first,last\nann,lee\nbo,bix\n");
        }
        auto w = openWindow();
        m_answer = yes ? QMessageBox::Yes : QMessageBox::No;
        // Walks through the import dialog page by page: two pages with their defaults, then file,
        // description and campaign, then the column choice. Each click leads to the page the next
        // lines need, so the order is fixed.
        m_dialog.Next<frmImportText>([path](frmImportText *dlg) {
            const auto click = [dlg](const char *name) {
                dlg->findChild<QPushButton *>(QString::fromLatin1(name))->click();
            };
            click("cmdNext");
            click("cmdNext");
            dlg->OpenTextFile(path);
            dlg->findChild<QLineEdit *>(QStringLiteral("txtDesc"))->setText(QStringLiteral("Fair"));
            dlg->findChild<QComboBox *>(QStringLiteral("cboCamp"))->setCurrentText(QStringLiteral("-Unknown-"));
            click("cmdNext");
            auto *grid = dlg->findChild<QTableWidget *>(QStringLiteral("SGGrid1"));
            // Each row of the grid has its own list of the file's headings in column 0. Rows 0 and
            // 1 are tied to the headings "first" and "last" from the file's first line.
            qobject_cast<QComboBox *>(grid->cellWidget(0, 0))->setCurrentText(QStringLiteral("first"));
            qobject_cast<QComboBox *>(grid->cellWidget(1, 0))->setCurrentText(QStringLiteral("last"));
            click("cmdFinish");
        });
        const QStringList before = sinkFiles();
        QAction *entry = w->findChild<QAction *>(QStringLiteral("mnuText"));
        QVERIFY(entry && entry->isEnabled());
        entry->trigger();
        JobRunner::Instance().WaitForStop();
        // Proves that the dialog really opened and was filled in. Without it, a dialog that failed
        // to appear would show up only as puzzling counts below.
        QVERIFY(m_dialog.Answered());

        // The rule assigns both leads whatever the answer; the answer decides only about sending.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Lead WHERE repid = ?"), {m_rita}), qint64(2));
        QCOMPARE(m_boxes.first().text,
                 QStringLiteral("If you have Lead Assignmnents set, would you like to send these leads to sales reps?"));
        // The end message comes last, after the question. It names the number queued only after
        // Yes.
        QCOMPARE(m_boxes.last().text,
                 yes ? QStringLiteral("Leads Imported Successfully\r\n\r\n2 Leads placed into Outbox for submission")
                     : QStringLiteral("Leads Imported Successfully"));
        QCOMPARE(recipients(sentSince(before)), sent);
        // Empty in both cases for different reasons: after Yes the rows were sent, after No none
        // were made.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM OutboundLeadQueue")), qint64(0));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM LeadNotes WHERE notes = ?"), {QStringLiteral("Lead sent to ") + kRita}),
                 qint64(sent.size()));
    }

    // Assign and Send: the picked rep gets the selected leads, and they go to him.
    void assignAndSend_data()
    {
        QTest::addColumn<QString>("answer");   // empty: cancelled
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("picked") << "Tom Tee" << QStringList{kTom, kTom};
        QTest::newRow("cancelled") << "" << QStringList();
    }

    void assignAndSend()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, sent);
        // All three leads start with Rita, and Cow is not selected. Afterwards Tom must hold 2
        // leads, not 3, which shows that only the selection moved.
        addLead(QStringLiteral("Ant"), m_rita);
        addLead(QStringLiteral("Bee"), m_rita);
        addLead(QStringLiteral("Cow"), m_rita);
        auto w = openWindow();
        select(*w, {"Ant", "Bee"});
        // Picks the rep whose full name equals the answer. A name the list lacks is cancelled like
        // an empty answer, so the dialog closes in any case and the test fails on its comparison
        // instead of hanging.
        m_dialog.Next<frmModify>([answer](frmModify *dlg) {
            const auto items = dlg->lstMod()->findItems(answer, Qt::MatchExactly);
            if (answer.isEmpty() || items.isEmpty()) {
                dlg->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
                return;
            }
            dlg->lstMod()->setCurrentItem(items.first());
            dlg->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
        });
        const QStringList before = sinkFiles();
        // The entry is designed hidden (and Qt disables a hidden action); shown, it works.
        QAction *entry = w->Grid()->Action(QStringLiteral("mnuAssignSend"));
        QVERIFY(!entry->isVisible() && !entry->isEnabled());
        // Showing the action also enables it again, because it was disabled merely by being
        // hidden. trigger() would otherwise stop at its check for an enabled entry.
        entry->setVisible(true);
        trigger(*w, "mnuAssignSend");

        QCOMPARE(recipients(sentSince(before)), sent);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Lead WHERE repid = ?"), {m_tom}), qint64(sent.size()));
        // Cancelling the choice of a rep is silent: no lead moves, nothing is queued and no box
        // appears.
        if (sent.isEmpty())
            QVERIFY(m_boxes.isEmpty());
        else
            QCOMPARE(lastBox(), (QStringList{"Leads placed into Outbox for submission", "Leads Sent"}));
    }

    void outboxPane()
    {
        const qint64 a = addLead(QStringLiteral("Ant"), m_rita, {{"fname", "Ann"}});
        // Two queue rows for the same lead, with different recipients. The list and its title
        // count rows of the queue, so they must show 2 although there is one lead.
        exec(QStringLiteral("INSERT INTO OutboundLeadQueue (leadid, recipientsemail, origdate, lastsubmission, attempts, status) "
                            "VALUES (?, ?, '2024-05-01 09:00:00', '2024-05-01 09:00:00', 0, ''), "
                            "(?, ?, '2024-05-01 09:00:00', '2024-05-02 10:00:00', 3, 'Recipient refused')"),
             {a, kRita, a, kRefused});
        auto w = openWindow();
        clickNavigation(*w, QStringLiteral("Outbox"));
        QAbstractItemModel *m = outbox(*w);
        QCOMPARE(paneTitle(*w), QStringLiteral("2 item(s)"));
        QStringList shown;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            // Starts at the name and leaves out the column before it, which has no heading and
            // whose flag outboxDates checks.
            for (int c = OutboxModel::ColName; c < OutboxModel::ColumnCount; ++c)
                cells << m->index(r, c).data().toString();
            shown << cells.join(QLatin1Char('|'));
        }
        // The order of the rows is not part of this test. The first expected line ends in a bar
        // because its status is empty.
        shown.sort();
        QCOMPARE(shown, (QStringList{"Ant Ann|2024-05-01 09:00:00|2024-05-01 09:00:00|0|rita@commands.example|",
                                     "Ant Ann|2024-05-01 09:00:00|2024-05-02 10:00:00|3|gone@refused.invalid|Recipient refused"}));
        QStringList headings;
        for (int c = 0; c < OutboxModel::ColumnCount; ++c)
            headings << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headings, (QStringList{"", "Name", "Sent", "Last Attempt", "Attempts", "Sent To", "Status"}));
        QVERIFY(w->findChild<QTableView *>(QStringLiteral("sgOB"))->editTriggers() == QAbstractItemView::NoEditTriggers);

        // The list is what the queue held when the key was last chosen.
        exec(QStringLiteral("DELETE FROM Lead WHERE leadid = ?"), {a});
        // The database has changed but the model has not: still 2 rows. Choosing Outbox again
        // reads the queue, and both rows of the deleted lead leave the list.
        QCOMPARE(m->rowCount(), 2);
        clickNavigation(*w, QStringLiteral("Outbox"));
        QCOMPARE(m->rowCount(), 0);
        QCOMPARE(paneTitle(*w), QStringLiteral("0 item(s)"));
    }

    // A date in the stored form shows as read; any other form as the records read it, and
    // text that is no date as it stands. A last attempt that is a moment marks the row
    // submitted.
    void outboxDates_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("submitted");
        QTest::newRow("stored form") << QVariant(QStringLiteral("2024-05-02 10:00:00")) << "2024-05-02 10:00:00" << true;
        QTest::newRow("ISO form") << QVariant(QStringLiteral("2024-05-02T10:00:00")) << "2024-05-02 10:00:00" << true;
        // A day without a time is read as midnight, and counts as a moment, so the row is marked
        // submitted.
        QTest::newRow("a day") << QVariant(QStringLiteral("2024-05-02")) << "2024-05-02 00:00:00" << true;
        QTest::newRow("empty") << QVariant(QString()) << QString() << false;
        QTest::newRow("no date") << QVariant(QStringLiteral("soon")) << "soon" << false;
        // Has the shape of the stored form but month 13. It must be shown unchanged and not be
        // taken for a date because of its shape, so the flag stays 0.
        QTest::newRow("no such month") << QVariant(QStringLiteral("2024-13-02 10:00:00")) << "2024-13-02 10:00:00"
                                       << false;
    }

    void outboxDates()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QFETCH(bool, submitted);
        const qint64 a = addLead(QStringLiteral("Ürün"), m_rita, {{"fname", "Zoë"}});
        // The same value goes into both date columns, so one expected text serves for Sent and
        // Last Attempt. Attempts and status are fixed and must come through whatever the date is.
        exec(QStringLiteral("INSERT INTO OutboundLeadQueue (leadid, recipientsemail, origdate, lastsubmission, attempts, "
                            "status) VALUES (?, ?, ?, ?, 2, 'Sending')"),
             {a, kRita, stored, stored});
        // The model works without a window. Load() has to be called first, since it is what reads
        // the queue.
        OutboxModel m;
        m.Load();
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.index(0, OutboxModel::ColName).data().toString(), QStringLiteral("Ürün Zoë"));
        QCOMPARE(m.index(0, OutboxModel::ColLastAttempt).data().toString(), shown);
        QCOMPARE(m.index(0, OutboxModel::ColSent).data().toString(), shown);
        QCOMPARE(m.index(0, OutboxModel::ColSubmitted).data(Qt::UserRole).toInt(), submitted ? 1 : 0);
        QCOMPARE(m.index(0, OutboxModel::ColAttempts).data().toString(), QStringLiteral("2"));
        QCOMPARE(m.index(0, OutboxModel::ColSentTo).data().toString(), kRita);
        QCOMPARE(m.index(0, OutboxModel::ColStatus).data().toString(), QStringLiteral("Sending"));
    }

    // Marking hides a lead from Active and shows it under Deleted; restoring goes the other way.
    // Neither asks for confirmation, unlike archiving and permanent deletion.
    void markAndUnmark()
    {
        const qint64 a = addLead(QStringLiteral("Ant"), m_rita);
        const qint64 b = addLead(QStringLiteral("Bee"), m_rita);
        addLead(QStringLiteral("Cow"), m_rita);
        auto w = openWindow();
        select(*w, {"Ant", "Bee"});
        trigger(*w, "mnuRemove");
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(TestSupport::Column(QStringLiteral("SELECT lname FROM Lead WHERE deleted <> 0 ORDER BY lname")), (QStringList{"Ant", "Bee"}));
        // One note for each marked lead, shown as its text, a slash and its note type, so a single
        // comparison covers both columns.
        QCOMPARE(TestSupport::Column(QStringLiteral("SELECT notes || '/' || notetype FROM LeadNotes ORDER BY leadid")),
                 (QStringList{"Marked: [Deleted]/4", "Marked: [Deleted]/4"}));
        // Only Cow remains in the open folder, and the marked leads are no longer part of the
        // selection, so a second command cannot act on them by accident.
        QCOMPARE(w->Grid()->Model()->rowCount(), 1);
        QVERIFY(w->Grid()->SelectedLeadIds().isEmpty());

        clickNavigation(*w, QStringLiteral("Deleted"));
        select(*w, {"Ant", "Bee"});
        trigger(*w, "mnuRestoreDeletion");
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Lead WHERE deleted <> 0")), 0);
        // Restoring writes no note: there are still the 2 from marking.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM LeadNotes")), 2);
        QCOMPARE(w->Grid()->Model()->rowCount(), 0);
        Q_UNUSED(a) Q_UNUSED(b)
        // With an empty folder nothing happens.
        trigger(*w, "mnuRestoreDeletion");
        QVERIFY(m_boxes.isEmpty());

        // The toolbar's Remove marks as the popup entry does.
        clickNavigation(*w, QStringLiteral("Active"));
        select(*w, {"Cow"});
        // This action belongs to the window, not to the grid, so trigger() cannot find it and the
        // wait is done here.
        w->findChild<QAction *>(QStringLiteral("tbrRM"))->trigger();
        JobRunner::Instance().WaitForStop();
        QCOMPARE(TestSupport::Column(QStringLiteral("SELECT lname FROM Lead WHERE deleted <> 0")), QStringList{"Cow"});
    }

    void archive_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("archived");
        QTest::newRow("No") << int(QMessageBox::No) << QStringList();
        QTest::newRow("Yes") << int(QMessageBox::Yes) << QStringList{"Ant", "Bee"};
    }

    void archive()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, archived);
        addLead(QStringLiteral("Ant"), m_rita);
        addLead(QStringLiteral("Bee"), m_rita);
        addLead(QStringLiteral("Cow"), m_rita);
        auto w = openWindow();
        select(*w, {"Ant", "Bee"});
        m_answer = QMessageBox::StandardButton(answer);
        trigger(*w, "mnuArchive");
        // The question is asked with either answer. What differs is what follows it.
        QCOMPARE(lastBox(), (QStringList{"Are you sure you wish to Archive the selected lead(s)?", "Confirmation"}));
        QCOMPARE(m_boxes.last().buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
        QCOMPARE(TestSupport::Column(QStringLiteral("SELECT lname FROM Lead WHERE substate = 1 ORDER BY lname")), archived);
        // After No the grid keeps 3 rows; after Yes it shows 3 - 2 = 1.
        QCOMPARE(w->Grid()->Model()->rowCount(), 3 - archived.size());
        QVERIFY(!QApplication::overrideCursor());
        // After No there is nothing in the archive to take back.
        if (archived.isEmpty())
            return;

        clickNavigation(*w, QStringLiteral("Archive"));
        // Only one of the two archived leads is selected, so Bee must stay archived when Ant
        // returns.
        select(*w, {"Ant"});
        trigger(*w, "mnuUnarchive");
        QCOMPARE(lastBox(), (QStringList{"Are you sure you wish to Un-Archive the selected lead(s)?", "Confirmation"}));
        QCOMPARE(TestSupport::Column(QStringLiteral("SELECT lname FROM Lead WHERE substate = 1")), QStringList{"Bee"});
    }

    // Deleting leads keeps the note forwards queued for their owner installation.
    void deletePermanently()
    {
        // The leads are created already marked as deleted, so they appear in the Deleted folder
        // without running the mark command first.
        const qint64 a = addLead(QStringLiteral("Ant"), m_rita, {{"deleted", 1}});
        addLead(QStringLiteral("Bee"), m_rita, {{"deleted", 1}});
        addLead(QStringLiteral("Cow"), m_rita, {{"deleted", 1}});
        exec(QStringLiteral("INSERT INTO LeadNotes (notes, leadid, notetype) VALUES ('Called', ?, 1)"), {a});
        // The queue row refers to the note by id, through the MAX of the insert just before, and
        // gives no text of its own. That matters once the note is gone.
        exec(QStringLiteral("INSERT INTO OutboundNoteQueue (leadtrackingid, noteid, sendto, leadid) "
                            "VALUES ('T', (SELECT MAX(leadnoteid) FROM LeadNotes), ?, ?)"),
             {kRita, a});
        exec(QStringLiteral("INSERT INTO OutboundLeadQueue (leadid, recipientsemail) VALUES (?, ?)"), {a, kRita});
        auto w = openWindow();
        clickNavigation(*w, QStringLiteral("Deleted"));
        select(*w, {"Ant", "Bee"});
        m_answer = QMessageBox::No;
        trigger(*w, "mnuDeletePerm");
        QCOMPARE(lastBox(), (QStringList{"Are you sure you wish to permanently delete the selected lead(s) ?", "Confirmation"}));
        // After No nothing is deleted, including the leads that were not selected. The selection
        // survives and the second trigger below uses it.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Lead")), 3);

        m_answer = QMessageBox::Yes;
        trigger(*w, "mnuDeletePerm");
        QCOMPARE(TestSupport::Column(QStringLiteral("SELECT lname FROM Lead")), QStringList{"Cow"});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM OutboundLeadQueue")), 0);
        // The lead's own queue row goes with the lead, but the queued note forward stays and now
        // carries the text itself. Otherwise there would be nothing left to send once the lead's
        // notes are deleted.
        QCOMPARE(TestSupport::Column(QStringLiteral("SELECT notes FROM OutboundNoteQueue")), QStringList{"Called"});
        QCOMPARE(w->Grid()->Model()->rowCount(), 1);

        const QStringList before = sinkFiles();
        // Called directly rather than through a menu entry, so there is no job to wait for. It
        // proves that the kept row can still be sent with its lead gone.
        QVERIFY(w->mailEngine()->SendOutboundNotes());
        const QList<Sent> got = sentSince(before);
        QCOMPARE(recipients(got), QStringList{kRita});
        QVERIFY(got.at(0).body.endsWith(QLatin1String("note: Called\n")));

        // An empty folder still asks, and deletes nothing.
        exec(QStringLiteral("DELETE FROM Lead"));
        clickNavigation(*w, QStringLiteral("Deleted"));
        // Earlier boxes are still in the list, so the test counts from here instead of clearing
        // it. The answer is still Yes, and the command must cope with nothing selected.
        const int asked = int(m_boxes.size());
        trigger(*w, "mnuDeletePerm");
        QCOMPARE(int(m_boxes.size()), asked + 1);
    }

    // The commands over the selected leads run as a job of the runner, reporting how far the
    // change got; the window takes their outcome when the job ended.
    void commandsRunAsAJob_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("check");
        QTest::newRow("mark") << "mnuRemove" << "SELECT COUNT(*) FROM Lead WHERE deleted <> 0";
        QTest::newRow("archive") << "mnuArchive" << "SELECT COUNT(*) FROM Lead WHERE substate = 1";
        // Each check query counts the leads changed. Deletion leaves no row to count, so it is
        // taken from the start: 3 - 1 remaining = 2.
        QTest::newRow("delete") << "mnuDeletePerm" << "SELECT 3 - COUNT(*) FROM Lead";
    }

    void commandsRunAsAJob()
    {
        QFETCH(QString, command);
        QFETCH(QString, check);
        addLead(QStringLiteral("Ant"), m_rita);
        addLead(QStringLiteral("Bee"), m_rita);
        addLead(QStringLiteral("Cow"), m_rita);
        auto w = openWindow();
        select(*w, {"Ant", "Bee"});
        // The spies must exist before the entry is triggered, because Started is expected by the
        // time trigger() returns.
        QSignalSpy started(&JobRunner::Instance(), &JobRunner::Started);
        QSignalSpy progressed(&JobRunner::Instance(), &JobRunner::Progressed);
        // Does not use the trigger() helper, which would wait for the end: the test has to look at
        // the started job first. Archive and delete ask for confirmation and get the Yes from
        // init().
        w->Grid()->Action(command)->trigger();
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.at(0).at(0).value<JobRunner::Job>(), JobRunner::Job::MassCommand);
        JobRunner::Instance().WaitForStop();
        QVERIFY(!progressed.isEmpty());
        // The last report must say 2 of 2: both selected leads done, and Cow not counted in the
        // total.
        QCOMPARE(progressed.last().at(1).toInt(), 2);
        QCOMPARE(progressed.last().at(2).toInt(), 2);
        QCOMPARE(count(check), qint64(2));
        QCOMPARE(w->Grid()->Model()->rowCount(), 1);
    }

    // No leads are added here, so the entries must be enabled by role alone, with an empty grid
    // and no selection.
    void roleEntries()
    {
        auto w = openWindow();
        for (const char *name : {"mnuOpen", "mnuSendOnly", "mnuRemove", "mnuMarkforDel", "mnuRestoreDeletion", "mnuArchive",
                                 "mnuUnarchive", "mnuDeletePerm"})
            QVERIFY2(w->Grid()->Action(QString::fromLatin1(name))->isEnabled(), name);
        QVERIFY(w->findChild<QAction *>(QStringLiteral("tbrRM"))->isEnabled());
        // Designed hidden, and hidden it stays.
        QVERIFY(!w->Grid()->Action(QStringLiteral("mnuAssignSend"))->isVisible());
        // The Administrator's window is destroyed before the other role signs in, so no open
        // window lives through the change of role.
        w.reset();

        signIn(RoleManager, m_rita);
        SDIMain manager;
        manager.Load();
        // A Manager may mark leads for deletion but not forward them to a rep.
        QVERIFY(!manager.Grid()->Action(QStringLiteral("mnuSendOnly"))->isEnabled());
        QVERIFY(manager.Grid()->Action(QStringLiteral("mnuRemove"))->isEnabled());
    }
};

// Supplies the program's main function for a test that needs a GUI application. The moc output is
// included after it because the class with Q_OBJECT is defined in this source file, not in a
// header.
TW_TEST_MAIN_GUI(TestLeadCommands)
#include "tst_leadcommands.moc"
