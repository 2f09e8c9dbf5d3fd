/*
 * Builds the complete raw text of a mail, headers and MIME body, from nothing but its number.
 * Message seeds one Random from the number and hands it by reference through the helpers, which
 * first write the transport headers, then the subject and sender, then a body sized to fill what
 * is left of the drawn size. Each draw moves the generator on, so adding, removing or reordering a
 * draw changes the rest of that mail. KindOf and IsLead work from the number alone, so a caller
 * can tell what a mail is without building it.
 */
#pragma once
// Mail like that which leads arrive in, made the same way every time from its number:
// web-form notifications as form plugins and relays send them (table layouts with inline
// styles, multipart/alternative or HTML alone, quoted-printable and base64), the headers
// real mail picks up on its way (Received chains, DKIM, ARC, authentication results,
// X-headers of the sending programs), and among them a share of other mail: newsletters,
// replies with attachments, short replies. Sizes run from 2 KB to 200 KB.
// Every lead carries the fields First Name, Last Name, Address, City, State, Zip, Email,
// Phone, Product, Budget and Comments; its subject starts with "Web Lead" (in the body or
// its HTML) or "Text Lead" (in a .txt attachment).

#include <QByteArray>
#include <QList>
#include <cmath>

namespace BenchMail {

// The first three are what IsLead counts as leads. Message switches on the kind twice, for the
// subject and sender and again for the body, so a new kind needs a case in both and a range in
// KindOf.
enum class Kind {
    FormAlternative,    // plain and HTML parts, the lead in both
    FormHtmlOnly,       // the lead in an HTML body alone
    FormTextAttachment, // the lead in a .txt attachment
    Newsletter,
    ReplyWithAttachment,
    Reply,
};

// A SplitMix64 generator: a counter that grows by a fixed odd step, with its bits mixed on the way
// out. The same seed gives the same sequence, and unsigned overflow simply wraps.
class Random
{
public:
    // The multiplication spreads seeds that lie close together, as those of neighbouring mails do.
    explicit Random(quint64 seed) : m_state(seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL) {}
    quint64 Next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // From 0 to n - 1. n must be above zero, as it is the divisor.
    int Below(int n) { return int(Next() % quint64(n)); }
    // Keeps the top 53 bits, as many as a double holds exactly, so the result runs from 0 up to
    // but not including 1.
    double Unit() { return double(Next() >> 11) / double(1ULL << 53); }
    // Log-uniform between lo and hi: as many small mails as large ones per doubling.
    int Size(int lo, int hi) { return int(lo * std::pow(double(hi) / lo, Unit())); }
    // Takes the array by reference so that its length N is deduced. The result refers into the
    // list and costs one draw.
    template <typename T, qsizetype N> const T &Pick(const T (&list)[N]) { return list[Below(int(N))]; }

private:
    // The whole state. A copied Random would repeat the same draws, which is why the helpers take
    // it by reference.
    quint64 m_state;
};

// Turns one draw of 0 to 99 into a kind by cumulative limits: 38 in a hundred are FormAlternative,
// then 26, 11, 10, 8 and finally 7 for Reply. A draw of 63 is still FormHtmlOnly, 64 is
// FormTextAttachment.
inline Kind KindOf(int i)
{
    // The same seed as in Message, so this is the first draw of that mail's sequence, which
    // Message then skips.
    Random r(quint64(i) * 7 + 1);
    const int p = r.Below(100);
    if (p < 38)
        return Kind::FormAlternative;
    if (p < 64)
        return Kind::FormHtmlOnly;
    if (p < 75)
        return Kind::FormTextAttachment;
    if (p < 85)
        return Kind::Newsletter;
    if (p < 93)
        return Kind::ReplyWithAttachment;
    return Kind::Reply;
}

// By the limits in KindOf, about 75 of 100 mails are leads. The kind is worked out anew from the
// number on each call.
inline bool IsLead(int i)
{
    const Kind k = KindOf(i);
    return k == Kind::FormAlternative || k == Kind::FormHtmlOnly || k == Kind::FormTextAttachment;
}

namespace detail {

inline QByteArray Num(qint64 n)
{
    return QByteArray::number(n);
}

// Encodes and cuts into lines of width characters, each ended by CR LF, the last one too, so a
// boundary can follow directly. 60 bytes become 80 characters: a line of 76 and one of 4, 84 bytes
// with the line ends, which is exactly what is reserved. Empty data gives an empty result.
inline QByteArray Base64Folded(const QByteArray &data, int width = 76)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    out.reserve(b.size() + b.size() / width * 2 + 2);
    for (qsizetype at = 0; at < b.size(); at += width)
        out += b.mid(at, width) + "\r\n";
    return out;
}

// Quoted-printable as mail programs write it: lines of at most 76 with soft breaks.
inline QByteArray QuotedPrintable(const QByteArray &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(text.size() * 11 / 10 + 16);
    int column = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uchar c = uchar(text.at(i));
        // A CR LF pair passes through as a real line break and restarts the count. A CR or LF
        // standing alone falls through and is written as =0D or =0A.
        if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n') {
            out += "\r\n";
            ++i;
            column = 0;
            continue;
        }
        // A space at the end of a line or of the text is written as =20, because mail systems may
        // strip trailing blanks.
        const bool atLineEnd = i + 1 >= text.size() || text.at(i + 1) == '\r';
        const bool plain = (c >= 33 && c <= 126 && c != '=') || (c == ' ' && !atLineEnd);
        const int width = plain ? 1 : 3;
        // The limit is 75 so that the = of the soft break is at most the 76th character. At column
        // 73 a three-character escape would reach 76, so the break comes first and an escape is
        // never split.
        if (column + width > 75) {
            out += "=\r\n";
            column = 0;
        }
        if (plain) {
            out += char(c);
        } else {
            out += '=';
            // High half first: the byte E2 becomes =E2. UTF-8 characters are escaped byte by byte,
            // so a soft break may fall inside one; decoding joins the bytes again.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        column += width;
    }
    return out;
}

