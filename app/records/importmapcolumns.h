#pragma once
// The column pairs of one import map, keyed by source name; the text-file wizard also uses
// an unsaved one as an index of a file's headings.

#include "importmapcolumn.h"
#include "recordcollection.h"

#include <QVariantList>

class Importmapcolumns : public RecordCollection<Importmapcolumn>
{
public:
    enum LoadKind { AllPairs = 1, PairsOfMap = 2 };

    void Load(LoadKind kind, const QVariantList &values);

    // Adds before it saves; with keyed set the element is keyed by the source name as given.
    Ptr Create(qint64 id, qint64 mapId, const QString &sourceName, const QString &destName,
               bool save, bool keyed);

    // Deletes every stored pair of the map and empties the collection.
    void RemoveAll(qint64 mapId);

    // Parses one lead text (label, delimiter, value per CR LF line) through the map's pairs
    // into a new LEADIMPORT row; the row is stored when some line matched a pair.
    void ParseLeadBody(const QString &columnDelimiter, const QString &leadText, qint64 mapId);
};
