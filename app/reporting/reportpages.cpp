/*
 * Makes reports page by page, so that the first page is ready while later rows are still being
 * read. Prepare gathers the layout, heading, phone forms and queries into a plan on the window's
 * thread; Run then works through the plan on a connection and device of its own, laying out small
 * documents and passing their pages to Pager. A Page holds what DrawPage needs to make it again
 * later. ReportJob runs this on a thread or, through Print, on the caller's, and shares its
 * results under one mutex, with a condition variable for those who wait.
 */
#include "reportpages.h"

#include "leadfolderpages.h"
#include "modconnection.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QThread>
#include <QCoreApplication>
#include <deque>
#include <optional>

namespace {

const QString kReportSource = QStringLiteral("Run Reports");
// cut searches for exactly these texts and labelDocument puts them back for ReportTemplate to
// find, so they have to agree with the markers in the layouts.
const QString kSectionBegin = QStringLiteral("<!--begin ");
const QString kSectionEnd = QStringLiteral("<!--end ");
const QString kSectionClose = QStringLiteral("-->");

QString fillIn(const QString &text, const ReportCatalogue::Record &record)
{
    return ReportTemplate(text).Fill(record);
}

// A layout cut around its repeated section: what comes before, the section's body, what
// follows.
struct Cut
{
    QString before;
    QString body;
    QString after;
};

// The end marker is looked for from the begin marker onward. With a 17-character begin marker at
// 100 and the end marker at 300, the body is the 183 characters from 117; the markers themselves
// are in none of the three pieces.
Cut cut(const QString &layout, const QString &section)
{
    const QString begin = kSectionBegin + section + kSectionClose;
    const QString end = kSectionEnd + section + kSectionClose;
    const qsizetype b = layout.indexOf(begin);
    const qsizetype e = layout.indexOf(end, b < 0 ? 0 : b);
    if (b < 0 || e < 0)
        throw TwError(TwErr::Fail, kReportSource,
                      QStringLiteral("The report layout has no section '%1'.").arg(section));
    return {layout.left(b), layout.mid(b + begin.size(), e - b - begin.size()), layout.mid(e + end.size())};
}

// A document laid out on the device's pages as a document's print lays it out: 2 cm
// margins at the screen's resolution, the page number at the foot on the right.
struct Layout
{
    QRectF body;
    QPointF pageNumberAt;
};

// The margins, in the document's own pixels, that a document's print gives every side.
int printMargin()
{
    // Two centimetres at 96 dots per inch are 75.59, cut to 75.
    return int((2 / 2.54) * 96);
}

Layout layOut(QTextDocument &doc, QPagedPaintDevice *device)
{
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    // Text is measured with the metrics of this device, so it is set before the page size and
    // margins are judged.
    if (layout->paintDevice() != device)
        layout->setPaintDevice(device);
    const qreal sourceDpiX = 96;
    const qreal sourceDpiY = 96;
    // The factor from 96 dpi document pixels to device units: 1200 / 96 is 12.5, so a margin of 75
    // covers 937.5 units.
    const qreal scaleX = qreal(device->logicalDpiX()) / sourceDpiX;
    const qreal scaleY = qreal(device->logicalDpiY()) / sourceDpiY;
    const int horizontal = printMargin();
    const int vertical = printMargin();
    // Each change lays the whole document out again: only what differs is set.
    QTextFrameFormat format = doc.rootFrame()->frameFormat();
    if (format.leftMargin() != horizontal || format.rightMargin() != horizontal || format.topMargin() != vertical
        || format.bottomMargin() != vertical) {
        format.setLeftMargin(horizontal);
        format.setRightMargin(horizontal);
        format.setTopMargin(vertical);
        format.setBottomMargin(vertical);
        doc.rootFrame()->setFrameFormat(format);
    }
    Layout l;
    l.body = QRectF(0, 0, device->width(), device->height());
    // The point is the right end of the number's baseline, not its start. It lies in the bottom
    // margin, one font ascent plus 5 points below the text area; 5 points at 1200 dpi are about 83
    // units.
    l.pageNumberAt = QPointF(l.body.width() - horizontal * scaleX,
                             l.body.height() - vertical * scaleY + QFontMetrics(doc.defaultFont(), device).ascent()
                                 + 5 * device->logicalDpiY() / 72.0);
    if (doc.pageSize() != l.body.size())
        doc.setPageSize(l.body.size());
    return l;
}

// A report's HTML in a document laid out on the device's pages. The page, the device and
// the margins are given before the text, so the text is laid out once, as it is printed.
std::unique_ptr<QTextDocument> document(const QString &html, QPagedPaintDevice *device, Layout &l)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(device);
    doc->setDocumentMargin(printMargin());
    doc->setPageSize(QSizeF(device->width(), device->height()));
    doc->setHtml(html);
    // This second pass supplies the page number's position and sets only what still differs from
    // the values given above.
    l = layOut(*doc, device);
    return doc;
}

