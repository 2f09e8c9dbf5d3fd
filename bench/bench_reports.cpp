// bench_reports — fills a database with leads over 20 users and times each report of the
// reports pane over all of them, each in a fresh process: the first page on screen (the
// report planned, its first page made on the paging thread and drawn as the viewer draws
// it), the whole report saved as PDF page by page, and the process's peak memory; beside
// them the plain SQL of the report's figures (its rows read to the end, or its counts) on
// the same connection, and the ratio of the PDF to it.
//
//   build/bench/bench_reports [--first] [leads...]   (default 10000 100000 1000000; with
//   --first only the first pages, without the whole PDFs)
//   build/bench/bench_reports --child ENTRY FOLDER [first]   (one report on a kept database;
//   with "first" only its first page)

#include "benchdatabase.h"
#include "currentuser.h"
#include "rep.h"
#include "modconnection.h"
#include "reportcatalogue.h"
#include "reportpages.h"
#include "reports.h"
#include "reporttemplate.h"
#include "roles.h"
#include "systemhelpers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr double kFirstPageGoal = 1.0;   // seconds, at any number of leads
constexpr double kPeakGoal = 200;        // MB, at 1,000,000 leads

const QDate kFrom(2020, 1, 1);
const QDate kTo(2024, 12, 31);

double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The plain SQL of the report's figures: every row the report prints read to the end, or
// the counts of a summary.
double plainSql(const QString &entry)
{
    ReportQuery q;
    // The plan the report itself chooses.
    const bool inOrder = Reports::ReadInOrder(GetConnection(), kFrom, kTo);
    if (entry == QLatin1String("Ad Campaign Summary"))
        q = Reports::AdSummaryCounts(kFrom, kTo, inOrder);
    else if (entry == QLatin1String("Lead Summary"))
        q = Reports::LeadSummaryCounts(kFrom, kTo, inOrder);
    else if (entry == QLatin1String("Mailing Labels"))
        q = Reports::LabelRows(kFrom, kTo, inOrder);
    else
        q = Reports::LeadListRows(kFrom, kTo);
    QElapsedTimer t;
    t.start();
    QSqlQuery rows = q.Run(GetConnection());
    const int columns = rows.record().count();
    qint64 bytes = 0;
    while (rows.next()) {
        for (int c = 0; c < columns; ++c)
            bytes += rows.value(c).toString().size();
    }
    return t.nsecsElapsed() / 1e9 + (bytes < 0 ? 1 : 0);
}

