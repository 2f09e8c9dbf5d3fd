#include "mailattachment.h"

MailAttachment::MailAttachment(QString fileName, QString contentType, QByteArray data)
    : m_fileName(std::move(fileName)), m_contentType(std::move(contentType)), m_data(std::move(data))
{
}

QString MailAttachment::SafeBaseName(const QString &name)
{
    QString base = name;
    const qsizetype cut = std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        base = base.mid(cut + 1);
    QString clean;
    clean.reserve(base.size());
    for (const QChar c : std::as_const(base)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control)
            continue;
        clean.append(c);
    }
    clean = clean.trimmed();
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String(".."))
        return QStringLiteral("attachment");
    // File systems take at most 255 bytes of a name.
    constexpr qsizetype kMaxBytes = 255;
    if (clean.toUtf8().size() > kMaxBytes) {
        const qsizetype dot = clean.lastIndexOf(QLatin1Char('.'));
        const QString ext = (dot > 0 && clean.size() - dot <= 16) ? clean.mid(dot) : QString();
        // One pass over the stem counting UTF-8 bytes, so a name of any length costs its
        // length once; a surrogate pair is kept whole or left out whole.
        const qsizetype stemEnd = clean.size() - ext.size();
        qsizetype budget = kMaxBytes - ext.toUtf8().size();
        qsizetype keep = 0;
        while (keep < stemEnd) {
            const char16_t u = clean.at(keep).unicode();
            const bool pair = QChar::isHighSurrogate(u) && keep + 1 < stemEnd && clean.at(keep + 1).isLowSurrogate();
            const qsizetype bytes = pair ? 4 : u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
            if (bytes > budget)
                break;
            budget -= bytes;
            keep += pair ? 2 : 1;
        }
        clean = clean.left(keep) + ext;
    }
    return clean;
}
