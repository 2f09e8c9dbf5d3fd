#pragma once
// The reports pane's reports laid out a page at a time: a list report reads its leads in
// order and lays out only the rows of the page being made, a label report one sheet at a
// time, a summary the database's counts. Neither the first page nor the memory waits for
// the number of leads. Nothing here needs a window, so a report prints or is paged on a
// thread of its own, reading through that thread's connection.

#include "reportcatalogue.h"
#include "reports.h"
#include "twerror.h"

#include <QDate>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QSqlDatabase>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QThread;
class QTextDocument;

class ReportPages
{
public:
    // What a run needs from the window thread: the layout, the heading and the statements
    // in the signed-in user's scope.
    struct Plan
    {
        QString entry;
        QDate from;
        QDate to;
        QString layout;
        ReportCatalogue::Record heading;
        ReportQuery rows;    // list and label reports; the summaries' counting query
        // List reports: the number of leads, counted through the date index or, when the
        // days hold many leads, on the rep and status index. The thread that makes the
        // pages chooses after the first page, so the first page waits for neither.
        ReportQuery count;
        ReportQuery countInOrder;
        // Taken from the settings on the window's thread: the thread that makes the pages
        // reads nothing the windows share.
        ReportCatalogue::PhoneFormats phones;
    };
    // Reads the layout and writes the labels' field-definition file; raises with the source
    // "Run Reports".
    static Plan Prepare(const QString &entry, const QDate &from, const QDate &to);

    // One printed page: the leads of the document it belongs to (first in the report's
    // order, and how many), which page of that document it is, and its number.
    struct Page
    {
        int number = 0;
        qint64 firstRow = 0;
        int rowCount = 0;
        int documentRows = 0;   // leads in the document when it holds more than its page
        int documentPage = 0;
        bool opening = false;   // the document starts with the report's heading
        bool closing = false;   // and ends with its foot
        qint64 total = 0;       // the leads of the whole report, for the heading
        QString html;           // a summary's whole document (small); empty for others
    };

    using PageDone = std::function<void(const Page &)>;
    // Pages made so far, leads laid out so far, leads in all (0 for a summary).
    using Progress = std::function<void(int pages, qint64 rows, qint64 total)>;
    // Draws a page on a painter set up as for the device the report is laid out on.
    using Draw = std::function<void(QPainter *)>;
    // The first page while the document it was laid out in is at hand: what draws it, and
    // the HTML of that document. Called on the thread that runs the report, before pageDone.
    using FirstPage = std::function<void(const Draw &draw, const QString &html)>;

    // Lays the report out on the device's pages in order, calling pageDone for each; with a
    // painter begun on the device it draws each page as well, starting a new device page
    // between them. False when cancel was set before the end. Raises what the reads meet.
    static bool Run(const Plan &plan, const QSqlDatabase &db, QPagedPaintDevice *device, QPainter *painter,
                    const PageDone &pageDone, const Progress &progress, const std::atomic_bool *cancel,
                    const FirstPage &firstPage = {});

    // Draws one page Run made again, reading its leads on db (the viewer's pages). Returns
    // the HTML of the document it drew from.
    static QString DrawPage(const Plan &plan, const QSqlDatabase &db, const Page &page, QPagedPaintDevice *device,
                            QPainter *painter);

    // Lays a document out on the device's pages as printing it whole would.
    static void LayOut(QTextDocument &doc, QPagedPaintDevice *device);
    // Draws page documentPage of a document laid out so, numbered `number` at its foot.
    static void DrawPage(QTextDocument &doc, QPagedPaintDevice *device, QPainter *painter, int documentPage, int number);

    // A page of the given page layout as the viewer shows it: white paper of the given width
    // in pixels, what draw draws scaled onto it. Any thread may make one.
    static QImage PageImage(const QPageLayout &layout, int width, const Draw &draw);

    // The page layout a report is laid out in when nothing else is chosen: the default
    // printer's at high resolution, with the small margins printing a document adds.
    static QPageLayout DefaultLayout();
    // A device of that page layout at high resolution that only measures.
    static std::unique_ptr<QPagedPaintDevice> MeasuringDevice(const QPageLayout &layout);
    // What makes a PDF file of that page layout at high resolution, on the thread that
    // prints it.
    static std::function<std::unique_ptr<QPagedPaintDevice>()> PdfMaker(const QString &path, const QString &title,
                                                                       const QPageLayout &layout);
    // Margins as a document's print adds them when the printer has none.
    static void AddPrintMargins(QPagedPaintDevice *device);
};

// A report run on a thread of its own with its own connection: paged for the viewer (a
// device of the given page layout that only measures), or printed on a device it owns.
// The viewer's paging is no job of the job runner: it changes nothing, runs as long as the
// report is long while the user reads, and must not hold the jobs that run one at a time
// (Receive, the sends, commands over leads) meanwhile. A print is such a job and calls
// Print on the runner's thread.
class ReportJob
{
public:
    // A device to print on, made on the thread that runs the job (with a painter begun on it).
    using DeviceMaker = std::function<std::unique_ptr<QPagedPaintDevice>()>;
    // Called on the job's thread after each page and at the end.
    using Notify = std::function<void()>;

    // Pages only. With a width, the first page is drawn on an image that wide from the
    // document it was laid out in (FirstPageImage): what the viewer shows first is laid out
    // once, and on this thread, whose fonts no other thread may use.
    ReportJob(ReportPages::Plan plan, QPageLayout layout, Notify notify, int firstPageWidth = 0);
    // Prints on the device makeDevice gives.
    ReportJob(ReportPages::Plan plan, DeviceMaker makeDevice, Notify notify);
    // Prints when Print is called, on the thread that calls it (a job of the job runner).
    ReportJob(ReportPages::Plan plan, Notify notify);
    // Cancels a job still running and waits for its thread.
    ~ReportJob();
    ReportJob(const ReportJob &) = delete;
    ReportJob &operator=(const ReportJob &) = delete;

    void Cancel();
    // Runs the print of a job made without a device on this thread, returning at its end.
    // stop is asked after each page (true cancels); progress is told after each page.
    void Print(const DeviceMaker &makeDevice, std::function<bool()> stop, ReportPages::Progress progress);
    // Waits until the first page is made or the job ended; raises what ended a job that
    // made no page.
    void WaitForFirstPage();
    // Waits for the end; true when it ran to the end, false when cancelled; raises what
    // ended it otherwise.
    bool Wait();

    bool Finished() const;
    bool Cancelled() const;
    std::optional<TwError> Error() const;
    int PageCount() const;
    ReportPages::Page PageAt(int index) const;
    qint64 RowsDone() const;
    qint64 RowsTotal() const;
    // The first page drawn by the paging (null when no width was given or no page is made
    // yet), and the HTML of the document it was drawn from.
    QImage FirstPageImage() const;
    QString FirstPageHtml() const;
    const ReportPages::Plan &GetPlan() const { return m_plan; }

private:
    void run(DeviceMaker makeDevice);

    ReportPages::Plan m_plan;
    Notify m_notify;
    std::function<bool()> m_stop;
    ReportPages::Progress m_progress;
    QString m_databaseFile;
    QPageLayout m_layout;
    int m_firstPageWidth = 0;
    bool m_prints = false;
    std::atomic_bool m_cancel{false};
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<ReportPages::Page> m_pages;
    qint64 m_rowsDone = 0;
    qint64 m_rowsTotal = 0;
    bool m_finished = false;
    bool m_cancelled = false;
    std::optional<TwError> m_error;
    QImage m_firstImage;
    QString m_firstHtml;
    std::unique_ptr<QThread> m_thread;
};
