// The web-lead parser on arbitrary text through a map of lead columns, a custom field and a
// campaign rule, each input rolled back.

#include "fuzzdatabase.h"
#include "webleadparser.h"

#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const long mapId = FuzzDatabase::Ensure();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    FuzzDatabase::RunRolledBack([&] {
        Engine::ProcessWebLead(text, mapId, QStringLiteral("-- Custom --"), QStringLiteral("owner@us.example"));
    });
    return 0;
}
