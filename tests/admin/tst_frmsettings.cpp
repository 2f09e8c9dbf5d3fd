// The profile window: the first save creates the row with the new owner code, a later save
// keeps the assignment limit, the password boxes start empty and an empty box keeps the
// stored password, the required fields are asked for in order, and the Email tab follows
// the chosen mail type.

#include "frmsettings.h"
#include "generalinfos.h"
#include "messageservice.h"
#include "modsharedobject.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {
QLineEdit *box(QWidget &w, const char *name)
{
    return w.findChild<QLineEdit *>(QLatin1String(name));
}
void click(QWidget &w, const char *name)
{
    w.findChild<QAbstractButton *>(QLatin1String(name))->click();
}
std::shared_ptr<Generalinfo> stored()
{
    Generalinfos infos;
    infos.Load(Generalinfos::All);
    return infos.Count() ? infos.Item(1) : nullptr;
}
} // namespace

class TestFrmSettings : public QObject
{
    Q_OBJECT
    QList<MessageRequest> m_boxes;

private slots:
    void init()
    {
        TestSupport::FreshDatabase();
        ReleaseCurrentGeneralinfo();
        m_boxes.clear();
        MessageService::SetResponder([this](const MessageRequest &r) {
            m_boxes << r;
            return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
    }

    void firstSaveCreatesTheRow()
    {
        frmSettings dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("User Settings"));
        const QString code = box(dlg, "txtCode")->text();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(code).hasMatch());
        QCOMPARE(box(dlg, "txtWork")->text(), QStringLiteral("(###) ###-####  Ext. ###"));
        QVERIFY(!dlg.findChild<QPushButton *>(QStringLiteral("cmdTest"))->isEnabled());

        box(dlg, "txtFname")->setText(QStringLiteral("Ann"));
        click(dlg, "cmdOk");
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Invalid Save Record"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("Please enter your last name"));
        QVERIFY(!stored());

        box(dlg, "txtLname")->setText(QStringLiteral("Lee"));
        box(dlg, "txtCompany")->setText(QStringLiteral("Acme"));
        click(dlg, "cmdOk");   // no mail account: asked, answered Yes
        QCOMPARE(m_boxes.last().title, QStringLiteral("Warning: No Email Information"));
        const auto info = stored();
        QVERIFY(info);
        QCOMPARE(info->AccessCode(), code);
        QCOMPARE(info->MailSet(), 0);
        QCOMPARE(info->DefMapiFolder(), QStringLiteral("NA"));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    void laterSaveKeepsLimitAndPasswords()
    {
        Generalinfos infos;
        CurrentGeneralinfo = infos.Create(
            QStringLiteral("Acme"), QStringLiteral("Ann"), QStringLiteral("ann@acme.test"), QStringLiteral("Lee"),
            QStringLiteral("smtp.acme.test"), 1, true, QStringLiteral("pop.acme.test"), QStringLiteral("ann"),
            QStringLiteral("poppw"), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), 2, 5, QStringLiteral("NA"),
            QStringLiteral("w"), QStringLiteral("o"), true, QStringLiteral("ann.smtp"), QStringLiteral("smtppw"), true);

        {
            frmSettings dlg;
            QVERIFY(dlg.findChild<QRadioButton *>(QStringLiteral("optEmail_2"))->isChecked());
            QCOMPARE(box(dlg, "txtEmail")->text(), QStringLiteral("ann@acme.test"));
            QVERIFY(box(dlg, "txtPwd")->text().isEmpty());
            QVERIFY(box(dlg, "txtSMTPPWD")->text().isEmpty());
            QVERIFY(box(dlg, "txtSMTPPWD")->isEnabled());
            box(dlg, "txtCompany")->setText(QStringLiteral("Acme Widgets"));
            click(dlg, "cmdOk");
            QVERIFY(m_boxes.isEmpty());
        }
        auto info = stored();
        QCOMPARE(info->Usercompany(), QStringLiteral("Acme Widgets"));
        QCOMPARE(info->AutoLimit(), 5);
        QCOMPARE(info->AutoAssign(), 1);
        QCOMPARE(info->Password(), QStringLiteral("poppw"));
        QCOMPARE(info->SMTPPWD(), QStringLiteral("smtppw"));

        {
            frmSettings dlg;
            box(dlg, "txtPwd")->setText(QStringLiteral("newpw"));
            click(dlg, "cmdOk");
        }
        info = stored();
        QCOMPARE(info->Password(), QStringLiteral("newpw"));
        QCOMPARE(info->SMTPPWD(), QStringLiteral("smtppw"));
    }

