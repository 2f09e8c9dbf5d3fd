// Sending through the fixture's SMTP sink: with and without authentication, the result
// codes and texts of a wrong password, a refused recipient, no server and a server that
// never answers, recipients that are not one address, and the certificate checks against
// the fixture's TLS sink with its self-signed certificate.

#include "mailcomposer.h"
#include "mailconnection.h"
#include "mailmessage.h"
#include "smtpsender.h"
#include "testsupport.h"
#include "usersettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace {
// The host is a numeric loopback address on purpose: it appears without its port in the expected
// result texts, and it is one of the addresses for which logOnNeedsTls expects no TLS demand.
QString SmtpServer()
{
    return QStringLiteral("127.0.0.1:") + TestSupport::MailFixture(QStringLiteral("servers/smtp"));
}

// The stored message whose subject holds `token`, and its envelope.
bool FindStored(const QString &token, QByteArray *message, QByteArray *envelope)
{
    // The search runs over the raw bytes of the whole file, so a token in the body is found as
    // well as one in the subject. Without a match both outputs stay untouched and the result is
    // false, which the failure tests use as proof that nothing was delivered.
    QDir sink(TestSupport::MailFixture(QStringLiteral("paths/smtp")));
    for (const QString &name : sink.entryList({QStringLiteral("*.eml")}, QDir::Files)) {
        QFile f(sink.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = f.readAll();
        if (!data.contains(token.toUtf8()))
            continue;
        *message = data;
        // The envelope lies beside the message under the same base name: chopping the 4 characters
        // of ".eml" turns "a.eml" into "a.env".
        QFile env(sink.filePath(name.chopped(4) + QStringLiteral(".env")));
        env.open(QIODevice::ReadOnly);
        *envelope = env.readAll();
        return true;
    }
    return false;
}

// A fresh mark for each message, so that messages left in the sink by other tests or earlier runs
// cannot match. Id128 gives 32 hexadecimal digits without braces or hyphens, plain ASCII that can
// also serve as part of a path.
QString Token()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

// A loopback port on which nothing listens: the system picks a free one for the probe, which then
// gives it up.
int ClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // Read before close(), because a server that is not listening reports port 0.
    const int port = probe.serverPort();
    probe.close();
    return port;
}
} // namespace

// Most tests follow one pattern: compose a message carrying a fresh token, send it, check the
// MailResult, then look for the token in the sink's folder. The folder is the independent witness:
// success needs a stored message and failure needs none, whatever the sender itself reports. Tests
// that change the certificate setting put it back, since settings are shared by the whole run.
class TestSmtpSender : public QObject
{
    Q_OBJECT
    // Takes connections (the system completes them) and never says a word.
    QTcpServer m_silent;

private slots:
    void initTestCase()
    {
        QVERIFY2(!TestSupport::MailFixture(QStringLiteral("servers/smtp")).isEmpty(), "the mail fixture is not running");
        // Must be listening before failures_data runs, which reads the port for its silent server
        // row. Qt Test calls initTestCase ahead of the data functions.
        QVERIFY(m_silent.listen(QHostAddress::LocalHost));
        // Short limits, saved before the first sender exists, keep the silent server row down to
        // about a second of waiting.
        UserSettings::Save(UserSettings::Setting::MailConnectSeconds, QStringLiteral("1"));
        UserSettings::Save(UserSettings::Setting::MailStallSeconds, QStringLiteral("1"));
    }

    void sendWithoutAuthentication()
    {
        const QString token = Token();
        const QString subject = QStringLiteral("** Lead Note ** Auto-generated from Tarnwick **DO NOT REMOVE");
        // The lone dot is the hard part: in SMTP a line holding only "." ends the message, so the
        // sender has to double leading dots and the receiver has to strip them. A mistake would
        // cut the body after the trackingid line or change ".leading dot". The token goes here
        // because the subject is a fixed text under test.
        const QString body = QStringLiteral("trackingid: %1\n.\n.leading dot\nnote: Called back\n").arg(token);
        const QByteArray message = MailComposer::Compose(QStringLiteral("owner@example.com"),
                                                         QStringLiteral("rep@example.org"), subject, body);
        SmtpSender sender(SmtpServer());
        const MailResult r = sender.Send(QStringLiteral("owner@example.com"), QStringLiteral("rep@example.org"), message);
        QVERIFY2(r.Ok(), qPrintable(r.Detail()));
        QByteArray stored, envelope;
        QVERIFY(FindStored(token, &stored, &envelope));
        // An exact comparison, so an additional recipient or an "auth:" line, as the sink writes
        // after a log-on, would fail it too.
        QCOMPARE(envelope, QByteArray("from: owner@example.com\nto: rep@example.org\n"));
        // Parsed before comparing, so the test holds subject and body to their exact text without
        // depending on how the message was encoded or folded on the way.
        const MailMessage m = MailMessage::Parse(stored);
        QCOMPARE(m.Subject(), subject);
        QCOMPARE(m.TextBody(), body);
    }

