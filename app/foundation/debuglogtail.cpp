/*
 * Returns a log whole when its size is within the limit, otherwise its last bytes, trimmed to a
 * clean start and put under a note.
 */
#include "debuglogtail.h"

#include "twerror.h"

#include <QFile>

DebugLogTail DebugLogTail::Read(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TwError(TwErr::Fail, QStringLiteral("DebugLogTail"),
                      QStringLiteral("The debug log %1 cannot be read: %2").arg(path, file.errorString()));
    const qint64 size = file.size();
    DebugLogTail tail;
    if (size <= limit) {
        tail.text = QString::fromUtf8(file.readAll());
        return tail;
    }
    file.seek(size - limit);
    QByteArray bytes = file.read(limit);
    // Start at a whole line; a part without any line break at least starts at a whole
    // character.
    const qsizetype lineEnd = bytes.indexOf('\n');
    // For "ab\ncd" three bytes go and "cd" stays. A break in the last byte does not count, as
    // cutting after it would leave nothing.
    if (lineEnd >= 0 && lineEnd + 1 < bytes.size()) {
        bytes.remove(0, lineEnd + 1);
    } else {
        qsizetype i = 0;
        while (i < bytes.size() && (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80)
            ++i;
        bytes.remove(0, i);
    }
    tail.cut = true;
    // The size is rounded up: a log one byte over 512 KiB is reported as 513.
    tail.text = QStringLiteral("[The debug log holds %1 KiB; only its last %2 KiB follow, older entries were "
                               "left out.]\r\n")
                    .arg((size + 1023) / 1024)
                    .arg(limit / 1024)
        + QString::fromUtf8(bytes);
    return tail;
}
