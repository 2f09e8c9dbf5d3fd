// POP3 and IMAP sessions against the fixture's Dovecot: listing, retrieving and removing
// messages, the folder tree, and the result codes of failed log-ons. One program, so the
// two protocols never work on the shared test mailbox at the same time.

#include "imapsession.h"
#include "mailboxfixture.h"
#include "mailmessage.h"
#include "pop3session.h"
#include "scriptedimapserver.h"
#include "testsupport.h"
#include "usersettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

using namespace MailboxFixture;

namespace {
QString Pop3Server() { return Server("servers/pop3"); }
QString ImapServer() { return Server("servers/imap"); }

// Lists without logging on first, so List() has to do that itself; several tests rely on it for
// their fresh sessions. The subjects are sorted, which keeps the comparisons independent of the
// order in the mailbox.
QStringList Subjects(Pop3Session &s)
{
    QList<Pop3Item> items;
    // A failed listing gives an entry no message has, so it cannot pass for an empty mailbox where
    // a test expects an empty list.
    if (!s.List(&items).Ok())
        return {QStringLiteral("<list failed>")};
    QStringList subjects;
    for (const Pop3Item &item : items) {
        QByteArray raw;
        s.Retrieve(item.number, &raw);
        subjects << MailMessage::Parse(raw).Subject();
    }
    subjects.sort();
    return subjects;
}

// Lets the system pick a free port, notes its number and closes it again, so a connection to it is
// refused at once instead of running into a timeout.
int ClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

// A POP3 server on loopback with two messages that closes the first connection right after
// its unique-id listing; it counts connections and deletions.
class DroppingPop3Server
{
public:
    QString Address() const { return m_server.Address(); }
    int Connections() const { return m_connections; }
    int Deletions() const { return m_deletions; }

private:
    // Makes the handler for one connection: it is called with one command line at a time, sends
    // the reply itself and returns false when the connection is to be closed.
    LoopbackServer::Line session(int c)
    {
        // Counts the connection and finds out in one step whether it is the first. The handler
        // keeps its own copy, so a later connection does not change the answer for an earlier one.
        const bool first = ++m_connections == 1;
        return [this, c, first](const QByteArray &line) {
            const QList<QByteArray> words = line.split(' ');
            const QByteArray verb = words.first().toUpper();
            bool open = true;
            if (verb == "CAPA") {
                // Offers neither PIPELINING nor a SASL mechanism, so a client has to log on with
                // USER and PASS and wait for its replies.
                LoopbackServer::Send(c, "+OK\r\nUSER\r\nUIDL\r\n.\r\n");
            } else if (verb == "LIST" && words.size() == 1) {
                LoopbackServer::Send(c, "+OK\r\n1 100\r\n2 100\r\n.\r\n");
            } else if (verb == "UIDL" && words.size() == 1) {
                LoopbackServer::Send(c, "+OK\r\n1 first\r\n2 second\r\n.\r\n");
                // Later connections stay open after the same listing, so a client that did log on
                // again would get through with its deletion and be counted.
                open = !first;
            } else if (verb == "UIDL") {
                // Gives the same ids as the listing. A check of the unique id would therefore pass
                // on a new connection too, and nothing but the refusal to reconnect keeps the
                // deletion away.
                LoopbackServer::Send(c, "+OK " + words.at(1) + (words.at(1) == "1" ? " first" : " second") + "\r\n");
            } else {
                // The comparison adds 1 for DELE and 0 for other commands, which are simply
                // accepted, USER and PASS among them.
                m_deletions += verb == "DELE";
                open = verb != "QUIT";
                LoopbackServer::Send(c, "+OK\r\n");
            }
            return open;
        };
    }

