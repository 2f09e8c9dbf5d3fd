/*
 * Fills a list of import maps from the database and builds the map objects it holds. Load turns a
 * kind into one SELECT and passes every row it gets to Create, the same method that makes a new
 * map. Create sets the fields, lists the map and may then save it. DeleteMaps works on the table
 * alone, so a list already loaded has to be loaded again to show the change.
 */
#include "importmaps.h"

#include "firstloadvalue.h"
#include "recordstore.h"

using namespace RecordStore;

void Importmaps::DeleteMaps(qint64 mapId)
{
    Execute(GetConnection(), QStringLiteral("DELETE FROM ImportMap WHERE mapid=?"), {mapId},
            QStringLiteral("DeleteMaps"));
}

// Empties the list first, so a load replaces what was held. Only OneMap reads values; the other
// kinds ignore it.
void Importmaps::Load(LoadKind kind, const QVariantList &values)
{
    Clear();
    QString sql;
    QVariantList binds;
    switch (kind) {
    case AllMaps:
        sql = Importmap::Columns().Select();
        break;
    case OneMap:
        sql = Importmap::Columns().Select(QStringLiteral("WHERE mapid=?"));
        binds << Long(FirstLoadValue(values));
        break;
    case AutosearchMaps:
        sql = Importmap::Columns().Select(QStringLiteral("WHERE autosearch<>0"));
        break;
    case EmailMaps:
        sql = Importmap::Columns().Select(QStringLiteral("WHERE maptype IN (1,2)"));
        break;
    case TextFileMaps:
        sql = Importmap::Columns().Select(QStringLiteral("WHERE maptype IN (3)"));
        break;
    default:
        break;
    }
    LoadRows(sql, binds, [this](const QSqlQuery &q) {
        // Columns are read by position, so these numbers must follow the order in
        // Importmap::Columns(). The last two are crossed: column 13 is the lead format and comes
        // before column 12, the folder, because Create takes them in that order. The closing false
        // keeps a loaded row from being written back.
        Create(Long(q.value(0)), Text(q.value(1)), Text(q.value(2)), Text(q.value(3)), YesNo(q.value(4)),
               Text(q.value(5)), Text(q.value(6)), YesNo(q.value(7)), Text(q.value(8)),
               int(Long(q.value(9))), YesNo(q.value(10)), Text(q.value(11)), int(Long(q.value(13))),
               Text(q.value(12)), false);
    });
}

Importmaps::Ptr Importmaps::Create(qint64 id, const QString &mapname, const QString &rowdelim,
                                   const QString &coldelim, bool autosearch, const QString &searchon,
                                   const QString &searchfortext, bool ignorefirstrow,
                                   const QString &lasttextfilename, int maptype, bool inactive,
                                   const QString &leadCode, int leadFormat, const QString &olFolder,
                                   bool save)
{
    auto map = std::make_shared<Importmap>();
    map->setMapID(id);
    map->setLeadCode(leadCode);
    map->setMapname(mapname);
    map->setRowdelim(rowdelim);
    map->setColdelim(coldelim);
    map->setAutosearch(autosearch);
    map->setSearchon(searchon);
    map->setSearchfortext(searchfortext);
    map->setIgnorefirstrow(ignorefirstrow);
    map->setLasttextfilename(lasttextfilename);
    map->setInactive(inactive);
    map->setOlFolder(olFolder);
    map->setMaptype(maptype);
    map->setLeadFormat(leadFormat);
    // The key is the id passed in, fixed before the save.
    Add(map, QString::number(id));
    if (save)
        map->Save();
    return map;
}
