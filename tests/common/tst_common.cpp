// The shared helpers: keyed collection, GUID text, NonEmpty, error text.

#include "keyedcollection.h"
#include "modstatic.h"
#include "systemhelpers.h"
#include "testsupport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QtTest>

#define QVERIFY_TWERROR(expr, num)                                                      \
    do {                                                                                \
        try {                                                                           \
            expr;                                                                       \
            QFAIL("no error raised");                                                   \
        } catch (const TwError &e) {                                                    \
            QCOMPARE(e.number(), int32_t(num));                                         \
        }                                                                               \
    } while (0)

class TestCommon : public QObject
{
    Q_OBJECT
private slots:
    void collectionKeysAndPositions()
    {
        KeyedCollection<QString> c;
        c.Add(std::make_shared<QString>(QStringLiteral("a")), QStringLiteral("12"));
        c.Add(std::make_shared<QString>(QStringLiteral("b")), QStringLiteral("Key"));
        c.Add(std::make_shared<QString>(QStringLiteral("c")));
        QCOMPARE(c.Count(), 3);
        // Digits as a number are a position, as text a key.
        QCOMPARE(*c.Item(1), QStringLiteral("a"));
        QCOMPARE(*c.Item(QStringLiteral("12")), QStringLiteral("a"));
        QCOMPARE(*c.Item(QStringLiteral("KEY")), QStringLiteral("b"));
        QCOMPARE(*c.Item(3), QStringLiteral("c"));

        // A key differing only in case is a duplicate, and nothing is added.
        QVERIFY_TWERROR(c.Add(std::make_shared<QString>(QStringLiteral("d")), QStringLiteral("kEY")),
                        TwErr::DuplicateKey);
        QCOMPARE(c.Count(), 3);

        QVERIFY_TWERROR(c.Item(4), TwErr::SubscriptOutOfRange);
        QVERIFY_TWERROR(c.Item(0), TwErr::SubscriptOutOfRange);
        QVERIFY_TWERROR(c.Item(QStringLiteral("nope")), TwErr::InvalidCall);

        // Removing keeps later keys reachable at their new positions.
        c.RemoveElement(1);
        QCOMPARE(c.Count(), 2);
        QCOMPARE(*c.Item(QStringLiteral("key")), QStringLiteral("b"));
        QCOMPARE(*c.Item(1), QStringLiteral("b"));
        QVERIFY(!c.Contains(QStringLiteral("12")));
        c.Add(std::make_shared<QString>(QStringLiteral("e")), QStringLiteral("12"));
        QCOMPARE(*c.Item(3), QStringLiteral("e"));

        QStringList order;
        for (const auto &item : c)
            order << *item;
        QCOMPARE(order, QStringList({"b", "c", "e"}));

        c.Clear();
        QCOMPARE(c.Count(), 0);
    }

    // A large collection, thinned from the middle by key and by position: every key left
    // still finds its own element, and positions follow the order of adding.
    void collectionRemovalKeepsIndex()
    {
        KeyedCollection<int> c;
        for (int i = 0; i < 2000; ++i)
            c.Add(std::make_shared<int>(i), i % 3 ? QStringLiteral("Key%1").arg(i) : QString());
        c.RemoveElement(QStringLiteral("kEy1000"));
        c.RemoveElement(1);
        c.RemoveElement(c.Count());
        QCOMPARE(c.Count(), 1997);
        QVERIFY(!c.Contains(QStringLiteral("key1000")));
        for (int i = 1; i < 1999; ++i) {
            if (i % 3 && i != 1000)
                QCOMPARE(*c.Item(QStringLiteral("KEY%1").arg(i)), i);
        }
        QCOMPARE(*c.Item(1), 1);
        QCOMPARE(*c.Item(1000), 1001);
        QCOMPARE(*c.Item(c.Count()), 1998);
        QVERIFY_TWERROR(c.Item(QStringLiteral("key1999")), TwErr::InvalidCall);
    }

    void guidText()
    {
        const QString a = NewGuidString();
        const QString b = NewGuidString();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(a).hasMatch());
        QVERIFY(a != b);
    }

    void nonEmpty_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("empty") << "" << " ";
        QTest::newRow("blank") << " " << " ";
        QTest::newRow("two blanks") << "  " << "  ";
        QTest::newRow("text") << "abc" << "abc";
    }
    void nonEmpty()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(NonEmpty(in), out);
    }

    void properCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("capitals") << "NEW JERSEY" << "New Jersey";
        QTest::newRow("hyphen, apostrophe") << "o'BRIEN-smith" << "O'brien-smith";
        QTest::newRow("line break") << "a\nb  c" << "A\nB  C";
        QTest::newRow("blanks") << "   " << "   ";
        QTest::newRow("tabs and line breaks") << "a\tb\r\nc" << "A\tB\r\nC";
        QTest::newRow("NUL, vertical tab, form feed") << QString::fromUtf16(u"a\u0000b\vc\fd", 7)
                                                      << QString::fromUtf16(u"A\u0000B\vC\fD", 7);
        QTest::newRow("state code") << "DE" << "De";
        QTest::newRow("inner capital") << "mcDONALD" << "Mcdonald";
        QTest::newRow("letters beyond ASCII") << "ÉLODIE ÅSTRÖM" << "Élodie Åström";
    }

    void properCase()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(ProperCase(typed), stored);
    }

    void errorText_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("text");
        QTest::newRow("save") << int(TwErr::SaveDelete) << "Save"
                              << "The following error number occurred: -2147219990\r\nIn routine: Save\r\nboom";
        QTest::newRow("no source") << 5 << ""
                                   << "The following error number occurred: 5\r\nIn routine: \r\nboom";
    }
    void errorText()
    {
        QFETCH(int, number);
        QFETCH(QString, source);
        QFETCH(QString, text);
        QCOMPARE(FormatErrorText(TwError(number, source, QStringLiteral("boom"))), text);
    }
};

TW_TEST_MAIN_CORE(TestCommon)
#include "tst_common.moc"
