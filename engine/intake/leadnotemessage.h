#pragma once
// A Lead Note from the installation of a lead's rep, as read from its body: the lead it
// names and the note with its date and type. Reading needs no database.

#include <QDateTime>
#include <QString>

namespace Engine {

struct LeadNoteMessage
{
    QString trackingId;
    QString note;       // runs to the end of the body: it may hold colons and line breaks
    QDateTime noteDate; // the zero date when the message names none
    qint64 noteType = 0;

    bool operator==(const LeadNoteMessage &) const = default;

    // A date or type that does not convert is a TwError (TypeMismatch).
    static LeadNoteMessage Read(const QString &body);
};

} // namespace Engine
