// The Text File Import wizard as a user drives it: the moves between panels, the file
// panel's checks, matching and Finish, and a stored map whose file is gone.

#include "frmimporttext.h"
#include "jobrunner.h"
#include "leadfixture.h"
#include "messageservice.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace LeadFixture;

namespace {
struct Box
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// A box as "icon|title|text", the icon by its first letter (Critical, Information, None).
QString Shown(const Box &b)
{
    const char *icon = b.icon == QMessageBox::Critical ? "C" : b.icon == QMessageBox::Information ? "I" : "N";
    return QStringLiteral("%1|%2|%3").arg(QLatin1String(icon), b.title, b.text);
}
} // namespace

class TestFrmImportText : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QList<Box> m_boxes;
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;
    std::function<void()> m_onQuestion;   // runs while the cancel question is open
    int m_open = 0;
    QStringList m_nested;

    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }

    template <class W>
    static W *Child(QWidget &w, const char *name)
    {
        W *child = w.findChild<W *>(QString::fromLatin1(name));
        if (!child)
            qFatal("no control %s", name);
        return child;
    }

    static void Click(QWidget &w, const char *button) { Child<QPushButton>(w, button)->click(); }

    // Finish hands the import to the job runner; the wizard reports when the job ended.
    static void FinishAndWait(QWidget &w)
    {
        Click(w, "cmdFinish");
        JobRunner::Instance().WaitForStop();
    }

    static void Match(QWidget &w, int row, const QString &heading)
    {
        auto *combo = qobject_cast<QComboBox *>(Child<QTableWidget>(w, "SGGrid1")->cellWidget(row, 0));
        QVERIFY(combo);
        combo->setCurrentText(heading);
    }

    // Panel 3 with a new map, the file read and the fields filled.
    void ToFilePanel(frmImportText &w, const QString &path, bool move = true)
    {
        if (move) {
            Click(w, "cmdNext");
            Click(w, "cmdNext");
        }
        w.OpenTextFile(path);
        Child<QLineEdit>(w, "txtDesc")->setText(QStringLiteral("Trade show"));
        Child<QComboBox>(w, "cboCamp")->setCurrentText(QStringLiteral("-Unknown-"));
    }

