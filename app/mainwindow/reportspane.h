#pragma once
// The main window's reports pane: the criteria strip that chooses a report and its days,
// and the viewer that shows the last report run, with print, save as PDF, zoom and pages.
// A report is paged on a thread of its own (ReportJob): the viewer shows the first page as
// soon as it is made and the rest as they come. Printing and saving as PDF are jobs of the
// job runner (one job at a time across the program, shown in the status bar), with their
// progress and Cancel.

#include <QDate>
#include <QPageLayout>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

namespace Ui {
class ReportsPane;
}
class QPagedPaintDevice;
class QProgressDialog;
class QTextDocument;
class ReportJob;
class ReportView;

class ReportsPane : public QWidget
{
    Q_OBJECT
public:
    explicit ReportsPane(QWidget *parent = nullptr);
    ~ReportsPane() override;

    // Fills the report list and puts today into the date fields.
    void SetUpReportList();
    // The Run button: checks the input, then builds and shows the report; an error shows
    // the standard box and leaves the report shown before.
    void Run();
    // Writes the report shown to a PDF file as a job of the job runner and waits for it
    // (this thread's events processed meanwhile); false when none is shown, another job
    // runs, or it cannot be written (the file is then removed).
    bool SaveAsPdf(const QString &path) const;
    // The file Save as PDF offers: the report's name and the day, in the user's documents folder.
    QString SuggestedPdfPath(const QDate &day) const;

    // The report shown: the HTML of the page on screen (empty before the first run) and
    // the number of pages made so far.
    QString ReportHtml() const;
    int PageCount() const;
    ReportView *Viewer() const;

    // A report's HTML as a document laid out for print.
    static std::unique_ptr<QTextDocument> Document(const QString &html);

private:
    bool ValidateReportInput();
    void RunReport();
    void onReportChosen(int index);
    void onSelectChosen(int index);
    void onPrint();
    void onSavePdf();
    void onPagesCame();
    void onPrintProgress();
    void onPrintEnded(const std::shared_ptr<ReportJob> &job);
    QImage renderPage(int page, int width);
    // Prints the report on the device makeDevice makes on the job runner's thread; a
    // cancelled or failed PDF file (removeOnFailure) is removed.
    void startPrint(std::function<std::unique_ptr<QPagedPaintDevice>()> makeDevice, const QString &removeOnFailure);

    std::unique_ptr<Ui::ReportsPane> ui;
    QPageLayout m_layout;
    std::unique_ptr<QPagedPaintDevice> m_measure;
    std::unique_ptr<ReportJob> m_job;
    std::shared_ptr<ReportJob> m_printJob;
    QPointer<QProgressDialog> m_progress;
    QString m_printFile;
    QString m_shownHtml;
    std::shared_ptr<std::atomic_bool> m_pagesPending = std::make_shared<std::atomic_bool>(false);
};
