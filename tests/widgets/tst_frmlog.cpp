// The mail log viewer: the engine's rows newest first with their Event, the Clear question
// (No keeps the log and the window, Yes empties the log and closes), Close and Esc.

#include "engineconnection.h"
#include "enginelog.h"
#include "frmlog.h"
#include "messageservice.h"
#include "testsupport.h"
#include "windowsupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {
// Reads one grid column from top to bottom, so a test can compare cell values and row order in one
// go. Every cell in the column needs an item: item() returns null for a cell that was never set,
// and text() would then be called on a null pointer.
QStringList column(QTableWidget *grid, int col)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->item(r, col)->text();
    return out;
}
} // namespace

// Each test gets a database of its own and a recorder in place of real message boxes, so a
// question is answered at once and can be inspected in m_boxes afterwards. The tests drive the
// window through its object names (SGGrid1, cmdClear, cmdClose); renaming a widget makes
// findChild() return null here.
class TestFrmLog : public QObject
{
    Q_OBJECT
    QList<MessageRequest> m_boxes;
    // Handed over by address in init(), so a test can choose the reply after the recorder is
    // installed. init() does not reset it, so a test that depends on the reply sets it first.
    QMessageBox::StandardButton m_answer = QMessageBox::No;

private slots:
    void init()
    {
        // Closed before the server string changes, so that no connection to the previous test's
        // database is carried into this one.
        EngineConnection::CloseConnection();
        EngineConnection::SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + TestSupport::FreshDatabase());
        m_boxes.clear();
        TestSupport::RecordBoxes(m_boxes, &m_answer);
    }

    void cleanup()
    {
        // Takes away the recorder that init() installed, so no later box is recorded through this
        // test's members.
        MessageService::SetResponder({});
        EngineConnection::CloseConnection();
    }

    void layout()
    {
        frmLog dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Log File Details"));
        auto *grid = dlg.findChild<QTableWidget *>(QStringLiteral("SGGrid1"));
        QCOMPARE(grid->columnCount(), 4);
        QStringList captions;
        for (int c = 0; c < 4; ++c)
            captions << grid->horizontalHeaderItem(c)->text();
        // The first column has an empty caption. The extra parentheses keep the commas inside the
        // braces from being read as further macro arguments.
        QCOMPARE(captions, (QStringList{QString(), "Event", "Date", "Activity"}));
        QCOMPARE(grid->rowCount(), 0);
        QCOMPARE(dlg.findChild<QPushButton *>(QStringLiteral("cmdClear"))->text(), QStringLiteral("Clear"));
        QCOMPARE(dlg.findChild<QPushButton *>(QStringLiteral("cmdClose"))->text(), QStringLiteral("&Close"));
    }

    void clear_data()
    {
        // The button travels as an int and is cast back in clear(); "left" is the number of log
        // rows expected after the click.
        QTest::addColumn<int>("answer");
        QTest::addColumn<qint64>("left");
        QTest::addColumn<bool>("open");
        QTest::newRow("No keeps the log") << int(QMessageBox::No) << qint64(3) << true;
        QTest::newRow("Yes empties it and closes") << int(QMessageBox::Yes) << qint64(0) << false;
    }

    void clear()
    {
        QFETCH(int, answer);
        QFETCH(qint64, left);
        QFETCH(bool, open);
        // The flag picks the Event text: true gives "Error", false gives "Status". The error is
        // logged first, so newest first puts it in the last row. The rows must exist before the
        // window is built, since the constructor reads the log.
        Engine::LogMail(QStringLiteral("Error in FindLeads function: could not connect"), true);
        Engine::LogMail(QStringLiteral("Found 0 leads"), false);
        Engine::LogMail(QStringLiteral("CleanandMove: 0 staged leads"), false);

        frmLog dlg;
        dlg.show();
        auto *grid = dlg.findChild<QTableWidget *>(QStringLiteral("SGGrid1"));
        QCOMPARE(column(grid, 1), (QStringList{"Status", "Status", "Error"}));
        QCOMPARE(column(grid, 3), (QStringList{"CleanandMove: 0 staged leads", "Found 0 leads",
                                               "Error in FindLeads function: could not connect"}));
        // The date depends on when the test runs, so it is only checked for being there.
        QVERIFY(!grid->item(0, 2)->text().isEmpty());

        // Set before the click, because click() runs the handler to its end and the question is
        // answered inside it.
        m_answer = QMessageBox::StandardButton(answer);
        dlg.findChild<QPushButton *>(QStringLiteral("cmdClear"))->click();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Confirmation"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("Are you sure you wish to Clear the Email Log?"));
        QCOMPARE(m_boxes[0].icon, QMessageBox::Information);
        QCOMPARE(m_boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(TestSupport::Scalar(QStringLiteral("SELECT COUNT(*) FROM maillog")), left);
        QCOMPARE(dlg.isVisible(), open);
        // The open window's grid keeps its 3 rows even after Yes, so it says nothing about the
        // stored log; a second window is built to read the log again.
        QCOMPARE(grid->rowCount(), 3);

        frmLog again;
        QCOMPARE(again.findChild<QTableWidget *>(QStringLiteral("SGGrid1"))->rowCount(), int(left));
    }

    void closeAndEscLeaveTheLog_data()
    {
        QTest::addColumn<bool>("esc");
        QTest::newRow("Close") << false;
        QTest::newRow("Esc in the grid") << true;
    }

    void closeAndEscLeaveTheLog()
    {
        QFETCH(bool, esc);
        Engine::LogMail(QStringLiteral("Found 1 leads"), false);
        frmLog dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *grid = dlg.findChild<QTableWidget *>(QStringLiteral("SGGrid1"));
        if (esc) {
            dlg.activateWindow();
            grid->setFocus();
            // The key goes to the grid and not to the window, which shows that the grid lets Esc
            // through to the dialog while it has the focus.
            QTest::keyClick(grid, Qt::Key_Escape);
        } else {
            dlg.findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
        }
        QVERIFY(!dlg.isVisible());
        // Neither way out asks a question, and the one logged row is still in the table.
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(TestSupport::Scalar(QStringLiteral("SELECT COUNT(*) FROM maillog")), 1);
    }

    // An unreadable log is reported with its description; the window still opens.
    void unreadableLog()
    {
        // Dropped after init() has prepared the database and before the window is built, so the
        // constructor's read fails; the box is there without show() being called.
        TestSupport::Exec(QStringLiteral("DROP TABLE maillog"));
        frmLog dlg;
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Tarnwick"));
        QCOMPARE(m_boxes[0].icon, QMessageBox::Critical);
        QVERIFY(!m_boxes[0].text.isEmpty());
    }
};

TW_TEST_MAIN_GUI(TestFrmLog)
#include "tst_frmlog.moc"