void drawPage(QPainter *painter, QTextDocument &doc, const Layout &l, int documentPage, int number)
{
    painter->save();
    // The document is one tall strip of pages. For document page 2 it is moved up by two page
    // heights, which brings that page to the top of the sheet.
    painter->translate(l.body.left(), l.body.top() - documentPage * l.body.height());
    const QRectF view(0, documentPage * l.body.height(), l.body.width(), l.body.height());
    QAbstractTextDocumentLayout::PaintContext context;
    // The clip is given in the document's coordinates, after the move, and keeps the neighbouring
    // pages of the strip off the sheet.
    painter->setClipRect(view);
    context.clip = view;
    // Text without a colour of its own is drawn black, whatever palette the program uses on
    // screen.
    context.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(painter, context);
    painter->setClipping(false);
    painter->setFont(QFont(doc.defaultFont()));
    // This is the page's number in the whole report, which differs from documentPage as soon as a
    // report consists of several documents.
    const QString text = QString::number(number);
    painter->drawText(qRound(l.pageNumberAt.x() - painter->fontMetrics().horizontalAdvance(text)),
                      qRound(l.pageNumberAt.y() + view.top()), text);
    painter->restore();
}


// The first table of the document: the list the rows are in.
QTextTable *listTable(QTextDocument &doc)
{
    // Only direct children of the root frame are looked at, so a table nested in another is not
    // found by itself.
    const QList<QTextFrame *> frames = doc.rootFrame()->childFrames();
    for (QTextFrame *f : frames) {
        if (auto *table = qobject_cast<QTextTable *>(f))
            return table;
    }
    return nullptr;
}

// The page each record of the document's list starts on; empty when the list is not one
// table row per record.
std::vector<int> recordPages(QTextDocument &doc, int records)
{
    std::vector<int> pages;
    QTextTable *table = listTable(doc);
    if (!table || records == 0)
        return pages;
    const int header = table->format().headerRowCount();
    const int dataRows = table->rows() - header;
    // With one header row and 40 data rows, 20 records take two rows each, and record r starts at
    // table row 1 + 2 * r. When the rows do not divide evenly, the empty result makes run emit the
    // document whole.
    if (dataRows < records || dataRows % records != 0)
        return pages;
    const int perRecord = dataRows / records;
    const qreal pageHeight = doc.pageSize().height();
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    pages.reserve(size_t(records));
    for (int r = 0; r < records; ++r) {
        const QTextBlock block = table->cellAt(header + r * perRecord, 0).firstCursorPosition().block();
        // A record whose first line is 1.4 page heights down the strip is on page 1, counted from
        // 0.
        pages.push_back(int(layout->blockBoundingRect(block).top() / pageHeight));
    }
    return pages;
}

// The pieces of a list report's documents.
struct ListParts
{
    QString opening;        // heading and the table's start
    QString continuation;   // the table's start alone, on the pages after the first
    QString body;           // one record
    QString closing;        // the table's end and the foot
    QString open;           // the table's end alone

    // The pieces are filled with the heading here, once. Later changes to the heading do not reach
    // them, and new parts have to be made for that.
    ListParts(const ReportPages::Plan &plan, const ReportCatalogue::Record &heading)
    {
        const Cut c = cut(plan.layout, QStringLiteral("lead"));
        opening = fillIn(c.before, heading);
        const qsizetype bodyTag = c.before.indexOf(QStringLiteral("<body"));
        const qsizetype bodyEnd = bodyTag < 0 ? -1 : c.before.indexOf(QLatin1Char('>'), bodyTag);
        const qsizetype table = c.before.lastIndexOf(QStringLiteral("<table"));
        // The continuation joins everything up to the body tag with the text from the last table
        // tag on, which leaves out the heading between them. Where either tag is missing, later
        // documents repeat the full opening.
        continuation = (bodyEnd < 0 || table < 0) ? opening
                                                  : fillIn(c.before.left(bodyEnd + 1) + QLatin1Char('\n') + c.before.mid(table),
                                                         heading);
        body = c.body;
        closing = fillIn(c.after, heading);
        const qsizetype tableEnd = c.after.indexOf(QStringLiteral("</table>"));
        // The 8 is the length of the closing table tag. Cutting there drops the foot along with
        // the ends of body and html, so those two are added again.
        open = tableEnd < 0 ? closing
                            : fillIn(c.after.left(tableEnd + 8), heading) + QStringLiteral("\n</body>\n</html>\n");
    }

    // The range is clipped to the rows at hand, so a count beyond the end is harmless. First and
    // last choose the pieces independently: a report that fits one document gets both the full
    // opening and the foot.
    QString document(bool first, bool last, const std::deque<QString> &rows, size_t count, size_t from = 0) const
    {
        QString html = first ? opening : continuation;
        for (size_t i = from; i < from + count && i < rows.size(); ++i)
            html += rows[i];
        html += last ? closing : open;
        return html;
    }
};