    // Atomic because the server's thread counts while the test reads from its own.
    std::atomic<int> m_connections{0};
    std::atomic<int> m_deletions{0};
    // Last: its thread runs the sessions.
    LoopbackServer m_server{"+OK ready\r\n", [this](int c) { return session(c); }};
};

// A file that cannot be opened gives an empty result, in which no password would be found either.
// The callers therefore first look for a word that must be in the log.
QByteArray Log(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
} // namespace

// Qt calls init() before each test and each data row, so a test starts with an empty mailbox,
// delivers its own messages and works on them through a session. What a session changed is checked
// through a new one, because the old one could answer from what it remembers. Besides the mailbox
// the tests share the user settings, so a test that changes one has to take it back before a check
// can end it early.
class TestMailSessions : public QObject
{
    Q_OBJECT
    // Takes connections (the system completes them) and never says a word.
    QTcpServer m_silent;

private slots:
    // If a check fails here, Qt runs none of the tests, so a fixture that is not running gives one
    // clear message instead of many failures.
    void initTestCase()
    {
        QVERIFY2(!TestSupport::MailFixture(QStringLiteral("servers/pop3")).isEmpty(), "the mail fixture is not running");
        QVERIFY(m_silent.listen(QHostAddress::LocalHost));
        // The silent server never answers, so its row in unreachableServers() ends by running out
        // of time, once for each protocol. The limit is kept low for that and stays set for the
        // whole run.
        UserSettings::Save(UserSettings::Setting::MailConnectSeconds, QStringLiteral("1"));
    }

    // The tests compare exact counts of messages and folders, so anything left by an earlier one,
    // even one that failed halfway, has to go first.
    void init() { Clear(); }

    // Walks through one session: list, retrieve, a refused and an accepted deletion, log-off. It
    // then looks at the mailbox from other sessions and at the log the first one wrote.
    void pop3ListRetrieveDelete()
    {
        QByteArray longBody;
        for (int i = 0; i < 4000; ++i)
            longBody += "Line " + QByteArray::number(i) + ": value of some length\r\n";
        // POP3 sends a line that begins with a dot with a second dot before it, which Retrieve()
        // has to take off again.
        longBody += ".starts with a dot\r\n";
        Deliver(Message(QStringLiteral("pop one")));
        Deliver(Message(QStringLiteral("pop two"), longBody));
        Deliver(Message(QStringLiteral("pop three")));

        QTemporaryDir dir;
        const QString logFile = dir.filePath(QStringLiteral("POP_Log.txt"));
        Pop3Session session(Pop3Server(), QLatin1String(User), QLatin1String(Password));
        session.SetLogFile(logFile);
        QVERIFY(session.LogOn().Ok());
        QList<Pop3Item> items;
        QVERIFY(session.List(&items).Ok());
        QCOMPARE(items.size(), 3);
        QSet<QString> uids;
        // POP3 numbers messages from 1, so 0 means that "pop two" was not found; the check after
        // the loop catches that before the number is used.
        int two = 0;
        QString twoUid;
        for (const Pop3Item &item : items) {
            QVERIFY(!item.uid.isEmpty());
            uids.insert(item.uid);
            QByteArray raw;
            QVERIFY(session.Retrieve(item.number, &raw).Ok());
            // The listed size counts the message with CRLF and without the dots added for the
            // transfer. The two are equal only if Retrieve() undoes the dots and changes no line
            // end.
            QCOMPARE(item.size, raw.size());
            const MailMessage m = MailMessage::Parse(raw);
            QCOMPARE(m.SenderAddress(), QStringLiteral("sender@example.com"));
            if (m.Subject() == QLatin1String("pop two")) {
                two = item.number;
                twoUid = item.uid;
                // A long body arrives whole, dot-stuffed lines restored.
                QCOMPARE(m.TextBody(), QString::fromLatin1(longBody).replace(QLatin1String("\r\n"), QLatin1String("\n")));
            }
        }
        QCOMPARE(uids.size(), 3);
        QVERIFY(two > 0);

        // A unique id that does not match protects the other messages.
        const int other = two == 1 ? 2 : 1;
        // The number is valid but the id belongs to another message, so Delete() must compare the
        // ids before it sends anything. The refusal leaves the session usable, as the next line
        // shows.
        QVERIFY(!session.Delete(other, twoUid).Ok());
        QVERIFY(session.Delete(two, twoUid).Ok());

        // Until the session logs off, the message is still there for everyone else.
        {
            Pop3Session second(Pop3Server(), QLatin1String(User), QLatin1String(Password));
            QCOMPARE(Subjects(second).size(), 3);
        }
        // The server carries out deletions when the session ends with QUIT, so the log-off has to
        // come before the third session looks.
        session.LogOff();
        Pop3Session third(Pop3Server(), QLatin1String(User), QLatin1String(Password));
        QCOMPARE(Subjects(third), (QStringList{"pop one", "pop three"}));
        third.LogOff();

        const QByteArray log = Log(logFile);
        // Shows that the log was written at all; without it the checks below would also pass on an
        // empty file.
        QVERIFY(log.contains("UIDL"));
        QVERIFY(!log.contains(Password));
        // SASL PLAIN sends NUL, user, NUL, password in base64, so the password could be in the log
        // without being readable there. The first NUL is built from a count because a literal that
        // starts with one would be taken as empty.
        QVERIFY(!log.contains(QByteArray(QByteArray(1, '\0') + User + '\0' + Password).toBase64()));
        QVERIFY(!log.contains("starts with a dot"));
    }