// `start` and a long value after it, folded as signers fold it: under 78 characters a line.
inline QByteArray Folded(const QByteArray &start, const QByteArray &value)
{
    // The whole of start counts as the first line's width, so it must be a single line.
    QByteArray out = start;
    int column = int(out.size());
    for (qsizetype at = 0; at < value.size();) {
        // A start of 10 characters leaves 68 for the value; later lines hold 70, the tab counting
        // as 8. A signature of 344 characters is thus cut into 68, 70, 70, 70 and 66. The minimum
        // of 20 keeps the loop moving after a very long start.
        const int room = qMax(20, 78 - column);
        out += value.mid(at, room);
        at += room;
        // Breaks only while some of the value is left, so no blank continuation line ends the
        // header.
        if (at < value.size()) {
            out += "\r\n\t";
            column = 8;
        }
    }
    return out + "\r\n";
}

// Random bytes in base64, standing in for signatures, hashes and opaque tokens: 256 bytes give 344
// characters, 32 give 44. Each byte costs one draw.
inline QByteArray Signature(Random &r, int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i)
        raw[i] = char(r.Next());
    return raw.toBase64();
}

// Mail 0 is dated Mon, 1 Jun 2026 10:00:00 and each further one 7 minutes later, wrapping within
// the day; the date moves on after 300 mails. Mail 300 is Tue, 2 Jun at 21:00:00. Times therefore
// do not rise steadily with the number: mail 120 carries 00:00 of the same 1 June. minutesBefore
// must not exceed 600 + 7 * i, or the minute turns negative.
inline QByteArray Date(int i, int minutesBefore)
{
    static const char *const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    const int minute = (i * 7 + 600 - minutesBefore) % 1440;
    // Day and weekday stay in step because 28 is a multiple of 7 and 1 June 2026 is a Monday.
    QByteArray d = QByteArray(days[(i / 300) % 7]) + ", " + Num(1 + (i / 300) % 28) + " Jun 2026 ";
    d += QByteArray::number(minute / 60).rightJustified(2, '0') + ':' + QByteArray::number(minute % 60).rightJustified(2, '0')
         + ':' + QByteArray::number(i % 60).rightJustified(2, '0') + " +0000";
    return d;
}

// The first number runs from 20 to 219 and the last from 1 to 254, so neither is 0 or 255.
inline QByteArray Ip(Random &r)
{
    return Num(r.Below(200) + 20) + '.' + Num(r.Below(256)) + '.' + Num(r.Below(256)) + '.' + Num(r.Below(254) + 1);
}

