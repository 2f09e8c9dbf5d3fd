// The reports pane: its validation messages, the lists a chosen report fills, a run that
// shows the report, saving it as PDF under a suggested name and as a job of the job runner,
// a failed run that keeps the report shown before, and layouts that keep every word whole on the printed width.

#include "currentuser.h"
#include "datebox.h"
#include "generalinfos.h"
#include "jobrunner.h"
#include "messageservice.h"
#include "modconnection.h"
#include "modsharedobject.h"
#include "rep.h"
#include "reportspane.h"
#include "reportcatalogue.h"
#include "reportpages.h"
#include "reporttemplate.h"
#include "roles.h"
#include "testsupport.h"
#include "windowsupport.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTemporaryDir>
#include <QtTest>

// Drives the reports pane through its child widgets, found by object name, and checks what reaches
// the viewer, the disk and the message boxes. Before each test a new database gets one rep and two
// leads at the edges of March 2024, and the boxes a run raises are collected in m_boxes. The usual
// path is SetUpReportList(), a choice in cboRpt, two dates, then Run(), after which ReportHtml()
// holds the result. The last tests go past the widgets to the catalogue, the page plan and the
// text layout. The template folder and the current general info are shared by the whole process,
// so a test that changes them must put them back.
class TestReportsPane : public QObject
{
    Q_OBJECT

    QList<MessageRequest> m_boxes;

    // QtTest runs the tests on one object, so the boxes of the test before are still in the list.
    // It is emptied here so that a size check counts only the boxes of its own test.
    void answerBoxes()
    {
        m_boxes.clear();
        TestSupport::RecordBoxes(m_boxes);
    }

private slots:
    // Set once for the whole run. runSaveAndFailedRun() points the folder elsewhere for a moment
    // and has to set this one again, or the tests after it would find no layouts.
    void initTestCase() { ReportTemplate::SetFolder(QStringLiteral(TW_REPORTS_DIR)); }

    void init()
    {
        TestSupport::FreshDatabase();
        CurrentUser().setRole(RoleAdministrator);
        // The id is given outright because the leads below, and those other tests add, name rep 2
        // directly.
        TestSupport::Exec(QStringLiteral("INSERT INTO Rep (repid, firstname, lastname) VALUES (2, 'Ann', 'Reed')"));
        // The two leads sit on the edges of the month: the first second of 1 March and 23:59:30 on
        // 31 March. A To date compared as midnight of the 31st would lose Late, so a run that
        // shows both proves that the last day counts in full.
        TestSupport::Exec(QStringLiteral("INSERT INTO Lead (lname, fname, datein, repid) VALUES "
                                         "('Early', 'Eve', '2024-03-01 00:00:00', 2), "
                                         "('Late', 'Lou', '2024-03-31 23:59:30', 2)"));
        answerBoxes();
    }
    // The file responder of saveAsPdfRunsAsAJob() holds a reference to a local path, so it must
    // not outlive that test. Clearing both here also covers a test that a failed check ended
    // early.
    void cleanup()
    {
        MessageService::SetResponder({});
        MessageService::SetFileResponder({});
    }

    void choosingAReportFillsTheLists()
    {
        ReportsPane pane;
        pane.SetUpReportList();
        auto *rpt = pane.findChild<QComboBox *>(QStringLiteral("cboRpt"));
        auto *select = pane.findChild<QComboBox *>(QStringLiteral("cboSelect"));
        auto *crit = pane.findChild<QComboBox *>(QStringLiteral("cboCrit"));
        QCOMPARE(rpt->count(), 4);
        // Nothing is chosen in advance, which is why the date boxes are still disabled on the next
        // check; choosing a report is what enables them.
        QCOMPARE(rpt->currentIndex(), -1);
        QVERIFY(!pane.findChild<DateBox *>(QStringLiteral("pvFrom"))->isEnabled());
        rpt->setCurrentText(QStringLiteral("Lead List"));
        QCOMPARE(select->currentText(), QStringLiteral("Date of Input"));
        QCOMPARE(crit->currentText(), QStringLiteral(" - None - "));
        QVERIFY(pane.findChild<DateBox *>(QStringLiteral("pvFrom"))->isEnabled());
        QVERIFY(pane.findChild<DateBox *>(QStringLiteral("pvTo"))->isEnabled());
    }

