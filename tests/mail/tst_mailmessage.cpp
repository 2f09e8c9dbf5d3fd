// Messages as they arrive from real mailers are taken apart into the expected fields, and
// the messages the programs compose survive the trip back through the parser.

#include "mailattachment.h"
#include "mailcomposer.h"
#include "mailmessage.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QtTest>

// Runs raw message bytes through MailMessage and compares the fields it hands out, then checks the
// file names MailAttachment gives and the messages and recipients MailComposer makes. A slot
// ending in _data fills a table, and Qt runs the slot of the same name once per row. Parse() is
// the reference: parseHeader() holds ParseHeader() against it, and composeRoundTrip() feeds it
// what Compose() wrote. The slots share no state, so a row can be added or moved without touching
// another.
class TestMailMessage : public QObject
{
    Q_OBJECT
private slots:
    // Values are matched to columns by position and fetched in parse() by name and exact type, so
    // a new column needs a value at the same place in each row. Text bodies are expected with
    // single line feeds, attachment data with its bytes as sent.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("senderName");
        QTest::addColumn<QString>("senderAddress");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("textBody");
        QTest::addColumn<QString>("htmlBody");
        QTest::addColumn<QStringList>("attachmentNames");
        // Used just for rows that expect an attachment; the others leave it empty and parse()
        // skips the comparison.
        QTest::addColumn<QByteArray>("firstAttachment");

        // The line end before a boundary belongs to the boundary, so the body is "See attached."
        // without a line feed. The second part is text/plain too, but its disposition makes it an
        // attachment instead of more body text, and its decoded base64 keeps CRLF.
        QTest::newRow("multipart with text attachment")
            << QByteArray("From: \"Web Form\" <form@example.com>\r\n"
                          "To: leads@example.com\r\n"
                          "Subject: New lead\r\n"
                          "MIME-Version: 1.0\r\n"
                          "Content-Type: multipart/mixed; boundary=\"b1\"\r\n"
                          "\r\n"
                          "--b1\r\n"
                          "Content-Type: text/plain; charset=us-ascii\r\n"
                          "\r\n"
                          "See attached.\r\n"
                          "--b1\r\n"
                          "Content-Type: text/plain; name=\"lead.txt\"\r\n"
                          "Content-Disposition: attachment; filename=\"lead.txt\"\r\n"
                          "Content-Transfer-Encoding: base64\r\n"
                          "\r\n"
                          "TmFtZTogQW5uIExlZQ0KQ2l0eTogT3Nsbw0K\r\n"
                          "--b1--\r\n")
            << "Web Form" << "form@example.com" << "New lead" << "See attached." << QString()
            << QStringList{"lead.txt"} << QByteArray("Name: Ann Lee\r\nCity: Oslo\r\n");

        // =E9 and =FC are single ISO-8859-1 bytes, =3D is the equals sign itself, and the "=" at a
        // line's end joins "Müller" with " GmbH". A sender without a display name gives an empty
        // name, not the address again.
        QTest::newRow("quoted-printable body")
            << QByteArray("From: sales@example.com\r\n"
                          "Subject: QP\r\n"
                          "Content-Type: text/plain; charset=iso-8859-1\r\n"
                          "Content-Transfer-Encoding: quoted-printable\r\n"
                          "\r\n"
                          "Company: Caf=E9 M=FCller=\r\n"
                          " GmbH\r\n"
                          "Notes: a=3Db\r\n")
            << "" << "sales@example.com" << "QP" << QString::fromUtf8("Company: Café Müller GmbH\nNotes: a=b\n")
            << QString() << QStringList() << QByteArray();

        // White space between two encoded words is dropped, so the dash follows "Café" directly,
        // while the blank before the plain word "request" stays. Byte 92 is a control character in
        // ISO-8859-1; the apostrophe expected here is its windows-1252 meaning.
        QTest::newRow("RFC 2047 subject in two charsets")
            << QByteArray("From: =?utf-8?q?J=C3=BCrgen_M=C3=BCller?= <jm@example.com>\r\n"
                          "Subject: =?iso-8859-1?q?Joe=92s_Caf=E9?= =?utf-8?b?4oCT?= request\r\n"
                          "\r\n"
                          "body\r\n")
            << QString::fromUtf8("Jürgen Müller") << "jm@example.com"
            << QString::fromUtf8("Joe\u2019s Café\u2013 request") << "body\n" << QString() << QStringList()
            << QByteArray();

