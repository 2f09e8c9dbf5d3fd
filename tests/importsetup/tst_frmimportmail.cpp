// The e-mail import-map editor against the fixture mail servers: the IMAP account's nested
// folders, an account that cannot be reached, and a map made in the editor that the next
// receive uses, over IMAP (a folder-bound map) and POP3.

#include "generalinfos.h"
#include "importmapwindows.h"
#include "importmaps.h"
#include "mailutil.h"
#include "messageservice.h"
#include "modsharedobject.h"
#include "testsupport.h"
#include "windowsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>

using namespace ImportMapWindows;

namespace {
// Builds a mailbox on disk as Maildir, points the stored mail account at a local server, then
// drives frmImport through its named controls and checks what lands in ImportMap. The two receive
// tests go on to deliver a message and run MailUtil on the same database, comparing the staging
// tables. The init step renews the database, the account, the recorded boxes and the mailbox
// before each test. Account must run before a frmImport is built, because the window contacts the
// mail server while it is constructed.
const char kUser[] = "mapeditor";

QString MailRoot()
{
    return TestSupport::MailFixture(QStringLiteral("paths/maildir")) + QLatin1Char('/') + QLatin1String(kUser);
}

void Writable(const QString &path)
{
    // Dovecot may run as another user than the test.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

// A Maildir folder ("Leads.Web" is Web below Leads); "" is the inbox.
QString Folder(const QString &dotted)
{
    // Subfolders lie flat beside each other: "Leads.Web" becomes the directory ".Leads.Web" next
    // to ".Leads", not inside it. The parent is not created here, so a test that needs it makes it
    // with a call of its own.
    const QString dir = dotted.isEmpty() ? MailRoot() : MailRoot() + QStringLiteral("/.") + dotted;
    // The empty entry is the folder itself, which also needs the open permissions. Existing
    // directories are accepted, so Deliver can call this again for a folder already made.
    for (const char *sub : {"", "/cur", "/new", "/tmp"}) {
        QDir().mkpath(dir + QLatin1String(sub));
        Writable(dir + QLatin1String(sub));
    }
    // Maildir++ marks a subfolder with an empty "maildirfolder" file; the inbox must not carry
    // one.
    if (!dotted.isEmpty()) {
        QFile marker(dir + QStringLiteral("/maildirfolder"));
        marker.open(QIODevice::WriteOnly);
        marker.close();
        Writable(marker.fileName());
    }
    return dir;
}

void ClearMailbox()
{
    QDir base(MailRoot());
    for (const QString &sub : {QStringLiteral("new"), QStringLiteral("cur")}) {
        QDir d(base.filePath(sub));
        for (const QString &f : d.entryList(QDir::Files))
            d.remove(f);
    }
    // Hidden is required because the subfolder names start with a dot. NoDotAndDotDot matters just
    // as much: "." and ".." would pass the dot test below and be removed recursively.
    for (const QString &f : base.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        if (f.startsWith(QLatin1Char('.')))
            QDir(base.filePath(f)).removeRecursively();
    // Dovecot's own index and UID files describe the messages just deleted. Without them the
    // server builds its view again from what is on disk.
    for (const QString &f : base.entryList({QStringLiteral("dovecot*")}, QDir::Files))
        base.remove(f);
}

void Deliver(const QString &dotted, const QByteArray &message)
{
    // Not reset between tests, so two messages of one run never share a file name, even after the
    // mailbox was cleared.
    static int n = 0;
    const QString dir = Folder(dotted);
    const QString name = QStringLiteral("%1.mapeditor").arg(++n);
    // Maildir delivery: the message is written in tmp and renamed into new, so the server cannot
    // pick up a half-written file. Permissions are set before the move for the same reason.
    QFile f(dir + QStringLiteral("/tmp/") + name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(message);
    f.close();
    Writable(f.fileName());
    QVERIFY(QFile::rename(f.fileName(), dir + QStringLiteral("/new/") + name));
}

// The installation's mail account; mail type 1 is the IMAP account.
void Account(int mailSet, const QString &server)
{
    TestSupport::Exec(QStringLiteral("INSERT INTO GeneralInfo (mailset, usemapi, userpopserver, username, password, "
                                     "userfromaddress, accesscode) VALUES (?, 1, ?, ?, ?, 'owner@us.example', ?)"),
                      {mailSet, server, QLatin1String(kUser), QLatin1String(kUser) + QStringLiteral("pw"),
                       QStringLiteral("11111111111111111111111111111111")});
    // The row was written by plain SQL, so the global account object has to be loaded from the
    // table. A fresh database holds just this one row, hence item 1.
    Generalinfos infos;
    infos.Load(Generalinfos::All);
    CurrentGeneralinfo = infos.Item(1);
}

QString Server(const char *key)
{
    return QStringLiteral("127.0.0.1:") + TestSupport::MailFixture(QString::fromLatin1(key));
}
} // namespace

class TestFrmImportMail : public QObject
{
    Q_OBJECT

    QList<MessageRequest> m_boxes;
    DialogAnswer m_dialog;
    // Kept because MailUtil is given its database by connection string.
    QString m_db;

    QStringList Folders(frmImport &w)
    {
        QStringList out;
        auto *c = Child<QComboBox>(w, "cboFolders");
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }

    // A user makes a map from a pasted form notification, with two campaign rules.
    void MakeMapInEditor(const QString &folder)
    {
        frmImport w;
        // The first label has a blank before its colon, yet the row below is chosen as "First
        // Name", and the delivered mail writes it without the blank.
        CreateFromText(w, m_dialog,
                       QStringLiteral("New web lead\nFirst Name : Ann\nLast Name: Lee\nCity: Dover\nBudget: 10000\n"));
        QVERIFY(m_dialog.Answered());
        Child<QLineEdit>(w, "txtDesc")->setText(QStringLiteral("Site form"));
        Choose(w, "cboSearchOnEmail", QStringLiteral("Subject:"));
        Child<QPlainTextEdit>(w, "txtSearchforText")->setPlainText(QStringLiteral("Web Lead"));
        if (!folder.isEmpty())
            Choose(w, "cboFolders", folder);
        SetRow(w, 0, QStringLiteral("First Name"), QStringLiteral("fname"));
        SetRow(w, 1, QStringLiteral("Last Name"), QStringLiteral("lname"));
        SetRow(w, 2, QStringLiteral("City"), QStringLiteral("city"));
        SetRow(w, 3, QStringLiteral("Budget"), QStringLiteral("Budget"));
        // The handler is set before the click on cmdCamp that opens the dialog. Leaving through
        // cmdCancel keeps the two rules, as the "-- Custom --" entry checked afterwards shows.
        m_dialog.Next<frmImportCamp>([](frmImportCamp *dlg) {
            AddRule(*dlg, QStringLiteral("Spring"), {QStringLiteral("City"), QStringLiteral("Salem")});
            AddRule(*dlg, QStringLiteral("Autumn"), {QStringLiteral("Budget"), QStringLiteral("big"), QStringLiteral("And"),
                                                     QStringLiteral("City"), QStringLiteral("Bath")});
            Child<QPushButton>(*dlg, "cmdCancel")->click();
        });
        Child<QPushButton>(w, "cmdCamp")->click();
        QVERIFY(m_dialog.Answered());
        QCOMPARE(Child<QComboBox>(w, "cboCamp")->currentText(), QStringLiteral("-- Custom --"));
        Command(w, "SV");
        QCOMPARE(m_boxes.last().text, QStringLiteral("Mapping record saved successfully"));
    }

    void ReceiveStagesTheLead(const QString &dotted)
    {
        // The values differ in case from the rules on purpose of the match: "bath" and "BIG" must
        // satisfy City Bath and Budget big, giving Autumn, while Spring needs Salem. Name and city
        // are staged capitalised, but the custom Budget value stays "BIG".
        Deliver(dotted, "From: Site <forms@site.example>\r\nTo: leads@us.example\r\nSubject: Web Lead from the site\r\n"
                        "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
                        "First Name: mary\r\nLast Name: stone\r\nCity: bath\r\nBudget: BIG\r\n");
        MailUtil engine;
        engine.SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + m_db);
        QVERIFY(engine.FindLeads());
        QCOMPARE(TestSupport::Text("SELECT fname || ' ' || lname || '|' || city || '|' || leadcode FROM LEADTemp"),
                 QStringLiteral("Mary Stone|Bath|Autumn"));
        QCOMPARE(TestSupport::Text("SELECT customdata FROM customdatatemp"), QStringLiteral("BIG"));
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every test of the class.
        if (TestSupport::MailFixture(QStringLiteral("servers/imap")).isEmpty())
            QSKIP("the mail fixture is not running");
        TestSupport::RecordBoxes(m_boxes, QMessageBox::Yes);
    }

    void init()
    {
        m_db = TestSupport::FreshDatabase();
        // The account is a global and would otherwise outlive the database it came from.
        CurrentGeneralinfo.reset();
        m_boxes.clear();
        ClearMailbox();
        Folder(QString());
        for (const char *c : {"Spring", "Autumn"})
            TestSupport::Exec(QStringLiteral("INSERT INTO LeadCampaign (leadcode) VALUES (?)"), {QLatin1String(c)});
        // Gives the editor the custom field "Budget" to map to; its value is staged in
        // customdatatemp, not in LEADTemp.
        TestSupport::Exec(
            QStringLiteral("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) VALUES ('Budget', '1', 1)"));
    }

    void imapFoldersNested()
    {
        Folder(QStringLiteral("Leads"));
        Folder(QStringLiteral("Leads.Web"));
        Account(1, Server("servers/imap"));
        frmImport w;
        QVERIFY(!Child<QComboBox>(w, "cboFolders")->isHidden());
        QCOMPARE(Child<QLabel>(w, "lblImport_5")->text(), QStringLiteral("IMAP Folder:"));
        const QStringList folders = Folders(w);
        QCOMPARE(folders.value(0), QStringLiteral("--"));
        // The child is listed by its last name part, directly after its parent. Were "Leads"
        // missing, its index -1 would ask for "Web" at 0, which the "--" entry already holds.
        QVERIFY2(folders.indexOf(QStringLiteral("Web")) == folders.indexOf(QStringLiteral("Leads")) + 1,
                 qPrintable(folders.join('|')));
        QVERIFY(m_boxes.isEmpty());
    }

    void serverDownStillLoadsWhole()
    {
        // Port 1 normally has no listener, so the connection is refused.
        Account(1, QStringLiteral("127.0.0.1:1"));
        Importmaps maps;
        // The map must exist before maps.Item(1) is evaluated for the column's map id; C++17
        // evaluates the called object's expression before the arguments.
        maps.Create(0, QStringLiteral("Forms"), QString(), QStringLiteral(":"), true, QStringLiteral("Subject:"),
                    QStringLiteral("Web Lead;"), false, QString(), 2, false, QStringLiteral("Spring"), 1,
                    QStringLiteral("Web"), true)
            ->MapColumnObjects()
            .Create(0, maps.Item(1)->MapID(), QStringLiteral("City"), QStringLiteral("city"), true, false);
        frmImport w;
        // The failed connection is told once, and the lists that do not depend on the server are
        // still filled.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().icon, QMessageBox::Critical);
        QCOMPARE(Child<QComboBox>(w, "cboFormat")->count(), 2);
        QCOMPARE(Child<QComboBox>(w, "cboSearchOnEmail")->count(), 2);

        m_dialog.Next<frmImportSelect>([](frmImportSelect *dlg) {
            Child<QListWidget>(*dlg, "lstMaps")->setCurrentRow(0);
            Child<QPushButton>(*dlg, "cmdSelect")->click();
        });
        Command(w, "OP");
        QVERIFY(m_dialog.Answered());
        // The server could not list "Web", so the name can only come from the stored map. Saving
        // again must not lose it.
        QCOMPARE(Child<QComboBox>(w, "cboFolders")->currentText(), QStringLiteral("Web"));
        Command(w, "SV");
        QCOMPARE(m_boxes.last().text, QStringLiteral("Mapping record saved successfully"));
        QCOMPARE(TestSupport::Text("SELECT olfolder || '|' || maptype FROM ImportMap"), QStringLiteral("Web|2"));
    }

    void mapMadeInEditorReceivedOverImap()
    {
        Folder(QStringLiteral("Leads"));
        Folder(QStringLiteral("Leads.Web"));
        Account(1, Server("servers/imap"));
        MakeMapInEditor(QStringLiteral("Web"));
        QCOMPARE(TestSupport::Text("SELECT olfolder || '|' || maptype FROM ImportMap"), QStringLiteral("Web|2"));
        // The map stores just "Web", while the message goes to the full path "Leads.Web"; the
        // receive has to bring the two together.
        ReceiveStagesTheLead(QStringLiteral("Leads.Web"));
    }

    void mapMadeInEditorReceivedOverPop3()
    {
        Account(2, Server("servers/pop3"));
        MakeMapInEditor(QString());
        // With no folder chosen, a single blank is stored and the map type is 1, against 2 for the
        // folder-bound map.
        QCOMPARE(TestSupport::Text("SELECT olfolder || '|' || maptype FROM ImportMap"), QStringLiteral(" |1"));
        ReceiveStagesTheLead(QString());
    }
};

TW_TEST_MAIN_GUI(TestFrmImportMail)
#include "tst_frmimportmail.moc"
