// Failures of the main window's mail jobs as the user meets them: a receive whose mail log
// cannot be written while another connection holds the database, a forward to a server that
// never answers, and a close that stops a receive over a large mailbox with nothing lost.

#include "currentuser.h"
#include "installsettings.h"
#include "jobrunner.h"
#include "leadfixture.h"
#include "leadgrid.h"
#include "mailboxfixture.h"
#include "messageservice.h"
#include "receivebatch.h"
#include "modconnection.h"
#include "roles.h"
#include "sdimain.h"
#include "testsupport.h"
#include "usersettings.h"

#include <QApplication>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStyle>
#include <QTcpServer>
#include <QTreeView>
#include <QtTest>

using namespace LeadFixture;

namespace {
const QString kSearchTitle = QStringLiteral("Search for Incoming Leads");

QString panel(SDIMain &w, int n)
{
    return w.findChild<QLabel *>(QStringLiteral("sb1Panel%1").arg(n))->text();
}

bool showsReadyMark(SDIMain &w)
{
    const QImage shown = w.findChild<QLabel *>(QStringLiteral("sb1Panel6Picture"))->pixmap().toImage();
    const QImage ready = w.style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16).toImage();
    return !shown.isNull() && shown == ready;
}

// Another connection to the database file that holds its write lock while it lives.
class WriteLock
{
public:
    explicit WriteLock(const QString &file)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
            db.setDatabaseName(file);
            m_held = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
        }
    }
    ~WriteLock()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(kName, false);
            if (m_held)
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(kName);
    }
    bool Held() const { return m_held; }

private:
    static inline const QString kName = QStringLiteral("test-writelock");
    bool m_held = false;
};
} // namespace

class TestWindowFailures : public QObject
{
    Q_OBJECT
    QList<MessageRequest> m_boxes;
    QString m_database;
    // Yes to the question that starts a receive and to a close's question whether to stop;
    // No to the offer of the mail log, so no dialog waits.
    QMessageBox::StandardButton answer(const MessageRequest &r)
    {
        m_boxes << r;
        if (r.title == kSearchTitle && r.text.startsWith(QLatin1String("Are you sure")))
            return QMessageBox::Yes;
        if (r.title == QLatin1String("Confirmation"))
            return QMessageBox::Yes;
        return QMessageBox::No;
    }

    std::unique_ptr<SDIMain> openWindow()
    {
        signIn(RoleAdministrator, 1);
        auto w = std::make_unique<SDIMain>();
        w->Load();
        return w;
    }

    static void setMailLimits(const QString &seconds)
    {
        for (const char *key : {"ConnectSeconds", "StallSeconds"})
            UserSettings::SaveSetting(QStringLiteral("TW"), QStringLiteral("Mail"), QLatin1String(key), seconds);
    }

    // The mailbox account of the fixture's main-window user and a web-lead map.
    static void setUpReceive()
    {
        exec(QStringLiteral("INSERT INTO GeneralInfo (mailset, userpopserver, username, password, userfromaddress, "
                            "accesscode) VALUES (2, ?, 'windowfailures', 'windowfailurespw', 'owner@us.example', ?)"),
             {MailboxFixture::Server("servers/pop3"), QStringLiteral("11111111111111111111111111111111")});
        exec(QStringLiteral("INSERT INTO ImportMap (searchon, searchfortext, leadformat, leadcode, maptype, olfolder) "
                            "VALUES ('Subject:', 'Web Lead;', 1, 'Web', 1, ' ')"));
        for (const auto &[source, dest] : {std::pair{"First Name", "fname"}, {"Last Name", "lname"}})
            exec(QStringLiteral("INSERT INTO ImportMapColumns (importmapid, sourcecolname, destcolname) "
                                "SELECT MAX(mapid), ?, ? FROM ImportMap"),
                 {QLatin1String(source), QLatin1String(dest)});
    }

private slots:
    void init()
    {
        m_database = TestSupport::FreshDatabase();
        InstallSettings::setAppType(InstallSettings::AppKind::Manager);
        m_boxes.clear();
        MessageService::SetResponder([this](const MessageRequest &r) { return answer(r); });
    }

    void cleanup()
    {
        for (const char *key : {"ConnectSeconds", "StallSeconds"})
            UserSettings::DeleteSetting(QStringLiteral("TW"), QStringLiteral("Mail"), QLatin1String(key));
        MessageService::SetResponder({});
        CurrentUser().setRole(RoleAdministrator);
    }

