// The marketplace reformatter on arbitrary bodies: it rewrites or refuses, nothing else.

#include "marketplacerequest.h"
#include "twerror.h"

#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString body = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        Engine::BrokerForumLines(body);
    } catch (const TwError &) {
    }
    return 0;
}
