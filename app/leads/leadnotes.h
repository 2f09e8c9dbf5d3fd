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
    // All: every note; ById: one note by id; OfLead: the notes of one lead.
    void Load(LoadKind kind, const QVariantList &values = {});
    Ptr Create(qint64 noteId, const QString &notes, const QDateTime &notesDate, qint64 leadId,
               long noteType, bool save);
};