QString labelDocument(const Cut &c, const ReportCatalogue::Record &heading, const QList<ReportCatalogue::Record> &labels)
{
    QString html = fillIn(c.before, heading);
    // Without labels only the layout's frame is returned, which gives an empty report its one
    // page.
    if (!labels.isEmpty()) {
        ReportCatalogue::Record root = heading;
        // Each sheet is a document of its own: no break after it.
        root.sections.insert(QStringLiteral("page"), {ReportCatalogue::LabelSheet(labels, true)});
        // cut took the markers away, so they are put back around the body; without them the
        // template would have no page section to fill the sheet into.
        html += ReportTemplate(kSectionBegin + QStringLiteral("page") + kSectionClose + c.body + kSectionEnd + QStringLiteral("page") + kSectionClose)
                    .Fill(root);
    }
    return html + fillIn(c.after, heading);
}

bool cancelled(const std::atomic_bool *cancel)
{
    return cancel && cancel->load();
}

// Numbers the pages across all documents of a run and passes each on in order. The two callbacks
// are held by reference, so they have to outlive the pager; run keeps it as a local for that
// reason.
class Pager
{
public:
    Pager(QPagedPaintDevice *device, QPainter *painter, const ReportPages::PageDone &pageDone,
          const std::atomic_bool *cancel, const ReportPages::FirstPage &firstPage)
        : m_device(device), m_painter(painter), m_pageDone(pageDone), m_cancel(cancel), m_firstPage(firstPage)
    {
    }
    // Set by Cancel between two pages.
    struct Cancelled
    {
    };

    // Emits (and draws) the given pages of a document laid out on the device.
    void emitPages(std::unique_ptr<QTextDocument> &doc, const QString &html, const Layout &l, ReportPages::Page page,
                   int fromPage, int toPage)
    {
        for (int p = fromPage; p <= toPage; ++p) {
            // Asked before every page, so a cancelled run stops between pages and not in the
            // middle of one. The exception leaves through the loops of run and is caught in
            // ReportPages::Run.
            if (cancelled(m_cancel))
                throw Cancelled();
            if (m_painter) {
                // Beginning the painter already opens the device's first page, so a new one is
                // requested only from the second page on.
                if (m_number > 0 && !m_device->newPage())
                    throw TwError(TwErr::Fail, kReportSource, QStringLiteral("The printer did not take the next page."));
                drawPage(m_painter, *doc, l, p, m_number + 1);
            }
            // This happens before m_pageDone, so whoever is told of page 1 can already have its
            // picture. The function passed along refers to this document by reference and has to
            // be called before the callback returns.
            if (m_number == 0 && m_firstPage)
                m_firstPage([&](QPainter *painter) { drawPage(painter, *doc, l, p, 1); }, html);
            // The page was passed by value: the caller's row range stays the same for all pages of
            // the document, and only these two numbers change.
            page.number = ++m_number;
            page.documentPage = p;
            if (m_pageDone)
                m_pageDone(page);
        }
    }
    int pages() const { return m_number; }

private:
    QPagedPaintDevice *m_device;
    QPainter *m_painter;
    const ReportPages::PageDone &m_pageDone;
    const std::atomic_bool *m_cancel;
    const ReportPages::FirstPage &m_firstPage;
    int m_number = 0;
};

QString rowHtml(const QString &body, const QSqlQuery &q, const ReportCatalogue::PhoneFormats &phones)
{
    return ReportTemplate(body).Fill(ReportCatalogue::Row(q, phones));
}

bool run(const ReportPages::Plan &plan, const QSqlDatabase &db, QPagedPaintDevice *device, QPainter *painter,
         const ReportPages::PageDone &pageDone, const ReportPages::Progress &progress, const std::atomic_bool *cancel,
         const ReportPages::FirstPage &firstPage);

} // namespace

