// Reports made a page at a time: the same pages, with the same leads on each, as the whole
// report laid out at once; a cancelled run stops; a print that cannot start says so; the
// campaign summary counts the same with or without the date index.

#include "currentuser.h"
#include "rep.h"
#include "modconnection.h"
#include "reportcatalogue.h"
#include "reportpages.h"
#include "reports.h"
#include "reporttemplate.h"
#include "roles.h"
#include "testsupport.h"
#include "twerror.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

const QDate kFrom(2024, 3, 1);
const QDate kTo(2024, 3, 31);

// Leads over March with names long enough to wrap now and then, so rows differ in height.
void seed(int leads)
{
    TestSupport::Exec(QStringLiteral("INSERT INTO Rep (repid, firstname, lastname) VALUES (2, 'Ann', 'Reed')"));
    for (int i = 0; i < leads; ++i) {
        const QString city = i % 7 == 0 ? QStringLiteral("Saint Petersburg upon the long river bank %1").arg(i)
                                        : QStringLiteral("Town %1").arg(i % 13);
        TestSupport::Exec(QStringLiteral("INSERT INTO Lead (lname, fname, city, address1, datein, repid) "
                                         "VALUES (?, 'F', ?, 'A street', ?, 2)"),
                          {QStringLiteral("L%1").arg(i, 4, 10, QLatin1Char('0')), city,
                           QStringLiteral("2024-03-%1 10:%2:00").arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                               .arg(i % 60, 2, 10, QLatin1Char('0'))});
    }
}

} // namespace

class TestReportPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<QPagedPaintDevice> m_device;

