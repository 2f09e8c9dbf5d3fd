// The shared helpers: keyed collection, GUID text, NonEmpty, error text, the tidying of
// lead values and the one shown form of a phone number.

#include "keyedcollection.h"
#include "leadvalue.h"
#include "modstatic.h"
#include "phoneformat.h"
#include "systemhelpers.h"
#include "testsupport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QtTest>

// Runs the helpers on fixed inputs and compares what comes back, error numbers included. Qt Test
// calls the private slots in turn; where a slot has a partner ending in _data, the partner fills a
// table first and the slot then runs once per row. The tests share no state, so their order does
// not matter. The macro passes when the expression throws a TwError with the given number; QFAIL
// and QCOMPARE return from the calling slot on failure, so it belongs directly in a void test
// function.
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
        // Three elements cover the cases that matter: a key that looks like a number, a key in
        // mixed case and no key at all.
        KeyedCollection<QString> c;
        c.Add(std::make_shared<QString>(QStringLiteral("a")), QStringLiteral("12"));
        c.Add(std::make_shared<QString>(QStringLiteral("b")), QStringLiteral("Key"));
        // Without a key the element can be reached by position or by iterating, but not by text.
        c.Add(std::make_shared<QString>(QStringLiteral("c")));
        QCOMPARE(c.Count(), 3);
        // Digits as a number are a position, as text a key.
        QCOMPARE(*c.Item(1), QStringLiteral("a"));
        QCOMPARE(*c.Item(QStringLiteral("12")), QStringLiteral("a"));
        // Keys are looked up without regard to case, so "KEY" finds the element added as "Key".
        QCOMPARE(*c.Item(QStringLiteral("KEY")), QStringLiteral("b"));
        QCOMPARE(*c.Item(3), QStringLiteral("c"));

        // A key differing only in case is a duplicate, and nothing is added.
        QVERIFY_TWERROR(c.Add(std::make_shared<QString>(QStringLiteral("d")), QStringLiteral("kEY")),
                        TwErr::DuplicateKey);
        // The refused Add must leave the collection as it was, so the count is checked as well as
        // the error.
        QCOMPARE(c.Count(), 3);

        // Positions run from 1 to Count(). With three elements both 4 and 0 are out of range, and
        // an unknown text key raises a different error from a bad position.
        QVERIFY_TWERROR(c.Item(4), TwErr::SubscriptOutOfRange);
        QVERIFY_TWERROR(c.Item(0), TwErr::SubscriptOutOfRange);
        QVERIFY_TWERROR(c.Item(QStringLiteral("nope")), TwErr::InvalidCall);

        // Removing keeps later keys reachable at their new positions.
        c.RemoveElement(1);
        // "b" moves from position 2 to 1 and "c" from 3 to 2, while the key "Key" must follow its
        // element. An index holding old positions would now return "c" or fail.
        QCOMPARE(c.Count(), 2);
        QCOMPARE(*c.Item(QStringLiteral("key")), QStringLiteral("b"));
        QCOMPARE(*c.Item(1), QStringLiteral("b"));
        QVERIFY(!c.Contains(QStringLiteral("12")));
        // Removing the element freed its key "12", so adding it again is no duplicate. The new
        // element goes to the end, at position 3, not into the gap.
        c.Add(std::make_shared<QString>(QStringLiteral("e")), QStringLiteral("12"));
        QCOMPARE(*c.Item(3), QStringLiteral("e"));

        QStringList order;
        // Iteration yields the shared pointers in position order, hence the dereference.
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
        // Values are 0 to 1999, so value i starts at position i + 1.
        KeyedCollection<int> c;
        // Multiples of 3 are added with an empty key, which has to mean "no key": 667 elements
        // share it, and the second would otherwise be refused as a duplicate.
        for (int i = 0; i < 2000; ++i)
            c.Add(std::make_shared<int>(i), i % 3 ? QStringLiteral("Key%1").arg(i) : QString());
        // 1000 is not a multiple of 3, so it has a key. This takes out value 1000, the next line
        // value 0 at the front, and the last one value 1999 at the end, leaving 1997.
        c.RemoveElement(QStringLiteral("kEy1000"));
        c.RemoveElement(1);
        c.RemoveElement(c.Count());
        QCOMPARE(c.Count(), 1997);
        QVERIFY(!c.Contains(QStringLiteral("key1000")));
        // Skips the values without a key and the removed 1000. The ends, 0 and 1999, lie outside
        // the loop.
        for (int i = 1; i < 1999; ++i) {
            if (i % 3 && i != 1000)
                QCOMPARE(*c.Item(QStringLiteral("KEY%1").arg(i)), i);
        }
        QCOMPARE(*c.Item(1), 1);
        // With 0 gone, values 1 to 999 sit at positions 1 to 999. 1000 is gone too, so position
        // 1000 holds 1001.
        QCOMPARE(*c.Item(1000), 1001);
        QCOMPARE(*c.Item(c.Count()), 1998);
        // Value 1999 was removed by position, and its key has to disappear with it.
        QVERIFY_TWERROR(c.Item(QStringLiteral("key1999")), TwErr::InvalidCall);
    }

    void guidText()
    {
        const QString a = NewGuidString();
        const QString b = NewGuidString();
        // The text is 32 capital hex digits, without braces or hyphens.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(a).hasMatch());
        QVERIFY(a != b);
    }

    void nonEmpty_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // An empty text becomes one blank. Text that already has a character, even a blank, comes
        // back unchanged and is not trimmed.
        QTest::newRow("empty") << "" << " ";
        QTest::newRow("blank") << " " << " ";
        QTest::newRow("two blanks") << "  " << "  ";
        QTest::newRow("text") << "abc" << "abc";
    }
    void nonEmpty()
    {
        // QFETCH finds the column by the variable's name and checks its type, so the names here
        // must match those given to addColumn.
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(NonEmpty(in), out);
    }

    void properCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // The first letter of a word becomes a capital and the rest small, whatever was typed.
        QTest::newRow("capitals") << "NEW JERSEY" << "New Jersey";
        // Neither an apostrophe nor a hyphen starts a new word, so "o'BRIEN-smith" gets a single
        // capital.
        QTest::newRow("hyphen, apostrophe") << "o'BRIEN-smith" << "O'brien-smith";
        QTest::newRow("line break") << "a\nb  c" << "A\nB  C";
        QTest::newRow("blanks") << "   " << "   ";
        // White space other than a blank starts a word too, and the separators themselves are kept
        // as they were, CR LF included.
        QTest::newRow("tabs and line breaks") << "a\tb\r\nc" << "A\tB\r\nC";
        // The length 7 is passed because the text contains a NUL, at which a conversion without a
        // length would stop. The letter after the NUL still gets its capital.
        QTest::newRow("NUL, vertical tab, form feed") << QString::fromUtf16(u"a\u0000b\vc\fd", 7)
                                                      << QString::fromUtf16(u"A\u0000B\vC\fD", 7);
        // ProperCase knows nothing of state codes. Keeping "ME" in capitals is the work of
        // TidyLeadValue, tested below.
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

    // Every way a lead comes in stores its values by this rule: the sender's e-mail, company
    // and country as written, names and places tidied.
    void tidyLeadValue_data()
    {
        // The column name picks the rule and is matched without regard to case: "state" and
        // "State" behave alike.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        // Outer blanks go first, then the value is put in proper case.
        QTest::newRow("name") << "fname" << "  dECLAN " << "Declan";
        QTest::newRow("address") << "Address1" << "12 HARBOUR rd" << "12 Harbour Rd";
        QTest::newRow("city") << "city" << "BAR HARBOR" << "Bar Harbor";
        QTest::newRow("county") << "county" << "hancock" << "Hancock";
        // A two-letter state is stored in capitals, while a state written out, two rows below, is
        // treated like a name.
        QTest::newRow("state code") << "state" << " me " << "ME";
        QTest::newRow("state code in capitals") << "State" << "ME" << "ME";
        QTest::newRow("state written out") << "state" << "NEW HAMPSHIRE" << "New Hampshire";
        // Blanks around the address are dropped, but its capitals stay.
        QTest::newRow("e-mail") << "email" << " Declan.Moore@MooreYachts.example " << "Declan.Moore@MooreYachts.example";
        // Phone, zip, country and region values pass through with their letters unchanged; proper
        // case would turn "USA" into "Usa".
        QTest::newRow("phone") << "hphone" << "(603) 555-0147 EXT 2" << "(603) 555-0147 EXT 2";
        QTest::newRow("zip") << "zip" << "sw1a 1aa" << "sw1a 1aa";
        QTest::newRow("country") << "country" << "USA" << "USA";
        QTest::newRow("region") << "regioncode" << "NEW ENGLAND" << "NEW ENGLAND";
        // Trimming leaves nothing here, so the stored value is an empty text and not a blank.
        QTest::newRow("blanks only") << "fname" << "   " << "";
    }

    void tidyLeadValue()
    {
        QFETCH(QString, column);
        QFETCH(QString, given);
        QFETCH(QString, stored);
        QCOMPARE(TidyLeadValue(column, given), stored);
    }

    // One shown form from the digits, whatever punctuation the number was stored with.
    void phoneShown_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("maskDigits");   // empty: a masked box cannot hold it
        // Each # takes one digit: ten in this format, thirteen in the work format, the last three
        // being the extension.
        const QString other = QStringLiteral("(###) ###-####");
        const QString work = QStringLiteral("(###) ###-####  Ext. ###");
        QTest::newRow("digits") << other << "6035550147" << "(603) 555-0147" << "6035550147";
        QTest::newRow("dashes") << other << "603-555-0147" << "(603) 555-0147" << "6035550147";
        QTest::newRow("as a lead stores it") << other << "603 5550147" << "(603) 555-0147" << "6035550147";
        QTest::newRow("dots") << other << "603.555.0147" << "(603) 555-0147" << "6035550147";
        // Eleven digits starting with 1 lose that 1, with or without a plus sign, which leaves the
        // ten the format needs.
        QTest::newRow("country code") << other << "+1 603 555 0147" << "(603) 555-0147" << "6035550147";
        QTest::newRow("trunk prefix") << other << "1-603-555-0147" << "(603) 555-0147" << "6035550147";
        QTest::newRow("surrounding blanks") << other << "  6035550147 " << "(603) 555-0147" << "6035550147";
        // A number that does not fit the format is shown as stored, and the empty digits say that
        // a masked box cannot hold it.
        QTest::newRow("another country") << other << "+44 20 7946 0958" << "+44 20 7946 0958" << "";
        QTest::newRow("too short") << other << "555-0147" << "555-0147" << "";
        QTest::newRow("no format") << "" << "603-555-0147" << "603-555-0147" << "";
        // The number itself is still formatted and the extension kept behind it as written. The
        // format has no place for the 12, so there are no mask digits.
        QTest::newRow("extension beyond the format")
            << other << "603-555-0147 x12" << "(603) 555-0147 x12" << "";
        QTest::newRow("work number") << work << "6035550147" << "(603) 555-0147" << "6035550147";
        // The two extension digits follow the ten of the number, giving "603555014712", and the
        // third # is left unfilled without a trace in the shown text.
        QTest::newRow("work extension written") << work << "603 5550147 x12" << "(603) 555-0147  Ext. 12"
                                                << "603555014712";
        QTest::newRow("work extension as the box saved it")
            << work << "603 5550147  Ext. 123" << "(603) 555-0147  Ext. 123" << "6035550147123";
        // An "Ext." without digits behind it is dropped from the shown form.
        QTest::newRow("work box saved without extension") << work << "603 5550147  Ext. " << "(603) 555-0147"
                                                          << "6035550147";
        // Thirteen bare digits fill the places from left to right, so the last three become the
        // extension.
        QTest::newRow("work extension typed on") << work << "6035550147123" << "(603) 555-0147  Ext. 123"
                                                 << "6035550147123";
        // Five digits do not fit the three places. The extension is kept whole as typed, not cut
        // to 123.
        QTest::newRow("work extension too long") << work << "603-555-0147 ext 12345"
                                                 << "(603) 555-0147 ext 12345" << "";
        QTest::newRow("short format") << "###-####" << "555 1234" << "555-1234" << "5551234";
        // Only # is a digit place here. The A, which a Qt input mask would read as a letter place,
        // stays plain text.
        QTest::newRow("mask characters stand as text") << "A-###.##" << "12345" << "A-123.45" << "12345";
    }

    void phoneShown()
    {
        QFETCH(QString, format);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, maskDigits);
        QCOMPARE(PhoneFormat::Shown(stored, format), shown);
        QCOMPARE(PhoneFormat::Digits(stored, format), maskDigits);
        // Fits must agree with Digits: it is true exactly when there are digits to put in the box.
        QCOMPARE(PhoneFormat::Fits(stored, format), !maskDigits.isEmpty());
        // The shown form reads back as itself.
        QCOMPARE(PhoneFormat::Shown(shown, format), shown);
    }

    void errorText_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("text");
        // The number is printed as a signed decimal, and the lines are parted by CR LF.
        QTest::newRow("save") << int(TwErr::SaveDelete) << "Save"
                              << "The following error number occurred: -2147219990\r\nIn routine: Save\r\nboom";
        // An empty source keeps its line, with the blank after the colon, so the text has the same
        // three lines.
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
