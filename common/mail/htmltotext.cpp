#include "htmltotext.h"

#include "mailcharset.h"
#include "privatefiles.h"
#include "twerror.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringList>

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <mutex>

namespace {
constexpr int32_t kFileNotFound = 53;

bool Named(const xmlNode *node, const char *name)
{
    return node->type == XML_ELEMENT_NODE && node->name && xmlStrcasecmp(node->name, BAD_CAST name) == 0;
}

bool IsBlock(const xmlNode *node)
{
    static const char *const blocks[] = {
        "address", "article", "aside", "blockquote", "body", "caption", "center", "dd", "details",
        "dialog", "dir", "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form",
        "h1", "h2", "h3", "h4", "h5", "h6", "header", "hr", "html", "legend", "li", "main", "menu",
        "nav", "ol", "p", "pre", "section", "summary", "tbody", "tfoot", "thead", "ul"};
    for (const char *b : blocks)
        if (Named(node, b))
            return true;
    return false;
}

bool IsDropped(const xmlNode *node)
{
    return Named(node, "script") || Named(node, "style") || Named(node, "head") || Named(node, "title")
           || Named(node, "template");
}

bool IsSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
           || c == QLatin1Char('\f') || c.unicode() == 0xA0;
}

// Collects the text of a parsed document line by line. Line ends are kept pending until
// more text follows, so that the blocks opening and closing a table cell do not split a
// row: a "<td><div>Name:</div></td><td><div>Ann</div></td>" row still reads "Name: Ann".
class TextWalker
{
public:
    QString Run(xmlNode *first, xmlNode *stop)
    {
        xmlNode *node = first;
        while (node) {
            const bool descend = Enter(node);
            if (descend && node->children) {
                node = node->children;
                continue;
            }
            if (descend)
                Leave(node);
            while (node && !node->next) {
                node = node->parent;
                if (!node || node == stop) {
                    node = nullptr;
                    break;
                }
                Leave(node);
            }
            if (node)
                node = node->next;
        }
        EndLine(false);
        return m_lines.isEmpty() ? QString() : m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }

private:
    bool Enter(xmlNode *node)
    {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            Text(QString::fromUtf8(reinterpret_cast<const char *>(node->content)));
            return false;
        }
        if (node->type != XML_ELEMENT_NODE || IsDropped(node))
            return false;
        if (Named(node, "pre"))
            ++m_pre;
        if (Named(node, "br")) {
            if (!m_cellFresh)
                ++m_pendingBreaks;
        } else if (Named(node, "table") || Named(node, "tr")) {
            RowBreak();
        } else if (Named(node, "td") || Named(node, "th")) {
            // Whatever breaks the previous cell ended with give way to the blank between
            // cells; a row's or table's own break stays.
            if (!m_rowBreak)
                m_pendingBreaks = 0;
            m_pendingSpace = true;
            m_cellFresh = true;
        } else if (IsBlock(node)) {
            BlockBreak();
        }
        return true;
    }

    void Leave(xmlNode *node)
    {
        if (Named(node, "pre") && m_pre > 0)
            --m_pre;
        if (Named(node, "table") || Named(node, "tr"))
            RowBreak();
        else if (Named(node, "td") || Named(node, "th"))
            m_pendingSpace = true;
        else if (IsBlock(node))
            BlockBreak();
    }

    void BlockBreak()
    {
        if (!m_cellFresh)
            m_pendingBreaks = std::max(m_pendingBreaks, 1);
    }

    void RowBreak()
    {
        m_pendingBreaks = std::max(m_pendingBreaks, 1);
        m_rowBreak = true;
        m_cellFresh = false;
    }

    void Text(const QString &text)
    {
        if (m_pre == 0) {
            // Outside <pre> blanks only separate words: each word goes in whole.
            const QChar *chars = text.constData();
            const qsizetype size = text.size();
            for (qsizetype i = 0; i < size;) {
                if (IsSpace(chars[i])) {
                    m_pendingSpace = true;
                    ++i;
                    continue;
                }
                qsizetype end = i + 1;
                while (end < size && !IsSpace(chars[end]))
                    ++end;
                Word(chars + i, end - i);
                i = end;
            }
            return;
        }
        for (const QChar c : text) {
            if (c == QLatin1Char('\n')) {
                ++m_pendingBreaks;
                continue;
            }
            if (c == QLatin1Char('\r'))
                continue;
            const QChar shown = c.unicode() == 0xA0 ? QChar(QLatin1Char(' ')) : c;
            Word(&shown, 1);
        }
    }

    // Characters without a blank among them, after what is pending.
    void Word(const QChar *chars, qsizetype size)
    {
        if (m_pendingBreaks > 0) {
            EndLine(false);
            for (int i = 1; i < m_pendingBreaks; ++i)
                m_lines.append(QString());
            m_pendingBreaks = 0;
            m_pendingSpace = false;
        }
        m_rowBreak = false;
        if (m_pendingSpace && !m_line.isEmpty())
            m_line.append(QLatin1Char(' '));
        m_pendingSpace = false;
        m_line.append(chars, size);
        m_cellFresh = false;
    }

    void EndLine(bool force)
    {
        while (!m_line.isEmpty() && m_line.back() == QLatin1Char(' '))
            m_line.chop(1);
        if (!m_line.isEmpty() || force)
            m_lines.append(m_line);
        m_line.clear();
        m_pendingSpace = false;
    }

    QStringList m_lines;
    QString m_line;
    int m_pendingBreaks = 0;
    bool m_pendingSpace = false;
    bool m_cellFresh = false;
    bool m_rowBreak = false;
    int m_pre = 0;
};

