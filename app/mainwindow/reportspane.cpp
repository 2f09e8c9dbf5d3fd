/*
 * Lets the user choose a report and a date range, shows the result page by page and prints it or
 * saves it as PDF. Run checks the input and RunReport starts a ReportJob that pages the report on
 * its own thread; its notifications come back as queued calls to onPagesCame, and the viewer
 * fetches its pictures through renderPage. Printing uses a second ReportJob made from the same
 * plan and run by the JobRunner, so the report on screen is left alone. m_job is the report shown
 * and m_printJob the print under way, and either may be null.
 */
#include "reportspane.h"
#include "ui_reportspane.h"

#include "jobrunner.h"
#include "messageservice.h"
#include "modconnection.h"
#include "reportcatalogue.h"
#include "reportpages.h"
#include "reportview.h"
#include "twerror.h"
#include "waitcursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTextDocument>
#include <limits>

namespace {
const QString kDateOfInput = QStringLiteral("Date of Input");
const QString kNone = QStringLiteral(" - None - ");
const QString kInvalid = QStringLiteral("Invalid Data");
} // namespace

ReportsPane::ReportsPane(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::ReportsPane>())
{
    ui->setupUi(this);
    ui->pvFrom->setEnabled(false);
    ui->pvTo->setEnabled(false);
    connect(ui->cboRpt, &QComboBox::currentIndexChanged, this, &ReportsPane::onReportChosen);
    connect(ui->cboSelect, &QComboBox::currentIndexChanged, this, &ReportsPane::onSelectChosen);
    connect(ui->cmdRun, &QPushButton::clicked, this, &ReportsPane::Run);
    connect(ui->actPrint, &QAction::triggered, this, &ReportsPane::onPrint);
    connect(ui->actSavePdf, &QAction::triggered, this, &ReportsPane::onSavePdf);
    ReportView *viewer = ui->CRViewer1;
    connect(ui->actZoomIn, &QAction::triggered, viewer, [viewer] { viewer->zoomIn(); });
    connect(ui->actZoomOut, &QAction::triggered, viewer, [viewer] { viewer->zoomOut(); });
    connect(ui->actFitWidth, &QAction::triggered, viewer, &ReportView::fitToWidth);
    // Viewer pages count from 1; the previous and next actions stop at the first and last page.
    connect(ui->actFirstPage, &QAction::triggered, viewer, [viewer] { viewer->setCurrentPage(1); });
    connect(ui->actPreviousPage, &QAction::triggered, viewer,
            [viewer] { viewer->setCurrentPage(qMax(1, viewer->currentPage() - 1)); });
    connect(ui->actNextPage, &QAction::triggered, viewer,
            [viewer] { viewer->setCurrentPage(qMin(viewer->pageCount(), viewer->currentPage() + 1)); });
    connect(ui->actLastPage, &QAction::triggered, viewer, [viewer] { viewer->setCurrentPage(viewer->pageCount()); });
    for (QAction *a : {ui->actPrint, ui->actSavePdf}) {
        // There is nothing to print until RunReport has a report, and it enables both actions
        // then.
        a->setEnabled(false);
        JobRunner::Instance().AddCommand(a);
    }
}

ReportsPane::~ReportsPane()
{
    // A print still running is stopped; its end removes a PDF file without this window.
    if (m_printJob && JobRunner::Instance().Running() == JobRunner::Job::Report)
        JobRunner::Instance().Cancel();
    // The runner's work and end callback hold the print job too, so this gives up only the
    // window's share.
    m_printJob.reset();
    // The viewer's paging thread ends before the window it reports to.
    m_job.reset();
}

void ReportsPane::SetUpReportList()
{
    // Adding items to an empty combo box selects the first one. Blocked signals keep that from
    // reaching onReportChosen, and the list ends with no report chosen.
    const QSignalBlocker block(ui->cboRpt);
    ui->cboRpt->clear();
    ui->cboRpt->addItems(ReportCatalogue::Entries());
    ui->cboRpt->setCurrentIndex(-1);
    ui->pvFrom->SetValue(QDate::currentDate());
    ui->pvTo->SetValue(QDate::currentDate());
}

// Choosing a report fills the boxes after it in a chain: the clear and the new item change the
// current index of cboSelect, which calls onSelectChosen, and that fills cboCrit. A chosen report
// thus passes the first three checks of ValidateReportInput without further clicks.
void ReportsPane::onReportChosen(int index)
{
    ui->cboSelect->clear();
    if (index < 0)
        return;
    ui->cboSelect->addItem(kDateOfInput);
    ui->cboSelect->setCurrentIndex(0);
    ui->pvFrom->setEnabled(true);
    ui->pvTo->setEnabled(true);
}

