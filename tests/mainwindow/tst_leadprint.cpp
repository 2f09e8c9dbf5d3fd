// The lead print made a lead at a time: the same pages as the leads laid out as one
// document, numbered on across the leads; a stop after a lead ends the print there; the
// print runs as a job of the runner, reading on the runner's own connection.

#include "currentuser.h"
#include "jobrunner.h"
#include "leadprint.h"
#include "reportcatalogue.h"
#include "rep.h"
#include "reportpages.h"
#include "reporttemplate.h"
#include "roles.h"
#include "testsupport.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

// A PDF writer that counts its pages.
class CountingWriter : public QPdfWriter
{
public:
    explicit CountingWriter(const QString &path) : QPdfWriter(path)
    {
        setResolution(1200);
        setPageLayout(ReportPages::DefaultLayout());
    }
    bool newPage() override
    {
        ++m_pages;
        return QPdfWriter::newPage();
    }
    int pages() const { return m_pages; }

private:
    int m_pages = 1;
};

// Leads 1..count of one rep; the lead `longLead` has enough custom values for two pages.
QList<qint64> seed(int count, int longLead = 0)
{
    TestSupport::Exec(QStringLiteral("INSERT INTO Rep (repid, firstname, lastname) VALUES (2, 'Ann', 'Reed')"));
    TestSupport::Exec(QStringLiteral("INSERT INTO LeadCustomColumns (leadcustomid, columnname, leadtypeid) VALUES (1, 'Note', 0)"));
    QList<qint64> ids;
    for (int i = 1; i <= count; ++i) {
        TestSupport::Exec(QStringLiteral("INSERT INTO Lead (leadid, lname, fname, datein, repid) VALUES (?, ?, 'F', "
                                         "'2024-03-01 10:00:00', 2)"),
                          {i, QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0'))});
        for (int v = 0; v < (i == longLead ? 90 : 2); ++v)
            TestSupport::Exec(QStringLiteral("INSERT INTO customdata (customdata, leadcustomid, leadid) VALUES (?, 1, ?)"),
                              {QStringLiteral("value %1").arg(v), i});
        ids << i;
    }
    return ids;
}

// The pages of the leads laid out as one document, as the whole print once was.
int wholePages(const QList<qint64> &ids)
{
    QStringList list;
    for (qint64 id : ids)
        list << QString::number(id);
    QTextDocument doc;
    doc.setHtml(ReportCatalogue::BuildLeads(list.join(QLatin1Char(','))));
    const auto device = ReportPages::MeasuringDevice(ReportPages::DefaultLayout());
    ReportPages::LayOut(doc, device.get());
    return doc.pageCount();
}

} // namespace

class TestLeadPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ReportTemplate::SetFolder(QStringLiteral(TW_REPORTS_DIR)); }

    void init()
    {
        TestSupport::FreshDatabase();
        CurrentUser().setRole(RoleAdministrator);
        CurrentUser().setRepID(2);
    }

    void samePagesAsOneDocument_data()
    {
        QTest::addColumn<int>("leads");
        QTest::addColumn<int>("longLead");
        QTest::newRow("one lead") << 1 << 0;
        QTest::newRow("three leads") << 3 << 0;
        QTest::newRow("a lead of two pages between others") << 3 << 2;
    }

    void samePagesAsOneDocument()
    {
        QFETCH(int, leads);
        QFETCH(int, longLead);
        const QList<qint64> ids = seed(leads, longLead);
        QTemporaryDir dir;
        CountingWriter writer(dir.filePath(QStringLiteral("lead.pdf")));
        QList<int> steps;
        {
            QPainter painter(&writer);
            QVERIFY(LeadPrint::PrintPages(ids, ReportCatalogue::CurrentPhoneFormats(), &writer, painter,
                                          [&steps](int done, int total) {
                                              steps << done << total;
                                              return true;
                                          }));
        }
        QCOMPARE(writer.pages(), wholePages(ids));
        QVERIFY(longLead ? writer.pages() > leads : writer.pages() == leads);
        QCOMPARE(steps.size(), leads * 2);
        QCOMPARE(steps.last(), leads);
    }

    void stopAfterALeadEndsThePrint()
    {
        const QList<qint64> ids = seed(4);
        QTemporaryDir dir;
        CountingWriter writer(dir.filePath(QStringLiteral("lead.pdf")));
        QPainter painter(&writer);
        QVERIFY(!LeadPrint::PrintPages(ids, ReportCatalogue::CurrentPhoneFormats(), &writer, painter,
                                       [](int done, int) { return done < 2; }));
        QCOMPARE(writer.pages(), 2);
    }

    // Off the window's thread, as the program prints: the leads are read there too.
    void printsAsAJob()
    {
        const QList<qint64> ids = seed(3);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lead.pdf"));
        int pages = 0;
        const ReportCatalogue::PhoneFormats phones = ReportCatalogue::CurrentPhoneFormats();
        QVERIFY(JobRunner::Instance().Run(JobRunner::Job::Report, [&](JobContext &context) {
            CountingWriter writer(path);
            QPainter painter(&writer);
            LeadPrint::PrintPages(ids, phones, &writer, painter, [&context](int done, int total) {
                context.Progress(done, total);
                return !context.Cancelled();
            });
            pages = writer.pages();
        }));
        QCOMPARE(pages, 3);
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
    }
};

TW_TEST_MAIN_GUI(TestLeadPrint)
#include "tst_leadprint.moc"
