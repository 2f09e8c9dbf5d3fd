/*
 * Turns a layout text and a tree of records into finished HTML. Open reads the layout from the
 * shipped reports folder or from the folder set by SetFolder, and Fill hands the text to a
 * recursive helper with the root record as the only scope. The helper copies plain text, swaps
 * fields for escaped values and repeats each section body once per record, pushing that record on
 * the scope while its body is filled.
 */
#include "reporttemplate.h"

#include "shippedfiles.h"
#include "twerror.h"

#include <QDir>
#include <QFile>

namespace {

const QString kBegin = QStringLiteral("<!--begin ");
const QString kEnd = QStringLiteral("<!--end ");
const QString kClose = QStringLiteral("-->");

QString &folderOverride()
{
    // Shared by the whole process; while it is empty, Open uses the shipped folder.
    static QString folder;
    return folder;
}

QString lookup(const QList<const ReportTemplate::Record *> &scope, const QString &name)
{
    // Innermost record first, so an inner value hides an outer one of the same name. A name found
    // nowhere prints as nothing.
    for (auto it = scope.crbegin(); it != scope.crend(); ++it) {
        const auto found = (*it)->values.constFind(name);
        if (found != (*it)->values.cend())
            return found->toHtmlEscaped();
    }
    return {};
}

QString fill(QStringView text, QList<const ReportTemplate::Record *> &scope)
{
    QString out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype field = text.indexOf(u"{{", pos);
        const qsizetype section = text.indexOf(kBegin, pos);
        if (field < 0 && section < 0)
            break;
        // Whichever marker comes first is handled first. With records A and B for section rep,
        // "<!--begin rep-->{{n}},<!--end rep-->" gives "A,B," when n holds their names.
        if (section >= 0 && (field < 0 || section < field)) {
            const qsizetype nameEnd = text.indexOf(kClose, section);
            if (nameEnd < 0)
                break;
            const QString name = text.mid(section + kBegin.size(), nameEnd - section - kBegin.size()).trimmed().toString();
            // The end marker must match exactly, without extra spaces. The first match closes the
            // section, so a section cannot nest inside another of the same name.
            const QString endMark = kEnd + name + kClose;
            const qsizetype bodyStart = nameEnd + kClose.size();
            const qsizetype end = text.indexOf(endMark, bodyStart);
            if (end < 0)
                break;
            out += text.mid(pos, section - pos);
            // Unlike fields, sections are looked up in the innermost record alone; an unknown name
            // gives no records and the body is dropped. This local list keeps the records alive
            // while scope points at them.
            const QList<ReportTemplate::Record> records = scope.last()->sections.value(name);
            for (const ReportTemplate::Record &r : records) {
                scope.append(&r);
                out += fill(text.mid(bodyStart, end - bodyStart), scope);
                scope.removeLast();
            }
            pos = end + endMark.size();
        } else {
            const qsizetype close = text.indexOf(u"}}", field);
            if (close < 0)
                break;
            out += text.mid(pos, field - pos);
            out += lookup(scope, text.mid(field + 2, close - field - 2).trimmed().toString());
            pos = close + 2;
        }
    }
    // Also reached when a marker is left unclosed: the rest of the text is then copied as it
    // stands.
    out += text.mid(pos);
    return out;
}

} // namespace

ReportTemplate::ReportTemplate(QString text)
    : m_text(std::move(text))
{
}

ReportTemplate ReportTemplate::Open(const QString &fileName, const QString &source)
{
    const QString path = folderOverride().isEmpty()
                             ? ShippedFile(QStringLiteral("reports/") + fileName)
                             : QDir(folderOverride()).filePath(fileName);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw TwError(TwErr::Fail, source,
                      QStringLiteral("The report layout '%1' is missing from the reports folder of the program.")
                          .arg(fileName));
    return ReportTemplate(QString::fromUtf8(file.readAll()));
}

QString ReportTemplate::Fill(const Record &root) const
{
    QList<const Record *> scope{&root};
    return fill(m_text, scope);
}

void ReportTemplate::SetFolder(const QString &folder)
{
    folderOverride() = folder;
}
