// Times the mail engine's receive of web leads (FindLeads, then CleanandMove) against the
// floor: a bare libcurl client on one connection that fetches every message and, over POP3,
// deletes the leads (over IMAP it only reads, the folder opened read-only). The mail is
// like that which leads arrive in (benchmail.h). Both read a Maildir filled afresh before
// each side, each side runs in its own process so its peak memory can be read.
// Usage: bench_intake [--pop3 | --imap] [--rounds=N] [mail counts...]
// (defaults: both protocols, one round, 1000 and 4000 mails). The Dovecot of the test
// fixture is started for the run and stopped after, unless TW_MAIL_FIXTURE names one that
// runs already.

#include "benchmail.h"
#include "engineconnection.h"
#include "mailutil.h"
#include "recordstore.h"
#include "systemhelpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <curl/curl.h>
#include <sys/resource.h>

namespace {

// Both sides log in with this account: engineSide stores it in GeneralInfo and Curl::configure
// hands it to libcurl. The user name also ends the Maildir path in readFixture, so a change here
// moves the directory that is filled, counted and cleared.
const char kUser[] = "leads";
const char kPassword[] = "leadspw";
const char kFolder[] = "Leads";

// The ports stay strings because they are only ever joined to the host, as host:port for the
// engine and as part of a URL for libcurl.
struct Fixture
{
    QString dir;
    QString host;
    QString pop3;
    QString imap;
    QString maildir; // the bench user's own
};

// Turns the fixture's ini file into a Fixture. The braces fill the fields by position, so their
// order must follow the struct's.
Fixture readFixture(const QString &dir)
{
    QSettings ini(dir + QStringLiteral("/fixture.ini"), QSettings::IniFormat);
    return {dir, ini.value(QStringLiteral("servers/host")).toString(), ini.value(QStringLiteral("servers/pop3")).toString(),
            ini.value(QStringLiteral("servers/imap")).toString(),
            ini.value(QStringLiteral("paths/maildir")).toString() + QLatin1Char('/') + QLatin1String(kUser)};
}

// Reads the highest resident memory the kernel has recorded for this process. The mark never
// falls, so it includes the setup; that is why each side also prints the value it had before its
// clock started. A line "VmHWM:  51200 kB" loses its six-character label, then its unit, and gives
// 51200 / 1024 = 50.0. Without a readable status file or such a line the result is 0.
double peakMegabytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The process's own processor time, user and system: what the client costs, apart from
// the server and the disk it waits for.
double cpuSeconds()
{
    rusage u{};
    // RUSAGE_SELF sums all threads of the process, so work done off the main thread counts as
    // well; child processes do not.
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// --- the mailbox -----------------------------------------------------------------------
void openUp(const QString &path)
{
    // Sets the mode outright, which the umask cannot narrow as it does when a file is created. The
    // execute bits are for the directories, which cannot be entered without them.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

// POP3 serves the inbox, which is the Maildir itself; an IMAP folder is a dot directory beneath
// it, here <maildir>/.Leads.
QString folderDir(const Fixture &fx, bool imap)
{
    return imap ? fx.maildir + QStringLiteral("/.") + QLatin1String(kFolder) : fx.maildir;
}

// Brings the mailbox back to an empty inbox: its messages go, then every dot directory with all it
// holds, then the server's own files. The directories new, cur and tmp stay, since seed creates
// them only for the IMAP folder.
void clearMailbox(const Fixture &fx)
{
    QDir base(fx.maildir);
    for (const QString &sub : {QStringLiteral("new"), QStringLiteral("cur"), QStringLiteral("tmp")}) {
        QDir d(base.filePath(sub));
        for (const QString &f : d.entryList(QDir::Files))
            d.remove(f);
    }
    // QDir::Hidden is needed because names that begin with a dot are not listed otherwise.
    for (const QString &f : base.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        if (f.startsWith(QLatin1Char('.')))
            QDir(base.filePath(f)).removeRecursively();
    // Dovecot keeps its indexes and UID list in files of this name. Left behind, they would still
    // describe the messages just removed, and a run would not start from a fresh mailbox.
    for (const QString &f : base.entryList({QStringLiteral("dovecot*")}, QDir::Files | QDir::Hidden))
        base.remove(f);
}

// Counts both directories because the server moves a message from new to cur once it has noticed
// it, so a read-only run can leave its mail in either. A directory that is missing counts as
// empty.
int messagesLeft(const Fixture &fx, bool imap)
{
    int n = 0;
    for (const char *sub : {"/new", "/cur"})
        n += int(QDir(folderDir(fx, imap) + QLatin1String(sub)).entryList(QDir::Files).size());
    return n;
}

// Asks IsLead about the same indexes seed passes to Message, so this is the number of leads the
// mailbox really gets.
int leadsAmong(int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i)
        n += BenchMail::IsLead(i) ? 1 : 0;
    return n;
}

// Delivers messages 0 to count - 1 into an emptied mailbox by Maildir's own steps: write in tmp,
// then rename into new.
void seed(const Fixture &fx, bool imap, int count)
{
    clearMailbox(fx);
    const QString dir = folderDir(fx, imap);
    // clearMailbox has just removed the folder, so it is built again; the empty string makes the
    // folder itself before its three subdirectories.
    if (imap) {
        for (const char *sub : {"", "/cur", "/new", "/tmp"}) {
            QDir().mkpath(dir + QLatin1String(sub));
            openUp(dir + QLatin1String(sub));
        }
        // An empty file of this name marks a directory as a subfolder in the Maildir++ layout.
        QFile marker(dir + QStringLiteral("/maildirfolder"));
        marker.open(QIODevice::WriteOnly);
        marker.close();
        openUp(marker.fileName());
    }
    // Taken once, so all names share the same second and only the index orders them. Message 42
    // becomes <now>.000042.bench; the six padded digits keep text order equal to number order for
    // up to a million messages.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < count; ++i) {
        // Names in delivery order, so the server lists the messages in that order.
        const QString name = QStringLiteral("%1.%2.bench").arg(now).arg(i, 6, 10, QLatin1Char('0'));
        QFile f(dir + QStringLiteral("/tmp/") + name);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(f.fileName()));
        f.write(BenchMail::Message(i));
        f.close();
        // Opened up before the rename, so the server never finds a message in new that it may not
        // read. The rename makes the whole file appear at once, never half written.
        openUp(f.fileName());
        QFile::rename(f.fileName(), dir + QStringLiteral("/new/") + name);
    }
}

// --- the engine's side -----------------------------------------------------------------
void exec(const QString &sql, const QVariantList &binds = {})
{
    RecordStore::Execute(EngineConnection::GetConnection(), sql, binds, QStringLiteral("bench"));
}

// The first column of the first row as a number; no row gives 0.
qint64 scalar(const QString &sql)
{
    QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(), sql, {}, QStringLiteral("bench"));
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Adds one rule that recognises a lead mail by its subject, with the table of its fields. An IMAP
// rule has maptype 2 and names the folder; a POP3 rule has maptype 1 and a single space instead.
void addMap(const QString &searchFor, int format, bool imap)
{
    exec(QStringLiteral("INSERT INTO ImportMap (searchon, searchfortext, leadformat, leadcode, maptype, olfolder) "
                        "VALUES ('Subject:', ?, ?, 'Web', ?, ?)"),
         {searchFor, format, imap ? 2 : 1, imap ? QString::fromLatin1(kFolder) : QStringLiteral(" ")});
    // Nothing else adds maps to this new database, so the highest id belongs to the row inserted
    // above, and the column rows can refer to it.
    const qint64 id = scalar(QStringLiteral("SELECT MAX(mapid) FROM ImportMap"));
    // Label in the mail, then destination column. The last three must match the names engineSide
    // puts in LeadCustomColumns; they are the three custom values per lead that main checks for.
    const QList<QPair<QString, QString>> pairs = {
        {QStringLiteral("First Name"), QStringLiteral("fname")}, {QStringLiteral("Last Name"), QStringLiteral("lname")},
        {QStringLiteral("Address"), QStringLiteral("address1")}, {QStringLiteral("City"), QStringLiteral("city")},
        {QStringLiteral("State"), QStringLiteral("state")},      {QStringLiteral("Zip"), QStringLiteral("zip")},
        {QStringLiteral("Email"), QStringLiteral("email")},      {QStringLiteral("Phone"), QStringLiteral("wphone")},
        {QStringLiteral("Product"), QStringLiteral("Product")},  {QStringLiteral("Budget"), QStringLiteral("Budget")},
        {QStringLiteral("Comments"), QStringLiteral("Comments")}};
    for (const auto &p : pairs)
        exec(QStringLiteral("INSERT INTO ImportMapColumns (importmapid, sourcecolname, destcolname) VALUES (?, ?, ?)"),
             {id, p.first, p.second});
}

// Sets up a database of its own with the account, the campaign and the two mail rules, times the
// two engine calls, then prints one RESULT line for runSide to parse.
int engineSide(const Fixture &fx, bool imap)
{
    // The environment is pointed into the temporary directory before the engine is built, so
    // settings and data looked up through the XDG paths do not come from the user's own.
    QTemporaryDir root;
    qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
    MailUtil engine;
    engine.SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + root.filePath(QStringLiteral("bench.db")));
    // mailset is 1 for IMAP and 2 for POP3, the other way round from the maptype that addMap
    // writes.
    exec(QStringLiteral("INSERT INTO GeneralInfo (mailset, userpopserver, username, password, userfromaddress, accesscode) "
                        "VALUES (?, ?, ?, ?, 'owner@us.example', '11111111111111111111111111111111')"),
         {imap ? 1 : 2, fx.host + QLatin1Char(':') + (imap ? fx.imap : fx.pop3), QLatin1String(kUser), QLatin1String(kPassword)});
    exec(QStringLiteral("INSERT INTO RegionCode (regioncode) VALUES ('East')"));
    // 'Web' is the leadcode that both rules of addMap carry, and 'East' the region inserted just
    // before.
    exec(QStringLiteral("INSERT INTO LeadCampaign (leadcode, regioncode) VALUES ('Web', 'East')"));
    for (const char *c : {"Product", "Budget", "Comments"})
        exec(QStringLiteral("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) VALUES (?, '1', 1)"),
             {QLatin1String(c)});
    addMap(QStringLiteral("Web Lead;"), 1, imap);
    addMap(QStringLiteral("Text Lead;"), 2, imap);