    // Commands sent ahead of their replies (the server offers pipelining), in the clear and
    // over TLS: headers asked for ahead, a retrieval asked for before it is read, a refused
    // command among them, and deletions sent together that stop at a changed message.
    void pop3Pipelined_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("plain") << false;
        QTest::newRow("TLS") << true;
    }

    // Learns the numbers from the headers, mixes replies asked for ahead with others, and deletes
    // at the end. The deletions are checked from a new session once the block has closed the
    // first.
    void pop3Pipelined()
    {
        QFETCH(bool, tls);
        QByteArray longBody;
        // The extra line is added for 0, 1000 and so on up to 19000, which spreads 20 dotted lines
        // over a reply far too long to arrive in one piece.
        for (int i = 0; i < 20000; ++i)
            longBody += "Line " + QByteArray::number(i) + "\r\n" + (i % 1000 == 0 ? ".dotted\r\n" : "");
        Deliver(Message(QStringLiteral("first")));
        Deliver(Message(QStringLiteral("second"), longBody));
        Deliver(Message(QStringLiteral("third")));
        if (tls)
            UserSettings::Save(UserSettings::Setting::MailCertificateFile,
                               TestSupport::MailFixture(QStringLiteral("paths/certificate")));
        const QString server = tls ? QStringLiteral("pop3s://localhost:") + TestSupport::MailFixture(QStringLiteral("servers/pop3tls"))
                                   : Pop3Server();
        {
            Pop3Session session(server, QLatin1String(User), QLatin1String(Password));
            const MailResult logOn = session.LogOn();
            // Taken back before the first check, since a failed check leaves the function at once
            // and the certificate would then stay trusted for the rows of certificates() that
            // expect a refusal.
            UserSettings::Delete(UserSettings::Setting::MailCertificateFile);
            QVERIFY2(logOn.Ok(), qPrintable(logOn.Detail()));
            // Compared with the row in both directions: a session in the clear must not claim TLS
            // either.
            QCOMPARE(session.Protection().startsWith(QLatin1String("TLS (")), tls);
            QList<Pop3Item> items;
            QVERIFY(session.List(&items).Ok());
            QCOMPARE(items.size(), 3);
            QHash<QString, Pop3Item> bySubject;
            for (const Pop3Item &item : std::as_const(items)) {
                QByteArray header;
                // Names the same numbers each time, whatever message the loop is at. Number 99
                // does not exist, so one refusal is among the replies and must not shift the
                // others.
                QVERIFY(session.Header(item.number, &header, {1, 2, 3, 99}).Ok());
                bySubject.insert(MailMessage::Parse(header).Subject(), item);
            }
            const Pop3Item second = bySubject.value(QStringLiteral("second"));
            const Pop3Item third = bySubject.value(QStringLiteral("third"));
            // Asked for first but read last: the refused header and the long second message come
            // in between, so replies have to be matched to their commands and not to the latest
            // call.
            session.RetrieveAhead(third.number);
            // A refused command among those sent ahead fails alone.
            QByteArray none;
            QVERIFY(!session.Header(99, &none).Ok());
            // An error reply is not a broken connection, and the session has to go on with the
            // commands that follow.
            QVERIFY(!session.Lost());
            QByteArray raw;
            QVERIFY(session.Retrieve(second.number, &raw).Ok());
            QCOMPARE(raw.size(), second.size);
            QCOMPARE(MailMessage::Parse(raw).TextBody(),
                     QString::fromLatin1(longBody).replace(QLatin1String("\r\n"), QLatin1String("\n")));
            QVERIFY(session.Retrieve(third.number, &raw).Ok());
            QCOMPARE(MailMessage::Parse(raw).Subject(), QStringLiteral("third"));
            const Pop3Item first = bySubject.value(QStringLiteral("first"));
            // The first two ids fit and the third does not, so the call as a whole fails, yet the
            // two deletions before it stand. After the log-off only "third" is left.
            const MailResult deleted = session.Delete(
                {{first.number, first.uid}, {second.number, second.uid}, {third.number, QStringLiteral("changed")}});
            QVERIFY(!deleted.Ok());
            QVERIFY2(deleted.Detail().contains(QLatin1String("no longer")), qPrintable(deleted.Detail()));
            QVERIFY(session.LogOff().Ok());
        }
        Pop3Session after(Pop3Server(), QLatin1String(User), QLatin1String(Password));
        QCOMPARE(Subjects(after), QStringList{QStringLiteral("third")});
    }

