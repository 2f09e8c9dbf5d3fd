#pragma once
// The notes of a lead (or of a query), in the order the database returns them; reached by
// position only.

#include "leadnote.h"
#include "recordcollection.h"

#include <QVariantList>

class Leadnotes : public RecordCollection<Leadnote>
{
public:
    enum LoadKind { All = 1, ById = 2, OfLead = 3 };
    // 1 every note, 2 one note by id, 3 the notes of one lead.
    void Load(LoadKind kind, const QVariantList &values = {});
    Ptr Create(qint64 noteId, const QString &notes, const QDateTime &notesDate, qint64 leadId,
               long noteType, bool save);
};
