#include "htmltotext.h"

#include "mailcharset.h"
#include "twerror.h"

#include <QFile>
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
        for (const QChar c : text) {
            if (m_pre > 0 && c == QLatin1Char('\n')) {
                ++m_pendingBreaks;
                continue;
            }
            if (m_pre > 0 && c == QLatin1Char('\r'))
                continue;
            if (IsSpace(c) && m_pre == 0) {
                m_pendingSpace = true;
                continue;
            }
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
            m_line.append(c.unicode() == 0xA0 ? QChar(QLatin1Char(' ')) : c);
            m_cellFresh = false;
        }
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
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET
                        | HTML_PARSE_IGNORE_ENC | HTML_PARSE_COMPACT;
    htmlDocPtr doc = htmlReadMemory(utf8.constData(), int(utf8.size()), nullptr, "UTF-8", options);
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
    return textPath;
}