    // No LogOff() is called: the end of the block has to do it. A connection that is merely
    // dropped makes a POP3 server forget its deletions, and "gone" would still be there.
    void pop3DestroyedSessionLogsOff()
    {
        Deliver(Message(QStringLiteral("gone")));
        {
            Pop3Session session(Pop3Server(), QLatin1String(User), QLatin1String(Password));
            QList<Pop3Item> items;
            QVERIFY(session.List(&items).Ok());
            QCOMPARE(items.size(), 1);
            QVERIFY(session.Delete(items.first().number, items.first().uid).Ok());
        }
        Pop3Session after(Pop3Server(), QLatin1String(User), QLatin1String(Password));
        QCOMPARE(Subjects(after), QStringList());
    }

    // A session whose connection dropped is lost for good: libcurl may not log on again
    // behind its back, so a deletion never reaches a new session, whose numbers may name
    // other messages.
    void pop3SessionNeverReconnects()
    {
        // The server closes the connection once List() has the unique ids, so the session still
        // returns two items and learns of the loss with the deletion.
        DroppingPop3Server server;
        Pop3Session session(server.Address(), QStringLiteral("user"), QStringLiteral("secret"));
        QVERIFY(session.LogOn().Ok());
        QList<Pop3Item> items;
        QVERIFY(session.List(&items).Ok());
        QCOMPARE(items.size(), 2);
        QVERIFY(!session.Delete(items.at(1).number, items.at(1).uid).Ok());
        QVERIFY(session.Lost());
        QByteArray raw;
        // The loss is permanent: a harmless command must not open a new connection either.
        QVERIFY(!session.Retrieve(items.at(0).number, &raw).Ok());
        session.LogOff();
        // Counted after LogOff(), so a reconnection made just to say QUIT would show as well.
        QCOMPARE(server.Connections(), 1);
        QCOMPARE(server.Deletions(), 0);
    }