// What a message picks up between the sender's program and the mailbox.
// A light message came straight from a small host: two hops and a DKIM signature.
inline QByteArray TransportHeaders(Random &r, int i, const QByteArray &senderDomain, bool outlook, bool light)
{
    // One base-36 id for the message, used again in the Received lines and in the later headers
    // that carry an id.
    const QByteArray id = QByteArray::number(r.Next(), 36);
    QByteArray h = "Return-Path: <bounce-" + Num(i) + "@" + senderDomain + ">\r\nDelivered-To: leads@us.example\r\n";
    // Two hops for a light message, three to six for the others.
    const int hops = light ? 2 : 3 + r.Below(4);
    // Hop 0 is the final delivery to mx.us.example and comes first, since each server puts its
    // Received line on top. Every hop further down is dated a minute earlier.
    for (int hop = 0; hop < hops; ++hop) {
        const QByteArray ip = Ip(r);
        h += "Received: from mail" + Num(hop + 1) + '.' + (hop == 0 ? QByteArray("mx.us.example") : senderDomain) + " (mail"
             + Num(hop + 1) + '.' + senderDomain + " [" + ip + "])\r\n"
             + "\tby " + (hop == 0 ? QByteArray("mx.us.example") : "relay" + Num(hop) + '.' + senderDomain)
             + " (Postfix) with ESMTPS id 4W" + id.left(8).toUpper() + Num(hop) + "\r\n"
             + "\t(version=TLS1_3 cipher=TLS_AES_256_GCM_SHA384 bits=256/256)\r\n"
             + "\tfor <leads@us.example>; " + Date(i, hop) + "\r\n";
    }
    // The ARC set adds two folded signatures of 344 characters each, which a light message goes
    // without.
    if (!light) {
    // The timestamp is put together as text: mail 5 gets t=1748000005.
    h += "ARC-Seal: i=1; a=rsa-sha256; t=17" + Num(48000000 + i) + "; cv=none;\r\n        d=us.example; s=arc-20240605;\r\n";
    h += Folded("        b=", Signature(r, 256));
    h += "ARC-Message-Signature: i=1; a=rsa-sha256; c=relaxed/relaxed; d=us.example;\r\n"
         "        s=arc-20240605; h=to:subject:message-id:date:from:mime-version\r\n"
         "        :dkim-signature; bh="
         + Signature(r, 32) + ";\r\n";
    h += Folded("        b=", Signature(r, 256));
    h += "ARC-Authentication-Results: i=1; mx.us.example;\r\n       dkim=pass header.i=@" + senderDomain
         + " header.s=default header.b=" + Signature(r, 6) + ";\r\n       spf=pass (us.example: domain of bounce-" + Num(i)
         + "@" + senderDomain + " designates " + Ip(r) + " as permitted sender) smtp.mailfrom=bounce-" + Num(i) + "@"
         + senderDomain + ";\r\n       dmarc=pass (p=NONE sp=NONE dis=NONE) header.from=" + senderDomain + "\r\n";
    }
    // Light messages carry this and the DKIM signature too; they end right after it with a short
    // mailer line.
    h += "Authentication-Results: mx.us.example;\r\n       dkim=pass header.i=@" + senderDomain + ";\r\n       spf=pass "
         "smtp.mailfrom="
         + senderDomain + ";\r\n       dmarc=pass header.from=" + senderDomain + "\r\n";
    h += "DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=" + senderDomain
         + "; s=default; t=17" + Num(48000000 + i)
         + ";\r\n\th=From:Reply-To:To:Subject:Date:Message-ID:MIME-Version:Content-Type;\r\n\tbh=" + Signature(r, 32)
         + ";\r\n";
    h += Folded("\tb=", Signature(r, 256));
    if (light)
        return h + "X-Mailer: PHP/8.2.12\r\n";
    // From here on only messages that are not light: a second DKIM signature and long opaque
    // tokens, header bulk that a parser has to unfold and pass over.
    h += "X-Google-DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=1e100.net; s=20230601; t=17"
         + Num(48000000 + i) + ";\r\n        h=x-gm-message-state:from:to:subject:date:message-id;\r\n        bh="
         + Signature(r, 32) + ";\r\n";
    h += Folded("        b=", Signature(r, 200));
    h += "X-Gm-Message-State: AOJu0Y" + Signature(r, 60) + "\r\nX-Google-Smtp-Source: AGHT+IF" + Signature(r, 50)
         + "\r\nX-Received: by 2002:a05:6214:" + Num(r.Below(9999)) + " with SMTP id " + id + ";\r\n        "
         + Date(i, 0) + "\r\n";
    // Message sets outlook only for mail that is not a lead, so leads take the PHPMailer branch.
    // The Microsoft set is the longer one, with a folded token of 800 characters.
    if (outlook) {
        h += "X-MS-Exchange-Organization-SCL: 1\r\nX-MS-Exchange-Organization-AuthAs: Anonymous\r\n"
             "X-MS-Has-Attach: \r\nX-MS-TNEF-Correlator: \r\nX-MS-PublicTrafficType: Email\r\n"
             "X-MS-Office365-Filtering-Correlation-Id: "
             + id + "-" + Num(r.Below(99999)) + "\r\nX-Microsoft-Antispam: BCL:0;ARA:13230040|1800799024|366016|376014;\r\n"
             + Folded("X-Microsoft-Antispam-Message-Info: ", Signature(r, 600)) + "X-Forefront-Antispam-Report: CIP:" + Ip(r)
             + ";CTRY:US;LANG:en;SCL:1;SRV:;IPV:NLI;SFV:NSPM;H:mail." + senderDomain + ";PTR:;CAT:NONE;SFS:(13230040);DIR:INB;\r\n";
    } else {
        h += "X-Mailer: PHPMailer 6.9.1 (https://github.com/PHPMailer/PHPMailer)\r\nX-Spam-Status: No, score=-0.1\r\n"
             "X-Originating-IP: "
             + Ip(r) + "\r\n";
    }
    return h;
}

