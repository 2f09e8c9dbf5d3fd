#pragma once
// The history note the engine writes on a lead it sent or heard back about: a LeadNotes row
// with the text, the current date and time, and no note type.

#include <QString>

namespace Engine {

// On the engine's connection, in the caller's transaction if one is open; failures are raised.
void AddLeadHistory(qint64 leadId, const QString &textNotes);

} // namespace Engine