    // Memory and processor time are noted after the setup, so the database's creation is in
    // neither the time nor the CPU figure.
    const double before = peakMegabytes();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer t;
    t.start();
    engine.FindLeads();
    // The clock is not restarted between the two calls: the later reading is the total, and main
    // gets the merge time by subtracting this one.
    const double findSeconds = t.nsecsElapsed() / 1e9;
    engine.CleanandMove();
    const double seconds = t.nsecsElapsed() / 1e9;
    const qint64 leads = scalar(QStringLiteral("SELECT COUNT(*) FROM Lead"));
    const qint64 custom = scalar(QStringLiteral("SELECT COUNT(*) FROM customdata"));
    const qint64 errors = scalar(QStringLiteral("SELECT COUNT(*) FROM maillog WHERE iserr <> 0"));
    // runSide reads these fields by position: total seconds, peak, leads, custom values, errors,
    // receive seconds, peak before, CPU seconds. A new field belongs at the end, and bareSide must
    // print the same order.
    std::printf("RESULT %.6f %.1f %lld %lld %lld %.6f %.1f %.6f\n", seconds, peakMegabytes(), leads, custom, errors, findSeconds,
                before, cpuSeconds() - cpuBefore);
    EngineConnection::CloseConnection();
    return 0;
}

// --- the floor: bare libcurl on one connection -------------------------------------------
size_t collect(char *data, size_t size, size_t n, void *out)
{
    static_cast<QByteArray *>(out)->append(data, qsizetype(size * n));
    // libcurl takes any count other than the one it passed in as a write error and aborts the
    // transfer.
    return size * n;
}