void ReportsPane::onSelectChosen(int index)
{
    // Emptied first, so an index of -1 leaves no criteria to choose.
    ui->cboCrit->clear();
    if (index >= 0 && ui->cboSelect->itemText(index) == kDateOfInput) {
        ui->cboCrit->addItem(kNone);
        ui->cboCrit->setCurrentIndex(0);
    }
}

void ReportsPane::Run()
{
    MessageService::Guard(this, [this] {
        if (ValidateReportInput())
            RunReport();
    });
}

// Checks in the order of the table and reports only the first failure, so the user sees one
// message at a time.
bool ReportsPane::ValidateReportInput()
{
    const struct
    {
        bool failed;
        const char *message;
    } checks[] = {
        {ui->cboRpt->currentIndex() < 0, "Please select a report"},
        {ui->cboSelect->currentIndex() < 0, "Please select a Select By value"},
        {ui->cboCrit->currentIndex() < 0, "Please select a Criteria value"},
        {!ui->pvFrom->HasDate(), "Please select a valid From Date"},
        {!ui->pvTo->HasDate(), "Please select a valid To Date"},
    };
    for (const auto &check : checks) {
        if (check.failed) {
            MessageService::Critical(this, kInvalid, QString::fromLatin1(check.message));
            return false;
        }
    }
    return true;
}

void ReportsPane::RunReport()
{
    WaitCursor wait;
    // The layout and the measuring device are made on the first run and kept; printing to PDF and
    // drawing pages use the same layout later.
    if (!m_measure) {
        m_layout = ReportPages::DefaultLayout();
        m_measure = ReportPages::MeasuringDevice(m_layout);
    }
    // The choices are read from the widgets here, on the window's thread, and travel in the plan;
    // the paging thread has no need to touch the widgets.
    ReportPages::Plan plan = ReportPages::Prepare(ui->cboRpt->currentText(), ui->pvFrom->Value(), ui->pvTo->Value());
    // Paged on a thread of its own; the first page is waited for, so a failed run keeps the
    // report shown before. That thread draws the first page at the viewer's width from the
    // document it laid out to find the page's end: the page shown first is laid out once.
    std::weak_ptr<std::atomic_bool> pending = m_pagesPending;
    QPointer<ReportsPane> self(this);
    auto job = std::make_unique<ReportJob>(
        std::move(plan), m_layout,
        [pending, self] {
            const auto flag = pending.lock();
            // Folds many notifications into one queued call: the first sets the flag and posts,
            // later ones find it set and return until onPagesCame clears it. The weak pointer
            // fails to lock once the pane's flag is gone.
            if (!flag || flag->exchange(true))
                return;
            QMetaObject::invokeMethod(self.data(), &ReportsPane::onPagesCame, Qt::QueuedConnection);
        },
        ui->CRViewer1->PageWidth());
    job->WaitForFirstPage();
    // Replaces the old job only now that the first page exists; an exception before this line
    // leaves m_job and the viewer as they were.
    m_job = std::move(job);
    for (QAction *a : {ui->actPrint, ui->actSavePdf})
        a->setEnabled(true);
    // Only the ratio of height to width is used, so the resolution just has to be fine enough to
    // keep rounding small.
    const QRectF page = m_layout.fullRectPixels(1200);
    ui->CRViewer1->SetReport(m_job->PageCount(), page.height() / page.width(),
                             [this](int number, int width) { return renderPage(number, width); });
}

void ReportsPane::onPagesCame()
{
    // Cleared before the page count is read. A page that comes after the read then posts a new
    // call; clearing it afterwards could swallow that notification and leave the viewer short of
    // pages.
    m_pagesPending->store(false);
    if (!m_job)
        return;
    ui->CRViewer1->SetPageCount(m_job->PageCount());
    if (m_job->Finished()) {
        // Paging can fail after the first page was shown. The pages made until then stay in the
        // viewer and the error is reported on top.
        if (const auto error = m_job->Error())
            MessageService::Guard(this, [&] { throw *error; });
    }
}

// Gives the viewer the picture of one page at the given width and remembers that page's HTML for
// ReportHtml. Without a job the picture is an empty page.
QImage ReportsPane::renderPage(int number, int width)
{
    if (!m_job)
        return ReportPages::PageImage(m_layout, width, [](QPainter *) {});
    // The first page as the paging drew it, while the viewer is as wide as it was then.
    if (number == 1) {
        QImage first = m_job->FirstPageImage();
        // After a change of the viewer's width the kept picture no longer fits, and page 1 is
        // drawn like the others.
        if (!first.isNull() && first.width() == width) {
            m_shownHtml = m_job->FirstPageHtml();
            return first;
        }
    }
    return ReportPages::PageImage(m_layout, width, [&](QPainter *painter) {
        // An error while drawing is handled inside the paint callback, so PageImage still returns
        // a picture; m_shownHtml then keeps its former value.
        MessageService::Guard(this, [&] {
            // The viewer counts pages from 1 and PageAt from 0: page 3 is PageAt(2).
            m_shownHtml = ReportPages::DrawPage(m_job->GetPlan(), GetConnection(), m_job->PageAt(number - 1),
                                                m_measure.get(), painter);
        });
    });
}

