// The account tests of the profile window and the folder list, against the fixture
// servers: good log-on, wrong password (one per protocol: the server slows later log-ons
// after a failure), no server, and refused mail, each with the text the user sees.

#include "maildiagnostics.h"
#include "messageservice.h"
#include "testsupport.h"
#include "twerror.h"
#include "usersettings.h"
#include "windowsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

namespace {
QString server(const char *key)
{
    return QStringLiteral("127.0.0.1:") + TestSupport::MailFixture(QString::fromLatin1(key));
}

// A port nothing listens on.
const QString kNoServer = QStringLiteral("127.0.0.1:1");

// Creates a mail folder straight on the server's disk, in the Maildir++ layout: a leading dot
// marks a subfolder and further dots separate levels, so ".Leads.Web" is Web inside Leads.
// mkpath() also succeeds when the directory exists, so repeated runs are fine. A failed QVERIFY
// here leaves only this helper; the calling test goes on, already marked as failed.
void makeFolder(const QString &user, const QString &maildirName)
{
    const QString dir = TestSupport::MailFixture(QStringLiteral("paths/maildir")) + QLatin1Char('/') + user
                        + QLatin1Char('/') + maildirName;
    for (const char *sub : {"cur", "new", "tmp"})
        QDir().mkpath(dir + QLatin1Char('/') + QLatin1String(sub));
    // The empty marker file tells Maildir++ software that the directory is a subfolder and not a
    // mailbox of its own.
    QFile marker(dir + QStringLiteral("/maildirfolder"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
}
} // namespace

// The account tests are data driven: each row gives the log-on details and the expected failure
// text, and an empty text means success. The checked functions return a bool and report a failure
// through a message box, which the recorder from init() catches in m_boxes, so each failing case
// is expected to leave exactly one box.
class TestMailDiagnostics : public QObject
{
    Q_OBJECT
    QList<MessageRequest> m_boxes;

private slots:
    // A skip in initTestCase() skips the whole class, including the tests that bring their own
    // silent server. The POP3 entry stands for the fixture as a whole.
    void initTestCase()
    {
        if (TestSupport::MailFixture(QStringLiteral("servers/pop3")).isEmpty())
            QSKIP("the mail fixture is not running");
    }

    void init()
    {
        m_boxes.clear();
        TestSupport::RecordBoxes(m_boxes);
        // Settings outlive a test: smtp() stores a recipient and silentServer() stores limits of
        // one second. Without this removal those values would leak into the tests that follow.
        UserSettings::DeleteSetting(QStringLiteral("TW"), QStringLiteral("Support"), QStringLiteral("TestRecipient"));
        for (const char *key : {"ConnectSeconds", "StallSeconds"})
            UserSettings::DeleteSetting(QStringLiteral("TW"), QStringLiteral("Mail"), QLatin1String(key));
    }

    void incoming_data()
    {
        QTest::addColumn<bool>("imap");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("failure");   // empty: the log-on succeeds
        const QString pop = QStringLiteral("There was an error connecting to your POP Server\r\n");
        const QString imap = QStringLiteral("There was an error connecting to your IMAP Server\r\n");
        const QString noServer = QStringLiteral("Could not connect to mail server. Please check your Internet "
                                                "connection and or Tarnwick Email settings");
        QTest::newRow("pop3 good") << false << server("servers/pop3") << "leads" << "leadspw" << "";
        QTest::newRow("pop3 no server") << false << kNoServer << "leads" << "leadspw" << pop + noServer;
        QTest::newRow("imap good") << true << server("servers/imap") << "leads" << "leadspw" << "";
        QTest::newRow("imap no server") << true << kNoServer << "leads" << "leadspw" << imap + noServer;
        // The wrong-password rows stay last, so the slowed log-ons they cause do not hold up the
        // good ones. They use another account than the good rows.
        QTest::newRow("pop3 wrong password") << false << server("servers/pop3") << "other" << "wrong"
                                             << pop + "Bad user name or password";
        QTest::newRow("imap wrong password") << true << server("servers/imap") << "other" << "wrong"
                                             << imap + "Bad user name or password";
    }

    void incoming()
    {
        QFETCH(bool, imap);
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, failure);
        QString protection;
        const bool ok = imap ? TestImapSettings(nullptr, user, password, server, &protection)
                             : TestPopSettings(nullptr, user, password, server, &protection);
        // The expected text doubles as the expected result: empty means the call must return true
        // and show no box.
        QCOMPARE(ok, failure.isEmpty());
        if (failure.isEmpty()) {
            QVERIFY(m_boxes.isEmpty());
            // The fixture's Dovecot offers no TLS: the passed test says so.
            QCOMPARE(protection, QStringLiteral("none"));
            // "none" becomes "not encrypted", while other protection text is put after "encrypted,
            // ". The first argument describes the incoming server and the second the outgoing one.
            QCOMPARE(ProtectionSummary(protection, QStringLiteral("TLS (TLSv1.3 / TLS_AES_256_GCM_SHA384)")),
                     QStringLiteral("\r\n\r\nIncoming mail server: not encrypted\r\nOutgoing mail server: "
                                    "encrypted, TLS (TLSv1.3 / TLS_AES_256_GCM_SHA384)"));
        } else {
            QCOMPARE(m_boxes.size(), 1);
            QCOMPARE(m_boxes[0].title, QStringLiteral("Tarnwick"));
            QCOMPARE(m_boxes[0].text, failure);
        }
    }

    // A server that takes the connection and never answers: the window that asked keeps
    // running its events but takes no input while the test waits, and the test gives up
    // with the failure text.
    void silentServer_data()
    {
        QTest::addColumn<bool>("imap");
        QTest::addColumn<QString>("heading");
        QTest::newRow("pop3") << false << QStringLiteral("There was an error connecting to your POP Server\r\n");
        QTest::newRow("imap") << true << QStringLiteral("There was an error connecting to your IMAP Server\r\n");
    }

    void silentServer()
    {
        QFETCH(bool, imap);
        QFETCH(QString, heading);
        // Nothing handles newConnection, so the client connects but never receives a greeting.
        // listen() without a port picks a free one, which is why serverPort() is read only
        // afterwards.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const QString server = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
        // Cuts the waiting limits to one second, so the test gives up quickly; init() removes them
        // again before the next test.
        for (const char *key : {"ConnectSeconds", "StallSeconds"})
            UserSettings::SaveSetting(QStringLiteral("TW"), QStringLiteral("Mail"), QLatin1String(key), QStringLiteral("1"));
        QWidget window;
        window.show();
        int ticks = 0;
        bool inputTaken = false;
        QTimer during;
        during.setInterval(20);
        // The timer can fire during the call only if the call keeps processing events, so ticks
        // counts proof of that. The |= remembers even a single moment in which the window was
        // enabled.
        connect(&during, &QTimer::timeout, [&] {
            ++ticks;
            inputTaken |= window.isEnabled();
        });
        during.start();
        const bool ok = imap ? TestImapSettings(&window, QStringLiteral("leads"), QStringLiteral("leadspw"), server)
                             : TestPopSettings(&window, QStringLiteral("leads"), QStringLiteral("leadspw"), server);
        during.stop();
        QVERIFY(!ok);
        // Checked before inputTaken: with no ticks the flag would still be false and would prove
        // nothing.
        QVERIFY(ticks > 0);
        QVERIFY(!inputTaken);
        // The window must get its input back after a failed test too, not only after a good one.
        QVERIFY(window.isEnabled());
        QCOMPARE(m_boxes.size(), 1);
        // Reached but silent is not the Internet connection's fault.
        QCOMPARE(m_boxes[0].text, heading + QStringLiteral("The mail server 127.0.0.1 was reached but did not answer. Please "
                                                           "check the server name and port in your Tarnwick Email settings, "
                                                           "or try again later"));
    }

    void smtp_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("recipient");   // the TestRecipient setting
        QTest::addColumn<QString>("failure");
        const QString heading = QStringLiteral("There was an error connecting to your SMTP Server\r\n");
        QTest::newRow("accepted") << server("servers/smtp") << "owner@example.com" << "support@example.org" << "";
        QTest::newRow("no recipient set: to the sender") << server("servers/smtp") << "owner@example.com" << "" << "";
        QTest::newRow("recipient refused")
            << server("servers/smtp") << "owner@example.com" << "nobody@refused.invalid"
            << heading + "The server refused to send this test message. Please verify this setting as it may require authentication.";
        QTest::newRow("sender refused")
            << server("servers/smtp") << "owner@refused.invalid" << "support@example.org"
            << heading + "The from address was not formatted correctly or was rejected by the SMTP mail server. "
                         "Some SMTP mail servers will only accept mail from particular addresses or domains. SMTP "
                         "mail servers may also reject a from address if the server can not successfully do a "
                         "reverse lookup on the from address.";
        QTest::newRow("no server") << kNoServer << "owner@example.com" << "support@example.org"
                                   << heading + "Could not connect to the SMTP (Outgoing) Mail Server. Please check your Internet Connection.";
    }