struct Curl
{
    // One handle serves the whole run, so its connection stays open from one perform to the next.
    CURL *h = curl_easy_init();
    // Holds the reply of the latest perform only. configure gives libcurl its address, so the
    // object must stay where it is after that.
    QByteArray body;
    // The options of the run; a reset (which keeps the open connection) sets them again.
    void configure()
    {
        curl_easy_setopt(h, CURLOPT_USERNAME, kUser);
        curl_easy_setopt(h, CURLOPT_PASSWORD, kPassword);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
        // As the engine's transport: a search of a big folder answers in one long line.
        curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 1024L * 1024L);
        if (qEnvironmentVariableIsSet("TW_BENCH_VERBOSE"))
            curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    }
    ~Curl() { curl_easy_cleanup(h); } // QUIT / LOGOUT: the server removes what was deleted
    // Sends one command and gathers its reply in body. A null command clears the previous one and
    // leaves libcurl to choose by the URL: over POP3, LIST without a message number and RETR with
    // one. All three options are set on each call because the handle keeps them from the last.
    bool perform(const QByteArray &url, const char *command, bool wantBody)
    {
        body.clear();
        curl_easy_setopt(h, CURLOPT_URL, url.constData());
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, command);
        // DELE answers with a single status line, so without this libcurl would wait for a
        // multi-line body that does not come.
        curl_easy_setopt(h, CURLOPT_NOBODY, wantBody ? 0L : 1L);
        const CURLcode rc = curl_easy_perform(h);
        if (rc != CURLE_OK)
            std::fprintf(stderr, "%s %s: %s\n", url.constData(), command ? command : "", curl_easy_strerror(rc));
        return rc == CURLE_OK;
    }
};

