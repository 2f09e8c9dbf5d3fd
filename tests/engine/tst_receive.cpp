// A receive against a real mailbox on loopback: web leads in the body, in a text and in an
// HTML attachment, a marketplace request, the four installation messages and unrelated mail,
// read through the POP3 client and through the IMAP account's folder tree; plus sending.

#include "engineconnection.h"
#include "enginelog.h"
#include "handledmessages.h"
#include "installsettings.h"
#include "installationmessages.h"
#include "mailboxfixture.h"
#include "mailutil.h"
#include "olmail.h"
#include "inetmail.h"
#include "recordstore.h"
#include "scriptedimapserver.h"
#include "scriptedpop3server.h"
#include "testsupport.h"
#include "usersettings.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
// Both go into the GeneralInfo row that setUp writes, and init selects the fixture mailbox by the
// same user name. They have to agree, or the engine would log on to another mailbox than the one
// the tests fill.
const char kUser[] = "receive";
const char kPassword[] = "receivepw";
// kCodeUs is the access code of the installation under test and the owner code of the two leads it
// holds. kCodeA marks leads owned elsewhere. The tests tell own from foreign leads by these
// values, so the two must differ.
const QString kCodeUs = QStringLiteral("11111111111111111111111111111111");
const QString kCodeA = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
const QString kOwnerUs = QStringLiteral("owner@us.example");
const QString kOwnerA = QStringLiteral("owner@a.example");
const QString kRepB = QStringLiteral("rep@b.example");
// kT1 belongs to no stored lead, so its message has to create one. kT2 is the foreign lead that
// gets an update, kT3 the own lead that gets a note and kT4 the own lead that changes its rep.
// Their leading digits also fix the order of expected rows, since rows() sorts its result as text.
const QString kT1 = QStringLiteral("10000000000000000000000000000001");
const QString kT2 = QStringLiteral("20000000000000000000000000000002");
const QString kT3 = QStringLiteral("30000000000000000000000000000003");
const QString kT4 = QStringLiteral("40000000000000000000000000000004");

// --- the fixture user's Maildir ------------------------------------------------------
// The Maildir flags of the message with this subject ("<gone>" when the folder no longer
// holds it); a message still in new/ has never been looked at.
QString flagsOf(const QString &subject, const QString &folder)
{
    // Both Maildir subfolders are searched, because a delivered file starts in new/ and a mail
    // server moves it to cur/ once it has taken note of it. The first match wins, so a test that
    // asks for flags needs distinct subjects within a folder.
    for (const QString &sub : {QStringLiteral("/new"), QStringLiteral("/cur")}) {
        QDir d(MailboxFixture::FolderDir(folder) + sub);
        for (const QString &name : d.entryList(QDir::Files)) {
            QFile f(d.filePath(name));
            // The pattern runs up to the line end, so asking for "Web Lead" does not match a
            // message titled "Web Lead from site". It also depends on the CRLF header lines that
            // the builders below write. A file that cannot be opened is passed over.
            if (!f.open(QIODevice::ReadOnly) || !f.readAll().contains("Subject: " + subject.toUtf8() + "\r\n"))
                continue;
            // A Maildir name keeps its flags after ":2,": a name ending in ":2,ST" yields "ST",
            // seen and trashed. A name without that part yields an empty string, the same answer
            // as for a file in cur/ with no flag set.
            const qsizetype info = name.indexOf(QStringLiteral(":2,"));
            return info < 0 ? QString() : name.mid(info + 3);
        }
    }
    // The marker cannot be confused with an empty flag list, so a test can tell "still there and
    // unflagged" from "removed".
    return QStringLiteral("<gone>");
}

// --- messages ------------------------------------------------------------------------
QByteArray plain(const QString &from, const QString &subject, const QString &body)
{
    // The header lines end in CRLF, but the body goes in exactly as given. Tests therefore choose
    // their own line ends, and both bare line feeds and CRLF bodies reach the receive.
    return "From: " + from.toUtf8() + "\r\nTo: receive@us.example\r\nSubject: " + subject.toUtf8()
           + "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body.toUtf8();
}

// The body is taken as bytes and not as text, so a caller can hand over a large or already encoded
// body without a conversion. twentyMegabyteMessage uses it for that and then swaps the content
// type.
QByteArray html(const QString &from, const QString &subject, const QByteArray &body)
{
    return "From: " + from.toUtf8() + "\r\nTo: receive@us.example\r\nSubject: " + subject.toUtf8()
           + "\r\nMIME-Version: 1.0\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" + body;
}

// Builds a multipart message whose first part is a text with no field in it, so any lead data a
// receive finds must have come from an attachment. Attachment names are written as given, path
// characters included, which the parent-folder case in hostileMessages needs.
QByteArray withAttachments(const QString &from, const QString &subject,
                           const QList<QPair<QString, QByteArray>> &attachments)
{
    QByteArray m = "From: " + from.toUtf8() + "\r\nTo: receive@us.example\r\nSubject: " + subject.toUtf8()
                   + "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"BOUND\"\r\n\r\n"
                     "--BOUND\r\nContent-Type: text/plain\r\n\r\nSee the attachment.\r\n";
    // Base64 uses no hyphen, so an encoded attachment can never contain the boundary line
    // "--BOUND", whatever its bytes are. The closing "--BOUND--" is added once, after the loop.
    for (const auto &a : attachments)
        m += "--BOUND\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n"
             "Content-Disposition: attachment; filename=\""
             + a.first.toUtf8() + "\"\r\n\r\n" + a.second.toBase64() + "\r\n";
    return m + "--BOUND--\r\n";
}

// --- database ------------------------------------------------------------------------
void exec(const QString &sql, const QVariantList &binds = {})
{
    // Runs on the engine's own connection and not on a second one, so what a test prepares is in
    // the database that the next receive reads.
    RecordStore::Execute(EngineConnection::GetConnection(), sql, binds, QStringLiteral("test"));
}

QVariant value(const QString &sql, const QVariantList &binds = {})
{
    return TestSupport::Value(EngineConnection::GetConnection(), sql, binds);
}

// Rows come back as text with columns joined by "|" and NULL written as "<null>", as the expected
// lists show. They are then sorted, so an ORDER BY in the query has no influence on a comparison,
// and expected lists must be in text order too.
QStringList rows(const QString &sql)
{
    QStringList out = TestSupport::Rows(EngineConnection::GetConnection(), sql);
    out.sort();
    return out;
}

// Relays the engine's connections to a mail server and, at the `count`-th client line of the
// first one holding `command`, cuts it: just after the server answered it, or, when `swallow`
// is set, instead of passing it on. So a server or a network goes away in the middle of a
// session; later connections pass whole. Or, given `whileHeld`, passes the line on and runs
// `whileHeld` before the server's answer goes back: a server that stalls.
class MailRelay
{
public:
    // This form cuts the connection. With count 2 and swallow off, the second matching command
    // still reaches the server and its answer still reaches the engine before the sockets close.
    // With swallow on, the server never sees the command.
    MailRelay(quint16 serverPort, const QByteArray &command, int count, bool swallow)
        : m_serverPort(serverPort), m_command(command), m_count(count), m_swallow(swallow)
    {
        start();
    }
    // This form stalls instead of cutting. m_hold keeps the session going after the callback has
    // run, so the engine is expected to finish its receive normally through the same connection.
    MailRelay(quint16 serverPort, const QByteArray &command, int count, std::function<void()> whileHeld)
        : m_serverPort(serverPort), m_command(command), m_count(count), m_swallow(false),
          m_whileHeld(std::move(whileHeld)), m_hold(true)
    {
        start();
    }
    ~MailRelay()
    {
        // The relay thread wakes from its polls at least every 50 ms and sees the flag there. It
        // must be joined before the listening socket is closed, since run() still polls that
        // socket, and before the callback's captured variables go out of scope in the test.
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    // Has the host:port form that GeneralInfo.userpopserver holds, so a test can put the relay
    // between engine and server by overwriting that one column.
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

private:
    void start()
    {
        // Binding to port 0 lets the system pick a free port, and getsockname then writes the
        // chosen one back into the address. Listening begins before the constructor returns, so an
        // engine that connects at once is queued even if the thread has not reached accept yet.
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(0);
        socklen_t size = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_listen, 4) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &size) != 0)
            qFatal("the relay cannot listen");
        m_port = ntohs(a.sin_port);
        // Started last, because run() uses the listening socket and the settings from the
        // constructor. After this point those members are not changed by the test's thread.
        m_thread = std::thread([this] { run(); });
    }

    static sockaddr_in loopback(quint16 port)
    {
        // Zeroing the structure first leaves no undefined padding bytes in what is passed to the
        // socket calls. The same helper serves both directions: port 0 for listening on any free
        // port, the server's port for connecting.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        return a;
    }

    // Connections are served one after another: relay() returns when a session is over, and a
    // further client waits in the listen queue until then. The first accepted connection uses up
    // the cut or stall, even when the server behind could not be reached.
    void run()
    {
        bool first = true;
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            // A timeout gives 0 and an interrupted or failed poll a negative value; both lead back
            // to the stop check. Calling accept without this poll would block, and the destructor
            // would then wait in join for a client that never comes.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0)
                continue;
            relay(client, first);
            first = false;
        }
    }

    void relay(int client, bool cutting)
    {
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in a = loopback(m_serverPort);
        // When the server cannot be reached, the client socket is closed as well, so the engine
        // sees a closed connection at once and does not wait for a greeting.
        if (::connect(server, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0) {
            ::close(server);
            ::close(client);
            return;
        }
        // Occurrences are added up over the whole session. Two commands that arrive in one read
        // count as two, so the limit is compared with "at least" and not with "equal".
        int seen = 0;
        bool cut = false;
        char buffer[65536];
        while (!m_stop && !cut) {
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0)
                continue;
            // Any event counts, not just readable data: a hang-up or an error also has to reach
            // the read, which then returns 0 or a negative value and ends the session.
            if (p[0].revents) {
                const ssize_t n = ::read(client, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                // fromRawData wraps the buffer without copying it. The temporary is used up within
                // this statement, before the buffer is read into again.
                seen += int(QByteArray::fromRawData(buffer, n).count(m_command));
                // Checked before the write, so the command is dropped together with whatever else
                // came in the same read. For QUIT this means that a POP3 server sees the
                // connection close without a log-off, and so does not carry out the deletions of
                // that session.
                if (cutting && m_swallow && seen >= m_count)
                    break;
                if (::write(server, buffer, size_t(n)) != n)
                    break;
                // The command has already gone to the server here, so the server may be working on
                // it or have answered. Its answer stays unread in the socket while the callback
                // runs on this thread, which is what makes the server look stalled to the engine.
                if (cutting && m_whileHeld && seen >= m_count) {
                    m_whileHeld();
                    // Clearing the function makes it run once. The count stays at or above the
                    // limit for the rest of the session, so without this every later client read
                    // would hold the answers again.
                    m_whileHeld = nullptr;
                }
            }
            if (p[1].revents) {
                const ssize_t n = ::read(server, buffer, sizeof buffer);
                if (n <= 0 || ::write(client, buffer, size_t(n)) != n)
                    break;
                // Set after the answer has been written to the client, so the engine has the reply
                // to the counted command and then finds the connection gone. The loop condition
                // ends the session on the next turn.
                cut = cutting && !m_hold && seen >= m_count;
            }
        }
        ::close(server);
        ::close(client);
    }

    quint16 m_serverPort;
    QByteArray m_command;
    int m_count;
    bool m_swallow;
    // Called on the relay's thread and not on the test's. Whatever it captures must outlive the
    // relay, and the test may read the results once the relay's destructor has joined the thread.
    std::function<void()> m_whileHeld;
    bool m_hold = false;
    quint16 m_port = 0;
    int m_listen = -1;
    // Atomic because the destructor sets it on the test's thread while the relay thread reads it
    // in both of its loops.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Stores one import map and its column pairs. An empty folder makes a map of type 1 with a single
// space as its folder; a named folder makes type 2. The returned id lets setUp attach an import
// rule to the map.
long addMap(const QString &searchOn, const QString &searchFor, int format, const QString &leadCode,
            const QString &folder, const QList<QPair<QString, QString>> &pairs)
{
    exec(QStringLiteral("INSERT INTO ImportMap (searchon, searchfortext, leadformat, leadcode, maptype, olfolder) "
                        "VALUES (?, ?, ?, ?, ?, ?)"),
         {searchOn, searchFor, format, leadCode, folder.isEmpty() ? 1 : 2, folder.isEmpty() ? QStringLiteral(" ") : folder});
    // The highest id is that of the row just inserted, because a test fills its fresh database
    // from one thread and no receive is running yet.
    const long id = long(value(QStringLiteral("SELECT MAX(mapid) FROM ImportMap")).toLongLong());
    // A pair leads from a label in the message to a column of the lead. Where the target is a
    // custom field such as Budget, the value ends in customdatatemp and not in LEADTemp, as
    // checkAppliedChanges expects.
    for (const auto &p : pairs)
        exec(QStringLiteral("INSERT INTO ImportMapColumns (importmapid, sourcecolname, destcolname) VALUES (?, ?, ?)"),
             {qint64(id), p.first, p.second});
    return id;
}
} // namespace

