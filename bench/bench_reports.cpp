// bench_reports — fills a database with leads over 20 users and times each report of the
// reports pane over all of them, each in a fresh process: the first page on screen (the
// report chosen in the pane and Run pressed, until the viewer has drawn its first page),
// the whole report saved as PDF page by page, and the process's peak memory; beside
// them the plain SQL of the report's figures (its rows read to the end, or its counts) on
// the same connection, and the ratio of the PDF to it.
//
//   build/bench/bench_reports [--first] [leads...]   (default 10000 100000 1000000; with
//   --first only the first pages, without the whole PDFs)
//   build/bench/bench_reports --child ENTRY FOLDER [first]   (one report on a kept database;
//   with "first" only its first page)

#include "benchdatabase.h"
#include "benchprocess.h"
#include "currentuser.h"
#include "rep.h"
#include "modconnection.h"
#include "reportcatalogue.h"
#include "reportpages.h"
#include "reports.h"
#include "reportspane.h"
#include "reportview.h"
#include "datebox.h"
#include "reporttemplate.h"
#include "roles.h"
#include "systemhelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr double kFirstPageGoal = 1.0;   // seconds, at any number of leads
constexpr double kPeakGoal = 200;        // MB, at 1,000,000 leads
// Lead List's first page at 1,000,000 leads, beside the SELECT of its first rows (more
// than a page holds).
constexpr double kListFirstGoal = 0.3;   // seconds
constexpr int kListFirstRows = 200;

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

// Lead List's first rows, every value read, on a connection that has run it once (the
// median of three).
double firstRowsSql()
{
    const ReportQuery q = Reports::LeadListRows(kFrom, kTo);
    std::vector<double> times;
    qint64 bytes = 0;
    for (int i = 0; i < 4; ++i) {
        QElapsedTimer t;
        t.start();
        QSqlQuery rows = q.RunPage(GetConnection(), 0, kListFirstRows);
        const int columns = rows.record().count();
        while (rows.next()) {
            for (int c = 0; c < columns; ++c)
                bytes += rows.value(c).toString().size();
        }
        if (i > 0)
            times.push_back(t.nsecsElapsed() / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[1] + (bytes < 0 ? 1 : 0);
}

int child(const QString &entry, const QString &root, bool firstOnly)
{
    OpenBenchDatabase(root);
    CurrentUser().setRole(RoleAdministrator);
    CurrentUser().setRepID(2);
    ReportTemplate::SetFolder(QStringLiteral(TW_REPORTS_DIR));
    plainSql(entry);   // the same warm cache for both sides
    const double sql = firstOnly && entry == QLatin1String("Lead List") ? firstRowsSql() : plainSql(entry);

    const QPageLayout layout = ReportPages::DefaultLayout();
    {
        // The program has drawn text before a report runs: its fonts are loaded.
        QImage warm(200, 200, QImage::Format_RGB32);
        QPainter p(&warm);
        p.drawText(10, 20, QStringLiteral("Lead List 0123456789"));
    }
    // The pane as the user runs it: the report chosen, the days given, Run pressed, until
    // the viewer has drawn the first page.
    ReportsPane pane;
    pane.resize(1000, 800);
    pane.show();
    pane.SetUpReportList();
    pane.findChild<QComboBox *>(QStringLiteral("cboRpt"))->setCurrentText(entry);
    pane.findChild<DateBox *>(QStringLiteral("pvFrom"))->SetValue(kFrom);
    pane.findChild<DateBox *>(QStringLiteral("pvTo"))->SetValue(kTo);
    QElapsedTimer t;
    t.start();
    pane.findChild<QPushButton *>(QStringLiteral("cmdRun"))->click();
    pane.Viewer()->viewport()->grab();
    const double first = t.nsecsElapsed() / 1e9;
    if (pane.PageCount() < 1) {
        std::fprintf(stderr, "%s showed no page\n", qPrintable(entry));
        return 1;
    }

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
    QStringList arguments{QStringLiteral("--child"), entry, root};
    if (firstPagesOnly)
        arguments << QStringLiteral("first");
    const QStringList parts = RunBenchChild(arguments);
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
        // With --first, Lead List's plain SQL is its first rows, and at 1,000,000 leads its
        // first page has a goal of its own.
        const bool listFirst = firstPagesOnly && entry == QLatin1String("Lead List");
        const double goal = listFirst && leadCount >= 1000000 ? kListFirstGoal : kFirstPageGoal;
        const bool firstMet = f.first >= 0 && f.first <= goal;
        const bool peakMet = leadCount < 1000000 || f.peak <= kPeakGoal;
        std::printf("  %-20s first page %7.3f s (goal <= %.1f s, ratio %4.2f %s)", qPrintable(entry), f.first,
                    goal, f.first / goal, firstMet ? "met" : "MISSED");
        if (!firstPagesOnly)
            std::printf("  whole PDF %8.2f s, %6d pages", f.whole, f.pages);
        std::printf("  peak %6.1f MB%s  %s %7.3f s", f.peak,
                    leadCount >= 1000000 ? (peakMet ? " (goal <= 200 MB met)" : " (goal <= 200 MB MISSED)") : "",
                    listFirst ? "SQL of its first 200 rows" : "plain SQL", f.sql);
        if (listFirst)
            std::printf("  first page/SQL %6.1f", f.sql > 0 ? f.first / f.sql : 0);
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
    PrepareBenchProcess();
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
    std::printf("\ngoals (each report's first page on screen within 1 s at any number of leads, %speak memory under "
                "200 MB at 1,000,000): %s\n",
                firstPagesOnly ? "Lead List's within 0.3 s at 1,000,000, " : "", met ? "met" : "missed");
    return met ? 0 : 1;
}