// Fetches the whole mailbox with as little client work as possible and prints the same RESULT
// fields as engineSide. Any failed command returns 1 before that line is printed, which runSide
// reports as a failed run.
int bareSide(const Fixture &fx, bool imap, int count)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const double before = peakMegabytes();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer t;
    t.start();
    qint64 bytes = 0;
    int fetched = 0;
    {
        // Lives in a block of its own so that its destructor runs before the clock is read: the
        // logout, and with it the server's removal of deleted messages, is part of the measured
        // time.
        Curl c;
        c.configure();
        const QByteArray base = (imap ? "imap://" : "pop3://") + fx.host.toLatin1() + ':' + (imap ? fx.imap : fx.pop3).toLatin1();
        if (!imap) {
            // Every message retrieved, the leads deleted: the other mail stays, as the engine
            // leaves it.
            QList<int> numbers;
            if (!c.perform(base + '/', nullptr, true))
                return 1;
            // A LIST line such as "12 3456" gives message number 12; a line that does not start
            // with a positive number gives 0 and is skipped.
            for (const QByteArray &line : c.body.split('\n'))
                if (const int n = line.trimmed().split(' ').value(0).toInt(); n > 0)
                    numbers << n;
            // The reply is not used, as the numbers are known already; the command is one of those
            // that make up the floor main describes.
            if (!c.perform(base + '/', "UIDL", true))
                return 1;
            // DELE only marks a message until the session ends, so the numbers collected above
            // stay valid throughout the loop. POP3 counts from 1 and BenchMail from 0: message 1
            // is index 0.
            for (const int n : numbers) {
                const QByteArray url = base + '/' + QByteArray::number(n);
                if (!c.perform(url, nullptr, true))
                    return 1;
                bytes += c.body.size();
                ++fetched;
                // The mailbox lists the messages in the order they were made.
                if (BenchMail::IsLead(n - 1) && !c.perform(url, "DELE", false))
                    return 1;
            }
        } else {
            // Read-only: the folder opened with EXAMINE, where a fetch of the whole message
            // changes no flag. libcurl selects the folder itself first (its SELECT alone
            // changes nothing) and then fetches without selecting it again.
            const QByteArray folder = base + '/' + kFolder;
            // The order matters. The first request lets libcurl do its own SELECT; an EXAMINE sent
            // before that would be undone by it. The EXAMINE goes to the URL without a folder, so
            // libcurl selects nothing for it, and body ends up with the search's answer alone.
            if (!c.perform(folder, "NOOP", true)
                || !c.perform(base + '/', QByteArray("EXAMINE ").append(kFolder).constData(), true)
                || !c.perform(folder, "UID SEARCH ALL", true))
                return 1;
            QList<QByteArray> uids;
            // The prefix "* SEARCH " is nine characters long, so "* SEARCH 1 2 5" leaves the UIDs
            // 1, 2 and 5.
            for (const QByteArray &line : c.body.split('\n'))
                if (line.startsWith("* SEARCH"))
                    uids = line.trimmed().mid(9).split(' ');
            for (const QByteArray &uid : std::as_const(uids)) {
                if (!c.perform(folder + "/;UID=" + uid, nullptr, true))
                    return 1;
                bytes += c.body.size();
                ++fetched;
            }
        }
    }
    const double seconds = t.nsecsElapsed() / 1e9;
    // Same positions as the engine's line, with other contents: messages fetched for leads, bytes
    // for custom values, a fixed 0 for errors, and the total time again as the receive time.
    std::printf("RESULT %.6f %.1f %d %lld 0 %.6f %.1f %.6f\n", seconds, peakMegabytes(), fetched, bytes, seconds, before,
                cpuSeconds() - cpuBefore);
    curl_global_cleanup();
    return fetched == count ? 0 : 1;
}