        // Bytes 80, 93, 94 and 96 are control characters in the charset named, yet the euro sign,
        // quotes and dash of windows-1252 are expected. The literal is split before the 6 because
        // "\x966" would be read as one escape.
        QTest::newRow("windows-1252 labelled ISO-8859-1")
            << QByteArray("From: x@example.com\r\n"
                          "Subject: quotes\r\n"
                          "Content-Type: text/plain; charset=\"ISO-8859-1\"\r\n"
                          "Content-Transfer-Encoding: 8bit\r\n"
                          "\r\n"
                          "\x93Quoted\x94 \x80 5\x96" "6\r\n")
            << "" << "x@example.com" << "quotes" << QString::fromUtf8("\u201CQuoted\u201D \u20AC 5\u20136\n")
            << QString() << QStringList() << QByteArray();

        // E9 followed by a blank is not valid UTF-8, so the bytes have to be read as windows-1252,
        // where 85 is the ellipsis.
        QTest::newRow("no charset, windows-1252 bytes")
            << QByteArray("From: x@example.com\r\nSubject: raw\r\n\r\nCaf\xE9 \x85\r\n")
            << "" << "x@example.com" << "raw" << QString::fromUtf8("Café \u2026\n") << QString() << QStringList()
            << QByteArray();

        // The counterpart of the row before: C3 A9 is valid UTF-8 and must become one é. Read as
        // windows-1252 it would turn into two characters.
        QTest::newRow("no charset, UTF-8 bytes")
            << QByteArray("From: x@example.com\r\nSubject: raw\r\n\r\nCaf\xC3\xA9\r\n")
            << "" << "x@example.com" << "raw" << QString::fromUtf8("Café\n") << QString() << QStringList()
            << QByteArray();

        // With no plain text the HTML is the body, not an attachment, and TextBody() stays empty.
        // This is the row where Body() in parse() has to fall back to the HTML.
        QTest::newRow("HTML only")
            << QByteArray("From: Form <form@example.com>\r\n"
                          "Subject: html\r\n"
                          "Content-Type: text/html; charset=utf-8\r\n"
                          "\r\n"
                          "<HTML><body><p>Name: Ann</p></body></HTML>\r\n")
            << "Form" << "form@example.com" << "html" << QString()
            << "<HTML><body><p>Name: Ann</p></body></HTML>\n" << QStringList() << QByteArray();