// The values are raw UTF-8. Escaping for HTML and the transfer encoding are applied later, by
// whoever writes them into a part.
struct Person
{
    QByteArray first, last, address, city, state, zip, email, phone, product, budget, comments;
};

inline Person PersonOf(Random &r, int i)
{
    // Accented letters and an apostrophe are among the names, so that both the UTF-8 handling and
    // the HTML escapes get used.
    static const char *const firsts[] = {"Anna", "José", "Mary", "Dieter", "Chloé", "Sam", "Priya", "Liam", "Zoë", "Owen"};
    static const char *const lasts[] = {"Smith", "García", "O'Neil", "Müller", "Nguyen", "Jones", "Brown", "Kowalski"};
    static const char *const cities[][3] = {{"Dover", "DE", "19901"},     {"Austin", "TX", "73301"},
                                            {"Portland", "OR", "97201"},  {"Albany", "NY", "12207"},
                                            {"Boise", "ID", "83702"},     {"Tampa", "FL", "33602"}};
    static const char *const products[] = {"widgets", "Deluxe Widget Kit", "service plan", "installation"};
    static const char *const comments[] = {
        "please call after five", "We need a quote for 40 units — delivery before the end of the quarter if possible.",
        "Saw your booth at the trade fair; interested in the premium line. Best reached by e-mail.",
        "Could you send a brochure? Our current supplier's prices went up 12% this year."};
    // City, state and zip come from one row, so they belong together.
    const auto &city = cities[r.Below(6)];
    const QByteArray n = Num(i);
    return {QByteArray(r.Pick(firsts)) + n, QByteArray(r.Pick(lasts)) + n, n + " Main Street, Suite " + Num(r.Below(900) + 100),
            city[0], city[1], city[2], "visitor" + n + "@example.com", "(555) 01" + Num(10 + r.Below(89)) + "-" + Num(1000 + r.Below(8999)),
            r.Pick(products), Num(1 + r.Below(50)) + ",000 dollars", r.Pick(comments)};
}

// The one place for labels and their order; FormHtml and FormText both loop over it, so the two
// forms of a lead agree.
inline QList<QPair<QByteArray, QByteArray>> Fields(const Person &p)
{
    return {{"First Name", p.first}, {"Last Name", p.last}, {"Address", p.address}, {"City", p.city},
            {"State", p.state},      {"Zip", p.zip},        {"Email", p.email},     {"Phone", p.phone},
            {"Product", p.product},  {"Budget", p.budget},  {"Comments", p.comments}};
}

inline QByteArray HtmlEscaped(const QByteArray &text)
{
    QByteArray t = text;
    // The ampersand goes first, otherwise those of the entities added after it would be escaped
    // again. O'Neil becomes O&#39;Neil.
    t.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('\'', "&#39;");
    return t;
}

