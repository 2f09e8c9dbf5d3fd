// reportpdf OUTDIR — writes every report from a fixture database as PDF, so the layouts of
// reports/ can be looked at without a desktop: the four reports of the reports pane over
// March 2024 and the lead print of three leads.

#include "currentuser.h"
#include "leadprint.h"
#include "modconnection.h"
#include "recordstore.h"
#include "rep.h"
#include "reportcatalogue.h"
#include "reportpages.h"
#include "reporttemplate.h"
#include "roles.h"
#include "testsupport.h"
#include "twerror.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <cstdio>

namespace {

void run(const QString &sql, const QVariantList &binds = {})
{
    RecordStore::Execute(GetConnection(), sql, binds, QStringLiteral("reportpdf"));
}

// A team of three reps with leads over March 2024 (and a few either side), campaigns,
// statuses, addresses and custom values.
void seed()
{
    run(QStringLiteral("INSERT INTO Rep (repid, firstname, lastname, srvrole) VALUES (2, 'Ada', 'Admin', 1), "
                       "(3, 'Sam', 'Seller', 3), (4, 'Tia', 'Trader', 3)"));
    for (const char *status : {"Contacted", "Quoted", "Sold"})
        run(QStringLiteral("INSERT INTO Status (statusdescription) VALUES (?)"), {QString::fromLatin1(status)});
    const QStringList first{"Mary Ann", "Ben", "Greta", "Hugo", "Luca", "Nora", "Omar", "Petra", "Quinn", "Rosa",
                            "Sven", "Tara", "Uma", "Victor", "Wanda", "Xavier", "Yara", "Zeno"};
    const QStringList last{"Van Dyke", "Okafor", "Lindqvist", "Nakamura", "Bianchi", "Fischer", "Haddad", "Novak",
                           "Quigley", "Romero", "Svensson", "Tanaka", "Udeh", "Vargas", "Weber", "Xu", "Young", "Zimmer"};
    const QStringList cities{"Boston", "Chicago", "Albany", "Denver", "Austin", "Portland"};
    const QStringList states{"MA", "IL", "NY", "CO", "TX", "OR"};
    const QStringList codes{"www.homebuyerleads.com", "Sunday Herald", "Trade Show"};
    const QStringList statuses{"- New -", "Contacted", "Quoted", "Sold"};
    for (int i = 0; i < 40; ++i) {
        // Day 0 is the last of February, day 32 the first of April: both stay out of March.
        const int day = i == 0 ? 0 : (i == 39 ? 32 : 1 + (i * 7) % 31);
        const QDate date = QDate(2024, 2, 29).addDays(day);
        const QTime time = i == 1 ? QTime(0, 0) : (i == 2 ? QTime(23, 59, 30) : QTime(8 + i % 10, (i * 13) % 60));
        run(QStringLiteral("INSERT INTO Lead (fname, lname, address1, address2, city, state, zip, hphone, email, "
                           "datein, statusid, leadcode, repid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {first[i % first.size()], last[(i * 5) % last.size()], QStringLiteral("%1 Main Street").arg(10 + i),
             i % 4 == 0 ? QStringLiteral("Suite %1").arg(100 + i) : QString(), cities[i % cities.size()],
             states[i % states.size()], QStringLiteral("0%1").arg(2100 + i * 7), QStringLiteral("555-01%1").arg(i, 2, 10, QLatin1Char('0')),
             QStringLiteral("lead%1@example.com").arg(i),
             QDateTime(i == 2 ? QDate(2024, 3, 31) : date, time), statuses[i % statuses.size()],
             codes[i % codes.size()], 2 + i % 3});
    }
    run(QStringLiteral("INSERT INTO LeadCustomColumns (leadcustomid, columnname, leadtypeid) VALUES "
                       "(1, 'Budget', 1), (2, 'Move-in date', 1), (3, 'Bedrooms', 1)"));
    run(QStringLiteral("INSERT INTO customdata (customdata, leadcustomid, leadid) VALUES "
                       "('450,000', 1, 2), ('June', 2, 2), ('3', 3, 2), ('300,000', 1, 3), ('4', 3, 5)"));
    CurrentUser().setRole(RoleAdministrator);
    CurrentUser().setRepID(2);
}

} // namespace

int main(int argc, char *argv[])
{
    TestSupport::InitEnvironment();
    QApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: reportpdf OUTDIR\n");
        return 2;
    }
    const QDir out(app.arguments().at(1));
    QDir().mkpath(out.path());
    ReportTemplate::SetFolder(QStringLiteral(TW_REPORTS_DIR));
    TestSupport::FreshDatabase();
    seed();
    try {
        for (const QString &entry : ReportCatalogue::Entries()) {
            const QString path = out.filePath(QString(entry).replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".pdf"));
            // As the reports pane saves it: page by page on a thread of its own.
            ReportJob job(ReportPages::Prepare(entry, QDate(2024, 3, 1), QDate(2024, 3, 31)),
                          ReportPages::PdfMaker(path, entry, ReportPages::DefaultLayout()), {});
            if (!job.Wait())
                return 1;
            std::printf("%s\n", qPrintable(path));
        }
        const QString path = out.filePath(QStringLiteral("Lead.pdf"));
        // As the program prints the selected leads: a lead at a time.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        ReportPages::AddPrintMargins(&printer);
        QPainter painter(&printer);
        LeadPrint::PrintPages({2, 3, 5}, ReportCatalogue::CurrentPhoneFormats(), &printer, painter);
        if (!painter.end() || printer.printerState() == QPrinter::Error)
            return 1;
        std::printf("%s\n", qPrintable(path));
    } catch (const TwError &e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(e.source()), qPrintable(e.description()));
        return 1;
    }
    return 0;
}
