// The prospect e-mail: templates appended in the order chosen, Send queues one message
// with its note on the lead in one transaction, and the refusals that queue nothing.

#include "frmemail.h"
#include "generalinfos.h"
#include "messageservice.h"
#include "dialogfixture.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using TestSupport::Scalar;
using TestSupport::Text;

// Drives the e-mail dialog through its named controls, then reads the database and the recorded
// message boxes to see what Send did. init() gives each test a new database, so row counts can be
// compared with exact numbers. A test that expects a queued message first calls settingsRow(),
// since Send refuses without settings; fill() then sets the lead, recipient and text, and a click
// on cmdSend carries them into OutboundEmailQueue and LeadNotes.
class TestFrmEmail : public QObject
{
    Q_OBJECT
    DialogFixture m_fixture;
    // References, not copies, so they show what Reset() puts in the fixture before each test.
    // m_fixture must stay declared above them, as members are initialised in declaration order.
    QList<MessageRequest> &m_boxes = m_fixture.boxes;
    const qint64 &m_leadId = m_fixture.leadId;

    template <class T> static T *control(QWidget &w, const char *name) { return DialogFixture::Control<T>(w, name); }

    // Only the SMTP server varies. An empty server still stores a row, which is how refusals()
    // keeps a missing server apart from missing settings.
    static void settingsRow(const QString &smtpServer)
    {
        Generalinfos infos;
        infos.Create(QStringLiteral("Acme"), QStringLiteral("Ann"), QStringLiteral("ann@acme.test"), QStringLiteral("Lee"),
                     smtpServer, 0, true, QString(), QString(), QString(), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"),
                     2, 0, QString(), QString(), QString(), false, QString(), QString(), true);
    }

    // The blanks around the subject are needed: "  Your enquiry " has to reach the queue as "Your
    // enquiry".
    void fill(frmEmail &dlg, const QString &recipient, const QString &body)
    {
        dlg.setLeadID(m_leadId);
        dlg.setLeadFullName(QStringLiteral("Mary Ann Van Dyke"));
        dlg.setLeadEmail(recipient);
        control<QLineEdit>(dlg, "txtSubject")->setText(QStringLiteral("  Your enquiry "));
        control<QPlainTextEdit>(dlg, "txtMemo")->setPlainText(body);
    }

private slots:
    // Qt Test calls init() before each data row too, so a settings row or trigger made by one case
    // does not reach the next.
    void init()
    {
        m_fixture.Reset();
    }

    // The window is a white sheet around its fields, also opened over another window.
    void whiteSheet()
    {
        // Declared first so that dlg is destroyed before its parent; a QWidget deletes the
        // children it still has, and dlg lives on the stack.
        QWidget opener;
        frmEmail dlg(&opener);
        dlg.show();
        QCOMPARE(dlg.palette().color(QPalette::Window), QColor(Qt::white));
        // The palette only names the colour; the pixels show what was painted, just inside the top
        // left and bottom left corners.
        const QImage shot = dlg.grab().toImage();
        QCOMPARE(QColor(shot.pixel(2, 2)), QColor(Qt::white));
        QCOMPARE(QColor(shot.pixel(2, shot.height() - 3)), QColor(Qt::white));
    }

    void templatesAreAppendedInOrder()
    {
        // The two templates a new database holds.
        frmEmail dlg;
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Email Prospect"));
        auto *list = control<QComboBox>(dlg, "cboTemplate");
        QCOMPARE(list->count(), 2);
        // With nothing selected, the first Down picks entry 0 and the second entry 1. If the list
        // started at 0, the first template would be skipped.
        QCOMPARE(list->currentIndex(), -1);
        control<QPlainTextEdit>(dlg, "txtMemo")->setPlainText(QStringLiteral("Dear Mary Ann,\n"));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        // Each template goes to the end of the text with no separator, hence "shortly.I tried".
        QCOMPARE(control<QPlainTextEdit>(dlg, "txtMemo")->toPlainText(),
                 QStringLiteral("Dear Mary Ann,\nThank you for your inquiry. A member of our sales team will contact "
                                "you shortly.I tried to reach you by phone today. Please let me know when it suits "
                                "you to talk."));
    }

