// How long and how much memory the mail engine spends on servers that misbehave: an IMAP
// server that sends a message without end, one that drips a byte every few seconds, and an
// SMTP server that never answers RCPT with three messages queued. Each case runs in a
// child process of its own, so its peak memory is its own; a case still running after the
// cap is killed and reported as such. Each case's goal is to cost less than one and a half
// stall limits (a second wait costs two), and the message without end a small memory.
// Usage: bench_maillimits [--cap=SECONDS] [case...]
// Cases: imap-endless, imap-drip3, imap-drip10 (the message's contents drip),
// imap-listdrip3, imap-listdrip10 (the listing's answer drips), smtp-norcpt (default: all).

#include "engineconnection.h"
#include "mailutil.h"
#include "recordstore.h"
#include "scriptedimapserver.h"
#include "scriptedsmtpserver.h"
#include "usersettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

namespace {

void exec(const QString &sql, const QVariantList &binds = {})
{
    RecordStore::Execute(EngineConnection::GetConnection(), sql, binds, QStringLiteral("bench"));
}

QStringList rows(const QString &sql)
{
    QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(), sql, {}, QStringLiteral("bench"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// An IMAP server with one folder "Leads" holding one message listed at 400 bytes, whose
// contents come without end or a byte every `drip` seconds; or whose listing answers a
// byte every `drip` seconds.
ScriptedImapServer::Answer imapAnswer(const QByteArray &command, bool endless, int drip, bool inListing)
{
    using Answer = ScriptedImapServer::Answer;
    if (const QByteArray folder = ScriptedImapServer::OneFolder(command, 1, 7); !folder.isEmpty())
        return folder;
    const QList<QByteArray> words = command.split(' ');
    const QByteArray verb = words.value(0).toUpper();
    const QByteArray sub = words.value(1).toUpper();
    if (verb == "UID" && sub == "SEARCH" && inListing)
        return Answer::Drip({}, "*", drip * 1000); // the listing's answer, a byte at a time
    if (verb == "UID" && sub == "SEARCH")
        return command.toUpper().endsWith("DELETED") ? "* SEARCH\r\n" : "* SEARCH 5\r\n";
    if (verb == "UID" && sub == "FETCH" && command.contains("RFC822.SIZE"))
        return "* 1 FETCH (UID 5 RFC822.SIZE 400)\r\n";
    if (verb == "UID" && sub == "FETCH" && endless)
        return Answer::Repeat("* 1 FETCH (UID 5 BODY[] {4000000000}\r\nSubject: Web Lead\r\n\r\n",
                              QByteArray("Last Name: Endless\r\n").repeated(4096));
    if (verb == "UID" && sub == "FETCH")
        return Answer::Drip("* 1 FETCH (UID 5 BODY[] {400}\r\n", "x", drip * 1000);
    return {};
}

int child(const QString &which)
{
    QTemporaryDir root;
    qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
    const bool smtp = which == QLatin1String("smtp-norcpt");
    const int drip = which.endsWith(QLatin1String("drip3")) ? 3 : 10;
    const bool inListing = which.startsWith(QLatin1String("imap-listdrip"));
    const bool endless = which == QLatin1String("imap-endless");
    std::optional<ScriptedSmtpServer> smtpServer;
    std::optional<ScriptedImapServer> imapServer;
    if (smtp) {
        // Takes the envelope's sender and never answers a recipient, nor anything after it.
        smtpServer.emplace([](int c, const QByteArray &line) {
            if (line.left(4).toUpper() != "RCPT")
                return LoopbackServer::Answer::Normal;
            LoopbackServer::WaitForClose(c);
            return LoopbackServer::Answer::Close;
        });
    } else {
        imapServer.emplace([&](const QByteArray &command) { return imapAnswer(command, endless, drip, inListing); });
    }
    const QString address = smtp ? smtpServer->Address() : imapServer->Address();
    MailUtil engine;
    engine.SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + root.filePath(QStringLiteral("bench.db")));
    exec(QStringLiteral("INSERT INTO GeneralInfo (mailset, userpopserver, username, password, userfromaddress, "
                        "usersmtpserver) VALUES (?, ?, 'user', 'pw', 'owner@us.example', ?)"),
         {smtp ? 2 : 1, address, address});
    exec(QStringLiteral("INSERT INTO ImportMap (searchon, searchfortext, leadformat, leadcode, maptype, olfolder) "
                        "VALUES ('Subject:', 'Web Lead;', 1, 'Web', 2, 'Leads')"));
    QElapsedTimer t;
    t.start();
    if (smtp) {
        for (int n = 1; n <= 3; ++n)
            exec(QStringLiteral("INSERT INTO OutboundEmailQueue (subject, body, sendto, inprogress) VALUES (?, 'Body', "
                                "'rep@them.example', 0)"),
                 {QStringLiteral("Mail %1").arg(n)});
        engine.SendOutboundMail();
    } else {
        engine.FindLeads();
    }
    const double seconds = t.nsecsElapsed() / 1e9;
    const QStringList log = rows(QStringLiteral("SELECT action FROM maillog ORDER BY maillogid"));
    std::printf("RESULT %.1f\n", seconds);
    for (const QString &row : log)
        std::printf("LOG %s\n", qPrintable(row.left(300)));
    if (smtp)
        for (const QString &row : rows(QStringLiteral("SELECT subject || ': ' || COALESCE(status, '') FROM OutboundEmailQueue")))
            std::printf("ROW %s\n", qPrintable(row.left(300)));
    std::fflush(stdout);
    EngineConnection::CloseConnection();
    // The server's thread may sit in a drip: the process ends without waiting for it.
    std::_Exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--child"))
        return child(args.value(1));
    int cap = 300;
    QStringList cases;
    for (const QString &a : args) {
        if (a.startsWith(QLatin1String("--cap=")))
            cap = a.mid(6).toInt();
        else
            cases << a;
    }
    if (cases.isEmpty())
        cases = {QStringLiteral("imap-endless"), QStringLiteral("imap-drip3"), QStringLiteral("imap-drip10"),
                 QStringLiteral("imap-listdrip3"), QStringLiteral("imap-listdrip10"), QStringLiteral("smtp-norcpt")};
    const double stall = UserSettings::Default(UserSettings::Setting::MailStallSeconds).toDouble();
    constexpr double kGoalRatio = 1.5;
    constexpr double kEndlessPeakMb = 64;
    bool allMet = true;
    for (const QString &which : std::as_const(cases)) {
        QElapsedTimer t;
        t.start();
        const pid_t pid = fork();
        if (pid == 0) {
            const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
            const QByteArray name = which.toLocal8Bit();
            execl(self.constData(), self.constData(), "--child", name.constData(), static_cast<char *>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        bool killed = false;
        for (;;) {
            const pid_t done = wait4(pid, &status, WNOHANG, &usage);
            if (done == pid)
                break;
            if (t.elapsed() > qint64(cap) * 1000 && !killed) {
                ::kill(pid, SIGKILL);
                killed = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const double seconds = t.nsecsElapsed() / 1e9;
        const double peakMb = double(usage.ru_maxrss) / 1024.0;
        // One stall limit with libcurl's second of checking and the set-up is what a case
        // may cost; a second wait (a log-off, the next message) takes it past the goal. The
        // message without end must also stay within a small, fixed memory.
        const double ratio = seconds / stall;
        const bool endless = which == QLatin1String("imap-endless");
        const bool met = !killed && ratio < kGoalRatio && (!endless || peakMb < kEndlessPeakMb);
        allMet = allMet && met;
        std::printf("%-15s %7.1f s  peak %7.1f MB  %.2f x the stall limit (%.0f s), goal under %.1f x%s: %s%s\n",
                    qPrintable(which), seconds, peakMb, ratio, stall, kGoalRatio,
                    endless ? qPrintable(QStringLiteral(" and %1 MB").arg(kEndlessPeakMb)) : "",
                    met ? "met" : "MISSED", killed ? "  (killed at the cap: still running)" : "");
        std::fflush(stdout);
    }
    std::printf(allMet ? "every goal met\n" : "a goal was missed\n");
    return 0;
}
