// A received message from its raw bytes: MIME parse (and its header's alone, which must
// agree), every accessor, the attachment names as written to disk, classification against
// the maps and the dispatch of a lead, each input rolled back.

#include "fuzzdatabase.h"
#include "mailmessage.h"
#include "messageclassification.h"
#include "messagedispatch.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzDatabase::Ensure();
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    const MailMessage message = MailMessage::Parse(raw);
    // The sieve's reading of the header alone must agree with the whole message's.
    const MailMessage header = MailMessage::ParseHeader(raw);
    if (header.SenderName() != message.SenderName() || header.SenderAddress() != message.SenderAddress()
        || header.Subject() != message.Subject())
        __builtin_trap();
    for (const MailAttachment &a : message.Attachments()) {
        const QString name = a.SafeFileName();
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") || name.toUtf8().size() > 255)
            __builtin_trap();
    }
    FuzzDatabase::RunRolledBack([&] {
        long mapId = 0;
        QString leadCode;
        const long kind = Engine::ClassifyMessage(message.SenderAddress(), message.Subject(), message.SenderName(),
                                                  QString(), mapId, leadCode);
        if (kind != Engine::NotALead)
            Engine::DispatchMessage(message, kind, mapId, leadCode);
    });
    return 0;
}
