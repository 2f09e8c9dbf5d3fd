// HTML bodies and attachments become plain lines the lead parser can read: web-form
// tables as "Label: value" lines, the whole text however long.

#include "htmltotext.h"
#include "testsupport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Feeds HTML to the converter as strings and as files and compares the text exactly, so one added
// or lost blank line fails a row. The _data slots hold input and expected text for the slot of the
// same name. The file tests add what strings do not need: finding the character set, naming the
// output and writing it. Oversized input and unusable files must raise TwError.
class TestHtmlToText : public QObject
{
    Q_OBJECT
private slots:
    void convert_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");

        // Header cells count like data cells, and whitespace around a value goes. An empty value
        // leaves "Comments:" without a trailing space.
        QTest::newRow("web-form table")
            << "<HTML><body><table border=1>"
               "<tr><td><b>First Name:</b></td><td>Ann</td></tr>"
               "<tr><th align=right>Email:</th>\n  <td>\n ann@example.com\n</td></tr>"
               "<tr><td>Comments:</td><td></td></tr>"
               "</table></body></HTML>"
            << "First Name: Ann\nEmail: ann@example.com\nComments:\n";
        // A div or p inside a cell must not part the label from its value, and the closing br adds
        // no blank line.
        QTest::newRow("cells holding blocks")
            << "<table><tr><td><div>Phone:</div></td><td><p><font>555-0100</font></p></td></tr>"
               "<tr><td><p>City:</p>\n</td><td><span>Oslo</span><br></td></tr></table>"
            << "Phone: 555-0100\nCity: Oslo\n";
        // The outer cell only positions things: its heading and paragraph get lines of their own,
        // and the inner rows still pair up.
        QTest::newRow("form table inside a layout table")
            << "<table width=600><tr><td><h2>New request</h2>"
               "<table><tr><td>Name:</td><td>Ann Lee</td></tr><tr><td>Zip:</td><td>0150</td></tr></table>"
               "<p>Thank you</p></td></tr></table>"
            << "New request\nName: Ann Lee\nZip: 0150\nThank you\n";
        QTest::newRow("value broken by br inside a cell")
            << "<table><tr><td>Address:</td><td>1 Main St<br>Suite 4</td></tr></table>"
            << "Address: 1 Main St\nSuite 4\n";
        // Paragraph edges end a line without leaving a gap, while two br in a row leave one empty
        // line.
        QTest::newRow("br and paragraphs")
            << "Line one<br>Line two<p>Paragraph</p>After<br><br>Gap"
            << "Line one\nLine two\nParagraph\nAfter\n\nGap\n";
        // The two non-breaking spaces collapse into one plain space, as ordinary whitespace does.
        QTest::newRow("entities")
            << "<p>Tom &amp; Jerry &lt;tj@example.com&gt; caf&eacute; &#8364;5&nbsp;&nbsp;net</p>"
            << QString::fromUtf8("Tom & Jerry <tj@example.com> café €5 net\n");
        QTest::newRow("scripts, styles and head dropped")
            << "<html><head><title>Form</title><style>p{color:red}</style></head>"
               "<body><script>document.write('x')</script><p>Name: Ann</p><!-- note --></body></html>"
            << "Name: Ann\n";
        QTest::newRow("whitespace collapsed")
            << "  <div>  Name:\n\t  Ann   Lee </div> "
            << "Name: Ann Lee\n";
        QTest::newRow("pre keeps lines")
            << "<pre>Name: Ann\n  Lee</pre>"
            << "Name: Ann\n  Lee\n";
        // The string is already decoded, so the declared charset must be ignored. Reading its
        // UTF-8 bytes as ISO-8859-1 would turn the one character "ü" into two.
        QTest::newRow("meta charset does not re-decode")
            << QString::fromUtf8("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"><p>Müller</p>")
            << QString::fromUtf8("Müller\n");
        QTest::newRow("attributes dropped, a quoted '>' included")
            << "<table><tr><td title=\"a > b\" class='x>y' nowrap>Name:</td><td data-x=1>Ann</td></tr></table>"
            << "Name: Ann\n";
        // If the script were scanned for tags, the quote opened after x= would run past the
        // script's end and swallow the Zip line.
        QTest::newRow("tags inside a script are not markup")
            << "<p>Name: Ann</p><script>if (a<b) document.write('</div><p x=\"')</script><p>Zip: 0150</p>"
            << "Name: Ann\nZip: 0150\n";
        QTest::newRow("unclosed rows and cells")
            << "<table><tr><td>Name:<td>Ann<tr><td>Zip:<td>0150</table>"
            << "Name: Ann\nZip: 0150\n";
        // End tags with no open partner are ignored, a div may close over an open span, and text
        // after the closing html tag is kept.
        QTest::newRow("stray and blocked end tags")
            << "<div><span>Name: Ann</i></td></div></body></html><p>Zip: 0150</span></p>"
            << "Name: Ann\nZip: 0150\n";
        // Empty input gives no newline, whereas unmarked text below gains a final one.
        QTest::newRow("empty") << "" << "";
        QTest::newRow("plain text") << "Name: Ann" << "Name: Ann\n";
    }

