// bench_startup — times the program's start, from the top of main to the painted main
// window (the single-copy lock, the installation check, the connection, the start-up with
// its splash and the main window's load, on the offscreen platform), each start in a fresh
// process: on a database with the settings row, the statuses, regions and 20 users and no
// leads, and on the same with leads (the lead grid benchmark's fill). Starts alternate
// between the two; it prints each start's median and fastest time and the ratio of the
// medians beside the aim (at most 2).
//
//   build/bench/bench_startup [leads] [starts]      (default 100000 leads, 7 starts each)

#include "benchdatabase.h"
#include "generalinfos.h"
#include "installsettings.h"
#include "modconnection.h"
#include "modsharedobject.h"
#include "modstartup.h"
#include "programwindows.h"
#include "sdimain.h"
#include "singleinstance.h"
#include "systemhelpers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void setFolders(const QString &root)
{
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", (root + QStringLiteral("/sysconfig")).toUtf8());
}

// A database the start finds ready: the settings row (so no first-run set-up), no sign-in.
int fillChild(const QString &root, int leads)
{
    OpenBenchDatabase(root);
    Generalinfos infos;
    infos.Create(QStringLiteral("Acme"), QStringLiteral("Ann"), QStringLiteral("ann@acme.test"), QStringLiteral("Lee"),
                 QString(), 0, false, QString(), QString(), QString(), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"),
                 0, 0, QStringLiteral("NA"), QString(), QString(), false, QString(), QString(), true);
    FillBenchLeads(leads);
    CloseConnection();
    return 0;
}

// The program's main up to its event loop, then the main window painted; prints seconds.
int startChild(const QString &root)
{
    QElapsedTimer clock;
    clock.start();
    setFolders(root);
    PinLocalTimeZone();
    KeepFreedHeap();
    int argc = 1;
    char name[] = "tarnwick";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    SingleInstance instance;
    if (!instance.TryLock())
        return 1;
    instance.Listen([] {});
    InstallSettings::setAppType(InstallSettings::AppKind::Manager);
    InstallSettings::EnsureInstalled();
    GetConnection();
    QWidget *shown = nullptr;
    const bool started = Main(ProgramStartupWindows([&shown] {
        auto window = std::make_unique<SDIMain>();
        window->Load();
        window->showMaximized();
        shown = window.get();
        return std::unique_ptr<QWidget>(std::move(window));
    }));
    if (!started || !shown)
        return 1;
    shown->grab();
    std::printf("%.4f\n", clock.nsecsElapsed() / 1e9);
    ReleaseStartupWindows();
    ReleaseCurrentGeneralinfo();
    CloseConnection();
    return 0;
}

bool runChild(const QStringList &args, double *seconds = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), args);
    p.waitForFinished(-1);
    if (seconds)
        *seconds = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && QByteArray(argv[1]) == "--fill") {
        setFolders(QString::fromLocal8Bit(argv[2]));
        PinLocalTimeZone();
        QApplication app(argc, argv);
        return fillChild(QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
    }
    if (argc == 3 && QByteArray(argv[1]) == "--start")
        return startChild(QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const int leads = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    const int starts = argc > 2 ? std::max(1, atoi(argv[2])) : 7;
    QTemporaryDir emptyRoot(QDir::tempPath() + QStringLiteral("/twbench-XXXXXX"));
    QTemporaryDir fullRoot(QDir::tempPath() + QStringLiteral("/twbench-XXXXXX"));
    QElapsedTimer t;
    t.start();
    if (!runChild({QStringLiteral("--fill"), emptyRoot.path(), QStringLiteral("0")})
        || !runChild({QStringLiteral("--fill"), fullRoot.path(), QString::number(leads)})) {
        std::printf("filling the databases failed\n");
        return 1;
    }
    std::printf("databases: no leads, and %d leads over %d users (filled in %.1f s)\n", leads, kBenchReps,
                t.nsecsElapsed() / 1e9);
    std::vector<double> empty, full;
    // One start of each first, not counted: it reads the files into the cache.
    for (int i = -1; i < starts; ++i) {
        double e = 0, f = 0;
        if (!runChild({QStringLiteral("--start"), emptyRoot.path()}, &e)
            || !runChild({QStringLiteral("--start"), fullRoot.path()}, &f)) {
            std::printf("a start failed\n");
            return 1;
        }
        if (i >= 0) {
            empty.push_back(e);
            full.push_back(f);
        }
    }
    const double ratio = median(full) / median(empty);
    std::printf("start to the painted main window, %d starts each:\n", starts);
    std::printf("  no leads        median %.4f s  fastest %.4f s\n", median(empty),
                *std::min_element(empty.begin(), empty.end()));
    std::printf("  %7d leads   median %.4f s  fastest %.4f s\n", leads, median(full),
                *std::min_element(full.begin(), full.end()));
    std::printf("  ratio %.2f   aim: at most 2: %s\n", ratio, ratio <= 2 ? "met" : "missed");
    return ratio <= 2 ? 0 : 1;
}
