// HTML to text on arbitrary bytes read as UTF-8.

#include "htmltotext.h"

#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = HtmlToText::HtmlStringToText(html);
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        __builtin_trap();   // every line of the text ends in a line break
    return 0;
}
