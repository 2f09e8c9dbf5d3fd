#include "reportspane.h"
#include "ui_reportspane.h"

#include "messageservice.h"
#include "reportcatalogue.h"
#include "twerror.h"
#include "waitcursor.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrintPreviewWidget>
#include <QStandardPaths>
#include <QTextDocument>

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
    ui->CRViewer1->setZoomMode(QPrintPreviewWidget::FitToWidth);
    connect(ui->cboRpt, &QComboBox::currentIndexChanged, this, &ReportsPane::onReportChosen);
    connect(ui->cboSelect, &QComboBox::currentIndexChanged, this, &ReportsPane::onSelectChosen);
    connect(ui->cmdRun, &QPushButton::clicked, this, &ReportsPane::Run);
    connect(ui->CRViewer1, &QPrintPreviewWidget::paintRequested, this, &ReportsPane::paintReport);
    connect(ui->actPrint, &QAction::triggered, this, &ReportsPane::onPrint);
    connect(ui->actSavePdf, &QAction::triggered, this, &ReportsPane::onSavePdf);
    QPrintPreviewWidget *viewer = ui->CRViewer1;
    connect(ui->actZoomIn, &QAction::triggered, viewer, [viewer] { viewer->zoomIn(); });
    connect(ui->actZoomOut, &QAction::triggered, viewer, [viewer] { viewer->zoomOut(); });
    connect(ui->actFitWidth, &QAction::triggered, viewer, &QPrintPreviewWidget::fitToWidth);
    connect(ui->actFirstPage, &QAction::triggered, viewer, [viewer] { viewer->setCurrentPage(1); });
    connect(ui->actPreviousPage, &QAction::triggered, viewer,
            [viewer] { viewer->setCurrentPage(qMax(1, viewer->currentPage() - 1)); });
    connect(ui->actNextPage, &QAction::triggered, viewer,
            [viewer] { viewer->setCurrentPage(qMin(viewer->pageCount(), viewer->currentPage() + 1)); });
    connect(ui->actLastPage, &QAction::triggered, viewer, [viewer] { viewer->setCurrentPage(viewer->pageCount()); });
    for (QAction *a : {ui->actPrint, ui->actSavePdf})
        a->setEnabled(false);
}

ReportsPane::~ReportsPane() = default;

void ReportsPane::SetUpReportList()
{
    const QSignalBlocker block(ui->cboRpt);
    ui->cboRpt->clear();
    ui->cboRpt->addItems(ReportCatalogue::Entries());
    ui->cboRpt->setCurrentIndex(-1);
    ui->pvFrom->SetValue(QDate::currentDate());
    ui->pvTo->SetValue(QDate::currentDate());
}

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
    // Built whole before it replaces the report shown, so a failed run keeps the old one.
    auto document = Document(ReportCatalogue::Build(ui->cboRpt->currentText(), ui->pvFrom->Value(), ui->pvTo->Value()));
    m_document = std::move(document);
    for (QAction *a : {ui->actPrint, ui->actSavePdf})
        a->setEnabled(true);
    ui->CRViewer1->updatePreview();
    ui->CRViewer1->setCurrentPage(1);
}

std::unique_ptr<QTextDocument> ReportsPane::Document(const QString &html)
{
    auto document = std::make_unique<QTextDocument>();
    document->setHtml(html);
    return document;
}

void ReportsPane::paintReport(QPrinter *printer)
{
    if (m_document)
        m_document->print(printer);
}

QString ReportsPane::ReportHtml() const
{
    return m_document ? m_document->toHtml() : QString();
}

int ReportsPane::PageCount() const
{
    return m_document ? ui->CRViewer1->pageCount() : 0;
}

QPrintPreviewWidget *ReportsPane::Viewer() const
{
    return ui->CRViewer1;
}

bool ReportsPane::SaveAsPdf(const QString &path) const
{
    if (!m_document || path.isEmpty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(ui->cboRpt->currentText());
    m_document->print(&printer);
    return printer.printerState() != QPrinter::Error;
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
    return QDir(folder).filePath(name + QLatin1Char(' ') + day.toString(Qt::ISODate) + QStringLiteral(".pdf"));
}

void ReportsPane::onPrint()
{
    if (!m_document)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(ui->cboRpt->currentText());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        m_document->print(&printer);
}

void ReportsPane::onSavePdf()
{
    MessageService::Guard(this, [this] {
        QString path = MessageService::GetSaveFileName(this, QStringLiteral("Save Report as PDF"),
                                                       QStringLiteral("PDF files (*.pdf)"),
                                                       SuggestedPdfPath(QDate::currentDate()));
        if (path.isEmpty())
            return;
        if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            path += QStringLiteral(".pdf");
        if (!SaveAsPdf(path))
            throw TwError(TwErr::Fail, QStringLiteral("Save Report"),
                          QStringLiteral("The report could not be written to '%1'.").arg(path));
    });
}