    void sendQueuesTheMessageAndItsNote()
    {
        settingsRow(QStringLiteral("smtp.acme.test"));
        frmEmail dlg;
        // The outer blanks and the last line break tell the two stored forms apart: the queue
        // keeps the body as typed, the note gets it trimmed.
        fill(dlg, QStringLiteral("mary@example.com"), QStringLiteral("  Hello Mary Ann,\nsee you soon.\n"));
        QCOMPARE(control<QLabel>(dlg, "lblSendto")->text(), QStringLiteral("mary@example.com"));
        dlg.show();
        control<QPushButton>(dlg, "cmdSend")->click();
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(!dlg.isVisible());
        QVERIFY(dlg.Queued());
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM OutboundEmailQueue")), 1);
        QCOMPARE(Text(QStringLiteral("SELECT body FROM OutboundEmailQueue")), QStringLiteral("  Hello Mary Ann,\nsee you soon.\n"));
        QCOMPARE(Text(QStringLiteral("SELECT subject FROM OutboundEmailQueue")), QStringLiteral("Your enquiry"));
        QCOMPARE(Text(QStringLiteral("SELECT sendto FROM OutboundEmailQueue")), QStringLiteral("mary@example.com"));
        QCOMPARE(Scalar(QStringLiteral("SELECT inprogress FROM OutboundEmailQueue")), 0);
        QCOMPARE(Scalar(QStringLiteral("SELECT notetype FROM LeadNotes WHERE leadid = ?"), {m_leadId}), -1);
        QCOMPARE(Text(QStringLiteral("SELECT notes FROM LeadNotes WHERE leadid = ?"), {m_leadId}),
                 QStringLiteral("Email sent to mary@example.comMessage: Hello Mary Ann,\nsee you soon."));
    }

    void withoutALeadNoNote()
    {
        settingsRow(QStringLiteral("smtp.acme.test"));
        frmEmail dlg;
        fill(dlg, QStringLiteral("mary@example.com"), QStringLiteral("Hello"));
        // Must follow fill(), which sets the real lead. With id 0 the message is still queued, but
        // there is no lead to hang a note on.
        dlg.setLeadID(0);
        control<QPushButton>(dlg, "cmdSend")->click();
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM OutboundEmailQueue")), 1);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadNotes")), 0);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("smtp");        // "none" for no settings row
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("staysOpen");
        // Each row breaks one condition and keeps the others valid, so the box can only come from
        // that condition.
        QTest::newRow("empty body") << "smtp.acme.test" << "mary@example.com" << "" << "No message found"
                                    << "Please enter a message in the body of the Email" << true;
        // The recipient is one blank, not an empty string, so a check for emptiness alone would
        // let it through.
        QTest::newRow("no recipient") << "smtp.acme.test" << " " << "Hello" << "No email address for lead found"
                                      << "Please enter an email address in the lead info screen before sending email"
                                      << true;
        QTest::newRow("no settings") << "none" << "mary@example.com" << "Hello"
                                     << "User has not entered data in Settings screen"
                                     << "No User Settings are found in database" << false;
        QTest::newRow("no SMTP server") << "" << "mary@example.com" << "Hello" << "Invalid Email Setup"
                                        << "You must setup your Email SMTP Server on the Settings screen before sending email"
                                        << false;
    }

    void refusals()
    {
        QFETCH(QString, smtp);
        QFETCH(QString, recipient);
        QFETCH(QString, body);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, staysOpen);
        if (smtp != QLatin1String("none"))
            settingsRow(smtp);
        frmEmail dlg;
        fill(dlg, recipient, body);
        dlg.show();
        control<QPushButton>(dlg, "cmdSend")->click();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, title);
        QCOMPARE(m_boxes[0].text, text);
        QCOMPARE(m_boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(dlg.isVisible(), staysOpen);
        QVERIFY(!dlg.Queued());
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM OutboundEmailQueue")), 0);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM LeadNotes")), 0);
    }

    void aFailedNoteQueuesNothing()
    {
        settingsRow(QStringLiteral("smtp.acme.test"));
        // RAISE(ABORT) undoes only the failing insert and leaves the transaction open. A message
        // queued before the note therefore disappears only if the dialog rolls the whole
        // transaction back.
        TestSupport::Exec(QStringLiteral("CREATE TRIGGER refuse_notes BEFORE INSERT ON LeadNotes "
                                         "BEGIN SELECT RAISE(ABORT, 'notes refused'); END"));
        frmEmail dlg;
        fill(dlg, QStringLiteral("mary@example.com"), QStringLiteral("Hello"));
        dlg.show();
        control<QPushButton>(dlg, "cmdSend")->click();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Error in Tarnwick"));
        QVERIFY(dlg.isVisible());
        QCOMPARE(control<QPlainTextEdit>(dlg, "txtMemo")->toPlainText(), QStringLiteral("Hello"));
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM OutboundEmailQueue")), 0);
    }

    void cancelQueuesNothing()
    {
        settingsRow(QStringLiteral("smtp.acme.test"));
        frmEmail dlg;
        fill(dlg, QStringLiteral("mary@example.com"), QStringLiteral("Hello"));
        dlg.show();
        // Settings, recipient and body are all complete, so Send would have succeeded; the empty
        // queue is due to Esc alone.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM OutboundEmailQueue")), 0);
    }
};

TW_TEST_MAIN_GUI(TestFrmEmail)
#include "tst_frmemail.moc"