// A test goes through the same order: make the folders, call setUp for the database rows, deliver
// messages, then call FindLeads on the shared engine and compare tables and mailbox. init gives
// each run, including each data row, its own database and a cleared mailbox, so no test may count
// on what another one left.
class TestReceive : public QObject
{
    Q_OBJECT
    MailUtil m_engine;
    // Id of the rep row that setUp inserts, set anew with each call and used for the two own
    // leads. It is meaningless before setUp has run in the current test.
    qint64 m_repB = 0;

    // Our installation with its maps (in folders for the IMAP account), a lead it owns that
    // the rep of installation B works, and a lead owned by installation A.
    void setUp(int mailSet, const QString &webFolder, const QString &textFolder, const QString &htmlFolder)
    {
        // Mail set 1 selects the IMAP server; the POP3 server is taken for any other value, and
        // the tests pass 2. The fixture answers with a bare port here, so the host is put in front
        // below.
        const QString port = TestSupport::MailFixture(mailSet == 1 ? QStringLiteral("servers/imap")
                                                                   : QStringLiteral("servers/pop3"));
        // Account, sender address, access code and SMTP server are in one settings row. Tests that
        // need another server or a wrong password change that row after setUp; doing it earlier
        // would have no row to change.
        exec(QStringLiteral("INSERT INTO GeneralInfo (mailset, userpopserver, username, password, userfromaddress, "
                            "accesscode, usersmtpserver) VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {mailSet, QStringLiteral("127.0.0.1:") + port, QLatin1String(kUser), QLatin1String(kPassword), kOwnerUs,
              kCodeUs, QStringLiteral("127.0.0.1:") + TestSupport::MailFixture(QStringLiteral("servers/smtp"))});
        exec(QStringLiteral("INSERT INTO RegionCode (regioncode) VALUES ('West')"));
        exec(QStringLiteral("INSERT INTO LeadCampaign (leadcode, regioncode) VALUES ('Web', 'West')"));
        exec(QStringLiteral("INSERT INTO LeadCampaign (leadcode, regioncode) VALUES ('East Campaign', 'West')"));
        // These are the custom fields that the maps below aim at. A map whose target is neither a
        // lead column nor one of these would have nowhere known to put its value.
        for (const char *c : {"Budget", "Product", "Part"})
            exec(QStringLiteral("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) VALUES (?, '1', 1)"),
                 {QLatin1String(c)});

        using P = QPair<QString, QString>;
        // The labels must match those in the seeded bodies. "Comments" is left out on purpose of
        // the check: the seeded message carries such a line, and its text must not turn up in any
        // expected row.
        addMap(QStringLiteral("Subject:"), QStringLiteral("Web Lead;"), 1, QStringLiteral("Web"), webFolder,
               {P("First Name", "fname"), P("Last Name", "lname"), P("City", "city"), P("Email", "email"),
                P("Budget", "Budget")});
        // Format 2 covers leads that come as a text attachment. The lead code is not fixed here
        // but picked by the rule inserted next, which is why the map's id is kept.
        const long textMap = addMap(QStringLiteral("Subject:"), QStringLiteral("Text Lead;"), 2, QStringLiteral("-- Custom --"),
                                    textFolder, {P("Name", "lname"), P("City", "city"), P("Product", "Product")});
        // The rule asks for 'dover' and 'WIDGETS', while the message says "Dover" and "widgets".
        // The lead is expected under East Campaign all the same, so the comparison must ignore
        // case, and both conditions have to hold.
        exec(QStringLiteral("INSERT INTO leadimportrules (mapid, leadcode, col1, val1, op1, col2, val2) "
                            "VALUES (?, 'East Campaign', 'City', 'dover', 'And', 'Product', 'WIDGETS')"),
             {qint64(textMap)});
        addMap(QStringLiteral("Subject:"), QStringLiteral("Html Lead;"), 4, QStringLiteral("Web"), htmlFolder,
               {P("First Name", "fname"), P("Last Name", "lname"), P("City", "city")});
        // This map goes by the sender's address and not by the subject, so the seeded requests are
        // recognised although their subjects, "New RFQ" and "Short RFQ", fit none of the other
        // maps.
        addMap(QStringLiteral("From Address:"), QStringLiteral("rfq@brokerforum.example;"), 1, QStringLiteral("Broker Forum"),
               webFolder,
               {P("First", "fname"), P("Last", "lname"), P("Company", "address1"), P("Phone", "wphone"), P("Fax", "fax"),
                P("Email", "email"), P("Part Needed", "Part")});

        // The note and rep update in seed come from this rep's address, and the leads they name
        // are assigned to this rep below. Sender and lead therefore fit together as they would
        // between two installations.
        exec(QStringLiteral("INSERT INTO Rep (lastname, firstname, email, hastw) VALUES ('Rep', 'Rita', ?, 1)"), {kRepB});
        m_repB = value(QStringLiteral("SELECT MAX(repid) FROM Rep")).toLongLong();
        exec(QStringLiteral("INSERT INTO Lead (fname, lname, ownercode, owneremail, repid, trackingid) "
                            "VALUES ('Ours', 'Lead', ?, ?, ?, ?)"),
             {kCodeUs, kOwnerUs, m_repB, kT3});
        exec(QStringLiteral("INSERT INTO Lead (fname, lname, ownercode, owneremail, repid, trackingid) "
                            "VALUES ('Ours', 'Too', ?, ?, ?, ?)"),
             {kCodeUs, kOwnerUs, m_repB, kT4});
        // The city gets an old value so that the update message has something visible to replace:
        // "Old Town" must read "Newport" after a receive.
        exec(QStringLiteral("INSERT INTO Lead (fname, lname, city, ownercode, owneremail, trackingid) "
                            "VALUES ('Their', 'Lead', 'Old Town', ?, ?, ?)"),
             {kCodeA, kOwnerA, kT2});
        // Refuses one particular lead, as a database refusing a write would.
        exec(QStringLiteral("CREATE TRIGGER refuse_nowhere BEFORE INSERT ON LEADTemp WHEN NEW.city = 'Nowhere' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }

    // Every kind of message, in the folder of its map ("" = the inbox).
    void seed(const QString &webFolder, const QString &textFolder, const QString &htmlFolder)
    {
        const QString site = QStringLiteral("Web Site <forms@site.example>");
        // One body checks several conversions: "john" becomes John, "o'brien" loses its apostrophe
        // and becomes Obrien, the address keeps its capitals, and "10,000 dollars" stays whole.
        // The time "10:30" puts a second colon into a line, which must not start a new field.
        MailboxFixture::Deliver(plain(site, QStringLiteral("Web Lead from site"),
                      QStringLiteral("Thank you.\nFirst Name: john\nLast Name: o'brien\nCity: dover\n"
                                     "Email: JOHN@EXAMPLE.COM\nBudget: 10,000 dollars\nComments: call at 10:30\n")),
                webFolder);
        // Goes to the same map as the plain text lead before it, so the one map has to cope with
        // an HTML body whose paragraphs separate the fields.
        MailboxFixture::Deliver(html(site, QStringLiteral("Web Lead in HTML"),
                     "<html><body><p>First Name: lena</p><p>Last Name: park</p><p>City: bath</p></body></html>"),
                webFolder);
        // Two attachments carry a "Name:" line, but the expected row comes from the .txt one. Its
        // value "smith, anna" is split at the comma and turned round, giving first name Anna and
        // last name Smith.
        MailboxFixture::Deliver(withAttachments(site, QStringLiteral("Text Lead attached"),
                                {{QStringLiteral("notes.doc"), "Name: Ignored\r\n"},
                                 {QStringLiteral("lead.txt"), "Name: smith, anna\r\nCity: Dover\r\nProduct: widgets\r\n"}}),
                textFolder);
        // The byte EB is "ë" in Windows-1252, the character set named in the page itself, and the
        // expected row has Zoë. The hexadecimal escape ends at the following "<", which is no
        // hexadecimal digit; a letter from a to f there would be drawn into it.
        MailboxFixture::Deliver(withAttachments(site, QStringLiteral("Html Lead attached"),
                                {{QStringLiteral("form.html"),
                                  "<html><head><meta charset=\"windows-1252\"></head><body><table>"
                                  "<tr><td>First Name:</td><td>Zo\xEB</td></tr><tr><td>Last Name:</td><td>Quinn</td></tr>"
                                  "<tr><td>City:</td><td>Salem</td></tr></table></body></html>"}}),
                htmlFolder);
        // Values stand on the line below their label here. The company goes to address1, the line
        // after "They Need:" becomes the custom value Part, and since no person is named the lead
        // is expected as "Unknown Contact".
        MailboxFixture::Deliver(plain(QStringLiteral("Broker Forum <rfq@brokerforum.example>"), QStringLiteral("New RFQ"),
                      QStringLiteral("Request for quote\nRFQ From:\nAcme Ltd\nPhone\n555-0100\nFax\n555-0199\nEmail\n"
                                     "buyer@acme.example\nThey Need:\nLM317T\n500\nTI\n")),
                webFolder);
        // Broken: the marker stands too close to the end of the request.
        MailboxFixture::Deliver(plain(QStringLiteral("Broker Forum <rfq@brokerforum.example>"), QStringLiteral("Short RFQ"),
                      QStringLiteral("RFQ From:\nAcme Ltd\n")),
                webFolder);
        // Refused by the database.
        MailboxFixture::Deliver(plain(site, QStringLiteral("Web Lead refused"),
                      QStringLiteral("First Name: no\nLast Name: where\nCity: nowhere\nBudget: 1\n")),
                webFolder);

        // Installation messages; the senders are told apart by address, not by name.
        MailboxFixture::Deliver(plain(QStringLiteral("Owner A <") + kOwnerA + QLatin1Char('>'), InstallationMessages::NewLeadSubject,
                      QStringLiteral("trackingid: %1\nfname: Paul\nlname: New\ncity: Bath\nownercode: %2\nowneremail: %3\n")
                          .arg(kT1, kCodeA, kOwnerA)),
                webFolder);
        // Carries just the changed city besides the identifying lines, so the check that the
        // lead's first name is still "Their" also shows that columns not named are left alone.
        MailboxFixture::Deliver(plain(QStringLiteral("Owner A <") + kOwnerA + QLatin1Char('>'), InstallationMessages::LeadUpdateSubject,
                      QStringLiteral("trackingid: %1\ncity: Newport\nownercode: %2\nowneremail: %3\n").arg(kT2, kCodeA, kOwnerA)),
                webFolder);
        MailboxFixture::Deliver(plain(QStringLiteral("Rita Rep <") + kRepB + QLatin1Char('>'), InstallationMessages::LeadNoteSubject,
                      QStringLiteral("trackingid: %1\nnotedate: 2024-03-05\nnotetype: 1\nnote: Called him\n").arg(kT3)),
                webFolder);
        QString repText = InstallationMessages::RepText(kT4, QStringLiteral("carol@b.example"), QStringLiteral("Carol"),
                                                        QStringLiteral("Jones"), QStringLiteral("Q"), QStringLiteral("Rita Rep"));
        // RepText ends its lines in CRLF. They are reduced to bare line feeds so that this body
        // has the same line ends as the other seeded ones.
        repText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        MailboxFixture::Deliver(plain(QStringLiteral("Rita Rep <") + kRepB + QLatin1Char('>'), InstallationMessages::RepUpdateSubject, repText),
                webFolder);

        // The body has a line that would fit a mapped label. No map matches its sender or subject,
        // so the message must stay in the mailbox and Paris must not appear among the staged
        // leads.
        MailboxFixture::Deliver(plain(QStringLiteral("Friend <friend@example.com>"), QStringLiteral("Lunch on Friday?"),
                      QStringLiteral("City: Paris\n")),
                webFolder);
    }

    // Listed in the order of seeding and not in text order, so callers have to sort before
    // comparing. The IMAP folder test removes entry 3, the HTML attachment, by its position; a new
    // entry goes after it, or that index has to change.
    static QStringList expectedStaged()
    {
        // The region follows from the map's lead code: Web gives West. The lead whose code was
        // chosen by the rule is expected with " -Unknown-", although setUp gives East Campaign a
        // region as well.
        return {QStringLiteral("John|Obrien|Dover|JOHN@EXAMPLE.COM|<null>|<null>|Web|West"),
                QStringLiteral("Lena|Park|Bath|<null>|<null>|<null>|Web|West"),
                QStringLiteral("Anna|Smith|Dover|<null>|<null>|<null>|East Campaign| -Unknown-"),
                QStringLiteral("Zoë|Quinn|Salem|<null>|<null>|<null>|Web|West"),
                QStringLiteral("Unknown|Contact|<null>|buyer@acme.example|Acme Ltd|555-0100|Broker Forum| -Unknown-")};
    }

    QStringList staged()
    {
        return rows(QStringLiteral("SELECT fname, lname, city, email, address1, wphone, leadcode, regioncode FROM LEADTemp"));
    }

    // A failed QCOMPARE returns from this helper and not from the test that called it. The test is
    // still marked as failed, but it goes on, so later messages in the output may be consequences
    // of the first one.
    void checkAppliedChanges()
    {
        QStringList expected = expectedStaged();
        expected.sort();
        QCOMPARE(staged(), expected);
        // Three of the five staged leads bring a custom value. The refused lead also had a Budget,
        // so a fourth row here would mean that its custom data was stored without its lead.
        QCOMPARE(rows(QStringLiteral("SELECT c.columnname, d.customdata FROM customdatatemp d "
                                     "JOIN LeadCustomColumns c ON c.leadcustomid = d.leadcustomid")),
                 (QStringList{QStringLiteral("Budget|10,000 dollars"), QStringLiteral("Part|LM317T"),
                              QStringLiteral("Product|widgets")}));
        // Messages between installations act on the Lead table directly and do not pass through
        // LEADTemp. kT1 is a new row, kT2 has its new city, and the owner codes are as before.
        QCOMPARE(rows(QStringLiteral("SELECT trackingid, fname, city, ownercode FROM Lead ORDER BY leadid")),
                 (QStringList{kT1 + QStringLiteral("|Paul|Bath|") + kCodeA, kT2 + QStringLiteral("|Their|Newport|") + kCodeA,
                              kT3 + QStringLiteral("|Ours|<null>|") + kCodeUs, kT4 + QStringLiteral("|Ours|<null>|") + kCodeUs}));
        // The second note was not sent as a note: the rep update itself leaves a line on the lead
        // that records the new assignment.
        QCOMPARE(rows(QStringLiteral("SELECT l.trackingid, n.notes FROM LeadNotes n JOIN Lead l ON l.leadid = n.leadid")),
                 (QStringList{kT3 + QStringLiteral("|Called him"), kT4 + QStringLiteral("|Rita Rep assigned Lead to Carol Jones")}));
        // setUp stored no rep with this address, so the join finds it only if the receive both
        // added the rep and pointed the lead to it.
        QCOMPARE(value(QStringLiteral("SELECT r.email FROM Lead l JOIN Rep r ON r.repid = l.repid WHERE l.trackingid = ?"), {kT4})
                     .toString(),
                 QStringLiteral("carol@b.example"));
        // One row for each message that failed, nothing else.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM maillog WHERE action LIKE 'Error obtaining leads: %'")).toLongLong(), 2);
        // The two are the short request and the refused lead. Counting without a filter gives the
        // same number as the filtered count, so successful messages and unrelated mail have
        // written no row.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM maillog")).toLongLong(), 2);
    }

    // After the refusal is lifted the next receive takes the refused lead; the broken request
    // stays for good, and nothing is staged twice.
    void receiveAgain(const QString &folder)
    {
        // The trigger compares with 'Nowhere' although the message says "nowhere", because the
        // value is capitalised before it is stored. With the trigger gone, the message left in the
        // mailbox by the first receive can be stored.
        exec(QStringLiteral("DROP TRIGGER refuse_nowhere"));
        // True is expected although the short request still cannot be taken: one unreadable
        // message does not turn a receive that handled others into a failure.
        QVERIFY(m_engine.FindLeads());
        QCOMPARE(MailboxFixture::Subjects(folder), (QStringList{QStringLiteral("Lunch on Friday?"), QStringLiteral("Short RFQ")}));
        // Six is the five leads of the first receive plus the one that was refused. The custom
        // values grow from three to four in the same way, by that lead's Budget of 1.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM LEADTemp")).toLongLong(), 6);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM LEADTemp WHERE city = 'Nowhere'")).toLongLong(), 1);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM customdatatemp")).toLongLong(), 4);
    }

private slots:
    // QtTest calls this before each test function and again before each of its data rows. A skip
    // here leaves out that run, so nothing is reported as failed on a machine without the mail
    // servers.
    void init()
    {
        if (TestSupport::MailFixture(QStringLiteral("servers/pop3")).isEmpty())
            QSKIP("the mail fixture is not running");
        // The old connection is closed before the engine is given a new server string, so that the
        // previous run's database is no longer in use when the fresh one takes its place.
        EngineConnection::CloseConnection();
        m_engine.SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + TestSupport::FreshDatabase());
        MailboxFixture::UseUser(QLatin1String(kUser));
        MailboxFixture::Clear();
    }

    void pop3Receive()
    {
        // Empty folder names give maps without a folder, and seed then delivers everything to the
        // inbox, the one place a POP3 session can see.
        setUp(2, QString(), QString(), QString());
        seed(QString(), QString(), QString());
        QVERIFY(m_engine.FindLeads());
        checkAppliedChanges();
        // The three left are the unrelated letter, the broken request and the refused lead. The
        // other handled messages have gone, which also shows that a failure of one does not keep
        // the rest in the mailbox.
        QCOMPARE(MailboxFixture::Subjects(), (QStringList{QStringLiteral("Lunch on Friday?"), QStringLiteral("Short RFQ"),
                                            QStringLiteral("Web Lead refused")}));
        receiveAgain(QString());
    }

    void imapReceiveWalksTheFolderTree()
    {
        // The web forms one level deep, text leads two levels deep (below the inbox), HTML
        // leads three levels deep, where no receive looks.
        MailboxFixture::MakeFolder(QStringLiteral("Leads"));
        MailboxFixture::MakeFolder(QStringLiteral("INBOX/Texts"));
        MailboxFixture::MakeFolder(QStringLiteral("Archive"));
        MailboxFixture::MakeFolder(QStringLiteral("Archive/Old"));
        MailboxFixture::MakeFolder(QStringLiteral("Archive/Old/Forms"));
        // The maps name folders by their last part, "Texts" and "Forms", while the deliveries
        // below use the whole path. The receive has to find the folder in the tree by that name.
        setUp(1, QStringLiteral("Leads"), QStringLiteral("Texts"), QStringLiteral("Forms"));
        seed(QStringLiteral("Leads"), QStringLiteral("INBOX/Texts"), QStringLiteral("Archive/Old/Forms"));
        // A message for the text map outside its folder is not the map's.
        MailboxFixture::Deliver(withAttachments(QStringLiteral("x@site.example"), QStringLiteral("Text Lead elsewhere"),
                                {{QStringLiteral("lead.txt"), "Name: Other\r\n"}}),
                QStringLiteral("Leads"));

        QVERIFY(m_engine.FindLeads());
        QStringList expected = expectedStaged();
        // Removed before sorting, since the position is valid just in the order in which
        // expectedStaged lists its rows.
        expected.removeAt(3); // the HTML lead three levels deep
        expected.sort();
        QCOMPARE(staged(), expected);
        QCOMPARE(MailboxFixture::Subjects(QStringLiteral("Leads")),
                 (QStringList{QStringLiteral("Lunch on Friday?"), QStringLiteral("Short RFQ"), QStringLiteral("Text Lead elsewhere"),
                              QStringLiteral("Web Lead refused")}));
        QCOMPARE(MailboxFixture::Subjects(QStringLiteral("INBOX/Texts")), QStringList());
        // The message is untouched: a folder that the walk does not reach neither yields a lead
        // nor loses mail.
        QCOMPARE(MailboxFixture::Subjects(QStringLiteral("Archive/Old/Forms")), QStringList{QStringLiteral("Html Lead attached")});
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM maillog")).toLongLong(), 2);
        QCOMPARE(value(QStringLiteral("SELECT r.email FROM Lead l JOIN Rep r ON r.repid = l.repid WHERE l.trackingid = ?"), {kT4})
                     .toString(),
                 QStringLiteral("carol@b.example"));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM LeadNotes")).toLongLong(), 2);
        // The staged lead records the folder it came from, again by its last part and not as
        // "INBOX/Texts".
        QCOMPARE(value(QStringLiteral("SELECT reserved2 FROM LEADTemp WHERE fname = 'Anna'")).toString(), QStringLiteral("Texts"));

        exec(QStringLiteral("DROP TRIGGER refuse_nowhere"));
        QVERIFY(m_engine.FindLeads());
        QCOMPARE(MailboxFixture::Subjects(QStringLiteral("Leads")),
                 (QStringList{QStringLiteral("Lunch on Friday?"), QStringLiteral("Short RFQ"), QStringLiteral("Text Lead elsewhere")}));
        // Five is the four leads of the first pass plus the refused one. The HTML lead is still
        // missing, as its folder lies too deep for the second pass too.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM LEADTemp")).toLongLong(), 5);

        OLMail client;
        const QString folders = client.ListFolders();
        // The list has the form "--~INBOX~Leads~": a marker, then names that each end in "~".
        // Skipping three characters leaves the names, and the empty piece behind the last "~" is
        // dropped by the split.
        QVERIFY(folders.startsWith(QStringLiteral("--~")) && folders.endsWith(QLatin1Char('~')));
        QStringList names = folders.mid(3).split(QLatin1Char('~'), Qt::SkipEmptyParts);
        names.sort();
        // The same depth limit applies as in the receive: "Old" on the second level is listed,
        // "Forms" below it is not.
        QCOMPARE(names, (QStringList{QStringLiteral("Archive"), QStringLiteral("INBOX"), QStringLiteral("Leads"),
                                     QStringLiteral("Old"), QStringLiteral("Texts")}));
    }

    void imapReceiveWithHtmlLeadsOneLevelDeep()
    {
        MailboxFixture::MakeFolder(QStringLiteral("Leads"));
        // Three kinds of map share one folder here, so it is the subject or sender, and not the
        // folder, that decides which map a message belongs to.
        setUp(1, QStringLiteral("Leads"), QStringLiteral("Leads"), QStringLiteral("Leads"));
        seed(QStringLiteral("Leads"), QStringLiteral("Leads"), QStringLiteral("Leads"));
        QVERIFY(m_engine.FindLeads());
        checkAppliedChanges();
        receiveAgain(QStringLiteral("Leads"));
    }

    // What the receive does not handle stays as the user left it: unread mail stays unread,
    // read mail read, and a message the user flagged deleted is neither handled nor
    // expunged. Where the server cannot expunge single messages, the handled one stays
    // flagged deleted and is not read again.
    void imapLeavesTheUsersMailAlone_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("handledAfter");
        // UIDPLUS lets a client expunge chosen messages by UID. A plain EXPUNGE removes whatever
        // is flagged deleted in the folder, which would take the user's own deleted message along;
        // hence the handled one is expected to stay with flag T on the second server.
        QTest::newRow("with UIDPLUS") << QStringLiteral("servers/imap") << QStringLiteral("<gone>");
        QTest::newRow("without UIDPLUS") << QStringLiteral("servers/imapnouidplus") << QStringLiteral("T");
    }

    void imapLeavesTheUsersMailAlone()
    {
        QFETCH(QString, server);
        QFETCH(QString, handledAfter);
        QString address = TestSupport::MailFixture(server);
        if (address.isEmpty())
            QSKIP("the mail fixture has no such server");
        // The fixture may answer with a bare port or with host and port, depending on the server.
        // The settings row needs both parts.
        if (!address.contains(QLatin1Char(':')))
            address = QStringLiteral("127.0.0.1:") + address;
        MailboxFixture::MakeFolder(QStringLiteral("Leads"));
        setUp(1, QStringLiteral("Leads"), QStringLiteral("Leads"), QStringLiteral("Leads"));
        // setUp has stored the standard IMAP server, so this has to come after it for the chosen
        // one to be used.
        exec(QStringLiteral("UPDATE GeneralInfo SET userpopserver = ?"), {address});
        const QString folder = QStringLiteral("Leads");
        const QString lead = QStringLiteral("Web Lead from site");
        MailboxFixture::Deliver(plain(QStringLiteral("forms@site.example"), lead,
                      QStringLiteral("First Name: Lena\r\nLast Name: Park\r\nCity: Bath\r\n")),
                folder);
        MailboxFixture::Deliver(plain(QStringLiteral("friend@else.example"), QStringLiteral("Unread newsletter"), QStringLiteral("Hi\r\n")),
                folder);
        MailboxFixture::DeliverFlagged(plain(QStringLiteral("friend@else.example"), QStringLiteral("Read note"), QStringLiteral("Hi\r\n")),
                       folder, QStringLiteral("S"));
        // Its subject fits the web map and its body is complete, so apart from the T flag nothing
        // would keep it from being staged. A row with last name "Eted" would show that the flag
        // was not looked at.
        MailboxFixture::DeliverFlagged(plain(QStringLiteral("forms@site.example"), QStringLiteral("Web Lead the user deleted"),
                             QStringLiteral("First Name: Del\r\nLast Name: Eted\r\nCity: Bath\r\n")),
                       folder, QStringLiteral("T"));

        // The second pass matters most for the server without UIDPLUS: the handled lead is still
        // in the folder, and a receive that read it again would stage "Park" twice. The return
        // value is not examined, as the second pass has nothing to take.
        for (int pass = 0; pass < 2; ++pass) {
            m_engine.FindLeads();
            QCOMPARE(rows(QStringLiteral("SELECT lname FROM LEADTemp")), QStringList{QStringLiteral("Park")});
            QCOMPARE(rows(QStringLiteral("SELECT action FROM maillog WHERE iserr <> 0")), QStringList());
            QCOMPARE(flagsOf(lead, folder), handledAfter);
            // An empty answer means no flag at all. An S here would show that reading the message
            // for the maps had marked it as seen.
            QCOMPARE(flagsOf(QStringLiteral("Unread newsletter"), folder), QString());
            QCOMPARE(flagsOf(QStringLiteral("Read note"), folder), QStringLiteral("S"));
            QCOMPARE(flagsOf(QStringLiteral("Web Lead the user deleted"), folder), QStringLiteral("T"));
        }
    }

    // Over POP3 the user's own mail is looked at by its header alone (TOP n 0): it stays
    // unread on the server and is never retrieved whole; the web lead beside it is.
    void pop3LeavesTheUsersMailAlone()
    {
        setUp(2, QString(), QString(), QString());
        const QString lead = QStringLiteral("Web Lead from site");
        MailboxFixture::Deliver(plain(QStringLiteral("friend@else.example"), QStringLiteral("Unread letter"),
                                      QStringLiteral("Dear Olga,\r\nsee you.\r\n")));
        MailboxFixture::Deliver(plain(QStringLiteral("forms@site.example"), lead,
                                      QStringLiteral("First Name: Lena\r\nLast Name: Park\r\nCity: Bath\r\n")));
        const QString log = InstallSettings::DataFolder() + QStringLiteral("/Reports/POP_Log.txt");
        // The log may hold sessions of earlier tests. With it removed, the commands found below
        // belong to this receive.
        QFile::remove(log);

        QVERIFY(m_engine.FindLeads());
        QCOMPARE(rows(QStringLiteral("SELECT lname FROM LEADTemp")), QStringList{QStringLiteral("Park")});
        QCOMPARE(rows(QStringLiteral("SELECT action FROM maillog WHERE iserr <> 0")), QStringList());
        QCOMPARE(MailboxFixture::Subjects(), QStringList{QStringLiteral("Unread letter")});
        QCOMPARE(flagsOf(QStringLiteral("Unread letter"), QString()), QString());
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList commands;
        for (const QByteArray &line : f.readAll().split('\n')) {
            // Client lines are marked " C: " in the log. Skipping these four characters turns "...
            // C: TOP 1 0" into "TOP 1 0", and trimmed() takes off the carriage return left by
            // splitting at line feeds.
            const qsizetype at = line.indexOf(" C: ");
            if (at >= 0 && (line.contains(" C: TOP ") || line.contains(" C: RETR ") || line.contains(" C: DELE ")))
                commands << QString::fromLatin1(line.mid(at + 4).trimmed());
        }
        // Compared in order: both headers are looked at, then the lead alone is fetched and
        // deleted. A "RETR 1" would mean that the private letter had been downloaded.
        QCOMPARE(commands, (QStringList{QStringLiteral("TOP 1 0"), QStringLiteral("TOP 2 0"), QStringLiteral("RETR 2"),
                                        QStringLiteral("DELE 2")}));
    }

    // The commands a receive sends a server with and without TOP: a server that does not
    // name it among its capabilities gets plain retrievals, and the receive still takes its
    // lead.
    void pop3WithAndWithoutTop_data()
    {
        QTest::addColumn<bool>("offersTop");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("TOP offered") << true
                                     << QStringList{QStringLiteral("TOP 1 0"), QStringLiteral("TOP 2 0"),
                                                    QStringLiteral("RETR 2"), QStringLiteral("TOP 3 0"),
                                                    QStringLiteral("DELE 2")};
        // Without TOP the client cannot see a header by itself, so it has to fetch all three
        // messages to learn which one fits a map. The deletion still concerns the lead alone.
        QTest::newRow("TOP not offered") << false
                                     << QStringList{QStringLiteral("RETR 1"),
                                                    QStringLiteral("RETR 2"), QStringLiteral("RETR 3"),
                                                    QStringLiteral("DELE 2")};
    }

    void pop3WithAndWithoutTop()
    {
        QFETCH(bool, offersTop);
        QFETCH(QStringList, commands);
        const QList<QByteArray> messages{
            "From: friend@else.example\r\nSubject: Lunch\r\n\r\nHi\r\n",
            "From: forms@site.example\r\nSubject: Web Lead one\r\n\r\nFirst Name: Ann\r\nLast Name: Lee\r\n",
            "From: news@else.example\r\nSubject: Newsletter\r\n\r\nNews\r\n"};
        // The script runs while the test's thread is inside FindLeads, so the list it fills is
        // guarded here and again where the test reads it.
        std::mutex mutex;
        QStringList seen;
        QList<ScriptedPop3Server::Message> mailbox;
        for (int i = 0; i < messages.size(); ++i)
            mailbox << ScriptedPop3Server::Message{"uid" + QByteArray::number(i + 1), messages.at(i)};
        ScriptedPop3Server server(mailbox, false);
        // A server without TOP leaves it out of its capabilities and refuses it.
        server.SetScript([&](int c, const QByteArray &line) {
            // The verb is cut off at the first space and put in capitals, so "RETR 2" and "retr 2"
            // are treated alike. The line itself is recorded as it was sent, with its message
            // number.
            const QByteArray verb = line.split(' ').value(0).toUpper();
            if (verb == "TOP" || verb == "RETR" || verb == "DELE") {
                const std::lock_guard<std::mutex> lock(mutex);
                seen << QString::fromLatin1(line);
            }
            if (!offersTop && verb == "CAPA") {
                LoopbackServer::Send(c, "+OK\r\nUSER\r\nUIDL\r\n.\r\n");
                return ScriptedPop3Server::Answer::Answered;
            }
            // TOP is recorded above before it is refused. A client that tried it in spite of the
            // capability list would therefore fail the final comparison, even if it recovered from
            // the refusal.
            if (!offersTop && verb == "TOP") {
                LoopbackServer::Send(c, "-ERR unknown command\r\n");
                return ScriptedPop3Server::Answer::Answered;
            }
            return ScriptedPop3Server::Answer::Normal;
        });
        setUp(2, QString(), QString(), QString());
        exec(QStringLiteral("UPDATE GeneralInfo SET userpopserver = ?"), {server.Address()});

        QVERIFY(m_engine.FindLeads());
        QCOMPARE(rows(QStringLiteral("SELECT fname, lname FROM LEADTemp")), QStringList{QStringLiteral("Ann|Lee")});
        QCOMPARE(rows(QStringLiteral("SELECT action FROM maillog WHERE iserr <> 0")), QStringList());
        // The deletion's place among the downloads depends on when its batch was stored.
        const std::lock_guard<std::mutex> lock(mutex);
        // The lock was declared last, so it is released before the server and the mutex are
        // destroyed at the end of the test; the server can finish without waiting for it.
        seen.sort();
        commands.sort();
        QCOMPARE(seen, commands);
    }

    // A session that breaks off is a failed receive, and the next receive stages nothing
    // twice: over POP3 the messages deleted in the lost session are still in the mailbox (the
    // server forgets the deletions of a session that did not log off) and are removed unread.
    void droppedConnectionIsAFailure_data()
    {
        QTest::addColumn<int>("mailSet");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("swallow");
        QTest::addColumn<QStringList>("stagedFirst");
        QTest::addColumn<int>("leftAfterCut");
        QTest::addColumn<QString>("logged");
        const QString lost = QStringLiteral("Error obtaining leads: the connection to the mail server was lost; the "
                                            "messages handled so far leave the mailbox at the next receive");
        // Already in text order, so it can be compared directly with what rows() returns.
        const QStringList four{QStringLiteral("Ames"), QStringLiteral("Bell"), QStringLiteral("Cole"), QStringLiteral("Dunn")};
        // What the messages carried is committed in batches, and a batch's messages leave
        // the mailbox after its commit: a cut among the deletions comes after all four
        // leads were stored.
        QTest::newRow("POP3, after the second deletion")
            << 2 << QString() << QByteArray("DELE ") << 2 << false << four << 5 << lost;
        // Five messages are expected after the cut: the four leads and the unrelated letter. The
        // swallowed QUIT leaves the deletions of the session undone, although the server had
        // accepted them.
        QTest::newRow("POP3, at the log-off") << 2 << QString() << QByteArray("QUIT") << 1 << true << four << 5
                                              << QStringLiteral("Error obtaining leads: ");
        // The batch's messages are removed together after its commit; the cut stops the
        // removal, and the next receive removes them without reading them again.
        QTest::newRow("IMAP, at the removal")
            << 1 << QStringLiteral("Leads") << QByteArray("UID STORE ") << 1 << true << four << 5 << lost;
    }

    void droppedConnectionIsAFailure()
    {
        QFETCH(int, mailSet);
        QFETCH(QString, folder);
        QFETCH(QByteArray, command);
        QFETCH(int, count);
        QFETCH(bool, swallow);
        QFETCH(QStringList, stagedFirst);
        QFETCH(int, leftAfterCut);
        QFETCH(QString, logged);
        if (!folder.isEmpty())
            MailboxFixture::MakeFolder(folder);
        setUp(mailSet, folder, folder, folder);
        const QString site = QStringLiteral("Web Site <forms@site.example>");
        for (const char *name : {"Ames", "Bell", "Cole", "Dunn"})
            MailboxFixture::Deliver(plain(site, QStringLiteral("Web Lead ") + QLatin1String(name),
                          QStringLiteral("First Name: Kim\nLast Name: %1\nCity: Bath\n").arg(QLatin1String(name))),
                    folder);
        MailboxFixture::Deliver(plain(QStringLiteral("friend@example.com"), QStringLiteral("Lunch on Friday?"), QStringLiteral("Hi\n")),
                folder);
        // Kept so that the second receive can go to the server directly once the relay is gone.
        const QString server = value(QStringLiteral("SELECT userpopserver FROM GeneralInfo")).toString();

        {
            // The port is the part after the colon of the stored address. The block ends the relay
            // before the results are examined, so the cut session is over on both sides when the
            // mailbox is counted.
            MailRelay relay(quint16(server.section(QLatin1Char(':'), 1).toUInt()), command, count, swallow);
            exec(QStringLiteral("UPDATE GeneralInfo SET userpopserver = ?"), {relay.address()});
            // The leads were stored, and still the receive counts as failed, because it could not
            // remove their messages in an orderly way.
            QVERIFY(!m_engine.FindLeads());
        }
        const QStringList errors = rows(QStringLiteral("SELECT action FROM maillog WHERE iserr <> 0"));
        QCOMPARE(errors.size(), 1);
        // The beginning may vary with the moment of the cut, so the data row gives as much of it
        // as is fixed. The end is the same in all three cases: it tells the user when the messages
        // will leave the mailbox.
        QVERIFY2(errors.at(0).startsWith(logged) && errors.at(0).endsWith(QLatin1String("at the next receive")),
                 qPrintable(errors.at(0)));
        QCOMPARE(MailboxFixture::Subjects(folder).size(), leftAfterCut);
        QCOMPARE(rows(QStringLiteral("SELECT lname FROM LEADTemp")), stagedFirst);

        // From here the engine speaks to the server itself. The messages already stored must be
        // recognised and removed without being staged again, so the leads stay at four and the
        // error count at one.
        exec(QStringLiteral("UPDATE GeneralInfo SET userpopserver = ?"), {server});
        QVERIFY(m_engine.FindLeads());
        QCOMPARE(MailboxFixture::Subjects(folder), QStringList{QStringLiteral("Lunch on Friday?")});
        QCOMPARE(rows(QStringLiteral("SELECT lname FROM LEADTemp")),
                 (QStringList{QStringLiteral("Ames"), QStringLiteral("Bell"), QStringLiteral("Cole"), QStringLiteral("Dunn")}));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM maillog WHERE iserr <> 0")).toLongLong(), 1);
    }

    // A server that stalls in the middle of a batch keeps no one else from writing: the
    // database's write lock is never held while a message is being retrieved.
    void stalledServerLeavesTheDatabaseWritable_data()
    {
        QTest::addColumn<int>("mailSet");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("retrieval");
        QTest::newRow("POP3") << 2 << QString() << QByteArray("RETR ");
        QTest::newRow("IMAP") << 1 << QStringLiteral("Leads") << QByteArray("BODY[");
    }

    void stalledServerLeavesTheDatabaseWritable()
    {
        QFETCH(int, mailSet);
        QFETCH(QString, folder);
        QFETCH(QByteArray, retrieval);
        if (!folder.isEmpty())
            MailboxFixture::MakeFolder(folder);
        setUp(mailSet, folder, folder, folder);
        const QString site = QStringLiteral("Web Site <forms@site.example>");
        for (const char *name : {"Ames", "Bell", "Cole"})
            MailboxFixture::Deliver(plain(site, QStringLiteral("Web Lead ") + QLatin1String(name),
                          QStringLiteral("First Name: Kim\nLast Name: %1\nCity: Bath\n").arg(QLatin1String(name))),
                    folder);
        const QString server = value(QStringLiteral("SELECT userpopserver FROM GeneralInfo")).toString();
        // The second connection has to open the very file the engine uses; a lock in another
        // database would prove nothing.
        const QString file = EngineConnection::GetConnection().databaseName();

        // While the second message's answer is held, another connection (the main window
        // saving a lead) asks for the write lock. It may wait out a batch being committed
        // meanwhile, but not the held answer: that comes only after it has its answer.
        bool checked = false;
        // Holds the other connection's error text, empty when it got the lock. Together with
        // checked it separates "was not refused" from "was never tried".
        QString refused;
        // Runs on the relay's thread. A QSqlDatabase connection belongs to the thread that created
        // it, so this opens one under its own name and does not touch the engine's.
        const auto writeNow = [&] {
            const QString name = QStringLiteral("other writer");
            {
                // The inner block destroys the query and the connection object before
                // removeDatabase is called. Qt warns about a connection still in use otherwise,
                // and its resources would not be released properly.
                QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                other.setDatabaseName(file);
                // SQLite keeps trying for two seconds before it reports the database as locked. A
                // commit in progress ends within that time, whereas a lock held across the
                // retrieval could not end, since the answer waits for this function.
                other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
                if (!other.open()) {
                    refused = other.lastError().text();
                } else {
                    QSqlQuery q(other);
                    // BEGIN IMMEDIATE asks for the write lock at once. A plain BEGIN is deferred
                    // until the first access and would succeed even while another connection was
                    // writing. The rollback gives the lock back without a change.
                    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
                        refused = q.lastError().text();
                    else
                        q.exec(QStringLiteral("ROLLBACK"));
                }
            }
            QSqlDatabase::removeDatabase(name);
            // A plain bool is enough, because the test reads it after the relay's destructor has
            // joined the thread that sets it.
            checked = true;
        };
        {
            // With three leads in the mailbox, the second retrieval falls in the middle of the
            // batch: one message has been read before it and one is still to come.
            MailRelay relay(quint16(server.section(QLatin1Char(':'), 1).toUInt()), retrieval, 2, writeNow);
            exec(QStringLiteral("UPDATE GeneralInfo SET userpopserver = ?"), {relay.address()});
            QVERIFY(m_engine.FindLeads());
        }
        // Without this the test could pass when the relay never saw a second retrieval, for
        // instance because the command had changed its wording.
        QVERIFY(checked);
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
        QCOMPARE(rows(QStringLiteral("SELECT lname FROM LEADTemp")),
                 (QStringList{QStringLiteral("Ames"), QStringLiteral("Bell"), QStringLiteral("Cole")}));
        QCOMPARE(MailboxFixture::Subjects(folder), QStringList());
    }

    // A message over the size limit is not downloaded: it stays in the mailbox with one
    // mail-log row, and later receives pass it by without reading it.
    void messageOverTheSizeLimitStays_data()
    {
        QTest::addColumn<int>("mailSet");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("logFile");
        QTest::addColumn<QString>("download");
        // The last column is the text that the protocol log must not contain once the large
        // message is known. It is the download command of the protocol in question.
        QTest::newRow("POP3") << 2 << QString() << QStringLiteral("POP_Log.txt") << QStringLiteral("RETR");
        QTest::newRow("IMAP") << 1 << QStringLiteral("Leads") << QStringLiteral("IMAP_Log.txt") << QStringLiteral("BODY[");
    }

    void messageOverTheSizeLimitStays()
    {
        QFETCH(int, mailSet);
        QFETCH(QString, folder);
        QFETCH(QString, logFile);
        QFETCH(QString, download);
        if (!folder.isEmpty())
            MailboxFixture::MakeFolder(folder);
        setUp(mailSet, folder, folder, folder);
        const QString site = QStringLiteral("Web Site <forms@site.example>");
        QString padding;
        // A line has 75 characters: ten for "Comments: ", 64 for the filling and the line feed.
        // They are ASCII, so the characters counted by the loop are bytes in the message.
        const QString line = QStringLiteral("Comments: ") + QString(64, QLatin1Char('x')) + QLatin1Char('\n');
        // The padding alone reaches the limit, and the header and the three fields come on top, so
        // the whole message is over it whatever the exact value of the constant.
        while (padding.size() < HandledMessages::MaxMessageBytes)
            padding += line;
        MailboxFixture::Deliver(plain(site, QStringLiteral("Web Lead too large"),
                      QStringLiteral("First Name: Big\nLast Name: Mail\nCity: Bath\n") + padding),
                folder);
        MailboxFixture::Deliver(plain(site, QStringLiteral("Web Lead small"), QStringLiteral("First Name: Sam\nLast Name: Small\nCity: Bath\n")),
                folder);

        // The small lead is taken and the call succeeds: a message that is too large does not fail
        // the receive or hold up the one behind it.
        QVERIFY(m_engine.FindLeads());
        QCOMPARE(MailboxFixture::Subjects(folder), QStringList{QStringLiteral("Web Lead too large")});
        QCOMPARE(rows(QStringLiteral("SELECT lname FROM LEADTemp")), QStringList{QStringLiteral("Small")});
        const QStringList logged = rows(QStringLiteral("SELECT action FROM maillog WHERE iserr <> 0"));
        QCOMPARE(logged.size(), 1);
        QVERIFY2(logged.at(0).contains(QLatin1String("larger than")), qPrintable(logged.at(0)));

        const QString log = InstallSettings::DataFolder() + QStringLiteral("/Reports/") + logFile;
        // The first receive did download the small lead. Its log is removed so that the search for
        // the download command covers the second receive alone, in which nothing is left to fetch.
        QFile::remove(log);
        m_engine.FindLeads();
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains(download.toLatin1()));
        QCOMPARE(MailboxFixture::Subjects(folder), QStringList{QStringLiteral("Web Lead too large")});
        // Counted without a filter, so neither a repeated error nor any other kind of row may have
        // been added by the second receive.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM maillog")).toLongLong(), 1);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM LEADTemp")).toLongLong(), 1);
    }