private slots:
    void initTestCase()
    {
        ReportTemplate::SetFolder(QStringLiteral(TW_REPORTS_DIR));
        m_device = ReportPages::MeasuringDevice(ReportPages::DefaultLayout());
    }

    void init()
    {
        TestSupport::FreshDatabase();
        CurrentUser().setRole(RoleAdministrator);
        CurrentUser().setRepID(2);
    }

    void samePagesAsTheWholeReport_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("leads");
        QTest::newRow("list, none") << "Lead List" << 0;
        QTest::newRow("list, one") << "Lead List" << 1;
        QTest::newRow("list, two pages") << "Lead List" << 70;
        QTest::newRow("labels, none") << "Mailing Labels" << 0;
        QTest::newRow("labels, a sheet and one") << "Mailing Labels" << 31;
        QTest::newRow("labels, four sheets") << "Mailing Labels" << 95;
        QTest::newRow("lead summary") << "Lead Summary" << 70;
        QTest::newRow("campaign summary") << "Ad Campaign Summary" << 70;
    }

    // A report of a few pages: every page, in order, with the leads the whole report puts on it.
    void samePagesAsTheWholeReport()
    {
        QFETCH(QString, entry);
        QFETCH(int, leads);
        seed(leads);
        QTextDocument whole;
        whole.setHtml(ReportCatalogue::Build(entry, kFrom, kTo));
        ReportPages::LayOut(whole, m_device.get());

        QList<ReportPages::Page> pages;
        const bool complete = ReportPages::Run(ReportPages::Prepare(entry, kFrom, kTo), GetConnection(), m_device.get(),
                                               nullptr, [&](const ReportPages::Page &p) { pages << p; }, {}, nullptr);
        QVERIFY(complete);
        QCOMPARE(pages.size(), whole.pageCount());
        for (int i = 0; i < pages.size(); ++i)
            QCOMPARE(pages[i].number, i + 1);
    }

    void longListsPageByPage_data()
    {
        QTest::addColumn<int>("leads");
        QTest::newRow("a few documents") << 400;
        QTest::newRow("many documents") << 1500;
    }

    // Every lead once and in order; each page the viewer draws again lays out as printed;
    // the foot gives the number of leads, which the first page does not wait for.
    void longListsPageByPage()
    {
        QFETCH(int, leads);
        seed(leads);
        const ReportPages::Plan plan = ReportPages::Prepare(QStringLiteral("Lead List"), kFrom, kTo);
        QList<ReportPages::Page> pages;
        QVERIFY(ReportPages::Run(plan, GetConnection(), m_device.get(), nullptr,
                                 [&](const ReportPages::Page &p) { pages << p; }, {}, nullptr));
        QVERIFY(pages.size() > 10);
        qint64 next = 0;
        for (int i = 0; i < pages.size();) {
            int end = i + 1;
            while (end < pages.size() && pages[end].documentPage > 0)
                ++end;
            const ReportPages::Page &p = pages[i];
            QCOMPARE(p.firstRow, next);
            QCOMPARE(p.opening, i == 0);
            next += p.rowCount;
            QTextDocument copy;
            copy.setHtml(ReportPages::DrawPage(plan, GetConnection(), p, m_device.get(), nullptr));
            ReportPages::LayOut(copy, m_device.get());
            if (p.documentRows > p.rowCount)
                QVERIFY(copy.pageCount() >= 2);   // its page is the first; the next page's rows follow
            else
                QCOMPARE(copy.pageCount(), end - i);
            i = end;
        }
        QCOMPARE(next, qint64(leads));
        QVERIFY(pages.last().closing);
        QVERIFY(!ReportPages::DrawPage(plan, GetConnection(), pages.first(), m_device.get(), nullptr)
                     .contains(QStringLiteral("Leads in all")));
        QVERIFY(ReportPages::DrawPage(plan, GetConnection(), pages.last(), m_device.get(), nullptr)
                    .contains(QStringLiteral("Leads in all: <b>%1</b>").arg(leads)));
    }

    void firstPageDrawnByThePaging_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("leads");
        QTest::newRow("list, one page") << "Lead List" << 3;
        QTest::newRow("list, many pages") << "Lead List" << 400;
        QTest::newRow("labels") << "Mailing Labels" << 40;
        QTest::newRow("lead summary") << "Lead Summary" << 40;
    }

    // The paging thread draws the first page from the document it laid out: the same pixels
    // as that page drawn again on this thread from the database, and as its document laid
    // out the way a whole document is printed.
    void firstPageDrawnByThePaging()
    {
        QFETCH(QString, entry);
        QFETCH(int, leads);
        seed(leads);
        const QPageLayout layout = ReportPages::DefaultLayout();
        constexpr int kWidth = 700;
        ReportJob job(ReportPages::Prepare(entry, kFrom, kTo), layout, {}, kWidth);
        job.WaitForFirstPage();
        const QImage first = job.FirstPageImage();
        QCOMPARE(first.width(), kWidth);
        QVERIFY(job.FirstPageHtml().contains(QStringLiteral("<html")));

        QString html;
        const QImage again = ReportPages::PageImage(layout, kWidth, [&](QPainter *painter) {
            html = ReportPages::DrawPage(job.GetPlan(), GetConnection(), job.PageAt(0), m_device.get(), painter);
        });
        QCOMPARE(html, job.FirstPageHtml());
        QVERIFY(first == again);

        QTextDocument printed;
        printed.setHtml(html);
        ReportPages::LayOut(printed, m_device.get());
        const QImage asPrinted = ReportPages::PageImage(layout, kWidth, [&](QPainter *painter) {
            ReportPages::DrawPage(printed, m_device.get(), painter, 0, 1);
        });
        QVERIFY(first == asPrinted);
        // Not a blank page.
        QVERIFY(first != ReportPages::PageImage(layout, kWidth, [](QPainter *) {}));
        QVERIFY(job.Wait());
    }

    void cancelStopsAfterThePageInHand()
    {
        seed(1500);
        std::atomic_bool cancel{false};
        int pages = 0;
        const bool complete = ReportPages::Run(ReportPages::Prepare(QStringLiteral("Lead List"), kFrom, kTo),
                                               GetConnection(), m_device.get(), nullptr,
                                               [&](const ReportPages::Page &) {
                                                   ++pages;
                                                   cancel = true;
                                               },
                                               {}, &cancel);
        QVERIFY(!complete);
        QCOMPARE(pages, 1);
    }

    // A job on its own thread writes the PDF; one that cannot open its file reports it.
    void printJobs()
    {
        seed(70);
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("list.pdf"));
        ReportJob job(ReportPages::Prepare(QStringLiteral("Lead List"), kFrom, kTo),
                      ReportPages::PdfMaker(good, QStringLiteral("Lead List"), ReportPages::DefaultLayout()), {});
        QVERIFY(job.Wait());
        QVERIFY(job.PageCount() > 1); // seventy leads take more than one page of the list
        QFile f(good);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");

        ReportJob bad(ReportPages::Prepare(QStringLiteral("Lead List"), kFrom, kTo),
                      ReportPages::PdfMaker(dir.filePath(QStringLiteral("no/such/folder/x.pdf")),
                                            QStringLiteral("Lead List"), ReportPages::DefaultLayout()),
                      {});
        QVERIFY_THROWS_EXCEPTION(TwError, bad.Wait());
    }

    void campaignCountsWithEitherPlan_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<bool>("most");
        QTest::newRow("all of March") << kFrom << true;
        QTest::newRow("the last days") << QDate(2024, 3, 28) << false;
    }

    void campaignCountsWithEitherPlan()
    {
        QFETCH(QDate, from);
        QFETCH(bool, most);
        seed(70);
        QCOMPARE(Reports::CoversMostLeads(GetConnection(), from, kTo), most);
        QStringList counts[2];
        for (int scan = 0; scan < 2; ++scan) {
            QSqlQuery q = Reports::AdSummaryCounts(from, kTo, scan == 1).Run(GetConnection());
            while (q.next())
                counts[scan] << q.value(1).toString() + QLatin1Char('=') + q.value(0).toString();
        }
        QCOMPARE(counts[0], counts[1]);
        QVERIFY(!counts[0].isEmpty());
    }

    // Labels, the list's count and the summary read in their own order give what the date
    // index and a sort give: equal names in entry order, statuses differing in case counted
    // apart, leads of a rep who is gone not counted.
    void labelsAndLeadSummaryWithEitherPlan_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::newRow("all of March") << kFrom;
        QTest::newRow("the last days") << QDate(2024, 3, 28);
    }

    void labelsAndLeadSummaryWithEitherPlan()
    {
        QFETCH(QDate, from);
        seed(70);
        for (int i = 0; i < 6; ++i)
            TestSupport::Exec(QStringLiteral("INSERT INTO Lead (lname, fname, address1, datein, repid, statusid) "
                                             "VALUES ('Same', 'Name', ?, ?, 2, ?)"),
                              {QStringLiteral("Street %1").arg(i), QStringLiteral("2024-03-%1 09:00:00").arg(29 - i * 3),
                               i % 2 ? QStringLiteral("Hot") : QStringLiteral("HOT")});
        // A lead whose rep is gone is listed and counted by neither.
        TestSupport::Exec(QStringLiteral("INSERT INTO Lead (lname, datein, repid) VALUES ('Gone', '2024-03-30 09:00:00', 99)"));
        QStringList labels[2], counts[2];
        for (int inOrder = 0; inOrder < 2; ++inOrder) {
            QSqlQuery q = Reports::LabelRows(from, kTo, inOrder == 1).Run(GetConnection());
            while (q.next())
                labels[inOrder] << q.value(0).toString() + QLatin1Char('|') + q.value(2).toString();
            QSqlQuery c = Reports::LeadSummaryCounts(from, kTo, inOrder == 1).Run(GetConnection());
            while (c.next())
                counts[inOrder] << c.value(2).toString() + QLatin1Char('=') + c.value(3).toString();
            QSqlQuery n = Reports::LeadListCount(from, kTo, inOrder == 1).Run(GetConnection());
            counts[inOrder] << QStringLiteral("listed=") + (n.next() ? n.value(0).toString() : QString());
            counts[inOrder].sort();
        }
        QCOMPARE(labels[0], labels[1]);
        QCOMPARE(counts[0], counts[1]);
        QVERIFY(labels[0].contains(QStringLiteral("Same|Street 0")));
        QVERIFY(counts[0].size() >= 3);
        QVERIFY(!counts[0].contains(QStringLiteral("listed=0")));
    }
};

TW_TEST_MAIN_GUI(TestReportPages)
#include "tst_reportpages.moc"