    void emailTabFollowsTheMailType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QString>("serverLabel");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("serverRefusal");
        const QStringList servers = {"txtSMTP", "txtPop", "txtAcct", "txtPwd", "chkAuth", "cmdTest",
                                     "lblInfo_3", "lblInfo_7", "lblInfo_8", "lblInfo_9"};
        QTest::newRow("none") << 0 << QStringList() << "POP3 Server (incoming) :" << "Servers and log-on" << "";
        QTest::newRow("IMAP") << 1 << (QStringList{"txtOLEmail", "cboFolders", "lblOLEmail", "lblFolders"} + servers)
                              << "IMAP Server (incoming) :" << "Servers and log-on (IMAP)"
                              << "Please enter your IMAP Server Address.";
        QTest::newRow("POP3") << 2 << (QStringList{"txtEmail", "lblInfo_2"} + servers) << "POP3 Server (incoming) :"
                              << "Servers and log-on (POP3)" << "Please enter your POP Server Address.";
    }

    // Only the chosen kind's controls take input, and its texts name its protocol, also
    // after switching from another kind.
    void emailTabFollowsTheMailType()
    {
        QFETCH(int, type);
        QFETCH(QStringList, enabled);
        QFETCH(QString, serverLabel);
        QFETCH(QString, group);
        QFETCH(QString, serverRefusal);
        const QStringList controls = {"txtOLEmail", "cboFolders", "lblOLEmail", "lblFolders", "txtEmail", "lblInfo_2",
                                      "txtSMTP", "txtPop", "txtAcct", "txtPwd", "chkAuth", "cmdTest",
                                      "lblInfo_3", "lblInfo_7", "lblInfo_8", "lblInfo_9"};
        frmSettings dlg;
        for (int other : {2, 1, 0}) {
            click(dlg, qPrintable(QStringLiteral("optEmail_%1").arg(other)));
            click(dlg, qPrintable(QStringLiteral("optEmail_%1").arg(type)));
            QCOMPARE(dlg.MailType(), type);
            for (const QString &name : controls) {
                auto *w = dlg.findChild<QWidget *>(name);
                QVERIFY2(w, qPrintable(name));
                QVERIFY2(w->isEnabled() == enabled.contains(name), qPrintable(name));
            }
            QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("lblInfo_7"))->text(), serverLabel);
            QCOMPARE(dlg.findChild<QGroupBox *>(QStringLiteral("fraPOP"))->title(), group);
        }
        if (serverRefusal.isEmpty())
            return;
        // The refusal of a missing incoming server names the protocol too.
        box(dlg, "txtFname")->setText(QStringLiteral("Ann"));
        box(dlg, "txtLname")->setText(QStringLiteral("Lee"));
        box(dlg, "txtCompany")->setText(QStringLiteral("Acme"));
        box(dlg, type == 1 ? "txtOLEmail" : "txtEmail")->setText(QStringLiteral("ann@acme.test"));
        click(dlg, "cmdOk");
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, serverRefusal);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Tarnwick"));
        QVERIFY(!stored());
    }

    void properCaseOnLeaving()
    {
        frmSettings dlg;
        QLineEdit *company = box(dlg, "txtCompany");
        company->setText(QStringLiteral("acme WIDGETS"));
        emit company->editingFinished();
        QCOMPARE(company->text(), QStringLiteral("Acme Widgets"));
    }
};

TW_TEST_MAIN_GUI(TestFrmSettings)
#include "tst_frmsettings.moc"
