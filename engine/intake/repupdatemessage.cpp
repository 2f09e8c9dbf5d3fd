/*
 * Takes the lead's tracking id and the rep's details out of a message body by key, and words a
 * history note from them.
 */
#include "repupdatemessage.h"

#include "messagelines.h"

namespace Engine {

RepUpdateMessage RepUpdateMessage::Read(const QString &body)
{
    const MessageLines lines(body);
    const auto value = [&](const char *key) { return MessageLines::SingleLine(lines.first(QLatin1String(key))); };
    return {.trackingId = value("trackingid"),
            .email = value("repemail"),
            .first = value("repfirst"),
            .last = value("replast"),
            .middle = value("repmi"),
            .ownerName = value("repownername")};
}

QString RepUpdateMessage::NoteText() const
{
    // Owner "Ann Lee" and rep "Bob" "Ray" give "Ann Lee assigned Lead to Bob Ray".
    return ownerName + QStringLiteral(" assigned Lead to ") + first + QLatin1Char(' ') + last;
}

} // namespace Engine