    void smtp()
    {
        QFETCH(QString, server);
        QFETCH(QString, from);
        QFETCH(QString, recipient);
        QFETCH(QString, failure);
        UserSettings::SaveSetting(QStringLiteral("TW"), QStringLiteral("Support"), QStringLiteral("TestRecipient"), recipient);
        const QString sink = TestSupport::MailFixture(QStringLiteral("paths/smtp"));
        // Listed before sending, because the folder may still hold mail from earlier rows or runs;
        // only what is new afterwards belongs to this call.
        const QStringList before = QDir(sink).entryList({QStringLiteral("*.eml")});
        const bool ok = TestSmtpSettings(nullptr, QStringLiteral("ignored"), from, server, QStringLiteral("ignored"),
                                         false, QString(), QString());
        QCOMPARE(ok, failure.isEmpty());
        // A refused or unsent message is judged by its box alone; the envelope check below is for
        // accepted mail.
        if (!failure.isEmpty()) {
            QCOMPARE(m_boxes.size(), 1);
            QCOMPARE(m_boxes[0].text, failure);
            return;
        }
        QVERIFY(m_boxes.isEmpty());
        QStringList after = QDir(sink).entryList({QStringLiteral("*.env")});
        QString envelope;
        for (const QString &f : after) {
            QFile file(sink + QLatin1Char('/') + f);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            // Messages and envelopes share a base name: "a.env" is skipped if "a.eml" was in the
            // earlier list. The text of the new envelopes is joined, and is printed if the address
            // is missing.
            if (!before.contains(QString(f).replace(QStringLiteral(".env"), QStringLiteral(".eml"))))
                envelope += text;
        }
        QVERIFY2(envelope.contains(recipient.isEmpty() ? from : recipient), qPrintable(envelope));
    }