std::unique_ptr<QTextDocument> ReportsPane::Document(const QString &html)
{
    auto document = std::make_unique<QTextDocument>();
    document->setHtml(html);
    return document;
}

QString ReportsPane::ReportHtml() const
{
    return m_shownHtml;
}

// Grows while the paging thread still works, so it is the final number only once the job has
// finished.
int ReportsPane::PageCount() const
{
    return m_job ? m_job->PageCount() : 0;
}

ReportView *ReportsPane::Viewer() const
{
    return ui->CRViewer1;
}


namespace {

// Progress is reported as int while rows are counted in 64 bits; larger counts are cut to this
// limit rather than wrapping to negative numbers.
constexpr qint64 kMaxInt = std::numeric_limits<int>::max();

// The print of a report as a job of the job runner: the pages go to the device makeDevice
// makes on the runner's thread; the status bar shows the leads (or pages) done, and a stop
// asked for through the runner ends the print after its page.
JobRunner::Work printWork(std::shared_ptr<ReportJob> job, std::function<std::unique_ptr<QPagedPaintDevice>()> makeDevice)
{
    return [job = std::move(job), makeDevice = std::move(makeDevice)](JobContext &context) {
        // Waits until the window has shown the start, so a Cancel pressed meanwhile is seen
        // before the first page.
        context.Progress(0, 0);
        job->Print(makeDevice, [&context] { return context.Cancelled(); },
                   [&context](int pages, qint64 rows, qint64 total) {
                       // Without a known row total the pages made stand for both numbers, so after
                       // three pages it reports 3 of 3.
                       if (total > 0)
                           context.PostProgress(int(qMin<qint64>(rows, kMaxInt)), int(qMin<qint64>(total, kMaxInt)));
                       else
                           context.PostProgress(pages, pages);
                   });
    };
}

} // namespace

bool ReportsPane::SaveAsPdf(const QString &path) const
{
    if (!m_job || path.isEmpty())
        return false;
    // A job of its own from the same plan, so the paging of the report on screen is neither used
    // up nor disturbed.
    auto job = std::make_shared<ReportJob>(m_job->GetPlan(), ReportJob::Notify());
    try {
        JobRunner::Instance().Run(JobRunner::Job::Report,
                                  printWork(job, ReportPages::PdfMaker(path, m_job->GetPlan().entry, m_layout)));
    } catch (const TwError &) {
        // Another job runs: nothing was written.
        return false;
    }
    // A failed or cancelled job may have left part of a file, which must not pass for a finished
    // report.
    if (job->Error() || job->Cancelled()) {
        QFile::remove(path);
        return false;
    }
    return true;
}

// Starts a print and returns at once; onPrintProgress and onPrintEnded follow it. removeOnFailure
// is empty when the output is not a file. The caller must make sure m_job is set, since its plan
// is copied here.
void ReportsPane::startPrint(std::function<std::unique_ptr<QPagedPaintDevice>()> makeDevice,
                             const QString &removeOnFailure)
{
    if (m_printJob)
        return;   // one at a time; its progress window is up
    QPointer<ReportsPane> self(this);
    auto job = std::make_shared<ReportJob>(m_job->GetPlan(), [self] {
        // Queued, so the progress window is updated on the pane's own thread and not on the one
        // that prints.
        QMetaObject::invokeMethod(self.data(), &ReportsPane::onPrintProgress, Qt::QueuedConnection);
    });
    // The end callback outlives this call, so it takes a copy of the path and not the reference.
    const QString file = removeOnFailure;
    const bool started = JobRunner::Instance().Start(
        JobRunner::Job::Report, printWork(job, std::move(makeDevice)), [self, job, file](const JobOutcome &) {
            // With the pane still there, onPrintEnded does the tidying and the messages. Without
            // it, only the unfinished file is removed.
            if (self) {
                self->onPrintEnded(job);
            } else if ((job->Error() || job->Cancelled()) && !file.isEmpty()) {
                QFile::remove(file);
            }
        });
    if (!started) {
        MessageService::Guard(this, [] {
            throw TwError(TwErr::Fail, QStringLiteral("Print Report"),
                          QStringLiteral("Please wait until the work that runs now is done, then try again."));
        });
        return;
    }
    // Set only after the runner took the job, so a refused start leaves no print marked as running
    // and the next try is not blocked.
    m_printJob = job;
    m_printFile = removeOnFailure;
    // A range of 0 to 0 shows a busy bar until onPrintProgress learns the number of rows.
    m_progress = new QProgressDialog(QStringLiteral("Printing the report..."), QStringLiteral("Cancel"), 0, 0, this);
    m_progress->setWindowTitle(QStringLiteral("Print Report"));
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(0);
    // The dialog deletes itself when closed; m_progress is a QPointer and turns null, which the
    // other methods check.
    m_progress->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_progress, &QProgressDialog::canceled, this, [job, this] {
        // Cancels only while this very print is the current one. The signal also comes when the
        // dialog is closed at the end of a print, and must not stop a job started by someone else.
        if (m_printJob == job && JobRunner::Instance().Running() == JobRunner::Job::Report)
            JobRunner::Instance().Cancel();
    });
    m_progress->show();
}