// --- the run ---------------------------------------------------------------------------
struct Outcome
{
    // Stays false unless the child printed a RESULT line and also exited with 0.
    bool ok = false;
    double seconds = 0, peak = 0, findSeconds = 0, cpu = 0;
    // items and extra depend on the side: leads and custom values for the engine, messages and
    // bytes for the bare client.
    qint64 items = 0, extra = 0, errors = 0;
};

// Runs one side in a new process of this same program and parses its RESULT line. The arguments
// are the five that main expects after the program name.
Outcome runSide(const QString &fixtureDir, const char *side, bool imap, int count)
{
    QProcess p;
    // Errors go straight to the terminal, while standard output is kept for parsing.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--child"), QLatin1String(side), QLatin1String(imap ? "imap" : "pop3"), fixtureDir,
             QString::number(count)});
    // No time limit: a large mailbox may take longer than QProcess's default of 30 seconds.
    p.waitForFinished(-1);
    Outcome o;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("RESULT "))
            continue;
        // Drops the seven characters of "RESULT "; fields are then counted from 0. Field 6, the
        // peak before the clock started, is not taken over.
        const QList<QByteArray> w = line.mid(7).split(' ');
        o.seconds = w.value(0).toDouble();
        o.peak = w.value(1).toDouble();
        o.items = w.value(2).toLongLong();
        o.extra = w.value(3).toLongLong();
        o.errors = w.value(4).toLongLong();
        o.findSeconds = w.value(5).toDouble();
        o.cpu = w.value(7).toDouble();
        o.ok = p.exitCode() == 0;
    }
    return o;
}

} // namespace