    // The receive fails (no account) while the mail log cannot take its row: the window still
    // gives the reason and the mail panel shows the failure, not the ready mark.
    void receiveFailsWhileTheDatabaseIsLocked()
    {
        auto w = openWindow();
        {
            WriteLock lock(m_database);
            QVERIFY(lock.Held());
            w->findChild<QAction *>(QStringLiteral("tbrRCV"))->trigger();
            JobRunner::Instance().WaitForStop();
        }
        // The lock kept the mail log from taking the failure.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM maillog")), qint64(0));
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes[1].title, kSearchTitle);
        QVERIFY2(m_boxes[1].text.contains(QLatin1String("no mail account is set up")), qPrintable(m_boxes[1].text));
        QCOMPARE(panel(*w, 6), QStringLiteral("Error/Warning"));
        QVERIFY(!showsReadyMark(*w));
        QVERIFY(!w->IsBusy());
    }

    // Forward to Sales Rep to a server that takes the connection and never answers: the
    // window's events run while the send waits, and the failure says the lead waits.
    void forwardToSilentServer()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        setMailLimits(QStringLiteral("1"));
        setSettings(QStringLiteral("11111111111111111111111111111111"), 2, QStringLiteral("owner@us.example"));
        exec(QStringLiteral("UPDATE GeneralInfo SET usersmtpserver = ?"),
             {QStringLiteral("127.0.0.1:%1").arg(silent.serverPort())});
        const qint64 rita = addRep(QStringLiteral("Rita"), QStringLiteral("Rep"), RoleSalesRep, 0,
                                   QStringLiteral("rita@failures.example"));
        addLead(QStringLiteral("Ant"), rita);
        auto w = openWindow();
        w->Grid()->View()->selectAll();
        QCOMPARE(w->Grid()->SelectedLeadIds().size(), 1);

        int ticks = 0;
        QTimer during;
        during.setInterval(0);
        connect(&during, &QTimer::timeout, [&] {
            if (JobRunner::Instance().IsRunning())
                ++ticks;
        });
        during.start();
        w->Grid()->Action(QStringLiteral("mnuSendOnly"))->trigger();
        JobRunner::Instance().WaitForStop();
        during.stop();

        QVERIFY(ticks > 0);
        QVERIFY(!m_boxes.isEmpty());
        QCOMPARE(m_boxes.last().title, QStringLiteral("Forward to Sales Rep"));
        QCOMPARE(m_boxes.last().icon, QMessageBox::Warning);
        QVERIFY2(m_boxes.last().text.contains(QLatin1String("waits in its queue")), qPrintable(m_boxes.last().text));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM OutboundLeadQueue")), qint64(1));
        QCOMPARE(panel(*w, 6), QStringLiteral("Error/Warning"));
    }

    // A close while a receive works through a large mailbox stops it after a few messages;
    // every message is then a lead, a staged row or still in the mailbox, and only one of them.
    void closeStopsLargeReceive()
    {
        if (TestSupport::MailFixture(QStringLiteral("servers/pop3")).isEmpty())
            QSKIP("the mail fixture is not running");
        constexpr int kMessages = 2000;
        // The stop is seen between messages; the rows a batch stores show only at its commit,
        // so the receive may be a batch ahead of what the close saw. Far fewer than the mailbox
        // holds either way.
        constexpr int kFew = ReceiveBatch::MaxMessages + 20;
        MailboxFixture::UseUser(QStringLiteral("windowfailures"));
        MailboxFixture::Clear();
        for (int i = 0; i < kMessages; ++i)
            MailboxFixture::Deliver(
                MailboxFixture::Message(QStringLiteral("Web Lead %1").arg(i),
                                        QStringLiteral("First Name: Ann\r\nLast Name: Webb%1\r\n").arg(i).toUtf8()));
        setUpReceive();
        auto w = openWindow();
        w->show();

        qint64 stagedAtClose = -1;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, [&] {
            if (stagedAtClose >= 0 || !JobRunner::Instance().IsRunning())
                return;
            const qint64 staged = count(QStringLiteral("SELECT COUNT(*) FROM LEADTemp"));
            if (staged > 0) {
                stagedAtClose = staged;
                w->close();
            }
        });
        watch.start();
        w->findChild<QAction *>(QStringLiteral("tbrRCV"))->trigger();
        JobRunner::Instance().WaitForStop();
        watch.stop();
        QCoreApplication::processEvents();

        QVERIFY(stagedAtClose > 0);
        QVERIFY(!w->isVisible());
        QVERIFY(std::any_of(m_boxes.cbegin(), m_boxes.cend(),
                            [](const MessageRequest &r) { return r.title == QLatin1String("Confirmation"); }));

        QStringList stored = TestSupport::Column(QStringLiteral("SELECT lname FROM LEADTemp"));
        stored += TestSupport::Column(QStringLiteral("SELECT lname FROM Lead"));
        QVERIFY2(stored.size() <= stagedAtClose + kFew,
                 qPrintable(QStringLiteral("%1 stored, %2 at the close").arg(stored.size()).arg(stagedAtClose)));
        QStringList seen;
        for (const QString &name : stored)
            seen << name.toLower().mid(4);
        for (const QString &subject : MailboxFixture::Subjects())
            seen << subject.mid(QStringLiteral("Web Lead ").size());
        QCOMPARE(seen.size(), kMessages);
        seen.removeDuplicates();
        QCOMPARE(seen.size(), kMessages);
    }
};

TW_TEST_MAIN_GUI(TestWindowFailures)
#include "tst_windowfailures.moc"
