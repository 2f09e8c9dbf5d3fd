#pragma once
// A Rep Update from the installation of a lead's rep, as read from its body: the lead it
// names and the rep it was handed to. Reading needs no database.

#include <QString>

namespace Engine {

struct RepUpdateMessage
{
    QString trackingId;
    QString email;
    QString first;
    QString last;
    QString middle;
    QString ownerName; // who handed the lead on

    bool operator==(const RepUpdateMessage &) const = default;

    static RepUpdateMessage Read(const QString &body);

    // The history note the lead's owner keeps of the change.
    QString NoteText() const;
};

} // namespace Engine