    void unreachableServers_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("code");
        QTest::newRow("nothing listening") << QStringLiteral("127.0.0.1:%1").arg(ClosedPort()) << 32;
        // Names under .invalid are reserved never to resolve, so this row does not depend on the
        // network it runs in.
        QTest::newRow("unknown host") << QStringLiteral("nonexistent.invalid") << 11;
        QTest::newRow("no server") << QString() << 11;
        // The port is closed too, yet 1 is expected and not 32, so the protocol has to be judged
        // before a connection is tried.
        QTest::newRow("another protocol") << QStringLiteral("http://127.0.0.1:%1").arg(ClosedPort()) << 1;
        // The port is known here because Qt fills the table after initTestCase(), where the silent
        // server began to listen.
        QTest::newRow("reached but silent") << QStringLiteral("127.0.0.1:%1").arg(m_silent.serverPort()) << 33;
    }

    // Both protocols must give the same code for the same trouble, and there must be a text for
    // that code.
    void unreachableServers()
    {
        QFETCH(QString, server);
        QFETCH(int, code);
        Pop3Session pop(server, QLatin1String(User), QLatin1String(Password));
        QCOMPARE(pop.LogOn().Code(), code);
        ImapSession imap(server, QLatin1String(User), QLatin1String(Password));
        QCOMPARE(imap.LogOn().Code(), code);
        QVERIFY(!MailResult::IncomingText(code, MailResult::Wording::ConnectionTest).isEmpty());
    }

    // TLS in front of the fixture's Dovecot with a self-signed certificate: refused with
    // that reason and the host named, accepted once the certificate file trusts it.
    void certificates_data()
    {
        QTest::addColumn<bool>("imap");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<int>("code");
        QTest::newRow("pop3s not trusted") << false << false << 34;
        QTest::newRow("pop3s trusted") << false << true << 0;
        QTest::newRow("imaps not trusted") << true << false << 34;
        QTest::newRow("imaps trusted") << true << true << 0;
    }

    // The certificate file is set for the trusted rows alone, and the session ends inside its
    // branch, so result and protection are copied out for the checks.
    void certificates()
    {
        QFETCH(bool, imap);
        QFETCH(bool, trusted);
        QFETCH(int, code);
        if (trusted)
            UserSettings::Save(UserSettings::Setting::MailCertificateFile,
                               TestSupport::MailFixture(QStringLiteral("paths/certificate")));
        const QString server = (imap ? QStringLiteral("imaps://localhost:") : QStringLiteral("pop3s://localhost:"))
                               + TestSupport::MailFixture(imap ? QStringLiteral("servers/imaptls") : QStringLiteral("servers/pop3tls"));
        MailResult result;
        QString protection;
        if (imap) {
            ImapSession session(server, QLatin1String(User), QLatin1String(Password));
            result = session.LogOn();
            protection = session.Protection();
        } else {
            Pop3Session session(server, QLatin1String(User), QLatin1String(Password));
            result = session.LogOn();
            protection = session.Protection();
        }
        // Comes before the checks so that a failing row does not leave the certificate trusted for
        // the next one. Rows that never saved it delete it as well.
        UserSettings::Delete(UserSettings::Setting::MailCertificateFile);
        QCOMPARE(result.Code(), code);
        if (trusted)
            QVERIFY2(protection.startsWith(QLatin1String("TLS (")), qPrintable(protection));
        else
            QVERIFY2(result.IncomingMessage(MailResult::Wording::Engine)
                         .startsWith(QLatin1String("The certificate of the mail server localhost could not be verified")),
                     qPrintable(result.IncomingMessage(MailResult::Wording::Engine)));
    }

    // Makes folders up to three levels deep and checks the flat list Folders() returns: its order,
    // the depths, and names against paths.
    void imapFolderTree()
    {
        MakeFolder(QStringLiteral("Leads"));
        MakeFolder(QStringLiteral("Leads/Web"));
        MakeFolder(QStringLiteral("Leads/Web/Old"));
        MakeFolder(QStringLiteral("INBOX/Forms"));
        MakeFolder(QStringLiteral("K&AOQ-ufer")); // "Käufer" in IMAP's UTF-7

        ImapSession session(ImapServer(), QLatin1String(User), QLatin1String(Password));
        QVERIFY(session.LogOn().Ok());
        QList<ImapFolder> folders;
        QVERIFY(session.Folders(&folders).Ok());
        QHash<QString, ImapFolder> byPath;
        QStringList order;
        for (const ImapFolder &f : folders) {
            // A folder reported twice would vanish in the hash and in the set below, so it is
            // caught here.
            QVERIFY2(!byPath.contains(f.path), qPrintable(f.path));
            byPath.insert(f.path, f);
            order << f.path;
            // Parents come before their subfolders.
            if (!f.parentPath.isEmpty())
                QVERIFY2(order.contains(f.parentPath), qPrintable(f.path));
        }
        // Compared as sets because the order among siblings is left open. INBOX is expected
        // although the test never made it.
        QCOMPARE(QSet<QString>(order.begin(), order.end()),
                 (QSet<QString>{"INBOX", "INBOX/Forms", "Leads", "Leads/Web", "Leads/Web/Old", "K&AOQ-ufer"}));
        QCOMPARE(byPath.value("INBOX").depth, 1);
        QCOMPARE(byPath.value("INBOX/Forms").depth, 2);
        QCOMPARE(byPath.value("INBOX/Forms").name, QStringLiteral("Forms"));
        QCOMPARE(byPath.value("INBOX/Forms").parentPath, QStringLiteral("INBOX"));
        QCOMPARE(byPath.value("Leads/Web/Old").depth, 3);
        QCOMPARE(byPath.value("Leads/Web/Old").name, QStringLiteral("Old"));
        // The name is decoded for display while the path keeps the server's own spelling, &AOQ-
        // standing for ä. Looking the folder up under the decoded name would find nothing.
        QCOMPARE(byPath.value("K&AOQ-ufer").name, QString::fromUtf8("Käufer"));
        // A subfolder follows its parent directly, with no other folder between them.
        QCOMPARE(order.indexOf("Leads/Web") + 1, order.indexOf("Leads/Web/Old"));
    }

    // Works by ids alone, without a log-on call or choosing a folder first. The folder name has a
    // blank in it, which the ids have to carry unharmed.
    void imapMessagesAndRemove()
    {
        MakeFolder(QStringLiteral("Leads/Web Forms"));
        Deliver(Message(QStringLiteral("web one")), QStringLiteral("Leads/Web Forms"));
        Deliver(Message(QStringLiteral("web two"), "Name: Ann\r\n"), QStringLiteral("Leads/Web Forms"));
        Deliver(Message(QStringLiteral("web three")), QStringLiteral("Leads/Web Forms"));
        Deliver(Message(QStringLiteral("inbox one")));

        QStringList ids;
        QString twoId;
        {
            ImapSession session(ImapServer(), QLatin1String(User), QLatin1String(Password));
            QVERIFY(session.MessageIds(QStringLiteral("Leads/Web Forms"), &ids).Ok());
            QCOMPARE(ids.size(), 3);
            QStringList inbox;
            // Lists another folder before the ids of the first are used, so Retrieve() has to go
            // back to the folder named in the id.
            QVERIFY(session.MessageIds(QStringLiteral("INBOX"), &inbox).Ok());
            QCOMPARE(inbox.size(), 1);
            for (const QString &id : std::as_const(ids)) {
                QCOMPARE(ImapSession::FolderOfId(id), QStringLiteral("Leads/Web Forms"));
                QByteArray raw;
                QVERIFY(session.Retrieve(id, &raw).Ok());
                const MailMessage m = MailMessage::Parse(raw);
                if (m.Subject() == QLatin1String("web two")) {
                    twoId = id;
                    QCOMPARE(m.TextBody(), QStringLiteral("Name: Ann\n"));
                }
            }
            QVERIFY(!twoId.isEmpty());
            // Removal after the walk, across folders, by id alone.
            QVERIFY(session.Remove({twoId, inbox.first()}).Ok());
            QByteArray raw;
            // The removal takes effect in the same session, not just after the log-off as in POP3.
            QVERIFY(!session.Retrieve(twoId, &raw).Ok());
        }
        // The other ids still name the same messages in a new session.
        ImapSession later(ImapServer(), QLatin1String(User), QLatin1String(Password));
        QStringList left;
        QVERIFY(later.MessageIds(QStringLiteral("Leads/Web Forms"), &left).Ok());
        QStringList expected = ids;
        expected.removeAll(twoId);
        // Compared as lists: the remaining ids keep their order as well as their values.
        QCOMPARE(left, expected);
        QStringList inbox;
        QVERIFY(later.MessageIds(QStringLiteral("INBOX"), &inbox).Ok());
        QCOMPARE(inbox, QStringList());
        // A folder that does not exist is a failure and not an empty list.
        QVERIFY(!later.MessageIds(QStringLiteral("No such folder"), &inbox).Ok());
    }

    // A big folder is listed whole, oldest first, without the messages flagged deleted,
    // and its messages can be read and removed by the ids listed.
    void imapBigFolder()
    {
        MakeFolder(QStringLiteral("Big"));
        const int messages = 4000;
        // The last argument flags messages 999, 1999, 2999 and 3999 as deleted, which is why 3996
        // ids are expected below.
        for (int i = 0; i < messages; ++i)
            Deliver(Message(QStringLiteral("m%1").arg(i)), QStringLiteral("Big"), i % 1000 == 999);
        ImapSession session(ImapServer(), QLatin1String(User), QLatin1String(Password));
        QStringList ids;
        const MailResult listed = session.MessageIds(QStringLiteral("Big"), &ids);
        QVERIFY2(listed.Ok(), qPrintable(listed.Detail()));
        QCOMPARE(ids.size(), messages - 4);
        // An id listed twice, for instance where two parts of the listing meet, could make up for
        // a missing one in the count alone.
        QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size());
        for (const QString &id : {ids.first(), ids.last()}) {
            QByteArray raw;
            QVERIFY(session.Retrieve(id, &raw).Ok());
            QVERIFY(!MailMessage::Parse(raw).Subject().isEmpty());
        }
        QVERIFY(session.Remove({ids.last()}).Ok());
        QStringList after;
        QVERIFY(session.MessageIds(QStringLiteral("Big"), &after).Ok());
        QCOMPARE(after, ids.mid(0, ids.size() - 1));
    }

    // What a server answers to the listing, from a whole answer over several ranges to
    // one that leaves messages out: a list that is not whole is a failure, never short.
    void imapListingInRanges_data()
    {
        QTest::addColumn<int>("exists");
        QTest::addColumn<int>("arriving");  // the count a server announces during the listing
        QTest::addColumn<int>("missing");   // a sequence number the server leaves out; 0 none
        QTest::addColumn<int>("expunges");  // listings during which another client expunges
        QTest::addColumn<int>("listed");    // -1: the listing fails
        QTest::newRow("empty folder") << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("one range") << 3 << 0 << 0 << 0 << 3;
        // Messages 100, 200 and so on up to 1200 are flagged deleted, which takes 12 from the
        // count.
        QTest::newRow("several ranges") << 1234 << 0 << 0 << 0 << 1234 - 12;
        // The folder is opened with 1000 messages and the server then announces 1100. The new ones
        // have to be listed too, less the 11 flagged among them.
        QTest::newRow("mail arrives meanwhile") << 1000 << 1100 << 0 << 0 << 1100 - 11;
        QTest::newRow("an expunge starts it again") << 1234 << 0 << 0 << 1 << 1234 - 12;
        // Each new attempt is disturbed again, so the session has to give up after some tries
        // instead of going on for good.
        QTest::newRow("expunges without end") << 1234 << 0 << 0 << 99 << -1;
        QTest::newRow("one message unanswered") << 1234 << 0 << 777 << 0 << -1;
        // The end of the folder needs a row of its own: with nothing after it, the gap looks just
        // like a folder that has one message less.
        QTest::newRow("last message unanswered") << 1234 << 0 << 1234 << 0 << -1;
    }

    // Plays the server from the row's numbers and checks what MessageIds() makes of it: the whole
    // list, or a failure with no ids.
    void imapListingInRanges()
    {
        QFETCH(int, exists);
        QFETCH(int, arriving);
        QFETCH(int, missing);
        QFETCH(int, expunges);
        QFETCH(int, listed);
        // Message n has UID 10 n; every hundredth is flagged deleted.
        int examined = 0;
        // The function uses the variables above by reference while the session runs. They are
        // declared before the server and so outlive it.
        ScriptedImapServer server([&](const QByteArray &command) -> QByteArray {
            const QList<QByteArray> words = command.split(' ');
            const QByteArray verb = words.value(0).toUpper();
            // Counts EXAMINE and not SELECT, so the number tells which attempt at the listing is
            // running.
            if (verb == "EXAMINE")
                ++examined;
            if (verb == "SELECT" || verb == "EXAMINE")
                return "* " + QByteArray::number(exists) + " EXISTS\r\n* OK [UIDVALIDITY 77] UIDs valid\r\n";
            if (verb != "UID" || words.value(1).toUpper() != "SEARCH")
                return {};
            const bool deleted = words.value(3).toUpper() == "DELETED";
            const QList<QByteArray> range = words.value(2).split(':');
            QByteArray out = "* SEARCH";
            // Both ends of the range are included. The missing message is left out of both kinds
            // of search, so it is reported neither as present nor as deleted.
            for (int n = range.value(0).toInt(); n <= range.value(1).toInt(); ++n)
                if (n != missing && (!deleted || n % 100 == 0))
                    out += ' ' + QByteArray::number(10 * n);
            out += "\r\n";
            if (arriving > 0)
                out += "* " + QByteArray::number(arriving) + " EXISTS\r\n";
            // With one expunge the first attempt is disturbed and the second goes through; with 99
            // they keep coming. It hangs on a range that starts at 501, so a change to how the
            // session divides the folder has to be followed here.
            if (examined <= expunges && range.value(0) == "501")
                out += "* 3 EXPUNGE\r\n";
            return out;
        });
        ImapSession session(server.Address(), QStringLiteral("user"), QStringLiteral("pw"));
        QStringList ids;
        const MailResult result = session.MessageIds(QStringLiteral("Leads"), &ids);
        // The ids already read before the failure must not be handed out, as a caller could take
        // them for the whole folder.
        if (listed < 0) {
            QVERIFY(!result.Ok());
            QVERIFY2(result.Detail().contains(QStringLiteral("could not be read whole")), qPrintable(result.Detail()));
            QCOMPARE(ids, QStringList());
            return;
        }
        QVERIFY2(result.Ok(), qPrintable(result.Detail()));
        QCOMPARE(ids.size(), listed);
        if (listed > 0) {
            // The larger count decides the last id. For 1234 messages it is 77:12340:Leads; for
            // 1000 growing to 1100 the last message is flagged deleted, so it is 1099 with
            // 77:10990:Leads.
            const int count = std::max(exists, arriving);
            QCOMPARE(ids.first(), QStringLiteral("77:10:Leads"));
            QCOMPARE(ids.last(), QStringLiteral("77:%1:Leads").arg(10 * (count % 100 == 0 ? count - 1 : count)));
        }
    }

    // The servers are the ones other tests log on to, so code 2 comes from the empty user name and
    // not from the connection. The account is added to the text when one is passed in.
    void noAccount()
    {
        Pop3Session pop(Pop3Server(), QString(), QStringLiteral("x"));
        QCOMPARE(pop.LogOn().Code(), 2);
        ImapSession imap(ImapServer(), QString(), QStringLiteral("x"));
        QCOMPARE(imap.LogOn().Code(), 2);
        QCOMPARE(MailResult::IncomingText(2, MailResult::Wording::Engine, QStringLiteral("acct")),
                 QStringLiteral("Bad user Account: acct"));
        QCOMPARE(MailResult::IncomingText(2, MailResult::Wording::ConnectionTest), QStringLiteral("Bad user Account"));
    }

    // Wrong passwords last: servers may slow down later log-ons after them.
    void wrongPasswords()
    {
        QTemporaryDir dir;
        const QString logFile = dir.filePath(QStringLiteral("log.txt"));
        // An unusual word, so that finding it in the log could not be chance.
        const QByteArray wrong = "Wr0ngSecret";
        Pop3Session pop(Pop3Server(), QLatin1String(User), QString::fromLatin1(wrong));
        pop.SetLogFile(logFile);
        const MailResult p = pop.LogOn();
        QCOMPARE(p.Code(), 4);
        QCOMPARE(MailResult::IncomingText(p.Code(), MailResult::Wording::Engine), QStringLiteral("Bad user name or password"));

        ImapSession imap(ImapServer(), QLatin1String(User), QString::fromLatin1(wrong));
        // Both sessions write to the same file, so the checks below cover the two protocols at
        // once.
        imap.SetLogFile(logFile);
        QCOMPARE(imap.LogOn().Code(), 4);

        const QByteArray log = Log(logFile);
        // Shows that the log-on itself was logged; the checks that the password is absent, in
        // plain or in base64, mean something only then.
        QVERIFY(log.contains("AUTH"));
        QVERIFY(!log.contains(wrong));
        QVERIFY(!log.contains(QByteArray(QByteArray(1, '\0') + User + '\0' + wrong).toBase64()));
    }
};

TW_TEST_MAIN_CORE(TestMailSessions)
#include "tst_mailsessions.moc"
