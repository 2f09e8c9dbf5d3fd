// The delimited-text reader: quoting, line ends, encodings and the delimiter choice.

#include "delimitedreader.h"
#include "testsupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QtTest>

#include "twerror.h"

namespace {
using Records = QList<QStringList>;

// Feeds byte strings to DelimitedReader and compares the records, the errors and the guesses at
// encoding and delimiter. ReadAll collects the records of a well-formed input and, on request, the
// number of blank lines skipped, which is read after the loop because it grows while reading.
// Malformed input is read with a loop of its own, since the records delivered before the error
// count too. EndlessDevice stands in for input without an end, to show that the length limits stop
// the reader.
Records ReadAll(const QByteArray &bytes, QChar delimiter, qint64 *blank = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    DelimitedReader reader(buffer, delimiter);
    Records records;
    QStringList fields;
    while (reader.ReadRecord(fields))
        records << fields;
    if (blank)
        *blank = reader.blankLinesSkipped();
    return records;
}

// A file that never ends, repeating its piece: what a reader without limits would take
// into memory until the machine gives out.
class EndlessDevice : public QIODevice
{
public:
    // Opens itself, so the reader gets a device that is ready to read. The piece must not be
    // empty, as readData divides by its size.
    EndlessDevice(QByteArray head, QByteArray piece) : m_head(std::move(head)), m_piece(std::move(piece))
    {
        open(QIODevice::ReadOnly);
    }
    // A sequential device has no size and cannot seek, so a reader cannot learn beforehand how
    // much is coming.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // m_offset lives on between calls, so the pattern continues across reads of whatever size.
        // With head "a\n" and piece "xy,", offsets 0 and 1 come from the head, 2 gives x, 4 the
        // comma and 5 x again.
        for (qint64 i = 0; i < maxSize; ++i, ++m_offset)
            data[i] = m_offset < m_head.size() ? m_head.at(m_offset)
                                               : m_piece.at((m_offset - m_head.size()) % m_piece.size());
        // Reporting the full amount each time means the end of the data is never signalled.
        return maxSize;
    }
    // QIODevice requires this override; -1 reports that writing fails.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_head;
    QByteArray m_piece;
    qint64 m_offset = 0;
};
} // namespace

class TestDelimitedReader : public QObject
{
    Q_OBJECT
private slots:
    void records_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<Records>("expected");