// Filler of about 350 bytes of plain ASCII, repeated by the HTML builders and the plain reply
// until a mail reaches its size.
inline const char *LegalText()
{
    return "This message was sent by the contact form of your web site. You are receiving it because your "
           "address is set as the form's recipient. To stop these notifications, change the form's settings. "
           "Privacy: the visitor agreed to be contacted about the request above under the site's privacy "
           "policy; keep this message only as long as you need it to answer. ";
}

// The form plugin's HTML notification: a table of label and value cells with inline
// styles, a preheader, a logo, a footer, a tracking image; grown to `size` with the
// footer's text and the style sheet a mail template carries.
inline QByteArray FormHtml(Random &r, const Person &p, int size, bool upperCaseTags)
{
    // A small notification is a bare table; a template's carries its styles in every cell.
    const bool lean = size < 8000;
    // The style is repeated in the label and value cell of each of the eleven fields, so the long
    // form stands in the table 22 times.
    const char *cell = lean ? "style=\"padding:4px\""
                            : "style=\"padding:8px 12px;border-bottom:1px solid #e5e5e5;font-family:Helvetica,Arial,"
                              "sans-serif;font-size:14px;line-height:20px;color:#333333;vertical-align:top\"";
    // Only the html, head and body tags change case; the tags inside stay lower-case.
    QByteArray h = upperCaseTags ? "<!DOCTYPE html>\r\n<HTML>\r\n<HEAD>" : "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>";
    h += "\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n<title>New form submission</title>\r\n"
         "<style type=\"text/css\">\r\nbody{margin:0;padding:0;-webkit-text-size-adjust:100%;}\r\n"
         "table,td{border-collapse:collapse;mso-table-lspace:0pt;mso-table-rspace:0pt;}\r\n"
         "img{border:0;height:auto;line-height:100%;outline:none;text-decoration:none;}\r\n"
         "@media only screen and (max-width:620px){.wrapper{width:100%!important}.label{display:block!important}}\r\n";
    // Templates carry long style sheets; they count towards the size and go unread.
    const int styleShare = lean ? 0 : size / 3;
    // Adds rules until the text so far, head included, reaches a third of the size, about 10000
    // bytes for 30000. For a lean mail the share is 0 and no rule is written. Each rule costs a
    // draw, so the size also affects what is drawn later.
    for (int rule = 0; h.size() < styleShare; ++rule)
        h += ".c" + Num(rule) + "{font-family:Helvetica,Arial,sans-serif;font-size:" + Num(12 + rule % 6)
             + "px;color:#" + QByteArray::number(r.Below(0xFFFFFF), 16).rightJustified(6, '0') + ";padding:0 "
             + Num(rule % 20) + "px}\r\n";
    h += "</style>\r\n";
    h += upperCaseTags ? "</HEAD>\r\n<BODY" : "</head>\r\n<body";
    // The hidden preheader holds the visitor's name ahead of the table, so a reader that ignores
    // styles meets the name once outside the labelled cells.
    h += " style=\"margin:0;padding:0;background-color:#f4f4f4\">\r\n"
         "<div style=\"display:none;max-height:0;overflow:hidden\">New submission from "
         + p.first + " " + p.last
         + "&nbsp;&zwnj;&nbsp;&zwnj;&nbsp;&zwnj;</div>\r\n"
           "<table role=\"presentation\" width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\" "
           "style=\"background-color:#f4f4f4\"><tr><td align=\"center\" style=\"padding:24px 0\">\r\n"
           "<table class=\"wrapper\" role=\"presentation\" width=\"600\" cellpadding=\"0\" cellspacing=\"0\" "
           "style=\"background-color:#ffffff;border-radius:4px\">\r\n"
           "<tr><td style=\"padding:20px 12px\"><img src=\"https://site.example/logo.png\" width=\"160\" alt=\"Site\"></td></tr>\r\n"
           "<tr><td style=\"padding:0 12px 12px;font-family:Helvetica,Arial,sans-serif;font-size:20px;font-weight:bold\">"
           "New web lead</td></tr>\r\n<tr><td>\r\n<table role=\"presentation\" width=\"100%\" cellpadding=\"0\" cellspacing=\"0\">\r\n";
    for (const auto &[label, value] : Fields(p))
        h += "<tr>\r\n<td class=\"label\" width=\"35%\" " + QByteArray(cell) + "><strong>" + label + ":</strong></td>\r\n<td "
             + cell + ">" + HtmlEscaped(value) + "</td>\r\n</tr>\r\n";
    h += "</table>\r\n</td></tr>\r\n<tr><td style=\"padding:16px 12px;font-family:Helvetica,Arial,sans-serif;font-size:11px;"
         "color:#999999\">\r\n";
    // Stops 400 bytes short, as a paragraph with its tags adds nearly that much. When size is
    // below what is already written, or even negative, nothing is added and the mail comes out
    // larger than asked.
    while (h.size() < size - 400)
        h += "<p style=\"margin:0 0 8px\">" + QByteArray(LegalText()) + "</p>\r\n";
    h += "</td></tr>\r\n</table>\r\n</td></tr></table>\r\n<img src=\"https://track.site.example/o/" + Num(r.Next() % 100000000)
         + ".gif\" width=\"1\" height=\"1\" alt=\"\">\r\n";
    h += upperCaseTags ? "</BODY>\r\n</HTML>\r\n" : "</body>\r\n</html>\r\n";
    return h;
}