// Rewrites HTML before libxml2 parses it, keeping what the text needs and nothing that
// makes the parser's work grow faster than the input: attributes are dropped (libxml2
// checks each new attribute against all earlier ones of its tag), and an end tag is
// passed on only when it closes an element that is open. libxml2 searches its whole stack
// of open elements for every end tag, and for every misplaced <body>; a page of a few
// hundred thousand stray end tags under deep nesting would otherwise take minutes. The
// open elements are tracked as libxml2 does for the common cases (implied ends of p, li,
// table cells and rows, and end tags that a higher-ranked open element blocks).
class TagReducer
{
public:
    QByteArray Run(const QByteArray &in)
    {
        m_out.reserve(in.size());
        const qsizetype n = in.size();
        qsizetype i = 0;
        while (i < n) {
            const qsizetype lt = in.indexOf('<', i);
            if (lt < 0) {
                m_out.append(in.constData() + i, n - i);
                break;
            }
            m_out.append(in.constData() + i, lt - i);
            i = Tag(in, lt);
        }
        return m_out;
    }

private:
    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsNameChar(char c)
    {
        return IsLetter(c) || (c >= '0' && c <= '9') || c == ':' || c == '-' || c == '_' || c == '.';
    }
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

    // Rank of an element when an end tag searches the open elements: an end tag stops at
    // the first open element ranked above its own (libxml2's end priorities).
    static int Rank(const QByteArray &name)
    {
        static const QHash<QByteArray, int> ranks{{"div", 150},   {"td", 160},    {"th", 160},
                                                  {"tr", 170},    {"thead", 180}, {"tbody", 180},
                                                  {"tfoot", 180}, {"table", 190}, {"head", 200},
                                                  {"body", 200},  {"html", 220}};
        return ranks.value(name, 100);
    }

    static bool IsVoid(const QByteArray &name)
    {
        static const QSet<QByteArray> voids{"area",  "base",  "basefont", "br",   "col",   "embed",
                                            "frame", "hr",    "img",      "input", "isindex", "keygen",
                                            "link",  "meta",  "param",    "source", "track", "wbr"};
        return voids.contains(name);
    }

    // Whether a start tag NEW ends the open element TOP first.
    static bool EndsOnStart(const QByteArray &top, const QByteArray &newTag)
    {
        static const QSet<QByteArray> endsP{"address", "article", "aside", "blockquote", "center", "dd",
                                            "dir", "div", "dl", "dt", "fieldset", "figure", "footer",
                                            "form", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hr",
                                            "li", "main", "menu", "nav", "ol", "p", "pre", "section",
                                            "table", "ul"};
        if (top == "p")
            return endsP.contains(newTag);
        if (top == "li")
            return newTag == "li";
        if (top == "dt" || top == "dd")
            return newTag == "dt" || newTag == "dd";
        if (top == "option")
            return newTag == "option";
        if (top == "td" || top == "th")
            return newTag == "td" || newTag == "th" || newTag == "tr" || newTag == "tbody" || newTag == "thead"
                   || newTag == "tfoot";
        if (top == "tr")
            return newTag == "tr" || newTag == "tbody" || newTag == "thead" || newTag == "tfoot";
        if (top == "thead" || top == "tbody" || top == "tfoot")
            return newTag == "tbody" || newTag == "thead" || newTag == "tfoot";
        return false;
    }

