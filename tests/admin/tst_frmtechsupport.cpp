// The support message window against the fixture SMTP sink: the description goes out
// followed by the debug log, only an empty description is refused, a missing support
// setting is named before anything is tried, and a refused or impossible send keeps the
// window open with its text; no password reaches the message.

#include "frmtechsupport.h"
#include "installsettings.h"
#include "generalinfos.h"
#include "messageservice.h"
#include "modconnection.h"
#include "modsharedobject.h"
#include "mailmessage.h"
#include "recordstore.h"
#include "testsupport.h"
#include "usersettings.h"
#include "windowsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUuid>
#include <QtTest>

namespace {
// Distinctive texts that init stores in the profile. The tests later search messages, envelopes
// and box texts for them, so they must not resemble anything that may rightly appear there.
const QString kPopPassword = QStringLiteral("pop-secret-7731");
const QString kSmtpPassword = QStringLiteral("smtp-secret-4408");
const QString kFrom = QStringLiteral("ann@acme.test");
const QString kMailbox = QStringLiteral("support@example.org");

// Writes into the Support section of the TW settings. These outlast a single test, so init sets
// both keys again before each one.
void setSupport(const char *key, const QString &value)
{
    UserSettings::SaveSetting(QStringLiteral("TW"), QStringLiteral("Support"), QLatin1String(key), value);
}

// Host and port in the one string that the SupportSmtpServer setting takes. Without a running
// fixture the port would be empty, but initTestCase has skipped the tests by then.
QString sinkServer()
{
    return QStringLiteral("127.0.0.1:") + TestSupport::MailFixture(QStringLiteral("servers/smtp"));
}

// Lists one .eml file per message received. A listing taken just before a send is the baseline
// from which arrived() picks out the new ones.
QStringList sinkFiles()
{
    return QDir(TestSupport::MailFixture(QStringLiteral("paths/smtp"))).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
}

// Gives an empty array when the file can not be opened, so a missing message or envelope shows up
// as a failed comparison.
QByteArray sinkFile(const QString &name)
{
    QFile f(TestSupport::MailFixture(QStringLiteral("paths/smtp")) + QLatin1Char('/') + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The sink's messages that arrived after `before` and carry `marker` in their body; other
// mail tests may send to the same sink meanwhile.
QStringList arrived(const QStringList &before, const QString &marker)
{
    QStringList out;
    for (const QString &f : sinkFiles()) {
        // The name is checked first, so older messages are not read and parsed. The marker is
        // looked for in the parsed body because a transfer encoding may change how it looks in the
        // raw file.
        if (!before.contains(f) && MailMessage::Parse(sinkFile(f)).TextBody().contains(marker))
            out << f;
    }
    return out;
}

// What the opener does: the whole file as text.
QString readDebugLog()
{
    // Opened without the Text flag, so the CRLF line ends stay in the string and the send has to
    // deal with them. A log that can not be opened gives a null string.
    QFile f(InstallSettings::DebugLogPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString text(QWidget &w, const char *label)
{
    return w.findChild<QLabel *>(QLatin1String(label))->text();
}
} // namespace

// Tests the window with real SMTP traffic to a local sink, so a send is judged by the files that
// arrive as well as by the recorded boxes and the dialog result.
class TestFrmTechSupport : public QObject
{
    Q_OBJECT
    QList<MessageRequest> m_boxes;

private slots:
    // Runs once before the tests, and a skip here skips the whole class: even the refusal rows
    // compare the sink before and after.
    void initTestCase()
    {
        if (TestSupport::MailFixture(QStringLiteral("servers/smtp")).isEmpty())
            QSKIP("the mail fixture is not running");
    }

    // Puts back a state in which a send would succeed: both settings filled and a profile with a
    // from-address and both passwords. A test then spoils just the part it is about.
    void init()
    {
        TestSupport::FreshDatabase();
        ReleaseCurrentGeneralinfo();
        m_boxes.clear();
        TestSupport::RecordBoxes(m_boxes);
        setSupport("SupportSmtpServer", sinkServer());
        setSupport("SupportMailbox", kMailbox);
        Generalinfos infos;
        // The passwords are really stored, so the later searches for them would catch a leak
        // instead of passing for lack of anything to find.
        infos.Create(QStringLiteral("Acme"), QStringLiteral("Ann"), kFrom, QStringLiteral("Lee"), sinkServer(), 0,
                     false, QStringLiteral("127.0.0.1"), QStringLiteral("ann"), kPopPassword,
                     QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), 2, 0, QStringLiteral("NA"), QString(),
                     QString(), true, QStringLiteral("ann"), kSmtpPassword, true);
    }

    void opening()
    {
        frmTechSupport dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Send Log File to Technical Support"));
        QCOMPARE(text(dlg, "lblFrom"), QStringLiteral("From: ") + kFrom);
        QVERIFY(text(dlg, "lblTo").contains(kMailbox));
        QCOMPARE(text(dlg, "lblDesc"), QStringLiteral("Please list the details of your issue."));
        QCOMPARE(dlg.findChild<QPushButton *>(QStringLiteral("cmdSend"))->text(), QStringLiteral("&Send"));
        // Send is the only push button in the window, so adding another one fails here and not
        // just in the layout.
        QCOMPARE(dlg.findChildren<QPushButton *>().size(), 1);
        QCOMPARE(dlg.findChild<QPlainTextEdit *>(QStringLiteral("txtBody"))->verticalScrollBarPolicy(),
                 Qt::ScrollBarAlwaysOn);
    }

    // The log as the engine writes it, read back from the file as the opener reads it, goes
    // out after the description and a blank line; the from-address is read at the send.
    void sendsDescriptionAndLog()
    {
        // Opening a file for writing does not create its folder, and in a fresh test setup the
        // folder may not exist.
        QDir().mkpath(QFileInfo(InstallSettings::DebugLogPath()).path());
        {
            // The block closes the file, which flushes the buffered text before readDebugLog opens
            // it again.
            QFile log(InstallSettings::DebugLogPath());
            QVERIFY(log.open(QIODevice::WriteOnly));
            // Written as raw bytes: CRLF line ends and an e-acute in UTF-8. The space after \xa9
            // matters, since a hex escape would swallow any hex digit that followed it.
            log.write("1/2/24 9:15:02 AM ProcessWebLead:Message from web@leads.test, 812 characters\r\n"
                      "1/2/24 9:15:03 AM ProcessWebLead:Update failed: Ren\xc3\xa9 duplicate\r\n");
        }
        frmTechSupport dlg;
        // Set straight on the member, as the opener does; the window does not get the log from a
        // widget.
        dlg.m_filetext = readDebugLog();
        // Changed after the window was built, so an address remembered from opening would be the
        // wrong one. The new value also has a display name, which the envelope must not carry.
        RecordStore::Execute(GetConnection(), QStringLiteral("UPDATE GeneralInfo SET userfromaddress=?"),
                             {QStringLiteral("Ann Lee <ann.lee@acme.test>")}, QStringLiteral("test"));
        dlg.findChild<QPlainTextEdit *>(QStringLiteral("txtBody"))
            ->setPlainText(QStringLiteral("No leads since Monday.\nThe log is attached."));
        const QStringList before = sinkFiles();
        dlg.findChild<QPushButton *>(QStringLiteral("cmdSend"))->click();

        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Please allow 24-48 hours for a response"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("File sent successfully!"));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // A wait cursor left behind would cover the whole application, so none may remain after
        // the send.
        QVERIFY(!QGuiApplication::overrideCursor());

        const QStringList added = arrived(before, QStringLiteral("No leads since Monday."));
        QCOMPARE(added.size(), 1);
        const QByteArray raw = sinkFile(added[0]);
        // The sink keeps the envelope beside the message under the same base name with .env. The
        // copy is needed because replace() changes the string in place.
        const QByteArray envelope = sinkFile(QString(added[0]).replace(QStringLiteral(".eml"), QStringLiteral(".env")));
        // The bare address is expected, though the profile now holds it in angle brackets after a
        // name.
        QCOMPARE(envelope, QByteArray("from: ann.lee@acme.test\nto: support@example.org\n"));
        const MailMessage m = MailMessage::Parse(raw);
        QCOMPARE(m.Subject(), QStringLiteral("Customer Support Issue"));
        QCOMPARE(m.SenderAddress(), QStringLiteral("ann.lee@acme.test"));
        // The description, a blank line, then the log. The CRLF ends come back as single newlines
        // and the e-acute survives the trip from UTF-8 file to mail and back.
        QCOMPARE(m.TextBody(),
                 QStringLiteral("No leads since Monday.\nThe log is attached.\n\n"
                                "1/2/24 9:15:02 AM ProcessWebLead:Message from web@leads.test, 812 characters\n"
                                "1/2/24 9:15:03 AM ProcessWebLead:Update failed: Ren\u00e9 duplicate\n"));
        // Searches the raw message with its headers, not just the decoded body, and the envelope
        // as well.
        for (const QString &secret : {kPopPassword, kSmtpPassword})
            QVERIFY(!raw.contains(secret.toUtf8()) && !envelope.contains(secret.toUtf8()));
        QFile::remove(InstallSettings::DebugLogPath());
    }

    // A row sets up one send. With an empty title the send must succeed and the text and icon
    // columns are not looked at; otherwise they describe the refusal.
    void refusedOrKept_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("server");    // the SupportSmtpServer setting; "sink": the fixture
        QTest::addColumn<QString>("mailbox");   // the SupportMailbox setting
        QTest::addColumn<QString>("change");    // what happens to the settings row before the send
        QTest::addColumn<QString>("title");     // of the one box; empty: sent
        QTest::addColumn<QString>("text");      // empty: any description of the failure
        QTest::addColumn<int>("icon");
        const QString connection = QStringLiteral("Please check your Internet Connection");
        const QString heading = QStringLiteral("An error occurred attempting to send the Log File: ");
        const QString recipient = heading + QStringLiteral("An error was reported in response to a recipient address. "
                                                           "The SMTP server may refuse to handle mail for unknown recipients");
        QTest::newRow("empty description") << "" << "sink" << kMailbox << ""
                                           << "Tarnwick" << "Please enter a brief description of your problem." << int(QMessageBox::NoIcon);
        // Three blanks count as a description, because nothing but a truly empty text is refused.
        QTest::newRow("blanks only are sent") << "   " << "sink" << kMailbox << "" << "" << "" << int(QMessageBox::NoIcon);
        QTest::newRow("recipient refused") << "help" << "sink" << "nobody@refused.invalid" << ""
                                           << connection << recipient << int(QMessageBox::Critical);
        // A missing setting is named, and nothing is tried.
        const QString notSent = QStringLiteral("The log file can not be sent.");
        // Both notes begin with a newline, so they can be appended to the first sentence singly or
        // together.
        const QString noServer = QStringLiteral("\nNo support mail server is set (setting \"SupportSmtpServer\" in section \"Support\" of TW.ini).");
        const QString noMailbox = QStringLiteral("\nNo support mailbox is set (setting \"SupportMailbox\" in section \"Support\" of TW.ini).");
        QTest::newRow("no support mailbox set") << "help" << "sink" << "" << "" << "Tarnwick" << notSent + noMailbox
                                                << int(QMessageBox::Warning);
        QTest::newRow("no support server set") << "help" << "" << kMailbox << "" << "Tarnwick" << notSent + noServer
                                               << int(QMessageBox::Warning);
        // A server of two blanks counts as not set. Both gaps are reported in one box, the server
        // first, so the user does not meet them one at a time.
        QTest::newRow("blank server, no mailbox") << "help" << "  " << "" << "" << "Tarnwick"
                                                  << notSent + noServer + noMailbox << int(QMessageBox::Warning);
        // Nothing listens on port 1, so the connection itself fails. The setting is filled, so
        // this must not be reported as a missing one.
        QTest::newRow("server unreachable")
            << "help" << "127.0.0.1:1" << kMailbox << "" << connection
            << heading + "Could not connect to the SMTP (Outgoing) Mail Server. Please check your Internet Connection." << int(QMessageBox::Critical);
        // The mailbox is a good one here; the change column replaces the from-address, so it is
        // the sender that the server turns down.
        QTest::newRow("sender refused") << "help" << "sink" << kMailbox << "owner@refused.invalid" << connection
                                        << heading + "The from address was not formatted correctly or was rejected by "
                                                     "the SMTP mail server. Some SMTP mail servers will only accept mail "
                                                     "from particular addresses or domains. SMTP mail servers may also "
                                                     "reject a from address if the server can not successfully do a "
                                                     "reverse lookup on the from address." << int(QMessageBox::Critical);
        // With the table gone the from-address can not be read at the send. The wording is left
        // open, and the test asks only that some description is given.
        QTest::newRow("settings row unreadable") << "help" << "sink" << kMailbox << "drop" << "Tarnwick" << "" << int(QMessageBox::Critical);
    }

    void refusedOrKept()
    {
        QFETCH(QString, description);
        QFETCH(QString, server);
        QFETCH(QString, mailbox);
        QFETCH(QString, change);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, icon);
        // "sink" is a placeholder for the fixture's address, which is known only at run time.
        // Other values, including empty and blank ones, go into the setting unchanged.
        setSupport("SupportSmtpServer", server == QStringLiteral("sink") ? sinkServer() : server);
        setSupport("SupportMailbox", mailbox);
        frmTechSupport dlg;
        // Unique to this run of the row. It travels as the log text, so the message can be found
        // even when the description is just blanks or another test mails the same sink.
        const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
        dlg.m_filetext = marker + QStringLiteral("\r\n");
        auto *body = dlg.findChild<QPlainTextEdit *>(QStringLiteral("txtBody"));
        body->setPlainText(description);
        // Must come after the window is built and before the click, so that the trouble strikes
        // during the send and not while the window opens.
        if (change == QStringLiteral("drop"))
            RecordStore::Execute(GetConnection(), QStringLiteral("DROP TABLE GeneralInfo"), {}, QStringLiteral("test"));
        else if (!change.isEmpty())
            RecordStore::Execute(GetConnection(), QStringLiteral("UPDATE GeneralInfo SET userfromaddress=?"), {change},
                                 QStringLiteral("test"));
        const QStringList before = sinkFiles();
        dlg.findChild<QPushButton *>(QStringLiteral("cmdSend"))->click();
        // Checked on every path, so a refusal or failed send has to take the wait cursor away just
        // as a good one does.
        QVERIFY(!QGuiApplication::overrideCursor());

        // Exactly one box in each row, be it the success notice or the refusal; a failure must not
        // be followed by a second message.
        QCOMPARE(m_boxes.size(), 1);
        if (title.isEmpty()) {
            QCOMPARE(m_boxes[0].text, QStringLiteral("File sent successfully!"));
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(arrived(before, marker).size(), 1);
            return;
        }
        QCOMPARE(m_boxes[0].title, title);
        if (!text.isEmpty())
            QCOMPARE(m_boxes[0].text, text);
        else
            QVERIFY2(!m_boxes[0].text.isEmpty(), "the failure is described");
        QCOMPARE(int(m_boxes[0].icon), icon);
        // Error texts are shown to the user and may be passed on, so they must not quote a
        // password either.
        for (const QString &secret : {kPopPassword, kSmtpPassword})
            QVERIFY(!m_boxes[0].text.contains(secret));
        // A QDialog's result starts out as Rejected, so this shows that a failed send did not
        // accept the window.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(body->toPlainText(), description);
        // Covers a recipient turned down by the server too: no message may have been stored under
        // this marker.
        QVERIFY(arrived(before, marker).isEmpty());
    }
};

TW_TEST_MAIN_GUI(TestFrmTechSupport)
#include "tst_frmtechsupport.moc"
