/*
 * Inserts one LeadNotes row per call through RecordStore on the engine's connection, with the
 * values bound and the time taken at the call.
 */
#include "enginehistory.h"

#include "engineconnection.h"
#include "recordstore.h"

#include <QDateTime>

namespace Engine {

void AddLeadHistory(qint64 leadId, const QString &textNotes)
{
    RecordStore::Execute(EngineConnection::GetConnection(),
                         QStringLiteral("INSERT INTO LeadNotes (notes, notedate, leadid) VALUES (?, ?, ?)"),
                         {textNotes, QDateTime::currentDateTime(), leadId}, QStringLiteral("AddLeadHistory"));
}

} // namespace Engine