int main(int argc, char *argv[])
{
    PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Must come before the options are parsed, since a child would otherwise start a whole
    // benchmark of its own.
    if (args.size() == 5 && args[0] == QLatin1String("--child")) {
        const Fixture fx = readFixture(args[3]);
        const bool imap = args[2] == QLatin1String("imap");
        return args[1] == QLatin1String("engine") ? engineSide(fx, imap)
                                                  : bareSide(fx, imap, args[4].toInt());
    }
    // For a profiler: fills the mailbox of a running fixture and ends, so that the engine's
    // side can be run alone ("--child engine pop3|imap FIXTURE N").
    if (args.size() == 3 && args[0] == QLatin1String("--seed")) {
        seed(readFixture(qEnvironmentVariable("TW_MAIL_FIXTURE")), args[1] == QLatin1String("imap"), args[2].toInt());
        return 0;
    }
    // false stands for POP3 and true for IMAP, in the list as in every imap parameter.
    QList<bool> protocols = {false, true};
    // The option cannot lower this: --rounds=0, or a value that is no number, still gives one
    // round.
    int rounds = 1;
    bool bareOnly = false; // the floor alone, to try it out
    QList<int> counts;
    for (const QString &a : args) {
        if (a == QLatin1String("--pop3"))
            protocols = {false};
        else if (a == QLatin1String("--imap"))
            protocols = {true};
        else if (a == QLatin1String("--bare"))
            bareOnly = true;
        else if (a.startsWith(QLatin1String("--rounds=")))
            rounds = qMax(1, a.mid(9).toInt());
        else
            counts << a.toInt();
    }
    if (counts.isEmpty())
        counts = {1000, 4000};

    // Declared here so that it outlives the loop and the stop command at the end; its destructor
    // deletes the fixture's directory.
    QTemporaryDir own;
    QString fixtureDir = qEnvironmentVariable("TW_MAIL_FIXTURE");
    const QString script = QStringLiteral(TW_SOURCE_DIR "/tests/fixtures/mail/mailfixture.py");
    // A directory named by the variable is used only if it holds a fixture.ini; otherwise a
    // fixture is started here, and stopped here too.
    const bool started = fixtureDir.isEmpty() || !QFile::exists(fixtureDir + QStringLiteral("/fixture.ini"));
    if (started) {
        // Dovecot serves the Maildir as another user, who must reach it.
        openUp(own.path());
        fixtureDir = own.filePath(QStringLiteral("fixture"));
        if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {script, QStringLiteral("start"), fixtureDir}) != 0) {
            std::fprintf(stderr, "the mail fixture did not start\n");
            return 2;
        }
    }
    const Fixture fx = readFixture(fixtureDir);

    // Two separate verdicts: ok says the results were right and decides the exit code, while a
    // missed goal is only printed.
    bool ok = true;
    bool allMet = true;
    for (const bool imap : protocols) {
        // The most the engine may take as a multiple of the floor's time.
        const double goal = imap ? 2.0 : 1.5;
        for (const int count : counts) {
            const int leads = leadsAmong(count);
            qint64 mailboxBytes = 0;
            for (int i = 0; i < count; ++i)
                mailboxBytes += BenchMail::Message(i).size();
            std::printf("%-4s %5d mails, %d of them leads, %.1f MB (floor: %s)\n", imap ? "IMAP" : "POP3", count, leads,
                        mailboxBytes / 1e6,
                        imap ? "EXAMINE, UID SEARCH and a UID FETCH of each message, read-only"
                             : "LIST, UIDL, RETR of each message and DELE of each lead");
            int met = 0;
            for (int round = 0; round < rounds; ++round) {
                // Both sides start from the same full mailbox. The second filling is needed
                // because the POP3 client has deleted the leads, and the files left must be
                // counted before it wipes them.
                seed(fx, imap, count);
                const Outcome bare = runSide(fixtureDir, "bare", imap, count);
                const int bareLeft = messagesLeft(fx, imap);
                seed(fx, imap, count);
                const Outcome engine = bareOnly ? bare : runSide(fixtureDir, "engine", imap, count);
                const int engineLeft = messagesLeft(fx, imap);
                // A side that failed leaves its time at 0, which makes the ratio 0, and goalMet
                // asks for more than 0 so that this does not pass as a very fast run. Over POP3,
                // 3.0 s against 2.0 s is 1.5 and just meets the goal.
                const double ratio = bare.seconds > 0 ? engine.seconds / bare.seconds : 0;
                const bool goalMet = ratio > 0 && ratio <= goal;
                met += goalMet ? 1 : 0;
                std::printf("  run %d: engine %7.3f s (receive %6.3f s, merge %6.3f s) %6.0f mails/s peak %5.1f MB | "
                            "bare %6.3f s %6.0f mails/s peak %5.1f MB | ratio %5.2f (goal at most %.1f: %s)\n"
                            "         client CPU per mail: engine %.3f ms, bare %.3f ms\n",
                            round + 1, engine.seconds, engine.findSeconds, engine.seconds - engine.findSeconds,
                            count / engine.seconds, engine.peak, bare.seconds, count / bare.seconds, bare.peak, ratio,
                            goal, goalMet ? "met" : "MISSED", engine.cpu * 1000 / count, bare.cpu * 1000 / count);
                // The engine takes the leads out and leaves the other mail; the floor's POP3
                // client deletes the leads, its IMAP one only reads.
                const int others = count - leads;
                // Speed counts for nothing unless the work was done. With 1000 mails of which 250
                // were leads, the engine must show 250 leads, 750 custom values, no errors and 750
                // files left; the bare client must have fetched 1000 and left 750 over POP3 or all
                // 1000 over IMAP.
                const bool right = engine.ok && bare.ok && engine.items == leads && engine.errors == 0
                                   && engine.extra == 3LL * leads && bare.items == count && engineLeft == others
                                   && bareLeft == (imap ? count : others);
                if (!right)
                    std::printf("     RESULTS WRONG: engine %lld leads, %lld custom values, %lld errors, %d left; "
                                "bare %lld fetched, %d left\n",
                                engine.items, engine.extra, engine.errors, engineLeft, bare.items, bareLeft);
                // Shows each round as it ends, even when the output goes to a pipe or a file and
                // is buffered in blocks.
                std::fflush(stdout);
                ok = ok && right;
            }
            std::printf("  goal met in %d of %d runs\n", met, rounds);
            allMet = allMet && met == rounds;
        }
    }
    // A fixture that was running before keeps running, so it is left with an empty mailbox.
    clearMailbox(fx);
    if (started)
        QProcess::execute(QStringLiteral("/usr/bin/python3"), {script, QStringLiteral("stop"), fixtureDir});
    std::printf(ok ? "results checked: every lead mail became one lead with its custom values and left the mailbox, "
                     "the other mail stayed\n"
                   : "RESULTS WRONG: see the lines above\n");
    std::printf(allMet ? "every goal met in every run\n" : "a goal was missed\n");
    return ok ? 0 : 1;
}
