// The receivers of installation messages on arbitrary bodies. The first byte picks the
// kind (New Lead, Lead Update, Lead Note, Rep Update) and whether the sender is the peer
// that owns the database's shared lead or a stranger; each input is rolled back.

#include "fuzzdatabase.h"
#include "installationreceivers.h"

#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    FuzzDatabase::Ensure();
    const long kind = 5 + (data[0] & 3);
    const QString sender = (data[0] & 4) ? QStringLiteral("stranger@else.example") : QStringLiteral("peer@them.example");
    const QString body = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    FuzzDatabase::RunRolledBack([&] {
        Engine::ReceiveInstallationMessage(kind, sender, QStringLiteral("** New Lead ** Auto-generated from Tarnwick"), body);
    });
    return 0;
}