    void sendWithAuthentication()
    {
        const QString token = Token();
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("smtp.log"));
        SmtpSender sender(SmtpServer(), QStringLiteral("leads"), QStringLiteral("leadspw"));
        // Set before Send so that the log covers the log-on. The file goes away with the temporary
        // directory.
        sender.SetLogFile(log);
        const MailResult r = sender.Send(QStringLiteral("Owner <owner@example.com>"), QStringLiteral("Rep <rep@example.org>"),
                                         MailComposer::Compose(QStringLiteral("Owner <owner@example.com>"),
                                                               QStringLiteral("Rep <rep@example.org>"), token,
                                                               QStringLiteral("hello")));
        QVERIFY2(r.Ok(), qPrintable(r.Detail()));
        QByteArray stored, envelope;
        QVERIFY(FindStored(token, &stored, &envelope));
        // Written by the sink, so it shows that the log-on took place and was not skipped.
        QVERIFY(envelope.contains("auth: leads\n"));
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // Guards the checks after it: an empty log, or one without the log-on, would pass them
        // without proving anything.
        QVERIFY(text.contains("AUTH"));
        QVERIFY(!text.contains("leadspw"));
        // The form AUTH PLAIN sends: NUL, user, NUL, password, in Base64. The length is given
        // because the literal starts with a NUL and would otherwise be taken as empty: 1 + 5 + 1 +
        // 7 = 14 bytes.
        QVERIFY(!text.contains(QByteArray("\0leads\0leadspw", 14).toBase64()));
        // The password encoded alone, as AUTH LOGIN sends it. Base64 is readable by anyone, so the
        // log may hold neither form.
        QVERIFY(!text.contains(QByteArray("leadspw").toBase64()));
    }

    // Each row gives one server and address combination, the expected code, and the text for that
    // code in two wordings: engineText for the Engine wording, testText for ConnectionTest. Some
    // codes read the same in both, while 8 and 24 differ.
    void failures_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("engineText");
        QTest::addColumn<QString>("testText");

        const QString smtp = SmtpServer();
        QTest::newRow("wrong password") << smtp << "leads" << "wrong" << "owner@example.com" << "rep@example.org" << 24
                                        << "The mail server 127.0.0.1 refused the log-on. Please check the SMTP user name and password"
                                        << "Authentication Failed";
        // The expected text names the host without the port, although the server string holds
        // both.
        const QString silent = QStringLiteral("The mail server 127.0.0.1 was reached but did not answer. Please check the "
                                              "server name and port in your Tarnwick Email settings, or try again later");
        QTest::newRow("reached but silent")
            << QStringLiteral("127.0.0.1:%1").arg(m_silent.serverPort()) << "" << "" << "owner@example.com"
            << "rep@example.org" << 18 << silent << silent;
        QTest::newRow("refused recipient")
            << smtp << "" << "" << "owner@example.com" << "nobody@refused.invalid" << 8
            << "An error was reported in response to a recipient address. The SMTP server may refuse to handle mail for unknown recipients"
            << "The server refused to send this test message. Please verify this setting as it may require authentication.";
        // The expected text comes from SendText itself, so this row pins the code and not the
        // words. Engine wording in both columns means that ConnectionTest has no text of its own
        // for code 7.
        QTest::newRow("refused sender")
            << smtp << "" << "" << "owner@refused.invalid" << "rep@example.org" << 7
            << MailResult::SendText(7, MailResult::Wording::Engine) << MailResult::SendText(7, MailResult::Wording::Engine);
        // Differs from the silent row in that the connection itself is refused, hence 17 and not
        // 18.
        QTest::newRow("nothing listening")
            << QStringLiteral("127.0.0.1:%1").arg(ClosedPort()) << "" << "" << "owner@example.com" << "rep@example.org" << 17
            << "Could not connect to the SMTP (Outgoing) Mail Server. Please check your Internet Connection."
            << "Could not connect to the SMTP (Outgoing) Mail Server. Please check your Internet Connection.";
        // The top-level domain "invalid" is reserved and never resolves, so the row needs no
        // particular network.
        QTest::newRow("unknown host")
            << "nonexistent.invalid" << "" << "" << "owner@example.com" << "rep@example.org" << 11
            << "Could not resolve host. Please enter the actual IP Address of your mail server"
            << "Could not resolve host. Please enter the actual IP Address of your mail server";
        // An empty recipient gives the same code and texts as one the server refuses.
        QTest::newRow("no recipient address") << smtp << "" << "" << "owner@example.com" << "" << 8
            << "An error was reported in response to a recipient address. The SMTP server may refuse to handle mail for unknown recipients"
            << "The server refused to send this test message. Please verify this setting as it may require authentication.";
        // A recipient is one address: the extra one never reaches the server.
        const std::pair<const char *, const char *> twoAddresses[] = {
            {"comma", "rep@example.org, other@example.org"},
            {"line break", "rep@example.org\nother@example.org"},
            {"smuggled command", "rep@example.org\r\nRCPT TO:<other@example.org>"},
            {"semicolon", "rep@example.org;other@example.org"}};
        // All four expect code 8, as for a refused recipient. In the "smuggled command" row the
        // text after the line break would be a complete RCPT command of its own if it were written
        // to the connection unchanged.
        for (const auto &[name, to] : twoAddresses)
            QTest::newRow(name) << smtp << "" << "" << "owner@example.com" << to << 8
                << "An error was reported in response to a recipient address. The SMTP server may refuse to handle mail for unknown recipients"
                << "The server refused to send this test message. Please verify this setting as it may require authentication.";
    }

    void failures()
    {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, code);
        const QString token = Token();
        // An empty user name in the row means no log-on, which needs the constructor without
        // credentials. Passing empty strings to the other one is a different case:
        // authenticationWithoutUserName expects code 2 for it.
        std::unique_ptr<SmtpSender> sender = user.isEmpty() ? std::make_unique<SmtpSender>(server)
                                                            : std::make_unique<SmtpSender>(server, user, password);
        const MailResult r = sender->Send(from, to, MailComposer::Compose(from, to, token, QStringLiteral("x")));
        QCOMPARE(r.Code(), code);
        // Both wordings are taken from the one result, so a single send covers both columns.
        QTEST(r.SendMessage(MailResult::Wording::Engine), "engineText");
        QTEST(r.SendMessage(MailResult::Wording::ConnectionTest), "testText");
        QByteArray stored, envelope;
        // The token is in the subject of the message, so a copy delivered to even one of several
        // recipients would be found here.
        QVERIFY(!FindStored(token, &stored, &envelope));
    }

    // The fixture's TLS sink shows a self-signed certificate for localhost: refused, naming
    // the host, until the user trusts that certificate through the setting; each refusal
    // says what to fix.
    void certificates_data()
    {
        QTest::addColumn<QString>("certificateFile"); // "fixture": the sink's own
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // An empty file name makes the test remove the setting, leaving the self-signed
        // certificate with nothing to vouch for it.
        QTest::newRow("not trusted") << "" << "localhost" << 19
            << "The certificate of the mail server localhost could not be verified, so Tarnwick did not log on. If you "
               "trust this server, name its certificate file in the mail setting CertificateFile (see Help)";
        QTest::newRow("trusted by the certificate file") << "fixture" << "localhost" << 0 << "";
        // The token in the folder name makes sure that the path does not exist. The same path is
        // expected in the text, so the user can see which file is meant.
        const QString missing = QDir::temp().filePath(QStringLiteral("no-such-folder-%1/server.pem").arg(Token()));
        QTest::newRow("certificate file missing") << missing << "localhost" << 22
            << QStringLiteral("The certificate file named in the mail setting CertificateFile (%1) is missing or cannot "
                              "be read, so Tarnwick did not connect. Please correct the setting or restore the file (see Help)")
                   .arg(missing);
        // A name of this machine that the certificate does not carry: trusting the file
        // cannot help.
        const QString other = QHostInfo::localHostName();
        // The row needs a second name that leads to 127.0.0.1. Where the machine's name is
        // "localhost" or resolves only to other addresses, the row is left out, so the number of
        // rows depends on the machine.
        const QHostInfo info = QHostInfo::fromName(other);
        if (other.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0
            && info.addresses().contains(QHostAddress(QHostAddress::LocalHost)))
            QTest::newRow("certificate for another host name") << "fixture" << other << 23
                << QStringLiteral("The certificate of the mail server %1 is made out for another host name, so Tarnwick "
                                  "did not log on. Please enter the server name exactly as the mail provider gives it in "
                                  "your Tarnwick Email settings")
                       .arg(other);
    }

    void certificates()
    {
        QFETCH(QString, certificateFile);
        QFETCH(QString, host);
        QFETCH(int, code);
        if (certificateFile == QLatin1String("fixture"))
            certificateFile = TestSupport::MailFixture(QStringLiteral("paths/certificate"));
        // Set up before the sender is created. The empty case deletes the setting instead of
        // leaving it alone, so a value from elsewhere cannot make the untrusted row succeed.
        if (certificateFile.isEmpty())
            UserSettings::Delete(UserSettings::Setting::MailCertificateFile);
        else
            UserSettings::Save(UserSettings::Setting::MailCertificateFile, certificateFile);
        const QString token = Token();
        SmtpSender sender(QStringLiteral("smtps://%1:").arg(host) + TestSupport::MailFixture(QStringLiteral("servers/smtptls")),
                          QStringLiteral("leads"), QStringLiteral("leadspw"));
        const MailResult r = sender.Send(QStringLiteral("owner@example.com"), QStringLiteral("rep@example.org"),
                                         MailComposer::Compose(QStringLiteral("owner@example.com"),
                                                               QStringLiteral("rep@example.org"), token, QStringLiteral("x")));
        // Taken while the setting is still in place, because the text for code 22 names the file
        // it holds.
        const QString text = r.SendMessage(MailResult::Wording::ConnectionTest);
        // Comes before the first check: a failing QVERIFY2 or QCOMPARE returns at once and would
        // leave the setting behind for the tests that follow.
        UserSettings::Delete(UserSettings::Setting::MailCertificateFile);
        // Not a QCOMPARE, so that a wrong code is reported together with the detail of the
        // failure.
        QVERIFY2(r.Code() == code, qPrintable(QStringLiteral("%1: %2").arg(r.Code()).arg(r.Detail())));
        QByteArray stored, envelope;
        // Stored exactly when the code is 0: a refused certificate has to stop the message as well
        // as report an error.
        QCOMPARE(FindStored(token, &stored, &envelope), code == 0);
        // Success has no text to compare, so that row checks instead that the session reports
        // itself as encrypted.
        if (code == 0)
            QVERIFY2(sender.Protection().startsWith(QLatin1String("TLS (")), qPrintable(sender.Protection()));
        else
            QTEST(text, "text");
    }

    // The counterpart to the TLS check in certificates: a successful send over an unencrypted
    // session must not claim protection. Protection is read after Send, when the session has taken
    // place.
    void plainSessionSaysSo()
    {
        SmtpSender sender(SmtpServer());
        QVERIFY(sender.Send(QStringLiteral("owner@example.com"), QStringLiteral("rep@example.org"),
                            MailComposer::Compose(QStringLiteral("owner@example.com"), QStringLiteral("rep@example.org"),
                                                  Token(), QStringLiteral("x")))
                    .Ok());
        QCOMPARE(sender.Protection(), QStringLiteral("none"));
    }

    void logOnNeedsTls_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("needed");
        QTest::newRow("host name") << "mail.example.com" << true;
        // A port does not change the answer; only the scheme and the host do.
        QTest::newRow("host and port") << "mail.example.com:587" << true;
        QTest::newRow("smtps address") << "smtps://mail.example.com" << true;
        QTest::newRow("unencrypted chosen") << "smtp://mail.example.com:25" << false;
        QTest::newRow("this machine by name") << "localhost:25" << false;
        QTest::newRow("this machine by address") << "127.0.0.1:25" << false;
        // Shows that the exemption belongs to the loopback address and not to numeric addresses in
        // general.
        QTest::newRow("another machine by address") << "192.0.2.7" << true;
    }

    void logOnNeedsTls()
    {
        QFETCH(QString, server);
        QTEST(MailConnection::LogOnNeedsTls(MailConnection::Protocol::Smtp, server), "needed");
    }

    // The server is the working sink, so code 2 comes from the missing user name and not from the
    // connection. A password without a user name is an error, not a request to send without
    // logging on.
    void authenticationWithoutUserName()
    {
        SmtpSender sender(SmtpServer(), QString(), QStringLiteral("pw"));
        const MailResult r = sender.Send(QStringLiteral("a@example.com"), QStringLiteral("b@example.com"), "x");
        QCOMPARE(r.Code(), 2);
        // The account name is passed in by the caller: "acct" ends up after "Bad user Account: "
        // in the SupportMail wording.
        QCOMPARE(MailResult::SendText(r.Code(), MailResult::Wording::SupportMail, QStringLiteral("acct")),
                 QStringLiteral("Bad user Account: acct"));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included at
// the end, under a name that follows the file's own.
TW_TEST_MAIN_CORE(TestSmtpSender)
#include "tst_smtpsender.moc"