private slots:
    void initTestCase()
    {
        MessageService::SetResponder([this](const MessageRequest &r) {
            m_boxes << Box{r.title, r.text, r.icon};
            // A box opened while another is still open.
            if (m_open > 0)
                m_nested << r.text;
            ++m_open;
            if (m_onQuestion && r.text == QLatin1String("Are you sure you wish to cancel?"))
                m_onQuestion();
            --m_open;
            return m_answer;
        });
    }

    void init()
    {
        TestSupport::FreshDatabase();
        setSettings(QStringLiteral("00112233445566778899AABBCCDDEEFF"), 0, QStringLiteral("me@example.org"));
        m_boxes.clear();
        m_nested.clear();
        m_answer = QMessageBox::Yes;
        MessageService::SetFileResponder({});
    }

    QStringList TakeBoxes()
    {
        QStringList shown;
        for (const Box &b : m_boxes)
            shown << Shown(b);
        m_boxes.clear();
        return shown;
    }

    static QStringList StoredPairs()
    {
        return TestSupport::Rows(GetConnection(),
                                 QStringLiteral("SELECT importmapcolumnid, sourcecolname, destcolname FROM ImportMapColumns "
                                                "ORDER BY importmapcolumnid"));
    }

    void filePanelChecks_data()
    {
        QTest::addColumn<bool>("description");
        QTest::addColumn<bool>("campaign");
        QTest::addColumn<bool>("file");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("panelAfter");
        QTest::newRow("all given") << true << true << true << QStringList{} << 4;
        QTest::newRow("no description") << false << true << true << QStringList{"Description Required"} << 3;
        QTest::newRow("nothing given")
            << false << false << false
            << QStringList{"Description Required", "Description Required", "Description Required", "Can NOT Import"} << 3;
    }

    void filePanelChecks()
    {
        QFETCH(bool, description);
        QFETCH(bool, campaign);
        QFETCH(bool, file);
        QFETCH(QStringList, titles);
        QFETCH(int, panelAfter);
        frmImportText w;
        Click(w, "cmdNext");
        Click(w, "cmdNext");
        if (file)
            w.OpenTextFile(WriteFile("f.csv", "a,b\n1,2\n"));
        if (description)
            Child<QLineEdit>(w, "txtDesc")->setText(QStringLiteral("x"));
        if (campaign)
            Child<QComboBox>(w, "cboCamp")->setCurrentIndex(0);
        Click(w, "cmdNext");
        QStringList shown;
        for (const Box &b : m_boxes)
            shown << b.title;
        QCOMPARE(shown, titles);
        QCOMPARE(Child<QWidget>(w, "fraMap")->isVisibleTo(&w), panelAfter == 4);
    }

    void importAndKeepTheMap()
    {
        const QString path = WriteFile("show.txt", "first\tlast\tcity\nann\tLEE\tleeds\nbo\tkim\tyork\n");
        frmImportText w;
        ToFilePanel(w, path);
        // The tab file picked its delimiter.
        QCOMPARE(Child<QComboBox>(w, "cboDelimiter")->currentText(), QStringLiteral("Tab"));
        QCOMPARE(Child<QTableWidget>(w, "SGGrid2")->columnCount(), 3);
        Click(w, "cmdNext");
        QVERIFY(Child<QWidget>(w, "fraMap")->isVisibleTo(&w));

        // Without a last name nothing is imported.
        Match(w, 0, QStringLiteral("first"));
        Click(w, "cmdFinish");
        QCOMPARE(m_boxes.last().text, QStringLiteral("All Leads must have at least a First and Last Name"));
        QVERIFY(Child<QPushButton>(w, "cmdFinish")->isEnabled());

        Match(w, 1, QStringLiteral("last"));
        Match(w, 4, QStringLiteral("city"));
        m_boxes.clear();
        m_answer = QMessageBox::No;   // no assignment
        FinishAndWait(w);
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes.at(0).title, QStringLiteral("Assign and Send"));
        QCOMPARE(m_boxes.at(1).text, QStringLiteral("Leads Imported Successfully"));
        // The job's last progress reached the wizard before its end.
        QCOMPARE(Child<QLabel>(w, "lblProg")->text(), QStringLiteral("Imported"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(count("SELECT COUNT(*) FROM Lead WHERE reserved2 = 'Text Import' AND city IN ('Leeds', 'York')"), 2);

        // The map comes back with its pairs on the next run, on a file with other columns.
        const QString moved = WriteFile("next.csv", "city,last,first\nhull,ray,cy\n");
        exec("UPDATE ImportMap SET Lasttextfilename = ?", {moved});
        frmImportText again;
        auto *list = Child<QListWidget>(again, "lstMaps");
        QCOMPARE(list->count(), 2);
        list->setCurrentRow(1);
        Click(again, "cmdNext");
        Click(again, "cmdNext");
        QCOMPARE(Child<QLineEdit>(again, "txtDesc")->text(), QStringLiteral("Trade show"));
        auto *grid = Child<QTableWidget>(again, "SGGrid1");
        QCOMPARE(qobject_cast<QComboBox *>(grid->cellWidget(1, 0))->currentText(), QStringLiteral("last"));
        QCOMPARE(qobject_cast<QComboBox *>(grid->cellWidget(4, 0))->currentText(), QStringLiteral("city"));
    }

    // The file panel's checks by the shape of the file, for a new map and a stored one: what
    // reaching the panel and leaving it show, where the wizard stands, and what Finish
    // stores. A stored map keeps its column rows as they were whenever no file was read.
    void fileChecks_data()
    {
        QTest::addColumn<QByteArray>("file");        // empty: the file is gone
        QTest::addColumn<bool>("storedMap");
        QTest::addColumn<QStringList>("onReaching");
        QTest::addColumn<QStringList>("onLeaving");
        QTest::addColumn<bool>("goesOn");
        const QString note = QStringLiteral("N|No File Found|Please note: \r\nAlthough the listed file was not found "
                                            "your Mappings will be stored");
        QTest::newRow("headings only, new map")
            << QByteArray("First,Last,Town\r\n") << false << QStringList{}
            << QStringList{"C|Can NOT Import|No file found"} << false;
        QTest::newRow("headings only, stored map")
            << QByteArray("First,Last,Town\r\n") << true << QStringList{} << QStringList{note} << true;
        QTest::newRow("repeated heading, stored map")
            << QByteArray("First,Last,FIRST\r\na,b,c\r\n") << true
            << QStringList{"I|Tarnwick|The heading \"FIRST\" appears twice in the file"} << QStringList{note} << true;
        QTest::newRow("file gone, stored map")
            << QByteArray() << true << QStringList{"C|Tarnwick|The file was not found"} << QStringList{note} << true;
    }

    void fileChecks()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, storedMap);
        QFETCH(QStringList, onReaching);
        QFETCH(QStringList, onLeaving);
        QFETCH(bool, goesOn);
        const QString path = file.isEmpty() ? m_dir.filePath("gone.csv") : WriteFile("checked.csv", file);
        if (storedMap) {
            exec("INSERT INTO ImportMap (mapname, searchon, searchfortext, lasttextfilename, maptype, leadcode) "
                 "VALUES ('Old list', 'COMMA', ?, ?, 3, '-Unknown-')",
                 {m_dir.path() + "/;", path});
            const qint64 mapId = count("SELECT MAX(mapid) FROM ImportMap");
            // "Shoe size" has no row in the matching table.
            exec("INSERT INTO ImportMapColumns (importmapid, sourcecolname, destcolname) VALUES (?, 'First', 'fname'), "
                 "(?, 'Last', 'lname'), (?, 'Town', 'city'), (?, 'Shoe', 'Shoe size')",
                 {mapId, mapId, mapId, mapId});
        }
        const QStringList pairsBefore = StoredPairs();
        frmImportText wizard;
        if (storedMap)
            Child<QListWidget>(wizard, "lstMaps")->setCurrentRow(1);
        Click(wizard, "cmdNext");
        Click(wizard, "cmdNext");
        if (!storedMap)
            ToFilePanel(wizard, path, false);
        QCOMPARE(TakeBoxes(), onReaching);
        QVERIFY(Child<QWidget>(wizard, "fraDirectory")->isVisibleTo(&wizard));

        Click(wizard, "cmdNext");
        QCOMPARE(TakeBoxes(), onLeaving);
        QCOMPARE(Child<QWidget>(wizard, "fraMap")->isVisibleTo(&wizard), goesOn);
        if (!goesOn)
            return;
        // Nothing to import: the map is saved, no lead is written and no success is told.
        FinishAndWait(wizard);
        QCOMPARE(TakeBoxes(), QStringList{});
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        QCOMPARE(count("SELECT COUNT(*) FROM Lead"), 0);
        // Unchanged pairs keep their rows and ids, the unlisted pair included.
        QCOMPARE(StoredPairs(), pairsBefore);
    }

    // The file dialog offers text files, comma files and every file, in that order; a chosen
    // file whose heading repeats is told with the reason, and nothing is read.
    void chooseAFile()
    {
        const QString dup = WriteFile("dup.csv", "Name,city,NAME\r\n1,2,3\r\n");
        QStringList filters;
        MessageService::SetFileResponder([&](const QString &, const QString &filter) {
            filters = filter.split(QStringLiteral(";;"));
            return dup;
        });
        frmImportText w;
        Click(w, "cmdNext");
        Click(w, "cmdNext");
        Click(w, "cmdGetFile");
        QCOMPARE(filters, (QStringList{"(*.txt)", "(*.csv)", "(*.*)"}));
        QCOMPARE(TakeBoxes(), QStringList{"I|Tarnwick|The heading \"NAME\" appears twice in the file"});
        QCOMPARE(Child<QTableWidget>(w, "SGGrid2")->rowCount(), 0);
    }

    // Cancel while the import runs: the question holds the import at its next step (nothing
    // more is written while it is open); Yes stops it with nothing stored, No lets it run to
    // its end. An import that finished before the answer is told so, with what it stored;
    // no box opens on top of the question, and the wizard closes only after it.
    void cancelHoldsTheImport_data()
    {
        QTest::addColumn<bool>("titleBar");
        QTest::addColumn<bool>("tooLate");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("end");
        const QString stopped = QStringLiteral("I|Tarnwick|The import was stopped. No lead was imported.");
        const QString done = QStringLiteral("I|Tarnwick Text Import Function|Leads Imported Successfully");
        const QString late = QStringLiteral("I|Tarnwick Text Import Function|The import had already finished, so it "
                                            "could not be cancelled: 500 lead(s) were imported and stay stored.");
        QTest::newRow("Cancel, yes") << false << false << true << stopped;
        QTest::newRow("title bar close, yes") << true << false << true << stopped;
        QTest::newRow("Cancel, no") << false << false << false << done;
        QTest::newRow("finished before the answer, yes") << false << true << true << late;
        QTest::newRow("finished before the answer, no") << false << true << false << done;
    }

    void cancelHoldsTheImport()
    {
        QFETCH(bool, titleBar);
        QFETCH(bool, tooLate);
        QFETCH(bool, yes);
        QFETCH(QString, end);
        QByteArray file("first,last\n");
        for (int i = 0; i < 500; ++i)
            file += "ann,lee" + QByteArray::number(i) + "\n";
        frmImportText w;
        w.show();
        ToFilePanel(w, WriteFile("many.csv", file));
        Click(w, "cmdNext");
        Match(w, 0, QStringLiteral("first"));
        Match(w, 1, QStringLiteral("last"));
        m_answer = QMessageBox::No;   // no assignment
        JobRunner &runner = JobRunner::Instance();
        QSignalSpy progressed(&runner, &JobRunner::Progressed);
        Click(w, "cmdFinish");
        QCOMPARE(runner.Running(), std::optional(JobRunner::Job::TextImport));
        if (tooLate) {
            // The import's work is done; only its end has not reached the window yet. The
            // job waits for the window to show its start: that alone is let through (the
            // job posts nothing else while it waits), then the work runs to its end.
            for (int i = 0; i < 10000 && progressed.isEmpty(); ++i) {
                QCoreApplication::sendPostedEvents(&runner, QEvent::MetaCall);
                if (progressed.isEmpty())
                    QThread::msleep(1);
            }
            QVERIFY(!progressed.isEmpty());
            // Committed is finished: the work returns right after its commit, and nothing
            // after it looks at a stop. The window's events stay unprocessed meanwhile.
            for (int i = 0; i < 10000 && count("SELECT COUNT(*) FROM Lead") < 500; ++i)
                QThread::msleep(1);
            QCOMPARE(count("SELECT COUNT(*) FROM Lead"), qint64(500));
        }
        bool held = false;
        qint64 leadsWhileAsked = -1;
        m_onQuestion = [&] {
            // The question is open: the window's events run, as under a real box.
            if (tooLate) {
                QVERIFY(QTest::qWaitFor([&] { return !runner.IsRunning(); }, 10000));
            } else {
                held = QTest::qWaitFor([&] { return runner.IsWaitingInHold(); }, 10000);
                leadsWhileAsked = count("SELECT COUNT(*) FROM Lead");
            }
            QVERIFY(w.isVisible());
        };
        m_answer = yes ? QMessageBox::Yes : QMessageBox::No;
        if (titleBar)
            w.close();
        else
            Click(w, "cmdCancel");
        m_onQuestion = {};
        runner.WaitForStop();
        if (!tooLate) {
            QVERIFY(held);
            QCOMPARE(leadsWhileAsked, 0);
        }
        QCOMPARE(m_nested, QStringList());
        QCOMPARE(TakeBoxes(), (QStringList{"I|Assign and Send|If you have Lead Assignmnents set, would you like "
                                           "to send these leads to sales reps?",
                                           "I|Confirmation|Are you sure you wish to cancel?", end}));
        const bool stored = !yes || tooLate;
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(stored ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(count("SELECT COUNT(*) FROM Lead"), stored ? 500 : 0);
        QCOMPARE(count("SELECT COUNT(*) FROM ImportMap"), stored ? 1 : 0);
    }

    // One job at a time: while another job runs, Finish says so and nothing is imported.
    void finishWhileAnotherJobRuns()
    {
        const QString path = WriteFile("two.csv", "first,last\nann,lee\n");
        frmImportText w;
        ToFilePanel(w, path);
        Click(w, "cmdNext");
        Match(w, 0, QStringLiteral("first"));
        Match(w, 1, QStringLiteral("last"));
        m_answer = QMessageBox::No;
        QSemaphore go;
        QVERIFY(JobRunner::Instance().Start(JobRunner::Job::Receive, [&go](JobContext &) { go.acquire(); }));
        Click(w, "cmdFinish");
        go.release();
        JobRunner::Instance().WaitForStop();
        QCOMPARE(m_boxes.last().text, QStringLiteral("Please wait until the work that runs now is done, then try again."));
        QVERIFY(Child<QPushButton>(w, "cmdFinish")->isEnabled());
        QCOMPARE(count("SELECT COUNT(*) FROM Lead"), 0);
        FinishAndWait(w);
        QCOMPARE(m_boxes.last().text, QStringLiteral("Leads Imported Successfully"));
        QCOMPARE(count("SELECT COUNT(*) FROM Lead"), 1);
    }

    void cancelAsksFirst()
    {
        frmImportText w;
        w.show();
        m_answer = QMessageBox::No;
        Click(w, "cmdCancel");
        QVERIFY(w.isVisible());
        QCOMPARE(m_boxes.last().text, QStringLiteral("Are you sure you wish to cancel?"));
        m_answer = QMessageBox::Yes;
        Click(w, "cmdCancel");
        QVERIFY(!w.isVisible());
    }
};

TW_TEST_MAIN_GUI(TestFrmImportText)
#include "tst_frmimporttext.moc"
