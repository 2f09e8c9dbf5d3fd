// Sending through the fixture's SMTP sink: with and without authentication, and the
// result codes and texts of a wrong password, a refused recipient and no server.

#include "mailcomposer.h"
#include "mailmessage.h"
#include "smtpsender.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace {
QString SmtpServer()
{
    return QStringLiteral("127.0.0.1:") + TestSupport::MailFixture(QStringLiteral("servers/smtp"));
}

// The stored message whose subject holds `token`, and its envelope.
bool FindStored(const QString &token, QByteArray *message, QByteArray *envelope)
{
    QDir sink(TestSupport::MailFixture(QStringLiteral("paths/smtp")));
    for (const QString &name : sink.entryList({QStringLiteral("*.eml")}, QDir::Files)) {
        QFile f(sink.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = f.readAll();
        if (!data.contains(token.toUtf8()))
            continue;
        *message = data;
        QFile env(sink.filePath(name.chopped(4) + QStringLiteral(".env")));
        env.open(QIODevice::ReadOnly);
        *envelope = env.readAll();
        return true;
    }
    return false;
}

QString Token()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

int ClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const int port = probe.serverPort();
    probe.close();
    return port;
}
} // namespace

class TestSmtpSender : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(!TestSupport::MailFixture(QStringLiteral("servers/smtp")).isEmpty(), "the mail fixture is not running");
    }

    void sendWithoutAuthentication()
    {
        const QString token = Token();
        const QString subject = QStringLiteral("** Lead Note ** Auto-generated from Tarnwick **DO NOT REMOVE");
        const QString body = QStringLiteral("trackingid: %1\n.\n.leading dot\nnote: Called back\n").arg(token);
        const QByteArray message = MailComposer::Compose(QStringLiteral("owner@example.com"),
                                                         QStringLiteral("rep@example.org"), subject, body);
        SmtpSender sender(SmtpServer());
        const MailResult r = sender.Send(QStringLiteral("owner@example.com"), QStringLiteral("rep@example.org"), message);
        QVERIFY2(r.Ok(), qPrintable(r.Detail()));
        QByteArray stored, envelope;
        QVERIFY(FindStored(token, &stored, &envelope));
        QCOMPARE(envelope, QByteArray("from: owner@example.com\nto: rep@example.org\n"));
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
        sender.SetLogFile(log);
        const MailResult r = sender.Send(QStringLiteral("Owner <owner@example.com>"), QStringLiteral("Rep <rep@example.org>"),
                                         MailComposer::Compose(QStringLiteral("Owner <owner@example.com>"),
                                                               QStringLiteral("Rep <rep@example.org>"), token,
                                                               QStringLiteral("hello")));
        QVERIFY2(r.Ok(), qPrintable(r.Detail()));
        QByteArray stored, envelope;
        QVERIFY(FindStored(token, &stored, &envelope));
        QVERIFY(envelope.contains("auth: leads\n"));
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.contains("AUTH"));
        QVERIFY(!text.contains("leadspw"));
        QVERIFY(!text.contains(QByteArray("\0leads\0leadspw", 14).toBase64()));
        QVERIFY(!text.contains(QByteArray("leadspw").toBase64()));
    }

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
                                        << "" << "Authentication Failed";
        QTest::newRow("refused recipient")
            << smtp << "" << "" << "owner@example.com" << "nobody@refused.invalid" << 8
            << "An error was reported in response to a recipient address. The SMTP server may refuse to handle mail for unknown recipients"
            << "The server refused to send this test message. Please verify this setting as it may require authentication.";
        QTest::newRow("refused sender")
            << smtp << "" << "" << "owner@refused.invalid" << "rep@example.org" << 7
            << MailResult::SendText(7, MailResult::Wording::Engine) << MailResult::SendText(7, MailResult::Wording::Engine);
        QTest::newRow("nothing listening")
            << QStringLiteral("127.0.0.1:%1").arg(ClosedPort()) << "" << "" << "owner@example.com" << "rep@example.org" << 17
            << "Could not connect to the SMTP (Outgoing) Mail Server. Please check your Internet Connection."
            << "Could not connect to the SMTP (Outgoing) Mail Server. Please check your Internet Connection.";
        QTest::newRow("unknown host")
            << "nonexistent.invalid" << "" << "" << "owner@example.com" << "rep@example.org" << 11
            << "Could not resolve host. Please enter the actual IP Address of your mail server"
            << "Could not resolve host. Please enter the actual IP Address of your mail server";
        QTest::newRow("no recipient address") << smtp << "" << "" << "owner@example.com" << "" << 8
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
        std::unique_ptr<SmtpSender> sender = user.isEmpty() ? std::make_unique<SmtpSender>(server)
                                                            : std::make_unique<SmtpSender>(server, user, password);
        const MailResult r = sender->Send(from, to, MailComposer::Compose(from, to, token, QStringLiteral("x")));
        QCOMPARE(r.Code(), code);
        QTEST(MailResult::SendText(r.Code(), MailResult::Wording::Engine), "engineText");
        QTEST(MailResult::SendText(r.Code(), MailResult::Wording::ConnectionTest), "testText");
        QByteArray stored, envelope;
        QVERIFY(!FindStored(token, &stored, &envelope));
    }

    void authenticationWithoutUserName()
    {
        SmtpSender sender(SmtpServer(), QString(), QStringLiteral("pw"));
        const MailResult r = sender.Send(QStringLiteral("a@example.com"), QStringLiteral("b@example.com"), "x");
        QCOMPARE(r.Code(), 2);
        QCOMPARE(MailResult::SendText(r.Code(), MailResult::Wording::SupportMail, QStringLiteral("acct")),
                 QStringLiteral("Bad user Account: acct"));
    }
};

TW_TEST_MAIN_CORE(TestSmtpSender)
#include "tst_smtpsender.moc"