    void Push(const QByteArray &name)
    {
        const int rank = Rank(name);
        m_open.append({name, rank});
        m_byName[name].append(m_open.size() - 1);
        m_byRank[rank].append(m_open.size() - 1);
    }

    void Pop()
    {
        const Element top = m_open.takeLast();
        QList<qsizetype> &named = m_byName[top.name];
        named.removeLast();
        if (named.isEmpty())
            m_byName.remove(top.name);
        QList<qsizetype> &ranked = m_byRank[top.rank];
        ranked.removeLast();
        if (ranked.isEmpty())
            m_byRank.remove(top.rank);
    }

    // The end tag of NAME closes an open element: pops down to it and says yes; says no
    // (and changes nothing) when none is open or a higher-ranked element stands above it.
    bool End(const QByteArray &name)
    {
        const auto named = m_byName.constFind(name);
        if (named == m_byName.constEnd())
            return false;
        const qsizetype at = named->last();
        const int rank = Rank(name);
        for (auto r = m_byRank.constBegin(); r != m_byRank.constEnd(); ++r)
            if (r.key() > rank && r->last() > at)
                return false;
        while (m_open.size() > at)
            Pop();
        return true;
    }

    bool Start(const QByteArray &name)
    {
        // libxml2 discards a misplaced <html>, <head> or <body> after looking through all
        // open elements; such a tag adds no text.
        if (name == "html" && !m_open.isEmpty())
            return false;
        if (name == "head" && !(m_open.isEmpty() || (m_open.size() == 1 && m_open.first().name == "html")))
            return false;
        if (name == "body" && m_byName.contains(name))
            return false;
        while (!m_open.isEmpty() && EndsOnStart(m_open.last().name, name))
            Pop();
        if (!IsVoid(name))
            Push(name);
        return true;
    }

    // Reads a tag name at POS into NAME (lower case, at most libxml2's 100 characters).
    static qsizetype Name(const QByteArray &in, qsizetype pos, QByteArray &name)
    {
        name.clear();
        while (pos < in.size() && IsNameChar(in[pos])) {
            if (name.size() < 100)
                name.append(char(QChar::toLower(uchar(in[pos]))));
            ++pos;
        }
        return pos;
    }

    // Copies the markup at LT up to and including END (or to the end of the input).
    qsizetype Verbatim(const QByteArray &in, qsizetype lt, const char *end)
    {
        const qsizetype at = in.indexOf(end, lt + 2);
        const qsizetype stop = at < 0 ? in.size() : at + qsizetype(qstrlen(end));
        m_out.append(in.constData() + lt, stop - lt);
        return stop;
    }

    qsizetype Tag(const QByteArray &in, qsizetype lt)
    {
        const qsizetype n = in.size();
        const char next = lt + 1 < n ? in[lt + 1] : '\0';
        if (next == '!' && in.mid(lt, 4) == "<!--")
            return Verbatim(in, lt, "-->");
        if (next == '!' || next == '?')
            return Verbatim(in, lt, ">");
        QByteArray name;
        if (next == '/') {
            qsizetype pos = lt + 2;
            if (pos >= n || !IsLetter(in[pos]))
                return pos;   // libxml2 reads the rest as text
            pos = Name(in, pos, name);
            const qsizetype gt = in.indexOf('>', pos);
            pos = gt < 0 ? n : gt + 1;
            if (End(name))
                m_out.append("</").append(name).append('>');
            return pos;
        }
        if (!IsLetter(next)) {
            m_out.append('<');
            return lt + 1;
        }
        qsizetype pos = Name(in, lt + 1, name);
        pos = SkipAttributes(in, pos);
        if (!Start(name))
            return pos;
        m_out.append('<').append(name).append('>');
        if (name == "script" || name == "style")
            pos = RawText(in, pos, name);
        return pos;
    }

