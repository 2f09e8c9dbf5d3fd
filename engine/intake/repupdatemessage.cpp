#include "repupdatemessage.h"

#include "messagelines.h"

namespace Engine {

RepUpdateMessage RepUpdateMessage::Read(const QString &body)
{
    const MessageLines lines(body);
    return {.trackingId = lines.first(QStringLiteral("trackingid")),
            .email = lines.first(QStringLiteral("repemail")),
            .first = lines.first(QStringLiteral("repfirst")),
            .last = lines.first(QStringLiteral("replast")),
            .middle = lines.first(QStringLiteral("repmi")),
            .ownerName = lines.first(QStringLiteral("repownername"))};
}

QString RepUpdateMessage::NoteText() const
{
    return ownerName + QStringLiteral(" assigned Lead to ") + first + QLatin1Char(' ') + last;
}

} // namespace Engine