    // A message of no bytes in an IMAP folder cannot be read: one mail-log row names it,
    // it stays, and later receives pass it by without another row; the lead beside it is
    // taken.
    void imapEmptyMessageNamedOnce()
    {
        MailboxFixture::MakeFolder(QStringLiteral("Leads"));
        setUp(1, QStringLiteral("Leads"), QStringLiteral("Leads"), QStringLiteral("Leads"));
        MailboxFixture::Deliver(QByteArray(), QStringLiteral("Leads"));
        MailboxFixture::Deliver(plain(QStringLiteral("forms@site.example"), QStringLiteral("Web Lead small"),
                                      QStringLiteral("First Name: Sam\nLast Name: Small\nCity: Bath\n")),
                                QStringLiteral("Leads"));
        // One pass would show the row, the later ones that it is not written again. The result is
        // not checked, since from the second pass on there is no lead to take.
        for (int pass = 0; pass < 3; ++pass)
            m_engine.FindLeads();
        QCOMPARE(rows(QStringLiteral("SELECT lname FROM LEADTemp")), QStringList{QStringLiteral("Small")});
        const QStringList logged = rows(QStringLiteral("SELECT action FROM maillog WHERE iserr <> 0"));
        QCOMPARE(logged.size(), 1);
        QVERIFY2(logged.first().contains(QLatin1String("in folder Leads is empty (0 bytes)"))
                     && logged.first().contains(QLatin1String("message UID ")),
                 qPrintable(logged.first()));
        // The empty message has no subject to look for, so the files themselves are counted, in
        // cur/ as well as in new/, because the server may have moved it. One file left means that
        // the lead beside it is gone.
        qsizetype left = 0;
        for (const QString &sub : {QStringLiteral("/cur"), QStringLiteral("/new")})
            left += QDir(MailboxFixture::FolderDir(QStringLiteral("Leads")) + sub).entryList(QDir::Files).size();
        QCOMPARE(left, qsizetype(1));
    }