    // Past the attributes and the closing '>' of a start tag; a quoted value may hold '>'.
    static qsizetype SkipAttributes(const QByteArray &in, qsizetype pos)
    {
        const qsizetype n = in.size();
        while (pos < n) {
            const char c = in[pos];
            if (c == '>')
                return pos + 1;
            ++pos;
            if (c != '=')
                continue;
            while (pos < n && IsBlank(in[pos]))
                ++pos;
            if (pos < n && (in[pos] == '"' || in[pos] == '\'')) {
                const qsizetype close = in.indexOf(in[pos], pos + 1);
                pos = close < 0 ? n : close + 1;
            }
        }
        return n;
    }

    // Script and style content is not markup: copied as it stands up to its end tag.
    qsizetype RawText(const QByteArray &in, qsizetype pos, const QByteArray &name)
    {
        qsizetype at = pos;
        while ((at = in.indexOf("</", at)) >= 0) {
            if (in.size() - at - 2 >= name.size()
                && qstrnicmp(in.constData() + at + 2, name.constData(), uint(name.size())) == 0)
                break;
            at += 2;
        }
        const qsizetype stop = at < 0 ? in.size() : at;
        m_out.append(in.constData() + pos, stop - pos);
        return stop;
    }

    struct Element
    {
        QByteArray name;
        int rank;
    };
    QByteArray m_out;
    QList<Element> m_open;
    QHash<QByteArray, QList<qsizetype>> m_byName;
    QMap<int, QList<qsizetype>> m_byRank;
};

void InitParser()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

void CheckSize(qsizetype bytes, const char *source)
{
    if (bytes > HtmlToText::MaxInputBytes)
        throw TwError(TwErr::InvalidCall, QString::fromLatin1(source),
                      QStringLiteral("The HTML text is too large to convert"));
}

QString ConvertUtf8(const QByteArray &utf8)
{
    InitParser();
    // The text is already Unicode: a <meta> charset inside it must not re-decode it.
    // Deep nesting is read whole (the huge option lifts libxml2's depth limit of 256): the
    // size cap bounds it, and the reduced markup keeps the parser's work linear.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET
                        | HTML_PARSE_IGNORE_ENC | HTML_PARSE_COMPACT | XML_PARSE_HUGE;
    const QByteArray reduced = TagReducer().Run(utf8);
    htmlDocPtr doc = htmlReadMemory(reduced.constData(), int(reduced.size()), nullptr, "UTF-8", options);
    if (!doc)
        return QString();
    const QString text = TextWalker().Run(doc->children, reinterpret_cast<xmlNode *>(doc));
    xmlFreeDoc(doc);
    return text;
}

QByteArray DeclaredCharset(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return "utf-8";
    if (bytes.startsWith("\xFF\xFE"))
        return "utf-16le";
    if (bytes.startsWith("\xFE\xFF"))
        return "utf-16be";
    static const QRegularExpression meta(
        QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_.:-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = meta.match(QString::fromLatin1(bytes.left(4096)));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}
} // namespace

QString HtmlToText::HtmlStringToText(const QString &html)
{
    const QByteArray utf8 = html.toUtf8();
    CheckSize(utf8.size(), "HtmlStringToText");
    return ConvertUtf8(utf8);
}

QString HtmlToText::HtmlFileToText(const QString &htmlPath)
{
    if (htmlPath.size() < 4)
        throw TwError(TwErr::InvalidCall, QStringLiteral("HtmlFileToText"),
                      QStringLiteral("Invalid procedure call or argument"));
    const QString textPath = htmlPath.left(htmlPath.size() - 4) + QStringLiteral(".txt");
    QFile in(htmlPath);
    if (!in.open(QIODevice::ReadOnly))
        throw TwError(kFileNotFound, QStringLiteral("HtmlFileToText"), QStringLiteral("File not found: ") + htmlPath);
    CheckSize(in.size(), "HtmlFileToText");
    QByteArray bytes = in.readAll();
    in.close();
    QByteArray charset = DeclaredCharset(bytes);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = ConvertUtf8(MailCharset::Decode(bytes, charset).toUtf8());
    QSaveFile out(textPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit())
        throw TwError(TwErr::Fail, QStringLiteral("HtmlFileToText"), QStringLiteral("Cannot write ") + textPath);
    PrivateFiles::Restrict(textPath);
    return textPath;
}
