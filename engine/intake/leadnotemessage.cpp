/*
 * Reads a lead note's fields out of the label lines of its body, the note itself being the text
 * that remains from its label on. An absent date or type keeps its default, while one that does
 * not convert raises.
 */
#include "leadnotemessage.h"

#include "installationmessages.h"
#include "messagelines.h"
#include "recordstore.h"
#include "twerror.h"

namespace Engine {

LeadNoteMessage LeadNoteMessage::Read(const QString &body)
{
    const QString source = QStringLiteral("ProcessLeadNote");
    const MessageLines lines(body);
    LeadNoteMessage m;
    m.trackingId = MessageLines::SingleLine(lines.first(QStringLiteral("trackingid")));
    m.note = lines.rest(QStringLiteral("note"));
    m.noteDate = RecordStore::ZeroDate();
    const QString dateText = lines.first(QStringLiteral("notedate"));
    if (!dateText.isEmpty()) {
        m.noteDate = InstallationMessages::NoteDateFromText(dateText);
        if (!m.noteDate.isValid())
            throw TwError(TwErr::TypeMismatch, source, QStringLiteral("Type mismatch"));
    }
    const QString typeText = lines.first(QStringLiteral("notetype"));
    if (!typeText.isEmpty()) {
        // No type line leaves noteType at 0, but text such as "abc" clears ok and raises, so a bad
        // type is not taken for the default.
        bool ok = false;
        m.noteType = typeText.toLongLong(&ok);
        if (!ok)
            throw TwError(TwErr::TypeMismatch, source, QStringLiteral("Type mismatch"));
    }
    return m;
}

} // namespace Engine