    // A listing stopped by its caller ends at once while the server stays silent: the
    // session says it was cancelled, not that the server did not answer.
    void folderListStopped()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const QString address = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
        int asked = 0;
        try {
            // The callback answers false the first time and true from the second on (asked 1, then
            // 2), so the stop comes while the listing is under way and not before it starts. The
            // short limits are not set here, so the stop has to come from the callback.
            ReadFolderList(address, QStringLiteral("other"), QStringLiteral("otherpw"), [&] { return ++asked > 1; });
            QFAIL("no error raised");
        } catch (const TwError &e) {
            QVERIFY2(e.description().contains(QLatin1String("cancelled")), qPrintable(e.description()));
        }
        // Shows that the callback was asked again during the wait, and that the error did not come
        // up after a single question.
        QVERIFY(asked > 1);
    }

    void folderList()
    {
        // Three levels are made so that the depth limit shows: Leads and Web are expected in the
        // list, Deep is not.
        makeFolder(QStringLiteral("other"), QStringLiteral(".Leads"));
        makeFolder(QStringLiteral("other"), QStringLiteral(".Leads.Web"));
        makeFolder(QStringLiteral("other"), QStringLiteral(".Leads.Web.Deep"));
        const QString text = ListFolders(server("servers/imap"), QStringLiteral("other"), QStringLiteral("otherpw"));
        // The list starts with the entry "--" and each entry ends with "~". For example
        // "--~INBOX~Leads~Web~" splits into "--", "INBOX", "Leads", "Web" and a final empty
        // string.
        QVERIFY2(text.startsWith(QStringLiteral("--~")) && text.endsWith(QLatin1Char('~')), qPrintable(text));
        const QStringList names = text.split(QLatin1Char('~'));
        QVERIFY2(names.contains(QStringLiteral("INBOX")), qPrintable(text));
        const int leads = names.indexOf(QStringLiteral("Leads"));
        // A subfolder comes right after its parent, under its own name and not as a path.
        // indexOf() gives -1 for a missing name, which fails the first half; value() gives an
        // empty string past the end, so Leads as the last entry fails the check without an
        // out-of-range access.
        QVERIFY2(leads > 0 && names.value(leads + 1) == QStringLiteral("Web"), qPrintable(text));
        QVERIFY2(!names.contains(QStringLiteral("Deep")), qPrintable(text));
    }
};

TW_TEST_MAIN_GUI(TestMailDiagnostics)
#include "tst_maildiagnostics.moc"