// Has to run where the settings and the main connection live. The finished plan holds texts and
// queries, so Run can take it to another thread without reading the settings again.
ReportPages::Plan ReportPages::Prepare(const QString &entry, const QDate &from, const QDate &to)
{
    const QString file = ReportCatalogue::TemplateFile(entry);
    if (file.isEmpty())
        throw TwError(TwErr::InvalidCall, kReportSource, QStringLiteral("There is no report '%1'.").arg(entry));
    if (!from.isValid() || !to.isValid())
        throw TwError(TwErr::InvalidCall, kReportSource, QStringLiteral("The report needs a From and a To date."));
    try {
        Plan plan;
        plan.entry = entry;
        plan.from = from;
        plan.to = to;
        plan.layout = ReportTemplate::Open(file, kReportSource).Text();
        plan.heading = ReportCatalogue::Heading(entry, from, to);
        plan.phones = ReportCatalogue::CurrentPhoneFormats();
        // The user's scope is read here, on the window's thread, into every query of the plan.
        if (ReportCatalogue::IsSummary(entry)) {
            plan.rows = ReportCatalogue::SummaryCounts(entry, from, to, Reports::ReadInOrder(GetConnection(), from, to));
        } else if (ReportCatalogue::IsLabels(entry)) {
            plan.rows = Reports::LabelRows(from, to, Reports::ReadInOrder(GetConnection(), from, to));
            // The field definitions list the record set's columns; no row is read for them.
            QSqlQuery q = plan.rows.RunPage(GetConnection(), 0, 0);
            ReportCatalogue::WriteFieldDefinitions(q, ReportCatalogue::FieldDefinitionFolder() + QStringLiteral("Labels.ttx"));
        } else {
            plan.rows = Reports::LeadListRows(from, to);
            // Both forms of the count are prepared because the choice between them is made later,
            // on the connection that runs it.
            plan.count = Reports::LeadListCount(from, to, false);
            plan.countInOrder = Reports::LeadListCount(from, to, true);
        }
        return plan;
    } catch (const TwError &e) {
        throw TwError(e.number(), kReportSource, e.description());
    }
}

// False means cancelled and nothing else: errors pass through as exceptions, and a finished report
// returns true.
bool ReportPages::Run(const Plan &plan, const QSqlDatabase &db, QPagedPaintDevice *device, QPainter *painter,
                      const PageDone &pageDone, const Progress &progress, const std::atomic_bool *cancel,
                      const FirstPage &firstPage)
{
    try {
        return run(plan, db, device, painter, pageDone, progress, cancel, firstPage);
    } catch (const Pager::Cancelled &) {
        return false;
    }
}

