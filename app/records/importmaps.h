#pragma once
// A list of import maps keyed by the id each had when it was added (a map created new and
// then saved stays under "0").

#include "importmap.h"
#include "recordcollection.h"

#include <QVariantList>

class Importmaps : public RecordCollection<Importmap>
{
public:
    enum LoadKind { AllMaps = 1, OneMap = 2, AutosearchMaps = 3, EmailMaps = 4, TextFileMaps = 5 };

    // Deletes the map's row (and with it its pairs and rules), whether or not it is listed
    // here; the list is not changed.
    void DeleteMaps(qint64 mapId);

    void Load(LoadKind kind, const QVariantList &values);

    // Adds under the id given, then saves when asked.
    Ptr Create(qint64 id, const QString &mapname, const QString &rowdelim, const QString &coldelim,
               bool autosearch, const QString &searchon, const QString &searchfortext,
               bool ignorefirstrow, const QString &lasttextfilename, int maptype, bool inactive,
               const QString &leadCode, int leadFormat, const QString &olFolder, bool save);
};
