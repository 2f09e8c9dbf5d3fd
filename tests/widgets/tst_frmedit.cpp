// The one-value prompt: an empty answer is refused with its message, blanks are an answer,
// Cancel reports itself, and a pre-filled value is replaced by typing.

#include "frmedit.h"
#include "messageservice.h"
#include "testsupport.h"
#include "windowsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestFrmEdit : public QObject
{
    Q_OBJECT
    QList<MessageRequest> m_boxes;

private slots:
    // Qt Test calls this before every data row as well, so each row starts with no recorded boxes.
    // The recorder fills the member list that the tests read.
    void init()
    {
        m_boxes.clear();
        TestSupport::RecordBoxes(m_boxes);
    }

    void answers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("text") << "North" << true;
        // Two blanks must come back unchanged from Value(), so the answer is not trimmed.
        QTest::newRow("blanks") << "  " << true;
        QTest::newRow("empty") << "" << false;
    }

    void answers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        frmEdit dlg;
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Enter new value for item"));
        dlg.txtEdit()->setText(typed);
        dlg.findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
        // After a refused OK the dialog stays open and already reports itself as cancelled; only
        // an accepted answer clears that.
        QCOMPARE(dlg.IsCancelled(), !accepted);
        QCOMPARE(dlg.isVisible(), !accepted);
        if (accepted) {
            QVERIFY(m_boxes.isEmpty());
            QCOMPARE(dlg.Value(), typed);
        } else {
            QCOMPARE(m_boxes.size(), 1);
            QCOMPARE(m_boxes[0].title, QStringLiteral("No Value Entered"));
            QCOMPARE(m_boxes[0].text, QStringLiteral("Please enter a valid value"));
            QCOMPARE(m_boxes[0].icon, QMessageBox::Critical);
            // IsCancelled() was true before this click, so the visibility check is what shows that
            // Cancel took effect.
            dlg.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
            QVERIFY(dlg.IsCancelled());
            QVERIFY(!dlg.isVisible());
        }
    }

    void escapeDoesNotClose()
    {
        frmEdit dlg;
        dlg.show();
        // A QDialog normally closes on Escape, so this pins down a deliberate difference.
        QTest::keyClick(dlg.txtEdit(), Qt::Key_Escape);
        QVERIFY(dlg.isVisible());
    }

    void prefilledValueIsReplacedByTyping()
    {
        frmEdit dlg;
        dlg.SetValue(QStringLiteral("Old name"));
        dlg.show();
        dlg.activateWindow();
        dlg.txtEdit()->setFocus();
        // The result is "N" and not "Old nameN", which requires the old text to be selected when
        // the key arrives.
        QTest::keyClicks(dlg.txtEdit(), QStringLiteral("N"));
        QCOMPARE(dlg.Value(), QStringLiteral("N"));
        // Return in the text box accepts the value just as the OK button does, without a click.
        QTest::keyClick(dlg.txtEdit(), Qt::Key_Return);
        QVERIFY(!dlg.IsCancelled());
    }
};

TW_TEST_MAIN_GUI(TestFrmEdit)
#include "tst_frmedit.moc"
