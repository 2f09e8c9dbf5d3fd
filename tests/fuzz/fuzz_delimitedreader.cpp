// The delimited-text reader on arbitrary bytes, with either delimiter.

#include "delimitedreader.h"

#include <QBuffer>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    const QChar delimiter = DelimitedReader::DetectDelimiter(buffer);
    DelimitedReader reader(buffer, delimiter);
    QStringList fields;
    qint64 records = 0;
    while (reader.ReadRecord(fields)) {
        if (fields.isEmpty())
            __builtin_trap();   // a record always holds at least one field
        ++records;
    }
    if (reader.bytesRead() > qint64(size))
        __builtin_trap();
    return 0;
}
