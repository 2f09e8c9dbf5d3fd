#pragma once
// The main window's reports pane: the criteria strip that chooses a report and its days,
// and the viewer that shows the last report run, with print, save as PDF, zoom and pages.
// The report itself is built below the window (ReportCatalogue) and rendered here.

#include <QDate>
#include <QWidget>
#include <memory>

namespace Ui {
class ReportsPane;
}
class QPrinter;
class QPrintPreviewWidget;
class QTextDocument;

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
    // Writes the report shown to a PDF file; false when none is shown or it cannot be written.
    bool SaveAsPdf(const QString &path) const;
    // The file Save as PDF offers: the report's name and the day, in the user's documents folder.
    QString SuggestedPdfPath(const QDate &day) const;

    // The report shown: its HTML (empty before the first run) and its page count.
    QString ReportHtml() const;
    int PageCount() const;
    QPrintPreviewWidget *Viewer() const;

    // A report's HTML as a document laid out for print.
    static std::unique_ptr<QTextDocument> Document(const QString &html);

private:
    bool ValidateReportInput();
    void RunReport();
    void onReportChosen(int index);
    void onSelectChosen(int index);
    void onPrint();
    void onSavePdf();
    void paintReport(QPrinter *printer);

    std::unique_ptr<Ui::ReportsPane> ui;
    std::unique_ptr<QTextDocument> m_document;
};