    void convert()
    {
        QFETCH(QString, html);
        QTEST(HtmlToText::HtmlStringToText(html), "text");
    }

    void longBodyComesBackWhole()
    {
        QString html = QStringLiteral("<html><body><table>");
        for (int i = 0; i < 5000; ++i)
            html += QStringLiteral("<tr><td>Field %1:</td><td>value %1</td></tr>").arg(i);
        html += QStringLiteral("</table></body></html>");
        const QString text = HtmlToText::HtmlStringToText(html);
        // The 5000 lines come to 112,780 characters with their newlines, so a result cut at 50,000
        // fails here before the line checks.
        QVERIFY(text.size() > 50000);
        const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5000);
        QCOMPARE(lines.first(), QStringLiteral("Field 0: value 0"));
        QCOMPARE(lines.last(), QStringLiteral("Field 4999: value 4999"));
    }

    // Shapes that once made the HTML library fail or slow down: nesting deeper than its
    // default limit came back as empty text; one element with tens of thousands of
    // attributes, stray end tags under deep nesting and repeated <body> tags cost time
    // growing with the square of the input.
    void hostileShapesKeepTheirText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        // The loop gives each attribute its own name, a0 to a49999, so none can be dropped as a
        // duplicate.
        QString attributes = QStringLiteral("<p");
        for (int i = 0; i < 50000; ++i)
            attributes += QStringLiteral(" a%1=\"x\"").arg(i);
        QTest::newRow("50,000 attributes") << attributes + QStringLiteral(">Name: Ann</p>") << "Name: Ann\n";
        QTest::newRow("nested 20,000 deep")
            << QStringLiteral("<div>").repeated(20000) + QStringLiteral("Name: Ann") << "Name: Ann\n";
        QTest::newRow("stray end tags under deep nesting")
            << QStringLiteral("<span>").repeated(50000) + QStringLiteral("Name: Ann") + QStringLiteral("</i>").repeated(50000)
            << "Name: Ann\n";
        QTest::newRow("repeated body tags")
            << QStringLiteral("<span>").repeated(20000) + QStringLiteral("<body>").repeated(50000) + QStringLiteral("Zip: 0150")
            << "Zip: 0150\n";
    }

    void hostileShapesKeepTheirText()
    {
        QFETCH(QString, html);
        QTEST(HtmlToText::HtmlStringToText(html), "text");
    }

    void tooLargeIsRefused()
    {
        // Each 'a' is one byte in UTF-8, which puts the input one byte over the limit.
        const QString huge(HtmlToText::MaxInputBytes + 1, QLatin1Char('a'));
        QVERIFY_THROWS_EXCEPTION(TwError, HtmlToText::HtmlStringToText(huge));
    }

    void fileToText_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("textName");
        QTest::addColumn<QString>("text");
        QTest::newRow("htm, UTF-8 without meta")
            << "form.htm" << QByteArray("<p>Name: J\xC3\xBCrgen</p>") << "form.txt" << QString::fromUtf8("Name: Jürgen\n");
        // A lone FC byte is not valid UTF-8, so the text must be read as windows-1252, where 93
        // and 94 are curly quotes. The expected name fits replacing the last four characters with
        // ".txt": "form.html" keeps its dot and becomes "form..txt", "form.htm" becomes
        // "form.txt".
        QTest::newRow("html, windows-1252 without meta")
            << "form.html" << QByteArray("<p>Name: J\xFCrgen \x93Jo\x94</p>") << "form..txt"
            << QString::fromUtf8("Name: Jürgen \u201CJo\u201D\n");
        // Byte 80 is a control code in real ISO-8859-1; expecting the euro sign means the label is
        // read as windows-1252, as browsers do.
        QTest::newRow("meta declares ISO-8859-1")
            << "lead.htm"
            << QByteArray("<html><head><meta charset=\"ISO-8859-1\"></head><body>Caf\xE9 \x80</body></html>")
            << "lead.txt" << QString::fromUtf8("Café €\n");
    }

    void fileToText()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QFile in(dir.filePath(fileName));
        QVERIFY(in.open(QIODevice::WriteOnly));
        in.write(content);
        // Closing flushes the buffered bytes, so the converter reads the whole file.
        in.close();
        const QString out = HtmlToText::HtmlFileToText(in.fileName());
        QFETCH(QString, textName);
        // The text file must land beside its source, and its content is read back as UTF-8 below.
        QCOMPARE(out, dir.filePath(textName));
        QFile result(out);
        QVERIFY(result.open(QIODevice::ReadOnly));
        QTEST(QString::fromUtf8(result.readAll()), "text");
    }

    void fileErrors()
    {
        // Two separate failures: a name of three characters without an HTML extension, and a
        // well-formed name whose file does not exist.
        QVERIFY_THROWS_EXCEPTION(TwError, HtmlToText::HtmlFileToText(QStringLiteral("a.h")));
        QVERIFY_THROWS_EXCEPTION(TwError, HtmlToText::HtmlFileToText(QStringLiteral("/nonexistent/form.htm")));
    }
};

TW_TEST_MAIN_CORE(TestHtmlToText)
#include "tst_htmltotext.moc"