void ReportsPane::onPrintProgress()
{
    if (!m_printJob || !m_progress)
        return;
    const qint64 total = m_printJob->RowsTotal();
    m_progress->setLabelText(QStringLiteral("Printing the report: page %1...").arg(m_printJob->PageCount()));
    // A total of 0, or one too large for int, leaves the bar busy and only the page number in the
    // label moves.
    if (total > 0 && total <= std::numeric_limits<int>::max()) {
        m_progress->setMaximum(int(total));
        m_progress->setValue(int(qMin(total, m_printJob->RowsDone())));
    }
}

// Ends the print on the window's side: state first, then the dialog, the file and the message. A
// cancelled print removes its file and shows no message.
void ReportsPane::onPrintEnded(const std::shared_ptr<ReportJob> &job)
{
    if (m_printJob != job)
        return;
    // Reset before the dialog is closed: closing it emits canceled, and the handler then finds no
    // matching job and cancels nothing.
    m_printJob.reset();
    if (m_progress)
        m_progress->close();
    const std::optional<TwError> error = job->Error();
    if ((error || job->Cancelled()) && !m_printFile.isEmpty())
        QFile::remove(m_printFile);
    // A file output gets a message that names the file in place of the job's own error; a real
    // printer shows the job's error as raised.
    if (error && !m_printFile.isEmpty()) {
        const QString file = m_printFile;
        MessageService::Guard(this, [&] {
            throw TwError(TwErr::Fail, QStringLiteral("Save Report"),
                          QStringLiteral("The report could not be written to '%1'.").arg(file));
        });
    } else if (error) {
        MessageService::Guard(this, [&] { throw *error; });
    }
}

QString ReportsPane::SuggestedPdfPath(const QDate &day) const
{
    QString name = ui->cboRpt->currentText().trimmed();
    // A report's name is ours, but a file name must not turn into a path.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    if (name.isEmpty())
        name = QStringLiteral("Report");
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    // For a report called "Leads/Reps" on 5 March 2024 the file name is "Leads-Reps
    // 2024-03-05.pdf".
    return QDir(folder).filePath(name + QLatin1Char(' ') + day.toString(Qt::ISODate) + QStringLiteral(".pdf"));
}

void ReportsPane::onPrint()
{
    if (!m_job)
        return;
    // std::function needs a callable that can be copied, and a unique_ptr cannot be. The shared
    // holder can, and the printer is moved out of it when the job asks for its device, so the
    // maker yields a printer only once.
    auto printer = std::make_shared<std::unique_ptr<QPrinter>>(std::make_unique<QPrinter>(QPrinter::HighResolution));
    (*printer)->setDocName(m_job->GetPlan().entry);
    QPrintDialog dialog(printer->get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ReportPages::AddPrintMargins(printer->get());
    // The output format and file name are read here, while the holder still has the printer. A
    // dialog set to print into a PDF file gives a path to remove on failure; a real printer gives
    // none.
    startPrint([printer]() -> std::unique_ptr<QPagedPaintDevice> { return std::move(*printer); },
               (*printer)->outputFormat() == QPrinter::PdfFormat ? (*printer)->outputFileName() : QString());
}

void ReportsPane::onSavePdf()
{
    MessageService::Guard(this, [this] {
        if (!m_job)
            return;
        QString path = MessageService::GetSaveFileName(this, QStringLiteral("Save Report as PDF"),
                                                       QStringLiteral("PDF files (*.pdf)"),
                                                       SuggestedPdfPath(QDate::currentDate()));
        if (path.isEmpty())
            return;
        // The check ignores case: "May" becomes "May.pdf", while "May.PDF" stays as typed.
        if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            path += QStringLiteral(".pdf");
        startPrint(ReportPages::PdfMaker(path, m_job->GetPlan().entry, m_layout), path);
    });
}