        const Records twoByTwo{{"a", "b"}, {"1", "2"}};
        QTest::newRow("CR LF") << QByteArray("a,b\r\n1,2\r\n") << "," << twoByTwo;
        QTest::newRow("LF only") << QByteArray("a,b\n1,2\n") << "," << twoByTwo;
        QTest::newRow("CR only") << QByteArray("a,b\r1,2\r") << "," << twoByTwo;
        QTest::newRow("no final line end") << QByteArray("a,b\r\n1,2") << "," << twoByTwo;
        // An empty line gives no record, not a record with one empty field, wherever it stands and
        // whichever line end it has.
        QTest::newRow("blank lines skipped") << QByteArray("a,b\r\n\r\n\n1,2\r\n\r\n") << "," << twoByTwo;
        QTest::newRow("quoted delimiter")
            << QByteArray("name,city\r\n\"Smith, John\",Leeds\r\n") << ","
            << Records{{"name", "city"}, {"Smith, John", "Leeds"}};
        // Inside quotes a doubled quote stands for one quote, and the third in the run of three
        // closes the value.
        QTest::newRow("doubled quote")
            << QByteArray("a,b\n\"say \"\"hi\"\"\",x\n") << ","
            << Records{{"a", "b"}, {"say \"hi\"", "x"}};
        // A line break inside quotes belongs to the value and is kept as written, CR LF here.
        QTest::newRow("quoted line break")
            << QByteArray("a,b\r\n\"line1\r\nline2\",x\r\n") << ","
            << Records{{"a", "b"}, {"line1\r\nline2", "x"}};
        // A line holding just delimiters is not blank: two commas make three empty fields. The
        // last row also ends in a comma, which adds an empty third field.
        QTest::newRow("empty fields kept")
            << QByteArray("a,b,c\n,,\n\"\",x,\n") << ","
            << Records{{"a", "b", "c"}, {"", "", ""}, {"", "x", ""}};
        // A quote opens a quoted value only as the first character of a field. Later in the field
        // it is ordinary text, and a comma still ends the field.
        QTest::newRow("stray quote inside a field kept")
            << QByteArray("a,b\nO\"Brien,5\" tall\n") << ","
            << Records{{"a", "b"}, {"O\"Brien", "5\" tall"}};
        // Text between the closing quote and the next delimiter is added to the value, so "x"
        // followed by y gives xy.
        QTest::newRow("text after a closing quote kept")
            << QByteArray("a,b\n\"x\"y,z\n") << "," << Records{{"a", "b"}, {"xy", "z"}};
        // A value of exactly MaxFieldLength is accepted, plain or quoted, and the enclosing quotes
        // do not count. One character more is refused in the malformed cases below.
        const QByteArray longest(DelimitedReader::MaxFieldLength, 'x');
        QTest::newRow("value at the length limit")
            << QByteArray("a\n") + longest + "\n\"" + longest + "\"\n" << ","
            << Records{{"a"}, {QString::fromLatin1(longest)}, {QString::fromLatin1(longest)}};
        QTest::newRow("tab delimiter keeps commas")
            << QByteArray("a\tb\nSmith, J\tx\n") << "\t" << Records{{"a", "b"}, {"Smith, J", "x"}};
        QTest::newRow("comma delimiter keeps tabs")
            << QByteArray("a,b\nx\ty,z\n") << "," << Records{{"a", "b"}, {"x\ty", "z"}};
        // The mark is dropped; left in, it would become part of the first heading, which would
        // then not match "name".
        QTest::newRow("UTF-8 mark not in the first heading")
            << QByteArray("\xEF\xBB\xBFname,city\nJos\xC3\xA9,K\xC3\xB6ln\n") << ","
            << Records{{"name", "city"}, {QStringLiteral("José"), QStringLiteral("Köln")}};
        QTest::newRow("UTF-8 without mark")
            << QByteArray("name\nJos\xC3\xA9\n") << "," << Records{{"name"}, {QStringLiteral("José")}};
        // The byte E9 followed by a comma is not valid UTF-8, so the whole file is read as
        // windows-1252. There 93 and 94 are curly quotes, which do not act as quoting characters,
        // and 80 is the euro sign.
        QTest::newRow("windows-1252")
            << QByteArray("name,note\nJos\xE9,\x93quoted\x94 \x80\n") << ","
            << Records{{"name", "note"}, {QStringLiteral("José"), QStringLiteral("“quoted” €")}};
        QByteArray utf16le("\xFF\xFE", 2);
        // Low byte first: U+00FC becomes FC 00. The array starts with a length of 2, and the zero
        // bytes are appended one by one.
        for (const QChar c : QStringLiteral("a,b\r\nZ\u00FC,2\r\n")) {
            utf16le.append(char(c.unicode() & 0xFF));
            utf16le.append(char(c.unicode() >> 8));
        }
        QTest::newRow("UTF-16 LE with mark") << utf16le << ","
                                             << Records{{"a", "b"}, {QStringLiteral("Zü"), "2"}};
        QByteArray utf16be("\xFE\xFF", 2);
        // The same with the high byte first.
        for (const QChar c : QStringLiteral("a,b\n1,2\n")) {
            utf16be.append(char(c.unicode() >> 8));
            utf16be.append(char(c.unicode() & 0xFF));
        }
        QTest::newRow("UTF-16 BE with mark") << utf16be << "," << twoByTwo;
        QTest::newRow("empty file") << QByteArray() << "," << Records{};
    }

    void records()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, delimiter);
        QFETCH(Records, expected);
        QCOMPARE(ReadAll(bytes, delimiter.at(0)), expected);
    }

    void malformedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("line");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("recordsBefore");

        QByteArray thousand("a,b\n\"open,1\n");
        for (int i = 0; i < 999; ++i)
            thousand += "x,y\n";
        QTest::newRow("unclosed quote does not swallow the lines after it")
            << thousand << qint64(2) << "never closed" << 1;
        QTest::newRow("unclosed quote after a value with line breaks")
            << QByteArray("a,b\n\"l1\r\nl2\rl3\",x\n1,\"open\n2\n") << qint64(5) << "never closed" << 2;
        QTest::newRow("unclosed quote counts skipped blank lines")
            << QByteArray("a,b\r\n1,2\r\n\r\n\n3,\"open") << qint64(5) << "never closed" << 2;
        QTest::newRow("unclosed quote in the heading") << QByteArray("\"a,b\n1,2\n") << qint64(1) << "never closed" << 0;
        const QByteArray tooLong(DelimitedReader::MaxFieldLength + 1, 'x');
        QTest::newRow("value past the limit")
            << QByteArray("a,b\n1,2\n3,") + tooLong + "\n" << qint64(3) << "value longer than" << 2;
        QTest::newRow("quoted value past the limit names the line it reached")
            << QByteArray("a\n\"x\n") + tooLong + "\"\n" << qint64(3) << "value longer than" << 1;
        // The values are all empty, so the field limit does not catch this line. Delimiters must
        // count towards the record limit.
        QTest::newRow("line of short values past the limit")
            << QByteArray("a\n") + QByteArray(DelimitedReader::MaxRecordLength, ',') + "\n"
            << qint64(2) << "is longer than" << 1;
    }

    void malformedFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, line);
        QFETCH(QString, reason);
        QFETCH(int, recordsBefore);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        DelimitedReader reader(buffer, QLatin1Char(','));
        QStringList fields;
        int records = 0;
        // QFAIL returns from the function and throws nothing, so the catch below does not swallow
        // it.
        try {
            while (reader.ReadRecord(fields))
                ++records;
            QFAIL("the file was read to its end");
        } catch (const TwError &e) {
            QCOMPARE(e.number(), DelimitedReader::MalformedFile);
            QVERIFY2(e.description().contains(reason), qPrintable(e.description()));
            QVERIFY2(e.description().contains(QStringLiteral("line %1 ").arg(line), Qt::CaseInsensitive), qPrintable(e.description()));
            QCOMPARE(reader.line(), line);
        }
        // Records before the bad line have already been handed out when the error comes, so a
        // caller must be ready to discard them.
        QCOMPARE(records, recordsBefore);
    }

    void endlessLineIsRefusedWithinTheLimit_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("piece");
        // The rows reach a limit in different ways: one value that keeps growing, many short
        // values on one line, and a quoted value whose line breaks do not end the record.
        QTest::newRow("one endless value") << QByteArray("a\n") << QByteArray("x");
        QTest::newRow("endless line of values") << QByteArray() << QByteArray("xy,");
        QTest::newRow("endless quoted value") << QByteArray("a\n\"") << QByteArray("xy\r\n");
    }

    void endlessLineIsRefusedWithinTheLimit()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, piece);
        EndlessDevice device(head, piece);
        // The encoding is given because detection may look far into the data and then goes back to
        // the start, which an endless sequential device does not allow.
        DelimitedReader reader(device, QLatin1Char(','), DelimitedReader::Encoding::Utf8);
        QStringList fields;
        // The lambda makes the loop a single expression for the macro below.
        const auto readAll = [&] {
            while (reader.ReadRecord(fields)) {
            }
        };
        QVERIFY_THROWS_EXCEPTION(TwError, readAll());
        // Refused once the limit was passed, not after reading far beyond it.
        QVERIFY(reader.bytesRead() <= DelimitedReader::MaxRecordLength + 64 * 1024);
    }

    void blankLinesAreCounted()
    {
        qint64 blank = 0;
        ReadAll("a,b\n\n1,2\r\n\r\n", QLatin1Char(','), &blank);
        // One blank line stands in the middle and one at the end. The line end that closes "1,2"
        // is not counted as another.
        QCOMPARE(blank, 2);
    }

    void recordsAcrossReadChunks()
    {
        // Records, quoted fields and multi-byte characters that straddle the reader's
        // 64 KiB chunks come back whole.
        QByteArray bytes("id,text\n");
        Records expected{{"id", "text"}};
        // The value has a comma, quotes and two-byte characters, so a chunk boundary can fall
        // within any of them.
        const QString value = QStringLiteral("Grüße, \"Welt\"") + QString(997, QLatin1Char('x'));
        QByteArray quoted = value.toUtf8();
        quoted.replace("\"", "\"\"");
        // A record takes about 1 KB, so 300 make some 306 KB and cross four chunk boundaries at
        // differing places within a record.
        for (int i = 0; i < 300; ++i) {
            bytes += QByteArray::number(i) + ",\"" + quoted + "\"\r\n";
            expected << QStringList{QString::number(i), value};
        }
        QCOMPARE(ReadAll(bytes, QLatin1Char(',')), expected);
    }

    void encodingDetection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        QTest::newRow("ascii") << QByteArray("a,b\n") << int(DelimitedReader::Encoding::Utf8);
        QTest::newRow("utf-8") << QByteArray("\xC3\xA9") << int(DelimitedReader::Encoding::Utf8);
        // E9 announces a longer UTF-8 sequence, but t cannot continue it.
        QTest::newRow("latin byte") << QByteArray("\xE9t\xE9") << int(DelimitedReader::Encoding::Windows1252);
        // C3 needs a second byte. At the end of the file none can follow, so the text is not
        // UTF-8.
        QTest::newRow("cut sequence at the end") << QByteArray("ab\xC3") << int(DelimitedReader::Encoding::Windows1252);
        // The literal is split because the a would otherwise be read as a further hex digit of the
        // escape. The length 4 keeps the final zero byte.
        QTest::newRow("utf-16 le mark") << QByteArray("\xFF\xFE" "a\0", 4) << int(DelimitedReader::Encoding::Utf16LE);
        // A windows-1252 byte far past the first chunk still decides.
        QTest::newRow("late latin byte") << QByteArray(200000, 'a') + "\xE9" << int(DelimitedReader::Encoding::Windows1252);
    }

    void encodingDetection()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(int(DelimitedReader::DetectEncoding(buffer)), encoding);
        // Detection leaves the device at the start, so the same buffer can be read from its first
        // byte afterwards.
        QCOMPARE(buffer.pos(), 0);
    }

    void delimiterOfTheHeadingLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("delimiter");
        // The heading alone decides. The second line has three tabs against two commas in the
        // heading, and the comma still wins.
        QTest::newRow("commas") << QByteArray("a,b,c\n1\t2\t3\t4\n") << ",";
        QTest::newRow("tabs") << QByteArray("a\tb\tc\n1,2\n") << "\t";
        // Commas inside quotes do not count, which leaves two tabs and no comma.
        QTest::newRow("quoted commas in a tab heading") << QByteArray("\"a,b,c\"\td\te\n") << "\t";
        QTest::newRow("one column") << QByteArray("name\n") << ",";
        // The unclosed quote makes the heading unreadable. The choice falls back to the comma
        // without raising, and the error is left to the actual reading.
        QTest::newRow("heading that cannot be read") << QByteArray("\"a\tb\tc\n") << ",";
    }

    void delimiterOfTheHeadingLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, delimiter);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(DelimitedReader::DetectDelimiter(buffer), delimiter.at(0));
        QCOMPARE(buffer.pos(), 0);
    }
};

TW_TEST_MAIN_CORE(TestDelimitedReader)
#include "tst_delimitedreader.moc"
