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
        QString stem = clean.left(clean.size() - ext.size());
        while (!stem.isEmpty() && (stem + ext).toUtf8().size() > kMaxBytes)
            stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
        clean = stem + ext;
    }
    return clean;
}