        // The name uses the percent-encoded parameter form, where %2F is a slash and %C3%A9 an é.
        // FileName() is expected to return it decoded with its folders still in it; cutting it
        // down to a bare name is the work of MailAttachment::SafeBaseName(). The attached HTML
        // must not replace or extend the HTML of the inner alternative.
        QTest::newRow("alternative with HTML attachment and hostile name")
            << QByteArray("From: a@example.com\r\n"
                          "Subject: alt\r\n"
                          "Content-Type: multipart/mixed; boundary=outer\r\n"
                          "\r\n"
                          "--outer\r\n"
                          "Content-Type: multipart/alternative; boundary=inner\r\n"
                          "\r\n"
                          "--inner\r\n"
                          "Content-Type: text/plain\r\n"
                          "\r\n"
                          "plain\r\n"
                          "--inner\r\n"
                          "Content-Type: text/html\r\n"
                          "\r\n"
                          "<b>html</b>\r\n"
                          "--inner--\r\n"
                          "--outer\r\n"
                          "Content-Type: text/html\r\n"
                          "Content-Disposition: attachment; filename*=utf-8''..%2F..%2Fform%C3%A9.html\r\n"
                          "\r\n"
                          "<p>x</p>\r\n"
                          "--outer--\r\n")
            << "" << "a@example.com" << "alt" << "plain" << "<b>html</b>"
            << QStringList{QString::fromUtf8("../../formé.html")} << QByteArray("<p>x</p>");
        // The HTML beside a plain text is read only when asked for: it still is the first
        // HTML part with any text, in its own charset, and a later one is an attachment.
        QTest::newRow("HTML beside plain text, line ends of every kind")
            << QByteArray("From: a@example.com\r\n"
                          "Subject: lines\r\n"
                          "Content-Type: multipart/alternative; boundary=b\r\n"
                          "\r\n"
                          "--b\r\n"
                          "Content-Type: text/plain\r\n"
                          "\r\n"
                          "a\r\r\nb\rc\nd\r\n"
                          "--b\r\n"
                          "Content-Type: text/html; charset=utf-8\r\n"
                          "\r\n"
                          "\r\n"
                          "--b\r\n"
                          "Content-Type: text/html; charset=iso-8859-1\r\n"
                          "\r\n"
                          "<p>Caf\xE9</p>\r<p>x</p>\r\n"
                          "--b\r\n"
                          "Content-Type: text/html; charset=utf-8\r\n"
                          "\r\n"
                          "<p>later</p>\r\n"
                          "--b--\r\n")
            << "" << "a@example.com" << "lines" << "a\n\nb\nc\nd" << QString::fromUtf8("<p>Café</p>\n<p>x</p>")
            << QStringList{QString()} << QByteArray("<p>later</p>");
    }

    // Takes the message apart once, compares the fields with the row, then reads the same bytes
    // again through ParseHeader(), which has to give the same sender and subject even though a
    // body follows the header.
    void parse()
    {
        QFETCH(QByteArray, raw);
        const MailMessage m = MailMessage::Parse(raw);
        QTEST(m.SenderName(), "senderName");
        QTEST(m.SenderAddress(), "senderAddress");
        QTEST(m.Subject(), "subject");
        QTEST(m.TextBody(), "textBody");
        QTEST(m.HtmlBody(), "htmlBody");
        QStringList names;
        for (const MailAttachment &a : m.Attachments())
            names << a.FileName();
        QTEST(names, "attachmentNames");
        QFETCH(QByteArray, firstAttachment);
        // first() may not be called on an empty list. An attachment lost in parsing is still
        // noticed, because the comparison of the names above has then already ended the test.
        if (!m.Attachments().isEmpty())
            QCOMPARE(m.Attachments().first().Data(), firstAttachment);
        // Plain text wins over HTML: the alternative row expects "plain" here although it has
        // "<b>html</b>" as well.
        QCOMPARE(m.Body(), m.TextBody().isEmpty() ? m.HtmlBody() : m.TextBody());
        const MailMessage head = MailMessage::ParseHeader(raw);
        QCOMPARE(head.SenderName(), m.SenderName());
        QCOMPARE(head.SenderAddress(), m.SenderAddress());
        QCOMPARE(head.Subject(), m.Subject());
    }

    // The sender and subject read from their own fields are those of the whole header,
    // however the header is laid out.
    void parseHeader_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("subject");
        // Folded with a tab in one field and a blank in the other. The continuation line "
        // h=from:subject:date; ..." holds field names and colons, and must not be taken for a From
        // or Subject field.
        const QByteArray trace = "Received: from mx.example.net (mx.example.net [192.0.2.1])\r\n"
                                 "\tby in.example.com with ESMTPS id 4f; Mon, 7 Dec 2026 10:00:00 +0000\r\n"
                                 "DKIM-Signature: v=1; a=rsa-sha256; d=example.net; s=s1;\r\n"
                                 " h=from:subject:date; bh=abc=; b=Zm9vYmFy\r\n";
        // The subject is folded between two encoded words in different charsets. The fold itself
        // vanishes, and the blank before "Müller" comes from the underscore that begins the second
        // word.
        QTest::newRow("folded encoded subject among trace fields")
            << trace + "From: =?utf-8?q?Caf=C3=A9?= Form <form@example.net>\r\nSubject: =?utf-8?q?Web_Lead;?=\r\n"
                       " =?iso-8859-1?q?_M=FCller?=\r\nTo: leads@example.com\r\n\r\n"
            << QString::fromUtf8("Web Lead; Müller");
        // Field names count in any case and in any order, and a line feed alone ends a line. The
        // line after the empty one looks like a field but belongs to the body.
        QTest::newRow("line feeds alone, names in other cases")
            << QByteArray("received: x\nSUBJECT: Web Lead; a\nfrom: \"A B\" <a@example.net>\n\nbody: not a field\n")
            << "Web Lead; a";
        QTest::newRow("Sender without From") << QByteArray("Sender: Desk <desk@example.net>\r\nSubject: s\r\n\r\n")
                                             << "s";
        // An empty subject column fixes no result: with repeated fields it is left open which one
        // counts, as long as both ways of reading choose the same.
        QTest::newRow("two From and two Subject fields")
            << QByteArray("Subject: first\r\nFrom: one@example.net\r\nX-A: b\r\nFrom: two@example.net\r\nSubject: second\r\n\r\n")
            << QString();
        // E9 before a blank makes the line invalid as UTF-8 although C3 A9 alone would be valid,
        // so both readers must settle the charset from the same bytes.
        QTest::newRow("8-bit subject") << QByteArray("From: a@example.net\r\nSubject: Caf\xE9 \xC3\xA9\r\n\r\n") << QString();
        // The header may stop in the middle of a line: the last field still counts when neither a
        // line end nor an empty line follows it.
        QTest::newRow("no empty line, no last line end")
            << QByteArray("From: a@example.net\r\nX-B: c\r\nSubject: last") << "last";
        QTest::newRow("mailbox separator first")
            << QByteArray("From a@example.net Mon Dec  7 10:00:00 2026\r\nFrom: b@example.net\r\nSubject: s\r\n\r\n")
            << QString();
        QTest::newRow("blank before a colon")
            << QByteArray("X-Odd : v\r\nFrom: b@example.net\r\nSubject : s\r\n\r\n") << QString();
        // A continuation line with no field before it to continue.
        QTest::newRow("fold first") << QByteArray(" x\r\nFrom: b@example.net\r\nSubject: s\r\n\r\n") << QString();
        QTest::newRow("line without a colon")
            << QByteArray("From: b@example.net\r\ngarbage line\r\nSubject: s\r\n\r\n") << QString();
        // The length is given because the NUL would otherwise end the literal after "a". It counts
        // 10 + 21 + 12 + 2 = 45 bytes, line ends included, and has to change along with the text.
        QTest::newRow("NUL in another field")
            << QByteArray("X-A: a\0b\r\nFrom: b@example.net\r\nSubject: s\r\n\r\n", 45) << QString();
        QTest::newRow("empty") << QByteArray() << QString();
    }

    // Reads the same header both ways and takes Parse() as the measure, so a row needs no expected
    // sender: it is enough that the two agree.
    void parseHeader()
    {
        QFETCH(QByteArray, header);
        QFETCH(QString, subject);
        const MailMessage whole = MailMessage::Parse(header);
        const MailMessage head = MailMessage::ParseHeader(header);
        // Rows without a subject skip the fixed comparison but still go through the three below.
        if (!subject.isEmpty())
            QCOMPARE(head.Subject(), subject);
        QCOMPARE(head.Subject(), whole.Subject());
        QCOMPARE(head.SenderName(), whole.SenderName());
        QCOMPARE(head.SenderAddress(), whole.SenderAddress());
    }

    // What follows the last slash or backslash is kept, control characters are dropped, and where
    // no usable name remains "attachment" takes its place, so the result is never empty in these
    // rows.
    void safeBaseName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "lead.txt" << "lead.txt";
        QTest::newRow("parent folders") << "../../etc/passwd" << "passwd";
        // The backslash separates folders here on every platform, also where the file system would
        // accept it as part of a name.
        QTest::newRow("windows path") << "C:\\Temp\\..\\lead.htm" << "lead.htm";
        QTest::newRow("absolute") << "/tmp/lead.html" << "lead.html";
        // No separator to cut at, but the name would stand for the parent folder, so it is
        // replaced whole.
        QTest::newRow("dot dot") << ".." << "attachment";
        QTest::newRow("trailing slash") << "dir/" << "attachment";
        QTest::newRow("empty") << "" << "attachment";
        // The literal is split because "a" and "d" are hex digits, which the \x01 escape would
        // swallow.
        QTest::newRow("control characters") << QString::fromUtf8("le\x01" "ad\n.txt") << "lead.txt";
        // Two dots inside a name are no parent folder and must stay.
        QTest::newRow("kept dots") << "lead..txt" << "lead..txt";
    }

    void safeBaseName()
    {
        QFETCH(QString, name);
        QTEST(MailAttachment::SafeBaseName(name), "expected");
    }

    // Names are cut to the file system's 255 bytes in one pass: a name of a million
    // characters costs no more than reading it.
    void safeBaseNameCutsLongNamesKeepingExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // An é takes two bytes in UTF-8: 125 of them and ".txt" make 254 bytes, and one more would
        // make 256.
        QTest::newRow("two-byte letters")
            << QString(300, QChar(0x00E9)) + QStringLiteral(".txt") << QString(125, QChar(0x00E9)) + QStringLiteral(".txt");
        // 251 letters and the four bytes of ".htm" are exactly 255, so the limit itself is still
        // allowed.
        QTest::newRow("a million characters")
            << QString(1000000, QLatin1Char('a')) + QStringLiteral(".htm") << QString(251, QLatin1Char('a')) + QStringLiteral(".htm");
        // Four bytes in UTF-8 but two QChars. 62 of them and ".txt" make 252 bytes, a 63rd would
        // make 256; the cut must not fall between the two halves of a pair, which would leave an
        // invalid character.
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("surrogate pairs kept whole")
            << smile.repeated(100) + QStringLiteral(".txt") << smile.repeated(62) + QStringLiteral(".txt");
        QTest::newRow("no extension") << QString(256, QLatin1Char('b')) << QString(255, QLatin1Char('b'));
    }

    void safeBaseNameCutsLongNamesKeepingExtension()
    {
        QFETCH(QString, name);
        const QString safe = MailAttachment::SafeBaseName(name);
        // Counted in UTF-8 bytes, because QString::size() counts UTF-16 units: the name of the
        // first row has 129 units but 254 bytes.
        QVERIFY(safe.toUtf8().size() <= 255);
        QTEST(safe, "expected");
    }

    // Subjects that begin with "** " are also looked for literally in the composed bytes, see the
    // end of composeRoundTrip(). With "Subject: " before it the longest of them has 71 characters,
    // below the 78 at which lines are folded.
    void composeRoundTrip_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::newRow("new lead") << "** New Lead ** Auto-generated from Tarnwick" << "fname: Ann\nlname: Lee\n";
        QTest::newRow("lead update") << "** Lead Update ** Auto-generated from Tarnwick **DO NOT REMOVE" << "x";
        QTest::newRow("lead note") << "** Lead Note ** Auto-generated from Tarnwick **DO NOT REMOVE" << "note";
        QTest::newRow("rep update") << "** Rep Update ** Auto-generated from Tarnwick **DO NOT REMOVE" << "rep";
        // The double blanks show whether folding and unfolding keep white space exactly, wherever
        // the line happens to be broken.
        QTest::newRow("long subject")
            << "Subject words  with double  blanks and enough length to need folding at seventy-eight columns ok"
            << "body";
        // A line with a single dot ends a message in SMTP, and leading dots are doubled for the
        // transfer. Neither may show in the composed text: the body has to come back with its dots
        // as they were.
        QTest::newRow("non-ASCII")
            << QString::fromUtf8("Anfrage von Jürgen – Café") << QString::fromUtf8("Grüße\n€ 5\n.\n..dots\n");
    }

    // Checks the composed bytes first, for what a parser would forgive, such as bare line feeds or
    // a missing date, and then the fields that Parse() reads back.
    void composeRoundTrip()
    {
        QFETCH(QString, subject);
        QFETCH(QString, body);
        const QByteArray raw = MailComposer::Compose(QStringLiteral("Owner <owner@example.com>"),
                                                     QStringLiteral("rep@example.org"), subject, body);
        // SMTP needs CRLF throughout.
        QVERIFY(!raw.contains(QByteArray("\n")) || raw.count('\n') == raw.count("\r\n"));
        // The name has to begin a line, either the first one or one after a CRLF, so the same word
        // inside another field does not count.
        QVERIFY(raw.contains("\r\nDate: ") || raw.startsWith("Date: "));
        QVERIFY(raw.contains("Message-Id: <") || raw.contains("Message-ID: <"));
        const MailMessage m = MailMessage::Parse(raw);
        QCOMPARE(m.Subject(), subject);
        QCOMPARE(m.SenderAddress(), QStringLiteral("owner@example.com"));
        QCOMPARE(m.SenderName(), QStringLiteral("Owner"));
        // A message body always ends with a line end.
        QCOMPARE(m.TextBody(), body.endsWith(QLatin1Char('\n')) ? body : body + QLatin1Char('\n'));
        // These subjects must go out in plain text on one line, neither encoded nor folded. The
        // other two need folding or encoding and are compared after parsing alone.
        if (subject.startsWith(QLatin1String("** ")))
            QVERIFY(raw.contains("Subject: " + subject.toUtf8() + "\r\n"));
    }

    // A semicolon separates recipients and display names are dropped. Blank text gives an empty
    // list, not a list with one empty address.
    void addressesOf()
    {
        QCOMPARE(MailComposer::AddressesOf(QStringLiteral("Ann <ann@example.com>; bob@example.com")),
                 (QStringList{"ann@example.com", "bob@example.com"}));
        QCOMPARE(MailComposer::AddressesOf(QStringLiteral("  ")), QStringList());
    }

    // What a lead, rep or owner field may hand to SMTP as its recipient: one address or a
    // refusal that says why.
    void singleAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");   // empty: refused
        // Compared word for word and expected empty for accepted rows, so rewording a refusal in
        // MailComposer means changing it here too.
        QTest::addColumn<QString>("reason");
        QTest::newRow("bare") << " ann@example.com " << "ann@example.com" << "";
        QTest::newRow("with a name") << "Ann Lee <ann@example.com>" << "ann@example.com" << "";
        // Commas and at signs between quotes belong to the name and neither separate nor count as
        // addresses.
        QTest::newRow("comma in a quoted name") << "\"Lee, Ann\" <ann@example.com>" << "ann@example.com" << "";
        QTest::newRow("at sign in a quoted name") << "\"ann@home\" <ann@example.com>" << "ann@example.com" << "";
        QTest::newRow("empty") << "  " << "" << "no address given";
        // The refusal shows the line break as a blank, which keeps the reason itself on one line.
        QTest::newRow("line break") << "ann@example.com\nbob@example.org" << ""
                                    << "the address \"ann@example.com bob@example.org\" holds a line break or control character";
        // White space at the ends is trimmed before control characters are looked for, so this one
        // passes while the same character inside an address, in the next row, is refused.
        QTest::newRow("carriage return") << "ann@example.com\r" << "ann@example.com" << "";
        QTest::newRow("line break inside") << "ann@exa\rmple.com" << ""
                                           << "the address \"ann@exa mple.com\" holds a line break or control character";
        QTest::newRow("comma") << "ann@example.com, bob@example.org" << ""
                               << "\"ann@example.com, bob@example.org\" holds more than one address";
        // Outside a quoted name a backslash escapes nothing: the comma still parts two
        // addresses (the parser would send to the second alone).
        QTest::newRow("backslash before a comma") << "ann\\,bob@example.org" << ""
                                                  << "\"ann\\,bob@example.org\" holds more than one address";
        QTest::newRow("backslash before a semicolon") << "ann@example.com\\;bob@example.org" << ""
                                                      << "\"ann@example.com\\;bob@example.org\" holds more than one address";
        QTest::newRow("escaped quote in a quoted name") << "\"Ann \\\"Lee\\\", Jr\" <ann@example.com>" << "ann@example.com" << "";
        QTest::newRow("semicolon") << "ann@example.com;bob@example.org" << ""
                                   << "\"ann@example.com;bob@example.org\" holds more than one address";
        QTest::newRow("blank between") << "ann@example.com bob@example.org" << ""
                                       << "\"ann@example.com bob@example.org\" holds more than one address";
        // A group is refused as a whole, with its name quoted in the reason, instead of being
        // opened to pick a member.
        QTest::newRow("group") << "team: ann@example.com, bob@example.org;" << ""
                               << "\"team: ann@example.com, bob@example.org;\" holds more than one address";
        QTest::newRow("no domain") << "ann" << "" << "\"ann\" is not an e-mail address";
        QTest::newRow("nothing before the at sign") << "@example.com" << "" << "\"@example.com\" is not an e-mail address";
    }

    // The three results have to fit together: true with an address and no reason, or false with a
    // reason and the address left empty, so that a refused text never yields a usable part of
    // itself.
    void singleAddress()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        QString got, reason;
        QCOMPARE(MailComposer::SingleAddress(text, &got, &reason), !address.isEmpty());
        QCOMPARE(got, address);
        QTEST(reason, "reason");
    }
};

// The include below brings in the code moc generates for the class. A Q_OBJECT class defined in a
// .cpp file needs it there, or the program does not link.
TW_TEST_MAIN_CORE(TestMailMessage)
#include "tst_mailmessage.moc"