    // Each row names, by object name, the one control left without a value and the message
    // expected for it.
    void validation_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("message");
        QTest::newRow("report") << "cboRpt" << "Please select a report";
        QTest::newRow("select by") << "cboSelect" << "Please select a Select By value";
        QTest::newRow("criteria") << "cboCrit" << "Please select a Criteria value";
        QTest::newRow("from") << "pvFrom" << "Please select a valid From Date";
        QTest::newRow("to") << "pvTo" << "Please select a valid To Date";
    }

    // Starts from a complete choice and takes one value away, so the message can come only from
    // that value. In the first row no report is chosen at all, and still a single box is expected:
    // the run stops at its first complaint.
    void validation()
    {
        QFETCH(QString, missing);
        QFETCH(QString, message);
        ReportsPane pane;
        pane.SetUpReportList();
        // Choosing a report also supplies the other values. The "to" row relies on this: it clears
        // pvTo alone and expects the complaint about To, so From must already hold a valid date.
        if (missing != QLatin1String("cboRpt"))
            pane.findChild<QComboBox *>(QStringLiteral("cboRpt"))->setCurrentIndex(1);
        // Has to come after the report is chosen, since that choice fills the lists and would
        // overwrite the cleared value.
        if (missing == QLatin1String("cboSelect"))
            pane.findChild<QComboBox *>(missing)->setCurrentIndex(-1);
        else if (missing == QLatin1String("cboCrit"))
            pane.findChild<QComboBox *>(missing)->setCurrentIndex(-1);
        else if (missing.startsWith(QLatin1String("pv")))
            pane.findChild<DateBox *>(missing)->SetValue(QDate());
        // click() runs the connected code before it returns, so the box is already recorded on the
        // next line.
        pane.findChild<QPushButton *>(QStringLiteral("cmdRun"))->click();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Invalid Data"));
        QCOMPARE(m_boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(m_boxes[0].text, message);
        QVERIFY(pane.ReportHtml().isEmpty());
    }

    // An Administrator runs Lead List for March, saves it as PDF; a run whose layout is
    // missing shows the error box and leaves the March report in the viewer.
    void runSaveAndFailedRun()
    {
        ReportsPane pane;
        pane.resize(800, 500);
        pane.SetUpReportList();
        pane.findChild<QComboBox *>(QStringLiteral("cboRpt"))->setCurrentText(QStringLiteral("Lead List"));
        pane.findChild<DateBox *>(QStringLiteral("pvFrom"))->SetValue(QDate(2024, 3, 1));
        pane.findChild<DateBox *>(QStringLiteral("pvTo"))->SetValue(QDate(2024, 3, 31));
        pane.show();
        pane.Run();
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(pane.ReportHtml().contains(QStringLiteral("Early")));
        QVERIFY(pane.ReportHtml().contains(QStringLiteral("Late")));
        // Two leads fit on one page; a second page here would mean a layout that runs over.
        QCOMPARE(pane.PageCount(), 1);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("march.pdf"));
        // Called directly, the save is complete when it returns, so the file can be opened at
        // once. The toolbar action starts the same work and returns earlier; saveAsPdfRunsAsAJob()
        // covers that way.
        QVERIFY(pane.SaveAsPdf(pdf));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");

        // Save as PDF offers the report's name and the day in the documents folder.
        QCOMPARE(QFileInfo(pane.SuggestedPdfPath(QDate(2026, 12, 17))).fileName(),
                 QStringLiteral("Lead List 2026-12-17.pdf"));
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The folder is compared only where the platform's documents folder exists, as a build
        // account may have none.
        if (QFileInfo(documents).isDir())
            QCOMPARE(QFileInfo(pane.SuggestedPdfPath(QDate(2026, 12, 17))).absolutePath(),
                     QFileInfo(documents).absoluteFilePath());

        // Kept before the failing run, to compare the viewer with afterwards.
        const QString shown = pane.ReportHtml();
        QTemporaryDir empty;
        // An empty folder makes every layout missing. Another report is chosen for this run, so a
        // viewer that had changed to it could not pass for the March list.
        ReportTemplate::SetFolder(empty.path());
        pane.findChild<QComboBox *>(QStringLiteral("cboRpt"))->setCurrentText(QStringLiteral("Lead Summary"));
        pane.Run();
        // Put back before the checks, because a failing QCOMPARE returns at once and would leave
        // the empty folder to the tests that follow.
        ReportTemplate::SetFolder(QStringLiteral(TW_REPORTS_DIR));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Error in Tarnwick"));
        QVERIFY(m_boxes[0].text.contains(QStringLiteral("Run Reports")));
        QCOMPARE(pane.ReportHtml(), shown);
    }

    // Save as PDF is a job of the job runner: the status bar hears of it, the pane's print
    // commands and every other job wait for it, a cancelled file is removed, and a finished
    // one is kept.
    void saveAsPdfRunsAsAJob()
    {
        ReportsPane pane;
        pane.SetUpReportList();
        pane.findChild<QComboBox *>(QStringLiteral("cboRpt"))->setCurrentText(QStringLiteral("Lead List"));
        pane.findChild<DateBox *>(QStringLiteral("pvFrom"))->SetValue(QDate(2024, 3, 1));
        pane.findChild<DateBox *>(QStringLiteral("pvTo"))->SetValue(QDate(2024, 3, 31));
        pane.show();
        pane.Run();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("march.pdf"));
        // Answers the question for a file name with pdf, held by reference; the string must live
        // as long as the responder is used.
        MessageService::SetFileResponder([&](const QString &, const QString &) { return pdf; });
        auto *save = pane.findChild<QAction *>(QStringLiteral("actSavePdf"));
        auto *print = pane.findChild<QAction *>(QStringLiteral("actPrint"));
        JobRunner &runner = JobRunner::Instance();
        // The spies are attached before the trigger, since Started is already expected when
        // trigger() returns.
        QSignalSpy started(&runner, &JobRunner::Started);
        QSignalSpy progressed(&runner, &JobRunner::Progressed);

        save->trigger();
        QCOMPARE(started.size(), 1);
        QCOMPARE(started[0][1].toString(), JobRunner::Caption(JobRunner::Job::Report));
        QCOMPARE(runner.Running(), std::optional(JobRunner::Job::Report));
        QVERIFY(!save->isEnabled());
        QVERIFY(!print->isEnabled());
        // Start() answers false while another job runs. The empty body is there only to have
        // something to offer.
        QVERIFY(!runner.Start(JobRunner::Job::Receive, [](JobContext &) {}));
        // The direct call is refused as well while the job runs, and it must not leave a started
        // file behind.
        QVERIFY(!pane.SaveAsPdf(dir.filePath(QStringLiteral("second.pdf"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("second.pdf"))));
        auto *progress = pane.findChild<QProgressDialog *>();
        QVERIFY(progress);
        // The progress dialog's only push button is its cancel button, so this click asks the job
        // to stop.
        progress->findChild<QPushButton *>()->click();
        // The file and the commands may be looked at only after the job has ended; before that the
        // file could still be there.
        runner.WaitForStop();
        QVERIFY(!QFileInfo::exists(pdf));
        QVERIFY(save->isEnabled());
        // A cancel is the user's own wish and raises no error box.
        QVERIFY(m_boxes.isEmpty());

        // The same path is used again, this time to the end, which also shows that the runner is
        // free after a cancelled job.
        save->trigger();
        runner.WaitForStop();
        QVERIFY(!progressed.isEmpty());
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");
        QVERIFY(m_boxes.isEmpty());
    }

    // A report shows a phone number in the settings' format, as the lead window does.
    void phonesInTheSettingsFormat()
    {
        TestSupport::Exec(QStringLiteral("INSERT INTO GeneralInfo (mailset, phwork, phother) "
                                         "VALUES (0, '(###) ###-####', '(###) ###-####')"));
        Generalinfos infos;
        infos.Load(Generalinfos::All);
        CurrentGeneralinfo = infos.Item(1);
        // The settings object is shared by the process. The guard clears it on an early return
        // too, so no later test formats phones by it.
        const auto restore = qScopeGuard([] { CurrentGeneralinfo.reset(); });
        // Stored with dots on purpose. Each # of the format takes the next digit, so 617.555.1234
        // becomes (617) 555-1234, and the stored spelling may not appear anywhere in the report.
        TestSupport::Exec(QStringLiteral("INSERT INTO Lead (lname, hphone, datein, repid) VALUES "
                                         "('Dialled', '617.555.1234', '2024-03-10 09:00:00', 2)"));
        const QString html = ReportCatalogue::Build(QStringLiteral("Lead List"), QDate(2024, 3, 1), QDate(2024, 3, 31));
        QVERIFY(html.contains(QStringLiteral("(617) 555-1234")));
        QVERIFY(!html.contains(QStringLiteral("617.555.1234")));

        // The pages are made on a thread of their own from the plan, which took the formats
        // along: that thread reads no settings of the windows.
        const ReportPages::Plan plan = ReportPages::Prepare(QStringLiteral("Lead List"), QDate(2024, 3, 1),
                                                            QDate(2024, 3, 31));
        // Cleared before the job starts, so the only source left for the phone format is the plan.
        CurrentGeneralinfo.reset();
        ReportJob job(plan, ReportPages::DefaultLayout(), {});
        // PageAt() is asked only after Wait() has reported success, as the pages are made on
        // another thread.
        QVERIFY(job.Wait());
        // The device is owned here and handed on as a bare pointer, so it must stay alive until
        // DrawPage() has returned.
        const auto device = ReportPages::MeasuringDevice(ReportPages::DefaultLayout());
        const QString paged = ReportPages::DrawPage(plan, GetConnection(), job.PageAt(0), device.get(), nullptr);
        QVERIFY(paged.contains(QStringLiteral("(617) 555-1234")));
    }

    // Long names, cities, campaigns and reps on the width a printed page gives the report:
    // a line of a table cell or paragraph ends only where the text has a blank or a hyphen.
    void wordsStayWhole_data()
    {
        QTest::addColumn<QString>("report");
        for (const char *name : {"Ad Campaign Summary", "Lead List", "Mailing Labels", "Lead Summary"})
            QTest::newRow(name) << QString::fromLatin1(name);
        // An empty name stands for the print of chosen leads, which is built by BuildLeads() and
        // not by a report name.
        QTest::newRow("lead print") << QString();
    }
    void wordsStayWhole()
    {
        QFETCH(QString, report);
        TestSupport::Exec(QStringLiteral("INSERT INTO Rep (repid, firstname, lastname) VALUES "
                                         "(3, 'Bartholomew', 'Higginbottom-Featherstonehaugh')"));
        TestSupport::Exec(QStringLiteral("INSERT INTO Status (statusdescription) VALUES ('Appointment Scheduled')"));
        TestSupport::Exec(QStringLiteral("INSERT INTO LeadCampaign (leadcode) VALUES ('www.homebuyerleadsnortheast.com')"));
        for (const char *city : {"Portsmouth", "Philadelphia", "Albuquerque", "Minneapolis"})
            TestSupport::Exec(QStringLiteral("INSERT INTO Lead (lname, fname, city, state, zip, hphone, address1, "
                                             "statusid, leadcode, datein, repid) VALUES ('Featherstonehaugh', "
                                             "'Maximiliana', ?, 'NH', '03801', '(603) 555-0142', "
                                             "'1234 Constitution Avenue', 'Appointment Scheduled', "
                                             "'www.homebuyerleadsnortheast.com', '2024-03-15 10:00:00', 3)"),
                              {QString::fromLatin1(city)});
        // The lead print takes the ids as one text joined by commas, which is what GROUP_CONCAT
        // gives.
        const QString html = report.isEmpty()
            ? ReportCatalogue::BuildLeads(TestSupport::Text(QStringLiteral("SELECT GROUP_CONCAT(leadid) FROM Lead")))
            : ReportCatalogue::Build(report, QDate(2024, 3, 1), QDate(2024, 3, 31));
        QTextDocument document;
        document.setHtml(html);
        // An A4 page less the print margins, at the layout's resolution.
        document.setPageSize(QSizeF(640, 900));
        QVERIFY(document.pageCount() > 0);   // lays the whole document out
        int lines = 0;
        // The walk over the blocks also reaches the paragraphs inside table cells, so cells need
        // no search of their own.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QTextLayout *layout = block.layout();
            const QString text = block.text();
            // The last line of a block is left out because it ends with the text and breaks
            // nothing. A block with one line is skipped altogether.
            for (int i = 0; i + 1 < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                // The end is the index of the next line's first character. If Portsmouth were
                // broken after "Portsmo", the line starts at 0 with length 7, so end is 7, before
                // is "o" and after is "u": neither is a blank, and the check fails.
                const int end = line.textStart() + line.textLength();
                const QChar before = text.at(end - 1);
                // When the line ends with the text there is no next character; a blank takes its
                // place so that at() is not called past the end.
                const QChar after = end < text.size() ? text.at(end) : QChar(u' ');
                // 0x2028 is the line separator Qt stores for a br tag, a break the layout asked
                // for itself.
                QVERIFY2(before.isSpace() || after.isSpace() || before == u'-' || before == QChar(0x2028),
                         qPrintable(QStringLiteral("broken: \"%1|%2\"").arg(text.left(end), text.mid(end))));
            }
            lines += layout->lineCount();
        }
        // Without this, an empty document would pass, as the loop would have nothing to check.
        QVERIFY(lines > 5);
    }
};

// The class is declared in a source file, so its moc output has to be included at the end here for
// Q_OBJECT to link.
TW_TEST_MAIN_GUI(TestReportsPane)
#include "tst_reportspane.moc"