namespace {

bool run(const ReportPages::Plan &plan, const QSqlDatabase &db, QPagedPaintDevice *device, QPainter *painter,
         const ReportPages::PageDone &pageDone, const ReportPages::Progress &progress, const std::atomic_bool *cancel,
         const ReportPages::FirstPage &firstPage)
{
    using Page = ReportPages::Page;
    Pager pager(device, painter, pageDone, cancel, firstPage);
    const auto report = [&](qint64 rows, qint64 total) {
        if (progress)
            progress(pager.pages(), rows, total);
    };
    if (ReportCatalogue::IsSummary(plan.entry)) {
        ReportCatalogue::Record root = plan.heading;
        const ReportCatalogue::Record data = ReportCatalogue::Summary(plan.entry, plan.rows, db);
        // The figures go over a copy of the heading, so a name present in both takes the summary's
        // value.
        for (auto it = data.values.cbegin(); it != data.values.cend(); ++it)
            root.values.insert(it.key(), it.value());
        for (auto it = data.sections.cbegin(); it != data.sections.cend(); ++it)
            root.sections.insert(it.key(), it.value());
        Page page;
        page.opening = page.closing = true;
        // A summary page keeps its HTML, so DrawPage can show it again without repeating the
        // counts.
        page.html = ReportTemplate(plan.layout).Fill(root);
        Layout l;
        auto doc = document(page.html, device, l);
        // A summary is one document however long it is, so all its pages are emitted, from 0 to
        // the page count less one.
        pager.emitPages(doc, page.html, l, page, 0, doc->pageCount() - 1);
        report(0, 0);
        return true;
    }

    if (ReportCatalogue::IsLabels(plan.entry)) {
        const Cut c = cut(plan.layout, QStringLiteral("page"));
        QSqlQuery q = plan.rows.Run(db);
        qint64 done = 0;
        bool more = true;
        bool first = true;
        while (more) {
            if (cancelled(cancel))
                return false;
            QList<ReportCatalogue::Record> labels;
            // The size is tested before q.next(), so a full sheet ends the loop without fetching a
            // row that would then be lost. The assignment also tells the outer loop when the query
            // has run out.
            while (labels.size() < ReportCatalogue::LabelsPerSheet && (more = q.next()))
                labels << ReportCatalogue::Row(q, plan.phones);
            if (q.lastError().isValid())
                throw TwError::fromSql(q.lastError(), plan.rows.source);
            // With exactly 60 labels the third round finds none and stops here. With no labels at
            // all the first round goes on, so that the report still has a page.
            if (labels.isEmpty() && !first)
                break;
            const QString html = labelDocument(c, plan.heading, labels);
            Layout l;
            auto doc = document(html, device, l);
            Page page;
            // The sheet is remembered as a range of rows, which DrawPage reads again with RunPage;
            // sheet three starts at row 60.
            page.firstRow = done;
            page.rowCount = int(labels.size());
            page.opening = page.closing = true;
            pager.emitPages(doc, html, l, page, 0, doc->pageCount() - 1);
            done += labels.size();
            first = false;
            // A total of 0 stands for not known, as labels are not counted beforehand.
            report(done, 0);
            // A sheet that is not full was the last, and stopping here avoids another q.next() on
            // a query that has ended.
            if (labels.size() < ReportCatalogue::LabelsPerSheet)
                break;
        }
        return true;
    }

    // A list: the rows in order, a page at a time. The number of leads is counted first
    // only when the layout's heading shows it; otherwise the first page comes before the
    // count (which takes long over many leads), the count follows it for the progress, and
    // the foot shows the leads read.
    qint64 total = -1;
    const auto countAll = [&] {
        QSqlQuery count = (Reports::ReadInOrder(db, plan.from, plan.to) ? plan.countInOrder : plan.count).Run(db);
        // A count query without a row gives 0 and not -1, so the count is not taken for missing
        // and made again.
        total = count.next() ? count.value(0).toLongLong() : 0;
    };
    const QString totalField = QStringLiteral("{{Total}}");
    // Only the part before the rows is searched: a total shown there has to be known before the
    // first page is made.
    if (cut(plan.layout, QStringLiteral("lead")).before.contains(totalField))
        countAll();
    ReportCatalogue::Record heading = plan.heading;
    heading.values.insert(QStringLiteral("Total"), QString::number(qMax<qint64>(total, 0)));
    std::optional<ListParts> parts(std::in_place, plan, heading);
    QSqlQuery q = plan.rows.Run(db);
    // Rows already filled in but not yet placed on a page. The front is always row firstRow of the
    // report, so the two are moved on together.
    std::deque<QString> rows;
    qint64 firstRow = 0;
    bool exhausted = false;
    bool opening = true;
    // A page at a time: text tables lay out slowly once they run over many pages, so a
    // document holds about a page of rows. The guess follows the last page's rows.
    constexpr size_t kAhead = 8;
    // A first estimate only; the first document is tried with 48 + 8 rows, and later ones follow
    // the page just made.
    size_t guess = 48;
    while (true) {
        if (cancelled(cancel))
            return false;
        // Rows left over from the last page are kept, so only the missing ones are fetched. The
        // eight spare rows let a page turn out longer than the one before without a second try.
        while (rows.size() < guess + kAhead && !exhausted) {
            if (q.next()) {
                rows.push_back(rowHtml(parts->body, q, plan.phones));
            } else {
                if (q.lastError().isValid())
                    throw TwError::fromSql(q.lastError(), plan.rows.source);
                exhausted = true;
                if (total < 0) {
                    total = firstRow + qint64(rows.size());
                    heading.values.insert(QStringLiteral("Total"), QString::number(total));
                    parts.emplace(plan, heading);
                }
            }
        }
        const size_t n = qMin(rows.size(), guess + kAhead);
        // Both conditions are needed: the query may have ended while more rows wait than this
        // document takes. With 40 rows left and a guess of 20, n is 28 and the foot has to wait.
        const bool all = exhausted && n == rows.size();
        const QString html = parts->document(opening, all, rows, n);
        Layout l;
        auto doc = document(html, device, l);
        // An empty result stands for a layout whose table cannot be matched to the records, and
        // then the document is emitted whole.
        const std::vector<int> onPage = recordPages(*doc, int(n));
        Page page;
        page.firstRow = firstRow;
        page.opening = opening;
        page.total = qMax<qint64>(total, 0);
        const bool first = pager.pages() == 0;
        if (all || onPage.empty()) {
            // The rest and the foot (or a list that is not one row per lead): every page
            // of this document, which the viewer makes again whole.
            page.rowCount = int(n);
            page.closing = all;
            pager.emitPages(doc, html, l, page, 0, doc ? doc->pageCount() - 1 : 0);
            if (first && total < 0 && !all)
                countAll();
            report(firstRow + qint64(n), qMax<qint64>(total, 0));
            if (all)
                return true;
            rows.erase(rows.begin(), rows.begin() + qsizetype(n));
            firstRow += qint64(n);
            opening = false;
            continue;
        }
        size_t count = 0;
        // Counts the leading records that start on the document's first page; the rest stay in the
        // queue and open the next document.
        while (count < n && onPage[count] == 0)
            ++count;
        if (count == n) {
            // Nothing is emitted in this round. With 56 rows all on one page the guess becomes
            // 112, up to 120 rows are gathered, and the same rows are laid out again with more
            // behind them.
            guess = n * 2;   // a page holds more rows than were laid out
            continue;
        }
        count = qMax<size_t>(count, 1);   // a row taller than a page still gets one
        // The page is the first of this document, which the viewer makes again to show it.
        page.rowCount = int(count);
        // The rows laid out, not just those shown. If 50 of 56 rows fit, DrawPage still reads 56,
        // because a document with other rows could come out with other column widths and breaks.
        page.documentRows = int(n);
        // Only the document's first page is real; what flowed onto later ones is laid out again at
        // the start of the next document.
        pager.emitPages(doc, html, l, page, 0, 0);
        if (first && total < 0)
            countAll();
        rows.erase(rows.begin(), rows.begin() + qsizetype(count));
        firstRow += qint64(count);
        opening = false;
        // The next document is sized by this page: after 50 rows it takes up to 58.
        guess = count;
        report(firstRow, qMax<qint64>(total, 0));
    }
}

} // namespace

