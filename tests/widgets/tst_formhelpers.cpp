// The helpers the windows share: the error text, list selection, the focus and validation
// tracker and the wizard panel manager.

#include "comboselect.h"
#include "controlscollection.h"
#include "modstatic.h"
#include "panelmgr.h"
#include "testsupport.h"
#include "twerror.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// A window with three text boxes, a label and a frame, the focus log of its tracker, and
// an optional refusal of the first box's validation.
struct TrackedWindow
{
    // Members are destroyed in reverse order of declaration, so the tracker goes before the window
    // and the text boxes the window owns.
    QWidget window;
    QLineEdit *a, *b, *c;
    ControlsCollection tracker;
    QStringList log;
    // The Validate handler reads this at each call, so a test can switch refusal on after
    // construction.
    bool refuse = false;

    // The flag goes straight to the tracker and selects the order of its focus signals: false
    // reports the new control before the old one, true the old one first.
    explicit TrackedWindow(bool reverse)
    {
        auto *lay = new QVBoxLayout(&window);
        lay->addWidget(new QLabel(QStringLiteral("label")));
        a = new QLineEdit;
        a->setObjectName(QStringLiteral("a"));
        b = new QLineEdit;
        b->setObjectName(QStringLiteral("b"));
        c = new QLineEdit;
        c->setObjectName(QStringLiteral("c"));
        // With this policy the box counts for the tracker only if it goes by focusability, not by
        // the tab order.
        c->setFocusPolicy(Qt::ClickFocus);   // no tab stop, still tracked
        lay->addWidget(a);
        lay->addWidget(new QFrame);
        lay->addWidget(b);
        lay->addWidget(c);
        // Init is given only the window, so the boxes must already be its children. The layout
        // sits on the window and reparents each widget as it is added.
        tracker.Init(&window, reverse);
        // The cancel argument is a reference, so the value written here goes back to the tracker
        // as the answer. Only the first box is ever refused; leaving either of the others passes.
        QObject::connect(&tracker, &ControlsCollection::Validate, [this](QWidget *w, bool &cancel) {
            log << QStringLiteral("Validate ") + w->objectName();
            cancel = refuse && w == a;
        });
        QObject::connect(&tracker, &ControlsCollection::LostFocus,
                         [this](QWidget *w) { log << QStringLiteral("Lost ") + w->objectName(); });
        QObject::connect(&tracker, &ControlsCollection::GotFocus,
                         [this](QWidget *w) { log << QStringLiteral("Got ") + w->objectName(); });
        // The handlers are connected before the window is shown, so focus given during activation
        // is logged too. Qt moves the application's focus only within an active window, hence the
        // wait.
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};
} // namespace