    void logOnFailure()
    {
        setUp(2, QString(), QString(), QString());
        // setUp has stored the right password, so it is replaced afterwards. The mailbox holds a
        // message to show that a refused log-on leaves the mail where it is.
        exec(QStringLiteral("UPDATE GeneralInfo SET password = 'wrong'"));
        MailboxFixture::Deliver(plain(QStringLiteral("a@b.example"), QStringLiteral("Web Lead"), QStringLiteral("City: x\n")));
        QVERIFY(!m_engine.FindLeads());
        QCOMPARE(rows(QStringLiteral("SELECT action, iserr FROM maillog")),
                 QStringList{QStringLiteral("Error: Bad user name or password|1")});
        QCOMPARE(MailboxFixture::Subjects().size(), 1);
    }

    // The protocol log's folder is made when it is missing; a log that cannot be opened is
    // said once in the debug log, and the receive goes on without it. An empty mailbox is
    // no failure.
    void protocolLog()
    {
        setUp(2, QString(), QString(), QString());
        const QString reports = InstallSettings::DataFolder() + QStringLiteral("/Reports");
        const QString log = reports + QStringLiteral("/POP_Log.txt");
        QDir(reports).removeRecursively();
        // False is the answer for an empty mailbox as well. A caller can tell it from a failure by
        // the mail log, which has no error row here.
        QVERIFY(!m_engine.FindLeads());
        // The size of a missing file is 0, so this one check covers both that the folder was made
        // again and that something was written to the log.
        QVERIFY(QFileInfo(log).size() > 0);
        QCOMPARE(rows(QStringLiteral("SELECT action FROM maillog WHERE iserr <> 0")), QStringList());

        QDir(reports).removeRecursively();
        QVERIFY(QDir().mkpath(log)); // a folder where the file belongs
        // The debug log is written with this setting on. It is switched off again right after the
        // receive, before the log is examined, so that a failed check there does not leave it on
        // for the tests that follow.
        UserSettings::SaveSetting(QStringLiteral("TWAGENT"), QStringLiteral("Settings"), QStringLiteral("Debug"),
                                  QStringLiteral("1"));
        QFile::remove(InstallSettings::DebugLogPath());
        QVERIFY(!m_engine.FindLeads());
        UserSettings::SaveSetting(QStringLiteral("TWAGENT"), QStringLiteral("Settings"), QStringLiteral("Debug"),
                                  QStringLiteral("0"));
        QFile debug(InstallSettings::DebugLogPath());
        QVERIFY(debug.open(QIODevice::ReadOnly));
        // filter() keeps the lines that contain the log's path. Exactly one is allowed, although a
        // session writes to its protocol log many times.
        const QStringList said = QString::fromUtf8(debug.readAll()).split(QStringLiteral("\r\n")).filter(log);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.at(0).contains(QLatin1String("cannot be opened")), qPrintable(said.at(0)));
        QCOMPARE(rows(QStringLiteral("SELECT action FROM maillog WHERE iserr <> 0")), QStringList());
        // The folder standing in the log's place has to go, or later tests that read the protocol
        // log would find no file there.
        QDir(reports).removeRecursively();
        QFile::remove(InstallSettings::DebugLogPath());
    }

    // Hostile messages through a whole receive: each is read as data or refused with one
    // clear mail-log row, and a good web lead received beside it is staged as usual, the
    // leads already stored stay as they were, and no file appears where a name points.
    void hostileMessages_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QStringList>("staged");     // fname|lname|city of LEADTemp, the good lead's aside
        QTest::addColumn<QStringList>("newLeads");   // fname|lname|city|system rep|issold|deleted|substate
        QTest::addColumn<QStringList>("newCustom");  // field|value of the new leads' custom values
        QTest::addColumn<QString>("logged");         // what the one mail-log row says, empty for none
        QTest::addColumn<bool>("stays");             // the message is still in the mailbox after

        const QString site = QStringLiteral("Web Site <forms@site.example>");
        const QString owner = QStringLiteral("Owner A <") + kOwnerA + QLatin1Char('>');
        // Gives a complete message for a lead that is not stored yet, with an owner and a sender
        // that agree. The data rows append just the lines under test, so their outcome depends on
        // those lines.
        const auto newLead = [&](const QString &lines) {
            return plain(owner, InstallationMessages::NewLeadSubject,
                         QStringLiteral("trackingid: 50000000000000000000000000000005\nownercode: %1\nowneremail: %2\n")
                                 .arg(kCodeA, kOwnerA)
                             + lines);
        };
        // Puts a message together from raw bytes, for bodies that are no valid text or lack their
        // end. The caller's header lines must each end in CRLF, since what is added here is the
        // empty line that closes the header.
        const auto headed = [](const QByteArray &headers, const QByteArray &body) {
            return "From: forms@site.example\r\nTo: receive@us.example\r\n" + headers + "\r\n" + body;
        };

        // The values are expected as ordinary text, capitalised word by word like any name, with
        // the single quotes gone: "x'); DROP TABLE Lead; --" is stored as "X); Drop Table Lead;
        // --". That the tables still exist shows in the later checks, which read them.
        QTest::newRow("SQL text in mapped values")
            << plain(site, QStringLiteral("Web Lead sql"),
                     QStringLiteral("First Name: x'); DROP TABLE Lead; --\nLast Name: \" OR 1=1 --\n"
                                    "City: '; DELETE FROM maillog; SELECT '\n"))
            << QStringList{QStringLiteral("X); Drop Table Lead; --|\" Or 1=1 --|; Delete From Maillog; Select")}
            << QStringList() << QStringList() << QString() << false;

        // The message asks for 1 in five columns. The lead is stored with 0 in the three state
        // columns and with the system rep; the fourth value of the expected row is the result of
        // that comparison, not a repid. The log row names the ignored keys in the order of the
        // message.
        QTest::newRow("New Lead naming leadid, repid and state columns")
            << newLead(QStringLiteral("fname: Ivy\nlname: Key\nleadid: 1\nrepid: 1\nissold: 1\ndeleted: 1\nsubstate: 1\n"))
            << QStringList() << QStringList{QStringLiteral("Ivy|Key|<null>|1|0|0|0")} << QStringList()
            << QStringLiteral("Message \"%1\" from %2: the lines leadid, repid, issold, deleted, substate name what "
                              "this installation sets; they were ignored")
                   .arg(InstallationMessages::NewLeadSubject, kOwnerA)
            << false;

        // An unknown key is not an error: it becomes a new custom field with its value, and no log
        // row is written.
        QTest::newRow("New Lead with a key naming no column")
            << newLead(QStringLiteral("fname: Uma\nlname: Known\nfavourite colour: teal\n"))
            << QStringList() << QStringList{QStringLiteral("Uma|Known|<null>|1|0|0|0")}
            << QStringList{QStringLiteral("favourite colour|teal")} << QString() << false;

        // The part without the .txt ending is not used as lead text, so "Other" must not appear. A
        // name of one word goes to the last name and leaves the first name empty, hence
        // "<null>|Dot|Up".
        QTest::newRow("attachment named into parent folders")
            << withAttachments(site, QStringLiteral("Text Lead dots"),
                               {{QStringLiteral("../../x.txt"), "Name: Dot\r\nCity: Up\r\n"},
                                {QStringLiteral("../../x"), "Name: Other\r\n"}})
            << QStringList{QStringLiteral("<null>|Dot|Up")} << QStringList() << QStringList() << QString() << false;

        QByteArray parts = "From: forms@site.example\r\nTo: receive@us.example\r\nSubject: Web Lead parts\r\n"
                           "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"P\"\r\n\r\n"
                           "--P\r\nContent-Type: text/plain\r\n\r\nFirst Name: Pat\r\nLast Name: Parts\r\nCity: Many\r\n";
        // The text part written before counts as the first of the 2,000, so the loop adds 1,999
        // attachments. They are all .doc files of one letter and hold no lead.
        for (int i = 1; i < 2000; ++i)
            parts += "--P\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\"n"
                     + QByteArray::number(i) + ".doc\"\r\n\r\nx\r\n";
        parts += "--P--\r\n";
        QTest::newRow("2,000 parts") << parts << QStringList{QStringLiteral("Pat|Parts|Many")} << QStringList()
                                     << QStringList() << QString() << false;

        // The line is over a million characters long, and the stored first name ends after 50: "Lo
        // N" makes four and the repeated "n" the other 46. The fields that never came stay NULL.
        QTest::newRow("1 MB body without a line break")
            << headed("Subject: Web Lead long line\r\nContent-Type: text/plain; charset=utf-8\r\n",
                      "First Name: Lo " + QByteArray(1 << 20, 'n'))
            << QStringList{QStringLiteral("Lo N") + QString(46, QLatin1Char('n')) + QStringLiteral("|<null>|<null>")}
            << QStringList() << QStringList() << QString() << false;

        // Text that is not the UTF-8 it claims is read as Windows-1252, byte for byte.
        QTest::newRow("invalid UTF-8")
            << headed("Subject: Web Lead bytes\r\nContent-Type: text/plain; charset=utf-8\r\n",
                      "First Name: In\xC3\x28valid\r\nLast Name: \xFF\xFE\xFD\r\nCity: Bath\xE2\x82\r\n")
            << QStringList{QStringLiteral("In\u00E3(valid|\u0178\u00FE\u00FD|Bath\u00E2\u201A")}
            << QStringList() << QStringList() << QString() << false;

        // The subject has 10,009 characters, nine of them from "Web Lead ", so it fits the web map
        // and the message is read. The log row quotes its first 200, which keeps the row readable.
        const QString longSubject = QStringLiteral("Web Lead ") + QString(10000, QLatin1Char('s'));
        QTest::newRow("subject of 10,000 characters, no field")
            << plain(site, longSubject, QStringLiteral("Nothing to read here.\n")) << QStringList() << QStringList()
            << QStringList()
            << QStringLiteral("No lead field could be read from the message from forms@site.example, subject \"%1\"; "
                              "it stays in the mailbox")
                   .arg(longSubject.left(200))
            << true;

        // The message ends in the middle of the closing boundary. The part before it is complete
        // and must be read, and the fragment "--CU" must not become part of the city.
        QTest::newRow("truncated MIME boundary")
            << headed("Subject: Web Lead cut\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"CUT\"\r\n",
                      "--CUT\r\nContent-Type: text/plain\r\n\r\nFirst Name: Cut\r\nLast Name: Short\r\nCity: Ha\r\n--CU")
            << QStringList{QStringLiteral("Cut|Short|Ha")} << QStringList() << QStringList() << QString() << false;
    }

    void hostileMessages()
    {
        QFETCH(QByteArray, message);
        QFETCH(QStringList, staged);
        QFETCH(QStringList, newLeads);
        QFETCH(QStringList, newCustom);
        QFETCH(QString, logged);
        QFETCH(bool, stays);

        // Sender and maps are the ordinary ones from setUp, so a message that gets through is
        // treated like any web lead. The stored leads and custom fields are noted first, to
        // compare with after the receive.
        setUp(2, QString(), QString(), QString());
        const QString storedLeads = QStringLiteral("SELECT * FROM Lead ORDER BY leadid");
        const QStringList before = rows(storedLeads);
        // Leads added by the receive get higher ids, so "leadid > lastLead" selects exactly the
        // new ones below.
        const qint64 lastLead = value(QStringLiteral("SELECT MAX(leadid) FROM Lead")).toLongLong();
        const QStringList fieldsBefore = rows(QStringLiteral("SELECT * FROM LeadCustomColumns"));
        // Takes the text between "Subject: ", which is nine bytes long, and the next carriage
        // return. It is needed for the row where the message is expected to stay in the mailbox.
        const QString subject = QString::fromUtf8(message.mid(message.indexOf("Subject: ") + 9).split('\r').first());
        MailboxFixture::Deliver(plain(QStringLiteral("forms@site.example"), QStringLiteral("Web Lead good"),
                      QStringLiteral("First Name: Good\nLast Name: Lead\nCity: Bath\n")));
        MailboxFixture::Deliver(message);

        m_engine.FindLeads();

        // The good lead is added to whatever the data row expects and the list sorted, as rows()
        // returns its result sorted.
        staged << QStringLiteral("Good|Lead|Bath");
        staged.sort();
        QCOMPARE(rows(QStringLiteral("SELECT fname, lname, city FROM LEADTemp")), staged);
        // The rows are sorted as text and the leading ones compared, which requires a new lead's
        // row to sort behind the stored ones. An altered or missing lead would show up here.
        QCOMPARE(rows(storedLeads).mid(0, before.size()), before);
        // The comparison with the system rep's id gives 1 or 0 within the query, so the expected
        // rows need not know that id.
        QCOMPARE(rows(QStringLiteral("SELECT fname, lname, city, repid = (SELECT repid FROM Rep WHERE issystem <> 0), "
                                     "issold, deleted, substate FROM Lead WHERE leadid > %1")
                          .arg(lastLead)),
                 newLeads);
        QCOMPARE(rows(QStringLiteral("SELECT c.columnname, d.customdata FROM customdata d JOIN LeadCustomColumns c "
                                     "ON c.leadcustomid = d.leadcustomid WHERE d.leadid > %1")
                          .arg(lastLead)),
                 newCustom);
        QStringList fields = fieldsBefore;
        // A new field is expected as a row of its id, its name, type NA and lead type 1. The
        // highest id serves for it, which is right as long as a data row brings at most one new
        // field, as the present ones do.
        for (const QString &c : newCustom)
            fields << QStringLiteral("%1|%2|NA|1").arg(value(QStringLiteral("SELECT MAX(leadcustomid) FROM LeadCustomColumns"))
                                                          .toString(),
                                                      c.section(QLatin1Char('|'), 0, 0));
        fields.sort();
        QCOMPARE(rows(QStringLiteral("SELECT * FROM LeadCustomColumns")), fields);
        QCOMPARE(rows(QStringLiteral("SELECT action FROM maillog")), logged.isEmpty() ? QStringList() : QStringList{logged});
        QCOMPARE(MailboxFixture::Subjects(), stays ? QStringList{subject} : QStringList());
        // The attachment names climb two folders, so both places from which a relative name could
        // have been resolved are examined: the working directory and the data folder.
        for (const QString &folder : {QDir::currentPath(), InstallSettings::DataFolder()})
            QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/../../x.txt")) && !QFileInfo::exists(folder + QStringLiteral("/../../x")));
    }

    // A message of 20 MB beside a good web lead: the good lead is staged, the stored leads
    // stay as they were, and the large one stays in the mailbox with one mail-log row.
    void twentyMegabyteMessage()
    {
        setUp(2, QString(), QString(), QString());
        const QStringList before = rows(QStringLiteral("SELECT * FROM Lead"));
        QByteArray body = "First Name: Big\r\nLast Name: Mail\r\nCity: Bath\r\n";
        const QByteArray filler = QByteArray(76, 'f') + "\r\n";
        // Adds lines of 78 bytes until the body has at least 20,971,520. The three fields stand at
        // the very front, so a receive that read just the beginning could have made a lead of it.
        while (body.size() < 20 * 1024 * 1024)
            body += filler;
        MailboxFixture::Deliver(plain(QStringLiteral("forms@site.example"), QStringLiteral("Web Lead good"),
                      QStringLiteral("First Name: Good\nLast Name: Lead\nCity: Bath\n")));
        // html() takes the body as bytes, and the replacement then makes it a plain text message.
        // The filling contains no "text/html", so the header line is the one place that changes.
        MailboxFixture::Deliver(html(QStringLiteral("forms@site.example"), QStringLiteral("Web Lead huge"), body).replace("text/html", "text/plain"));

        m_engine.FindLeads();

        QCOMPARE(rows(QStringLiteral("SELECT * FROM Lead")), before);
        QCOMPARE(MailboxFixture::Subjects(), QStringList{QStringLiteral("Web Lead huge")});
        QCOMPARE(rows(QStringLiteral("SELECT fname, lname, city FROM LEADTemp")), QStringList{QStringLiteral("Good|Lead|Bath")});
        const QStringList log = rows(QStringLiteral("SELECT action FROM maillog"));
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().contains(QLatin1String("is larger than")), qPrintable(log.first()));
    }

    void sendMail()
    {
        setUp(2, QString(), QString(), QString());
        const QString smtpDir = TestSupport::MailFixture(QStringLiteral("paths/smtp"));
        // Other test programs of the run send to the same sink meanwhile: this test's own
        // envelopes are the new ones that name its recipients.
        const QStringList before = QDir(smtpDir).entryList({QStringLiteral("*.env")}, QDir::Files);
        // A recognisable value, so the comparison below can show that neither the successful sends
        // nor the refused one wrote to err.
        QString err = QStringLiteral("untouched");
        INetMail pop;
        QVERIFY(pop.SendMail(QStringLiteral("Subject one"), QStringLiteral("Body one"), QStringLiteral("to@x.example"), err));
        OLMail imap;
        QVERIFY(imap.SendMail(QStringLiteral("Subject two"), QStringLiteral("Body two"), QStringLiteral("to@y.example"), err));
        // An address without "@" is turned down before anything is sent. The caller learns of it
        // through the return value, and the reason is found in the mail log and not in err.
        QVERIFY(!imap.SendMail(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("nobody"), err));
        QCOMPARE(err, QStringLiteral("untouched"));
        QString envelopes;
        int mine = 0;
        for (const QString &e : QDir(smtpDir).entryList({QStringLiteral("*.env")}, QDir::Files)) {
            if (before.contains(e))
                continue;
            QFile f(smtpDir + QLatin1Char('/') + e);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString envelope = QString::fromUtf8(f.readAll());
            // The refused recipient is searched for as well: had that message gone out after all,
            // its envelope would make the count three and fail the test.
            if (!envelope.contains(QLatin1String("\nto: to@x.example\n")) && !envelope.contains(QLatin1String("\nto: to@y.example\n"))
                && !envelope.contains(QLatin1String("\nto: nobody\n")))
                continue;
            ++mine;
            envelopes += envelope;
        }
        QCOMPARE(mine, 2);
        QVERIFY(envelopes.contains(QStringLiteral("to@x.example")));
        QVERIFY(envelopes.contains(QStringLiteral("to@y.example")));
        // The sender is not passed to SendMail, so its address in the envelope must come from
        // userfromaddress in the settings row.
        QVERIFY(envelopes.contains(kOwnerUs));
        // The IMAP account's refusal of an address without "@" has its rows in the mail
        // log too, as every failed send of either mail type.
        QCOMPARE(rows(QStringLiteral("SELECT action FROM maillog ORDER BY maillogid")),
                 (QStringList{QStringLiteral("Error sending your message to nobody"),
                              QStringLiteral("Not sent: \"nobody\" is not an e-mail address")}));
        // Cleared so that the last check sees the rows of the failed connection alone.
        exec(QStringLiteral("DELETE FROM maillog"));

        // A server that is not there: two rows, the reason in err.
        exec(QStringLiteral("UPDATE GeneralInfo SET usersmtpserver = '127.0.0.1:1'"));
        // Unlike the refused address before, this failure does fill err. The same text is expected
        // as the second log row, so what the caller is told and what the log says agree.
        QVERIFY(!pop.SendMail(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("to@x.example"), err));
        QVERIFY(!err.isEmpty());
        QStringList expected{QStringLiteral("Error sending your message to to@x.example"), err};
        expected.sort();
        QCOMPARE(rows(QStringLiteral("SELECT action FROM maillog WHERE iserr <> 0")), expected);
    }
};

// Stands after the class because it needs the complete type. The moc file is included below for
// the same reason: the class has Q_OBJECT and is defined in a .cpp file, so its meta-object code
// has to be compiled within this file.
TW_TEST_MAIN_CORE(TestReceive)
#include "tst_receive.moc"