// Makes a page again from its description: a summary from its kept HTML, the others by reading
// their rows once more. The result matches the first run only as long as those rows are unchanged.
QString ReportPages::DrawPage(const Plan &plan, const QSqlDatabase &db, const Page &page, QPagedPaintDevice *device,
                              QPainter *painter)
{
    QString html;
    if (!page.html.isEmpty()) {
        html = page.html;
    } else if (ReportCatalogue::IsLabels(plan.entry)) {
        QSqlQuery q = plan.rows.RunPage(db, page.firstRow, page.rowCount);
        QList<ReportCatalogue::Record> labels;
        while (q.next())
            labels << ReportCatalogue::Row(q, plan.phones);
        html = labelDocument(cut(plan.layout, QStringLiteral("page")), plan.heading, labels);
    } else {
        ReportCatalogue::Record heading = plan.heading;
        heading.values.insert(QStringLiteral("Total"), QString::number(page.total));
        const ListParts parts(plan, heading);
        // The larger of the two numbers is read: documentRows where the page was cut from a longer
        // document, rowCount where the document was emitted whole.
        QSqlQuery q = plan.rows.RunPage(db, page.firstRow, qMax(page.rowCount, page.documentRows));
        std::deque<QString> rows;
        while (q.next())
            rows.push_back(rowHtml(parts.body, q, plan.phones));
        html = parts.document(page.opening, page.closing, rows, rows.size());
    }
    Layout l;
    const auto doc = document(html, device, l);
    // Without a painter the call only returns the HTML. The page index is limited to the
    // document's last page, in case the document comes out shorter this time.
    if (painter)
        drawPage(painter, *doc, l, qMin(page.documentPage, doc->pageCount() - 1), page.number);
    return html;
}

void ReportPages::LayOut(QTextDocument &doc, QPagedPaintDevice *device)
{
    layOut(doc, device);
}

// layOut sets only what differs, so drawing one document page after page on the same device does
// not lay it out each time.
void ReportPages::DrawPage(QTextDocument &doc, QPagedPaintDevice *device, QPainter *painter, int documentPage, int number)
{
    drawPage(painter, doc, layOut(doc, device), documentPage, number);
}

