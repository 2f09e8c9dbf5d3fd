// The delimited-text reader: quoting, line ends, encodings and the delimiter choice.

#include "delimitedreader.h"
#include "testsupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QtTest>

namespace {
using Records = QList<QStringList>;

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
        QTest::newRow("blank lines skipped") << QByteArray("a,b\r\n\r\n\n1,2\r\n\r\n") << "," << twoByTwo;
        QTest::newRow("quoted delimiter")
            << QByteArray("name,city\r\n\"Smith, John\",Leeds\r\n") << ","
            << Records{{"name", "city"}, {"Smith, John", "Leeds"}};
        QTest::newRow("doubled quote")
            << QByteArray("a,b\n\"say \"\"hi\"\"\",x\n") << ","
            << Records{{"a", "b"}, {"say \"hi\"", "x"}};
        QTest::newRow("quoted line break")
            << QByteArray("a,b\r\n\"line1\r\nline2\",x\r\n") << ","
            << Records{{"a", "b"}, {"line1\r\nline2", "x"}};
        QTest::newRow("empty fields kept")
            << QByteArray("a,b,c\n,,\n\"\",x,\n") << ","
            << Records{{"a", "b", "c"}, {"", "", ""}, {"", "x", ""}};
        QTest::newRow("stray quote inside a field kept")
            << QByteArray("a,b\nO\"Brien,5\" tall\n") << ","
            << Records{{"a", "b"}, {"O\"Brien", "5\" tall"}};
        QTest::newRow("text after a closing quote kept")
            << QByteArray("a,b\n\"x\"y,z\n") << "," << Records{{"a", "b"}, {"xy", "z"}};
        QTest::newRow("unclosed quote runs to the end")
            << QByteArray("a,b\n\"open,1\n2,3\n") << ","
            << Records{{"a", "b"}, {"open,1\n2,3\n"}};
        QTest::newRow("tab delimiter keeps commas")
            << QByteArray("a\tb\nSmith, J\tx\n") << "\t" << Records{{"a", "b"}, {"Smith, J", "x"}};
        QTest::newRow("comma delimiter keeps tabs")
            << QByteArray("a,b\nx\ty,z\n") << "," << Records{{"a", "b"}, {"x\ty", "z"}};
        QTest::newRow("UTF-8 mark not in the first heading")
            << QByteArray("\xEF\xBB\xBFname,city\nJos\xC3\xA9,K\xC3\xB6ln\n") << ","
            << Records{{"name", "city"}, {QStringLiteral("José"), QStringLiteral("Köln")}};
        QTest::newRow("UTF-8 without mark")
            << QByteArray("name\nJos\xC3\xA9\n") << "," << Records{{"name"}, {QStringLiteral("José")}};
        QTest::newRow("windows-1252")
            << QByteArray("name,note\nJos\xE9,\x93quoted\x94 \x80\n") << ","
            << Records{{"name", "note"}, {QStringLiteral("José"), QStringLiteral("“quoted” €")}};
        QByteArray utf16le("\xFF\xFE", 2);
        for (const QChar c : QStringLiteral("a,b\r\nZ\u00FC,2\r\n")) {
            utf16le.append(char(c.unicode() & 0xFF));
            utf16le.append(char(c.unicode() >> 8));
        }
        QTest::newRow("UTF-16 LE with mark") << utf16le << ","
                                             << Records{{"a", "b"}, {QStringLiteral("Zü"), "2"}};
        QByteArray utf16be("\xFE\xFF", 2);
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

    void blankLinesAreCounted()
    {
        qint64 blank = 0;
        ReadAll("a,b\n\n1,2\r\n\r\n", QLatin1Char(','), &blank);
        QCOMPARE(blank, 2);
    }

    void recordsAcrossReadChunks()
    {
        // Records, quoted fields and multi-byte characters that straddle the reader's
        // 64 KiB chunks come back whole.
        QByteArray bytes("id,text\n");
        Records expected{{"id", "text"}};
        const QString value = QStringLiteral("Grüße, \"Welt\"") + QString(997, QLatin1Char('x'));
        QByteArray quoted = value.toUtf8();
        quoted.replace("\"", "\"\"");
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
        QTest::newRow("latin byte") << QByteArray("\xE9t\xE9") << int(DelimitedReader::Encoding::Windows1252);
        QTest::newRow("cut sequence at the end") << QByteArray("ab\xC3") << int(DelimitedReader::Encoding::Windows1252);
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
        QCOMPARE(buffer.pos(), 0);
    }

    void delimiterOfTheHeadingLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("delimiter");
        QTest::newRow("commas") << QByteArray("a,b,c\n1\t2\t3\t4\n") << ",";
        QTest::newRow("tabs") << QByteArray("a\tb\tc\n1,2\n") << "\t";
        QTest::newRow("quoted commas in a tab heading") << QByteArray("\"a,b,c\"\td\te\n") << "\t";
        QTest::newRow("one column") << QByteArray("name\n") << ",";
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
