// The delimited-text reader on arbitrary bytes, with either delimiter.

#include "delimitedreader.h"
#include "twerror.h"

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
    try {
        while (reader.ReadRecord(fields)) {
            if (fields.isEmpty())
                __builtin_trap();   // a record always holds at least one field
            for (const QString &field : std::as_const(fields))
                if (field.size() > DelimitedReader::MaxFieldLength)
                    __builtin_trap();
            ++records;
        }
    } catch (const TwError &e) {
        // A refused file names a line of the file.
        if (e.number() != DelimitedReader::MalformedFile || reader.line() < 1 || reader.line() > qint64(size) + 1)
            __builtin_trap();
    }
    if (reader.bytesRead() > qint64(size))
        __builtin_trap();
    return 0;
}