// Draws in units of 1200 dpi, the resolution MeasuringDevice sets, so a page laid out there fits
// without conversion. A sheet of 10200 by 13200 units at a width of 850 is scaled by 1/12 and
// becomes 1100 pixels high.
QImage ReportPages::PageImage(const QPageLayout &layout, int width, const Draw &draw)
{
    const QRect full = layout.fullRectPixels(1200);
    const QRect paint = layout.paintRectPixels(1200);
    const qreal scale = qreal(width) / full.width();
    QImage image(width, qRound(full.height() * scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The scale is set first, so the move to the printable area is given in 1200 dpi units like
    // everything the callback draws.
    painter.scale(scale, scale);
    painter.translate(paint.topLeft());
    draw(&painter);
    return image;
}

// The page setup of a newly made QPrinter, with margins added if it has none at all.
QPageLayout ReportPages::DefaultLayout()
{
    QPrinter printer(QPrinter::HighResolution);
    AddPrintMargins(&printer);
    QPageLayout layout = printer.pageLayout();
    return layout;
}

namespace {

// A PDF writer whose output goes nowhere: nothing paints on it, layouts only read its page
// size and resolution.
class Measuring : public QPdfWriter
{
public:
    // The base class is initialised before the member, so sink.get() is read while the parameter
    // still owns the buffer; the move follows.
    explicit Measuring(std::unique_ptr<QBuffer> sink) : QPdfWriter(sink.get()), m_sink(std::move(sink)) {}

private:
    std::unique_ptr<QBuffer> m_sink;
};

} // namespace

// The resolution decides the device's width and height, and with them where pages break. PdfMaker
// uses the same 1200, so both lay a report out on equal units.
std::unique_ptr<QPagedPaintDevice> ReportPages::MeasuringDevice(const QPageLayout &layout)
{
    auto device = std::make_unique<Measuring>(std::make_unique<QBuffer>());
    device->setResolution(1200);
    device->setPageLayout(layout);
    return device;
}

// Returns a function and not a writer, since a job makes its device on the thread that paints on
// it. Everything is captured by value because the call may come after this function's arguments
// are gone.
std::function<std::unique_ptr<QPagedPaintDevice>()> ReportPages::PdfMaker(const QString &path, const QString &title,
                                                                         const QPageLayout &layout)
{
    return [path, title, layout]() -> std::unique_ptr<QPagedPaintDevice> {
        auto writer = std::make_unique<QPdfWriter>(path);
        writer->setResolution(1200);
        writer->setPageLayout(layout);
        writer->setTitle(title);
        writer->setCreator(QStringLiteral("Tarnwick"));
        return writer;
    };
}

// Margins are set only when all four are zero; a device with even one margin keeps what it has.
void ReportPages::AddPrintMargins(QPagedPaintDevice *device)
{
    const QMarginsF m = device->pageLayout().margins(QPageLayout::Millimeter);
    if (m.left() == 0. && m.right() == 0. && m.top() == 0. && m.bottom() == 0.)
        device->setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
}

// ---------------------------------------------------------------------------------------

namespace {

// The job's own connection, closed and forgotten on every way out.
class OwnConnection
{
public:
    OwnConnection(const QString &file)
    {
        // Qt knows connections by name, and adding one under a name in use would replace it. The
        // atomic counter gives jobs running at the same time different names, from report-1
        // upward.
        static std::atomic_int next{0};
        m_name = QStringLiteral("report-%1").arg(++next);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        // The program or the mail engine may be writing meanwhile.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
        // An empty name is refused before opening, because SQLite would accept it and open a
        // temporary, empty database.
        if (file.isEmpty() || !db.open())
            throw TwError(TwErr::Fail, kReportSource,
                          QStringLiteral("The database cannot be opened for the report: %1").arg(db.lastError().text()));
    }
    ~OwnConnection()
    {
        {
            // The inner block ends the life of this handle before removeDatabase, which warns
            // about a connection still in use while a handle to it exists.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // The false keeps this from opening the connection again; it only looks up the one made by the
    // constructor.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

} // namespace

// Lays the report out for viewing without painting it on a device. The database file is read here,
// on the caller's thread, so the worker has only members to work from.
ReportJob::ReportJob(ReportPages::Plan plan, QPageLayout layout, Notify notify, int firstPageWidth)
    : m_plan(std::move(plan)), m_notify(std::move(notify)), m_databaseFile(LeadFolderPages::DatabaseFile()),
      m_layout(layout), m_firstPageWidth(firstPageWidth)
{
    // A QThread: text layout and the PDF writer use timers, which need Qt's own threads.
    m_thread.reset(QThread::create([this, layout] {
        run([layout]() -> std::unique_ptr<QPagedPaintDevice> { return ReportPages::MeasuringDevice(layout); });
    }));
    // The thread starts last, when the members that run reads have been set.
    m_thread->start();
}

// Prints on a thread of its own. The device is made inside run, so a failure to make it is
// reported like an error of the report.
ReportJob::ReportJob(ReportPages::Plan plan, DeviceMaker makeDevice, Notify notify)
    : m_plan(std::move(plan)), m_notify(std::move(notify)), m_databaseFile(LeadFolderPages::DatabaseFile()),
      m_prints(true)
{
    m_thread.reset(QThread::create([this, makeDevice] { run(makeDevice); }));
    m_thread->start();
}

// Starts nothing: the caller follows with Print, which does the work on the calling thread.
ReportJob::ReportJob(ReportPages::Plan plan, Notify notify)
    : m_plan(std::move(plan)), m_notify(std::move(notify)), m_databaseFile(LeadFolderPages::DatabaseFile()),
      m_prints(true)
{
}

ReportJob::~ReportJob()
{
    // The worker uses this object's members, so it has to end before they go. The flag is seen
    // between pages, so the wait can last as long as the step in progress.
    m_cancel = true;
    if (m_thread)
        m_thread->wait();
}

// Returns when the report is done, stopped or failed; the outcome is then read with Wait or the
// other queries. The stop function is asked once before the start and again after every page.
void ReportJob::Print(const DeviceMaker &makeDevice, std::function<bool()> stop, ReportPages::Progress progress)
{
    m_stop = std::move(stop);
    m_progress = std::move(progress);
    if (m_stop && m_stop())
        m_cancel = true;
    run(makeDevice);
}

void ReportJob::Cancel()
{
    m_cancel = true;
}

// The one body behind all three ways of starting. It lets no TwError or standard exception out:
// the outcome is stored in the members, where Wait and Error find it.
void ReportJob::run(DeviceMaker makeDevice)
{
    bool complete = false;
    std::optional<TwError> error;
    try {
        // A QSqlDatabase may be used only on the thread that made it, so the connection is opened
        // here. Declared first, it is destroyed last, after the painter and the device.
        OwnConnection connection(m_databaseFile);
        std::unique_ptr<QPagedPaintDevice> device = makeDevice();
        QPainter painter;
        // A viewing job leaves the painter idle, and the run below gets a null pointer in its
        // place.
        if (m_prints && !painter.begin(device.get()))
            throw TwError(TwErr::Fail, kReportSource, QStringLiteral("The report cannot be printed there."));
        complete = ReportPages::Run(
            m_plan, connection.db(), device.get(), m_prints ? &painter : nullptr,
            [this](const ReportPages::Page &page) {
                {
                    // The lock covers only the push. The callbacks below run without it, since
                    // they may ask the job for its page count, and a std::mutex cannot be locked
                    // twice by one thread.
                    std::lock_guard<std::mutex> hold(m_lock);
                    m_pages.push_back(page);
                }
                // The answer goes into the same flag that Cancel sets, so the run stops before the
                // next page.
                if (m_stop && m_stop())
                    m_cancel = true;
                m_changed.notify_all();
                if (m_notify)
                    m_notify();
            },
            [this](int pages, qint64 rows, qint64 total) {
                {
                    std::lock_guard<std::mutex> hold(m_lock);
                    m_rowsDone = rows;
                    m_rowsTotal = total;
                }
                if (m_progress)
                    m_progress(pages, rows, total);
            },
            &m_cancel,
            m_firstPageWidth <= 0 ? ReportPages::FirstPage()
                                  : [this](const ReportPages::Draw &draw, const QString &html) {
                                        // The picture is drawn before the lock is taken, so
                                        // readers are not held up by the painting. Image and HTML
                                        // are then stored under one lock and belong together.
                                        QImage image = ReportPages::PageImage(m_layout, m_firstPageWidth, draw);
                                        std::lock_guard<std::mutex> hold(m_lock);
                                        m_firstImage = std::move(image);
                                        m_firstHtml = html;
                                    });
        // Also reached after a cancel, so the output is closed with the pages made so far. Ending
        // may fail where drawing did not, hence the check.
        if (m_prints && !painter.end())
            throw TwError(TwErr::Fail, kReportSource, QStringLiteral("The report could not be written to its end."));
        // Only a QPrinter has a state to ask; for a PDF writer or a measuring device the cast
        // gives null and the test is skipped.
        if (auto *printer = dynamic_cast<QPrinter *>(device.get()); printer && printer->printerState() == QPrinter::Error)
            throw TwError(TwErr::Fail, kReportSource, QStringLiteral("The printer did not take the report."));
    } catch (const TwError &e) {
        error = e;
    } catch (const std::exception &e) {
        error = TwError(TwErr::Fail, kReportSource, QString::fromLocal8Bit(e.what()));
    }
    {
        // The three results are set under one lock, so a waiter that sees the end also sees how it
        // came. Cancelled means neither complete nor failed.
        std::lock_guard<std::mutex> hold(m_lock);
        m_finished = true;
        m_cancelled = !complete && !error;
        m_error = std::move(error);
    }
    m_changed.notify_all();
    if (m_notify)
        m_notify();
}

// Returns as well when the job ends without a page, for example after a cancel, so a page is not
// certain afterwards. An error is thrown only if no page was made; a later one is left for Wait or
// Error.
void ReportJob::WaitForFirstPage()
{
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait(hold, [this] { return m_finished || !m_pages.empty(); });
    if (m_pages.empty() && m_error)
        throw *m_error;
}

// Gives false for a cancelled job and throws a stored error, even when pages were made before it.
// The error stays stored, so a second call throws again.
bool ReportJob::Wait()
{
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait(hold, [this] { return m_finished; });
    if (m_error)
        throw *m_error;
    return !m_cancelled;
}

bool ReportJob::Finished() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_finished;
}

std::optional<TwError> ReportJob::Error() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_error;
}

bool ReportJob::Cancelled() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_cancelled;
}

// Grows while the job runs; it is the final number only once Finished is true.
int ReportJob::PageCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return int(m_pages.size());
}

// Returns a copy made under the lock, because the worker may move the stored pages when it adds
// one. An index outside the list, -1 included, gives a default Page.
ReportPages::Page ReportJob::PageAt(int index) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return index >= 0 && size_t(index) < m_pages.size() ? m_pages[size_t(index)] : ReportPages::Page();
}

qint64 ReportJob::RowsDone() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_rowsDone;
}

// Stays 0 while the total is unknown, and for summaries and labels to the end, so a progress
// display cannot divide by it unchecked.
qint64 ReportJob::RowsTotal() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_rowsTotal;
}

// Null until the first page has been drawn, and for a job given no picture width. It is stored
// before page 1 is added, so it is there once WaitForFirstPage has returned with a page.
QImage ReportJob::FirstPageImage() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_firstImage;
}

QString ReportJob::FirstPageHtml() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_firstHtml;
}