int child(const QString &entry, const QString &root, bool firstOnly)
{
    OpenBenchDatabase(root);
    CurrentUser().setRole(RoleAdministrator);
    CurrentUser().setRepID(2);
    ReportTemplate::SetFolder(QStringLiteral(TW_REPORTS_DIR));
    plainSql(entry);   // the same warm cache for both sides
    const double sql = plainSql(entry);

    const QPageLayout layout = ReportPages::DefaultLayout();
    {
        // The program has drawn text before a report runs: its fonts are loaded.
        QImage warm(200, 200, QImage::Format_RGB32);
        QPainter p(&warm);
        p.drawText(10, 20, QStringLiteral("Lead List 0123456789"));
    }
    QElapsedTimer t;
    t.start();
    double first = 0;
    {
        ReportPages::Plan plan = ReportPages::Prepare(entry, kFrom, kTo);
        ReportJob paging(std::move(plan), layout, {});
        paging.WaitForFirstPage();
        const std::unique_ptr<QPagedPaintDevice> measure = ReportPages::MeasuringDevice(layout);
        const QRect full = layout.fullRectPixels(1200);
        QImage image(800, 800 * full.height() / full.width(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(800.0 / full.width(), 800.0 / full.width());
        ReportPages::DrawPage(paging.GetPlan(), GetConnection(), paging.PageAt(0), measure.get(), &painter);
        first = t.nsecsElapsed() / 1e9;
    }   // the rest of the paging is cancelled

    if (firstOnly) {
        std::printf("%.4f -1 %.1f %.4f 0 0\n", first, peakMb(), sql);
        return 0;
    }
    const QString pdf = root + QStringLiteral("/report.pdf");
    t.restart();
    ReportJob print(ReportPages::Prepare(entry, kFrom, kTo),
                    ReportPages::PdfMaker(pdf, entry, layout), {});
    print.Wait();
    const double whole = t.nsecsElapsed() / 1e9;
    std::printf("%.4f %.4f %.1f %.4f %d %lld\n", first, whole, peakMb(), sql, print.PageCount(),
                static_cast<long long>(QFileInfo(pdf).size()));
    QFile::remove(pdf);
    return 0;
}

struct Figure
{
    double first = -1, whole = -1, peak = 0, sql = 0;
    int pages = 0;
    qint64 bytes = 0;
};

bool firstPagesOnly = false;

Figure runChild(const QString &entry, const QString &root)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("--child"), entry, root};
    if (firstPagesOnly)
        arguments << QStringLiteral("first");
    p.start(QCoreApplication::applicationFilePath(), arguments);
    p.waitForFinished(-1);
    const QStringList parts = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    Figure f;
    if (parts.size() >= 6) {
        f.first = parts[0].toDouble();
        f.whole = parts[1].toDouble();
        f.peak = parts[2].toDouble();
        f.sql = parts[3].toDouble();
        f.pages = parts[4].toInt();
        f.bytes = parts[5].toLongLong();
    }
    return f;
}

bool benchmark(int leadCount)
{
    const BenchLeadFolder folder(leadCount);
    const QString &root = folder.root;
    std::printf("\n%d leads over %d users, %s in %.1f s; each report over all of them\n", leadCount, kBenchReps,
                folder.kept ? "kept" : "filled", folder.seconds);
    bool met = true;
    for (const QString &entry : ReportCatalogue::Entries()) {
        const Figure f = runChild(entry, root);
        const bool firstMet = f.first >= 0 && f.first <= kFirstPageGoal;
        const bool peakMet = leadCount < 1000000 || f.peak <= kPeakGoal;
        std::printf("  %-20s first page %7.3f s (goal <= %.1f s, ratio %4.2f %s)", qPrintable(entry), f.first,
                    kFirstPageGoal, f.first / kFirstPageGoal, firstMet ? "met" : "MISSED");
        if (!firstPagesOnly)
            std::printf("  whole PDF %8.2f s, %6d pages", f.whole, f.pages);
        std::printf("  peak %6.1f MB%s  plain SQL %7.3f s", f.peak,
                    leadCount >= 1000000 ? (peakMet ? " (goal <= 200 MB met)" : " (goal <= 200 MB MISSED)") : "", f.sql);
        if (!firstPagesOnly)
            std::printf("  PDF/SQL %7.1f", f.sql > 0 ? f.whole / f.sql : 0);
        std::printf("\n");
        met = met && firstMet && peakMet && (firstPagesOnly || f.whole >= 0);
    }
    return met;
}

} // namespace

int main(int argc, char *argv[])
{
    PinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if ((argc == 4 || argc == 5) && QByteArray(argv[1]) == "--child") {
        QApplication app(argc, argv);
        try {
            return child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         argc == 5 && QByteArray(argv[4]) == "first");
        } catch (const TwError &e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(e.source()), qPrintable(e.description()));
            return 1;
        }
    }
    QApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    QList<int> counts;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--first")
            firstPagesOnly = true;
        else
            counts << std::max(1, atoi(argv[i]));
    }
    if (counts.isEmpty())
        counts = {10000, 100000, 1000000};
    bool met = true;
    for (int count : counts)
        met = benchmark(count) && met;
    std::printf("\ngoals (each report's first page on screen within 1 s at any number of leads, peak memory under "
                "200 MB at 1,000,000): %s\n", met ? "met" : "missed");
    return met ? 0 : 1;
}