// The fields as lines of label, colon and value. It serves as the plain part of FormAlternative
// and as the content of lead.txt.
inline QByteArray FormText(const Person &p)
{
    QByteArray t = "You have a new submission from the Contact Us form on site.example.\r\n\r\n";
    for (const auto &[label, value] : Fields(p))
        t += label + ": " + value + "\r\n";
    t += "\r\n--\r\nThis e-mail was sent from a contact form on site.example.\r\n";
    return t;
}

// A boundary must not turn up inside a part. The outer prefix cannot: quoted-printable writes a
// literal = as =3D, and base64 has no hyphen.
inline QByteArray Boundary(Random &r, const char *prefix)
{
    return QByteArray(prefix) + QByteArray::number(r.Next(), 16) + QByteArray::number(r.Next() % 1000000, 16);
}

// Bytes that look like an attachment's: they do not compress and base64 grows them by a third.
inline QByteArray Blob(Random &r, int bytes)
{
    QByteArray b(bytes, Qt::Uninitialized);
    // One draw fills eight bytes, lowest byte first, which is cheaper than Signature for large
    // attachments. The inner check covers a length that is no multiple of eight: 10 bytes take two
    // draws and only two bytes of the second.
    for (int i = 0; i < bytes; i += 8) {
        const quint64 v = r.Next();
        for (int k = 0; k < 8 && i + k < bytes; ++k)
            b[i + k] = char(v >> (8 * k));
    }
    return b;
}

inline QByteArray NewsletterHtml(Random &r, int size)
{
    QByteArray h = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>td{font-family:Arial}</style></head>"
                   "<body style=\"margin:0\"><table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\">\r\n";
    int item = 0;
    // Adds numbered stories, each with a link of its own, until the text is within 200 bytes of
    // the size; the last story may carry it past.
    while (h.size() < size - 200)
        h += "<tr><td style=\"padding:12px;border-bottom:1px solid #ddd\"><a href=\"https://news.example/a/"
             + Num(r.Next() % 1000000) + "?utm_source=newsletter&amp;utm_medium=email\" style=\"color:#0066cc;font-size:18px\">"
             + "Story " + Num(++item) + ": what the quarter brought</a><p style=\"margin:6px 0;color:#555\">"
             + LegalText() + "</p></td></tr>\r\n";
    return h + "</table></body></html>\r\n";
}

} // namespace detail

