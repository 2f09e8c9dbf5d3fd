/*
 * Prints a list of leads one after another on a single paint device, numbering the pages through
 * the whole run. Print chooses the route: a preview dialog when there is no default printer,
 * otherwise a background job that owns the printer for as long as it runs. Both routes end in
 * PrintPages, which gets each lead's HTML from ReportCatalogue and lays it out and draws it
 * through ReportPages. Only the background route passes a step callback, so only it reports
 * progress and can be cancelled.
 */
#include "leadprint.h"

#include "jobrunner.h"
#include "messageservice.h"
#include "reportcatalogue.h"
#include "reportpages.h"
#include "twerror.h"

#include <QPainter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>
#include <QTextDocument>
#include <memory>

namespace {

const QString kPrintSource = QStringLiteral("Print Lead");

// Joins the ids with commas for ReportCatalogue::EachLead: 3, 7 and 12 become "3,7,12".
QString idList(const QList<qint64> &leadIds)
{
    QStringList ids;
    for (qint64 id : leadIds)
        ids << QString::number(id);
    return ids.join(QLatin1Char(','));
}

} // namespace

bool LeadPrint::PrintPages(const QList<qint64> &leadIds, const ReportCatalogue::PhoneFormats &phones,
                           QPagedPaintDevice *device, QPainter &painter,
                           const std::function<bool(int done, int total)> &step)
{
    int number = 0;
    bool stopped = false;
    ReportCatalogue::EachLead(idList(leadIds), phones, [&](const QString &html, int index) {
        QTextDocument doc;
        doc.setHtml(html);
        ReportPages::LayOut(doc, device);
        for (int p = 0; p < doc.pageCount(); ++p) {
            // The begun painter already stands on a first page, so a new page is asked for only
            // from the second one on. Leads of 2 and 1 pages are numbered 1, 2, 3 with two newPage
            // calls.
            if (number > 0 && !device->newPage())
                throw TwError(TwErr::Fail, kPrintSource, QStringLiteral("The printer did not take the next page."));
            ReportPages::DrawPage(doc, device, &painter, p, ++number);
        }
        // Without a step callback this stays false and every lead is drawn. A false from step
        // after the last lead still counts as stopped, although all pages were drawn.
        stopped = step && !step(index + 1, int(leadIds.size()));
        return !stopped;
    });
    return !stopped;
}

void LeadPrint::Print(QWidget *owner, const QList<qint64> &leadIds)
{
    if (leadIds.isEmpty())
        return;
    const ReportCatalogue::PhoneFormats phones = ReportCatalogue::CurrentPhoneFormats();
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) {
        QPrinter preview(QPrinter::HighResolution);
        preview.setDocName(QStringLiteral("Lead"));
        ReportPages::AddPrintMargins(&preview);
        QPrintPreviewDialog dialog(&preview, owner);
        // The preview can ask for painting again, for instance after a change of page setup, so
        // each request draws all leads afresh. The references stay valid because exec() returns
        // only when the dialog has closed.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&leadIds, &phones, owner](QPrinter *p) {
            MessageService::Guard(owner, [&] {
                QPainter painter(p);
                PrintPages(leadIds, phones, p, painter);
            });
        });
        dialog.exec();
        return;
    }
    // Made here, where the printer list was read; painted on the runner's thread only.
    auto job = std::make_shared<QPrinter>(printer, QPrinter::HighResolution);
    job->setDocName(QStringLiteral("Lead"));
    ReportPages::AddPrintMargins(job.get());
    const QString name = printer.printerName();
    // The owner may be closed before the job ends; the pointer is then null and an error is not
    // shown.
    QPointer<QWidget> window(owner);
    const bool started = JobRunner::Instance().Start(
        JobRunner::Job::Report,
        [job, leadIds, phones, name](JobContext &context) {
            QPainter painter;
            if (!painter.begin(job.get()))
                throw TwError(TwErr::Fail, kPrintSource, QStringLiteral("The printer '%1' did not take the job.").arg(name));
            const bool complete = PrintPages(leadIds, phones, job.get(), painter, [&context](int done, int total) {
                // Cancel is looked at after each lead, so the lead being drawn is always finished
                // first.
                context.Progress(done, total);
                return !context.Cancelled();
            });
            // A cancelled job leaves the printer with nothing.
            if (!complete)
                job->abort();
            painter.end();
            // Looked at only after painter.end() and only for a complete print, so a cancelled job
            // is not reported as a printer failure.
            if (complete && job->printerState() == QPrinter::Error)
                throw TwError(TwErr::Fail, kPrintSource, QStringLiteral("The printer '%1' did not take the job.").arg(name));
        },
        [window](const JobOutcome &outcome) {
            if (window && outcome.error)
                MessageService::Guard(window, [&] { std::rethrow_exception(outcome.error); });
        });
    if (!started)
        throw TwError(TwErr::Fail, kPrintSource,
                      QStringLiteral("Please wait until the work that runs now is done, then try again."));
}