class TestFormHelpers : public QObject
{
    Q_OBJECT
private slots:
    void errorText_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        // The cast makes the streamed value match the int column; Qt Test checks the type of each
        // value against its column.
        QTest::newRow("record") << int(TwErr::SaveDelete) << "Save"
                                << "The following error number occurred: -2147219990\r\nIn routine: Save\r\nBad";
        // An empty source keeps its line, with the trailing space after the colon, so the text has
        // three lines either way.
        QTest::newRow("no source") << 5 << ""
                                   << "The following error number occurred: 5\r\nIn routine: \r\nBad";
    }

    void errorText()
    {
        QFETCH(int, number);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QCOMPARE(FormatErrorText(TwError(number, source, QStringLiteral("Bad"))), expected);
    }

    void comboSelection()
    {
        QComboBox combo;
        combo.addItem(QStringLiteral("Ann"), 7);
        combo.addItem(QStringLiteral("Bob"), 9);
        combo.addItem(QStringLiteral("ann"), 9);
        combo.setCurrentIndex(0);
        SelectComboByItemData(&combo, 9);
        QCOMPARE(combo.currentIndex(), 1);   // the first of two carrying the value
        // No item carries 0 or 42, and a miss must leave the selection at 1 instead of clearing it
        // to -1.
        SelectComboByItemData(&combo, 0);
        SelectComboByItemData(&combo, 42);
        QCOMPARE(combo.currentIndex(), 1);
        // Text is matched by case: "ann" picks index 2 and passes over "Ann" at 0. "ANN" and a
        // null string match nothing and leave 2 selected.
        SelectComboByText(&combo, QStringLiteral("ann"));
        QCOMPARE(combo.currentIndex(), 2);
        SelectComboByText(&combo, QStringLiteral("ANN"));
        SelectComboByText(&combo, QString());
        QCOMPARE(combo.currentIndex(), 2);
    }

    void trackerTakesFocusableControlsOnly()
    {
        TrackedWindow w(false);
        QCOMPARE(w.tracker.Count(), 3);
    }

    void trackerEventOrder_data()
    {
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<QStringList>("expected");
        // In both modes validation of the old control comes first; only the order of "Got b" and
        // "Lost a" differs. The first entry has no validation because no control was left.
        QTest::newRow("got first") << false
                                   << QStringList{"Got a", "Validate a", "Got b", "Lost a"};
        QTest::newRow("lost first") << true
                                    << QStringList{"Got a", "Validate a", "Lost a", "Got b"};
    }

    void trackerEventOrder()
    {
        QFETCH(bool, reverse);
        QFETCH(QStringList, expected);
        TrackedWindow w(reverse);
        w.a->setFocus();
        w.a->setFocus();   // already current: nothing
        w.b->setFocus();
        QCOMPARE(w.log, expected);
        QCOMPARE(w.tracker.CurrentControl(), w.b);
    }

    void trackerRefusedValidationKeepsFocus()
    {
        TrackedWindow w(true);
        w.a->setFocus();
        w.refuse = true;
        // Dropping "Got a" leaves only what the refused move logs.
        w.log.clear();
        // The refused move yields neither "Lost a" nor "Got c". Qt's own focus and the tracker's
        // record are checked separately, since both must be back on the first box.
        w.c->setFocus();
        QCOMPARE(w.log, QStringList{"Validate a"});
        QCOMPARE(QApplication::focusWidget(), w.a);
        QCOMPARE(w.tracker.CurrentControl(), w.a);
    }

    void trackerWithoutValidation()
    {
        TrackedWindow w(true);
        w.a->setFocus();
        // The property is set on the box receiving focus, not on the one being left. It suppresses
        // validation of the first box altogether, so the refusal set below has no effect.
        w.b->setProperty("causesValidation", false);
        w.refuse = true;
        w.log.clear();
        w.b->setFocus();
        QCOMPARE(w.log, (QStringList{"Lost a", "Got b"}));
        // After Destroy a real focus change must emit nothing, even though the handlers are still
        // connected.
        w.tracker.Destroy();
        w.log.clear();
        w.c->setFocus();
        QVERIFY(w.log.isEmpty());
    }

    void wizard_data()
    {
        QTest::addColumn<bool>("finishOnAll");
        QTest::newRow("finish on last") << false;
        QTest::newRow("finish on all") << true;
    }

    void wizard()
    {
        QFETCH(bool, finishOnAll);
        QWidget window;
        QList<QFrame *> panels;
        for (int i = 0; i < 4; ++i) {
            auto *p = new QFrame(&window);
            // Every panel gets its own rectangle, the fourth (25, 10, 103, 50), so a shared
            // geometry later can only come from the manager.
            p->setGeometry(10 + i * 5, 10, 100 + i, 50);
            panels << p;
        }
        // These are stack objects with a parent, so they must be declared after the window: they
        // are then destroyed first and detach themselves before it deletes its children.
        QPushButton cancel(&window), finish(&window), next(&window), prev(&window);
        PanelMgr mgr;
        for (QFrame *p : panels)
            mgr.AddPanel(p);
        mgr.setCancelButton(&cancel);
        mgr.setFinishButton(&finish);
        mgr.setNextButton(&next);
        mgr.setPrevButton(&prev);
        mgr.setFinishEnabledOnAllPanels(finishOnAll);
        panels[0]->move(0, 0);   // later changes of the first panel are not passed on
        mgr.StartWizard();
        // isVisible() is true only when the parent is shown too, so this must precede the
        // visibility checks.
        window.show();
        // The fourth panel has the first one's rectangle from before the move to (0, 0).
        QCOMPARE(panels[3]->geometry(), QRect(10, 10, 100, 50));
        // Panel numbers start at 1, so number 1 is panels[0].
        QCOMPARE(mgr.CurrentPanelNbr(), 1);
        QVERIFY(panels[0]->isVisible() && !panels[1]->isVisible() && !panels[3]->isVisible());
        QVERIFY(cancel.isEnabled() && next.isEnabled() && !prev.isEnabled());
        QCOMPARE(finish.isEnabled(), finishOnAll);

        bool refuse = true;
        QList<int> after;
        connect(&mgr, &PanelMgr::BeforeNext, [&](int, bool &c) { c = refuse; });
        connect(&mgr, &PanelMgr::AfterNext, [&](int n) { after << n; });
        // Steps back are logged as negative numbers, so one list shows both direction and target.
        connect(&mgr, &PanelMgr::AfterPrev, [&](int n) { after << -n; });
        // A refused step changes nothing: same panel, no AfterNext, and the back button stays
        // disabled.
        next.click();
        QCOMPARE(mgr.CurrentPanelNbr(), 1);
        QVERIFY(after.isEmpty() && !prev.isEnabled());

        refuse = false;
        next.click();
        next.click();
        next.click();
        // Each signal carries the number of the panel arrived at, so going from 1 to 4 logs 2, 3,
        // 4.
        QCOMPARE(after, (QList<int>{2, 3, 4}));
        QVERIFY(panels[3]->isVisible() && !panels[2]->isVisible());
        // On the last panel finish is enabled in both data rows; stepping back returns it to the
        // finishOnAll setting.
        QVERIFY(finish.isEnabled() && !next.isEnabled() && prev.isEnabled());

        prev.click();
        QCOMPARE(finish.isEnabled(), finishOnAll);
        QVERIFY(next.isEnabled());
        prev.click();
        prev.click();
        // mid(3) skips the three forward entries.
        QCOMPARE(after.mid(3), (QList<int>{-3, -2, -1}));
        QVERIFY(!prev.isEnabled() && panels[0]->isVisible());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// the definition.
TW_TEST_MAIN_GUI(TestFormHelpers)
#include "tst_formhelpers.moc"