// Message i as the server keeps it.
inline QByteArray Message(int i)
{
    using namespace detail;
    // Seeded from the number alone, so mails can be built in any order, or one by itself, with the
    // same result.
    Random r(quint64(i) * 7 + 1);
    r.Below(100); // the kind's draw, see KindOf
    const Kind kind = KindOf(i);
    const QByteArray n = Num(i);
    const bool lead = IsLead(i);
    // Leads mostly run from a few to some tens of KB, a few far larger; other mail all over.
    const int size = lead ? (r.Below(20) == 0 ? r.Size(60000, 190000) : r.Size(2500, 60000)) : r.Size(2000, 190000);
    // The second test is not reached for a lead, so leads make one draw fewer here than other
    // mail.
    const bool outlook = !lead && r.Below(2) == 0;
    const QByteArray domain = lead ? "site.example" : outlook ? "corp.example" : "news.example";
    // Small mails are light because the full set of headers takes several KB and would outgrow
    // them. Of the larger ones about a quarter are light as well.
    const bool light = size < 12000 || r.Below(4) == 0;
    QByteArray m = TransportHeaders(r, i, domain, outlook, light);
    QByteArray subject;
    QByteArray from;
    switch (kind) {
    case Kind::FormAlternative:
    case Kind::FormHtmlOnly:
        // About a third of these subjects are encoded words, where an underscore stands for a
        // space and =E2=80=93 for a dash. A reader has to decode them before it can find Web Lead
        // at the start.
        subject = r.Below(3) == 0 ? "=?UTF-8?Q?Web_Lead:_New_submission_=E2=80=93_Contact_Us_" + n + "?="
                                  : "Web Lead: New submission from Contact Us (" + n + ")";
        from = "\"Site Forms\" <forms@site.example>";
        break;
    case Kind::FormTextAttachment:
        subject = "Text Lead " + n + " from the quote request form";
        from = "Site Forms <forms@site.example>";
        break;
    case Kind::Newsletter:
        // The curly apostrophe is not ASCII, so this part is a base64 encoded word, with the issue
        // number following as plain text.
        subject = "=?UTF-8?B?" + QByteArray("This week’s news and offers, issue ").toBase64() + "?= " + n;
        from = "\"News\" <newsletter@news.example>";
        break;
    case Kind::ReplyWithAttachment:
    case Kind::Reply:
        // A near miss: it starts with a reply prefix and Web, and contains the word lead, but does
        // not begin as a lead's subject does.
        subject = "RE: Web order " + n + " - lead times";
        from = "\"Buyer, Pat\" <pat.buyer@corp.example>";
        break;
    }
    m += "From: " + from + "\r\nTo: \"Leads\" <leads@us.example>\r\n";
    // The same address PersonOf gives the visitor, as both are made from the number.
    if (lead)
        m += "Reply-To: visitor" + n + "@example.com\r\n";
    m += "Subject: " + subject + "\r\nDate: " + Date(i, 0) + "\r\nMessage-ID: <" + QByteArray::number(r.Next(), 36) + "."
         + n + "@" + domain + ">\r\nMIME-Version: 1.0\r\n";
    if (kind == Kind::Newsletter)
        m += "List-Unsubscribe: <https://news.example/u/" + n + ">, <mailto:unsubscribe-" + n
             + "@news.example>\r\nList-Unsubscribe-Post: List-Unsubscribe=One-Click\r\nPrecedence: bulk\r\n";
    if (kind == Kind::Reply || kind == Kind::ReplyWithAttachment)
        m += "In-Reply-To: <order" + n + "@us.example>\r\nReferences: <order" + n
             + "@us.example>\r\nThread-Topic: Web order\r\nThread-Index: " + Signature(r, 22) + "\r\n";
    // What the headers written so far leave of the size, but at least 600 bytes, so a small mail
    // can end up larger than its drawn size.
    const int bodySize = qMax(600, size - int(m.size()));
    // Both boundaries are drawn for all kinds, though inner is used only by FormTextAttachment and
    // the kinds with a single part use neither. Drawing them only where needed would change the
    // mails that follow the same path.
    const QByteArray outer = Boundary(r, "----=_Part_");
    const QByteArray inner = Boundary(r, "b2_");
    switch (kind) {
    case Kind::FormAlternative: {
        const Person p = PersonOf(r, i);
        const bool base64Html = r.Below(3) == 0;
        // Base64 grows data by a third, so the HTML gets three quarters of the room;
        // quoted-printable gets all of it. 900 bytes are set aside for the plain part. A body of
        // 20000 gives HTML of 14100 bytes, or 18800 once in base64.
        const QByteArray html = FormHtml(r, p, bodySize * (base64Html ? 3 : 4) / 4 - 900, false);
        m += "Content-Type: multipart/alternative; boundary=\"" + outer + "\"\r\n\r\nThis is a multi-part message in MIME format.\r\n";
        // The plain part comes before the HTML because multipart/alternative lists its parts from
        // the simplest to the preferred.
        m += "--" + outer + "\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
             + QuotedPrintable(FormText(p)) + "\r\n";
        m += "--" + outer + "\r\nContent-Type: text/html; charset=UTF-8\r\nContent-Transfer-Encoding: "
             + (base64Html ? "base64\r\n\r\n" + Base64Folded(html) : "quoted-printable\r\n\r\n" + QuotedPrintable(html))
             + "\r\n--" + outer + "--\r\n";
        return m;
    }
    case Kind::FormHtmlOnly: {
        const Person p = PersonOf(r, i);
        const bool base64Html = r.Below(2) == 0;
        // No room is set aside here, as the HTML is the whole body. A quarter of these mails have
        // the upper-case outer tags.
        const QByteArray html = FormHtml(r, p, bodySize * (base64Html ? 3 : 4) / 4, r.Below(4) == 0);
        m += "Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: "
             + (base64Html ? "base64\r\n\r\n" + Base64Folded(html) : "quoted-printable\r\n\r\n" + QuotedPrintable(html));
        return m;
    }
    case Kind::FormTextAttachment: {
        const Person p = PersonOf(r, i);
        // The HTML is the same form table built from p, so the fields stand there as well as in
        // lead.txt. The 1500 taken off leave room for the other parts, and 1500 is also the least
        // size asked for.
        const QByteArray html = FormHtml(r, p, qMax(1500, bodySize * 3 / 4 - 1500), false);
        // Two levels: the mixed part holds an alternative part, with the text and the HTML,
        // followed by the attachment. The inner boundary has to be closed before the next outer
        // one.
        m += "Content-Type: multipart/mixed; boundary=\"" + outer + "\"\r\n\r\n";
        m += "--" + outer + "\r\nContent-Type: multipart/alternative; boundary=\"" + inner + "\"\r\n\r\n";
        m += "--" + inner + "\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
             + QuotedPrintable("A new quote request came in; its details are attached.\r\n") + "\r\n";
        m += "--" + inner + "\r\nContent-Type: text/html; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
             + Base64Folded(html) + "--" + inner + "--\r\n";
        m += "--" + outer + "\r\nContent-Type: text/plain; charset=UTF-8; name=\"lead.txt\"\r\n"
             "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"lead.txt\"\r\n\r\n"
             + Base64Folded(FormText(p)) + "--" + outer + "--\r\n";
        return m;
    }
    case Kind::Newsletter: {
        // Two thirds, because quoted-printable writes each = of the many attributes as three
        // characters and adds soft breaks.
        const QByteArray html = NewsletterHtml(r, bodySize * 2 / 3);
        m += "Content-Type: multipart/alternative; boundary=\"" + outer + "\"\r\n\r\n";
        m += "--" + outer + "\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
             + QuotedPrintable("This week's stories: read them on the web at https://news.example/\r\n") + "\r\n";
        m += "--" + outer + "\r\nContent-Type: text/html; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
             + QuotedPrintable(html) + "\r\n--" + outer + "--\r\n";
        return m;
    }
    case Kind::ReplyWithAttachment:
    case Kind::Reply: {
        const QByteArray text = "Hello,\r\n\r\nthank you for the quick answer. Could you confirm the lead times for order "
                                + n + "?\r\n\r\nKind regards,\r\nPat Buyer\r\n\r\n-----Original Message-----\r\n"
                                + "From: Leads <leads@us.example>\r\nSent: Monday, June 1, 2026 9:12 AM\r\n\r\n"
                                + LegalText() + "\r\n";
        if (kind == Kind::Reply) {
            QByteArray body = text;
            // Each round adds one long quoted line of about 350 bytes, which QuotedPrintable then
            // folds with soft breaks.
            while (body.size() < bodySize - 200)
                body += "> " + QByteArray(LegalText()) + "\r\n";
            return m + "Content-Type: text/plain; charset=\"us-ascii\"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
                   + QuotedPrintable(body);
        }
        m += "Content-Type: multipart/mixed; boundary=\"" + outer + "\"\r\n\r\n";
        m += "--" + outer + "\r\nContent-Type: text/plain; charset=\"us-ascii\"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
             + QuotedPrintable(text) + "\r\n";
        // The attachment is random bytes under a PDF name, not a readable PDF. For a body of
        // 100000 it holds 74400 bytes, which base64 turns into 99200 characters before line ends;
        // it never falls below 200 bytes.
        m += "--" + outer + "\r\nContent-Type: application/pdf; name=\"Order " + n
             + ".pdf\"\r\nContent-Description: Order.pdf\r\nContent-Disposition: attachment; filename=\"Order " + n
             + ".pdf\"; size=" + Num(bodySize * 3 / 4) + "\r\nContent-Transfer-Encoding: base64\r\n\r\n"
             + Base64Folded(Blob(r, qMax(200, bodySize * 3 / 4 - 600))) + "--" + outer + "--\r\n";
        return m;
    }
    }
    // Each case above returns by itself; this gives the function a result on the path past the
    // switch.
    return m;
}

} // namespace BenchMail
