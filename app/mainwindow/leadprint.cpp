#include "leadprint.h"

#include "reportcatalogue.h"
#include "reportspane.h"
#include "twerror.h"
#include "waitcursor.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>
#include <QTextDocument>

void LeadPrint::Print(QWidget *owner, const QList<qint64> &leadIds)
{
    if (leadIds.isEmpty())
        return;
    QStringList ids;
    for (qint64 id : leadIds)
        ids << QString::number(id);
    std::unique_ptr<QTextDocument> document;
    {
        WaitCursor wait;
        document = ReportsPane::Document(ReportCatalogue::BuildLeads(ids.join(QLatin1Char(','))));
    }
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) {
        QPrinter preview(QPrinter::HighResolution);
        preview.setDocName(QStringLiteral("Lead"));
        QPrintPreviewDialog dialog(&preview, owner);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&document](QPrinter *p) { document->print(p); });
        dialog.exec();
        return;
    }
    QPrinter job(printer, QPrinter::HighResolution);
    job.setDocName(QStringLiteral("Lead"));
    document->print(&job);
    if (job.printerState() == QPrinter::Error)
        throw TwError(TwErr::Fail, QStringLiteral("Print Lead"),
                      QStringLiteral("The printer '%1' did not take the job.").arg(printer.printerName()));
}
