/*
 * Stores, checks and deletes one column pair of an import map. Source names pass through
 * StoredSourceName both when written and when looked up, so the two forms agree. Save does not
 * call CanSave; a caller that wants to avoid a repeated name must ask first.
 */
#include "importmapcolumn.h"

#include "importmappairs.h"
#include "modconnection.h"
#include "recordstore.h"

using namespace RecordStore;

// Colons go wherever they stand, so "Name:" and "Na:me" both become "Name". The copy is needed
// because remove() changes the string it is called on.
QString Importmapcolumn::StoredSourceName(const QString &name)
{
    // A label typed with its colon must find the label the intake reads before the colon.
    return QString(name).remove(QLatin1Char(':'));
}

// The map id must be set before the call. The pair's own row counts too, so a pair already stored
// under this name gets false.
bool Importmapcolumn::CanSave() const
{
    QSqlQuery q = Select(GetConnection(),
                         QStringLiteral("SELECT COUNT(*) FROM ImportMapColumns WHERE importmapid=? AND sourcecolname=?"),
                         {m_Importmapid, StoredSourceName(m_Sourcecolname)}, QStringLiteral("CanSave"));
    return !q.next() || q.value(0).toLongLong() == 0;
}

qint64 Importmapcolumn::Save()
{
    qint64 result = 0;
    AsRecordOperation(QStringLiteral("Save"), [&] {
        const ColumnTable &t = ImportMapPairs::Columns();
        SaveRequest r{.table = t.Table(), .keyColumn = t.Name(0), .key = m_Importmapcolumnid,
                      .insert = m_Importmapcolumnid == 0, .autoKey = true,
                      .values = {t.Value(1, m_Importmapid), t.Value(2, StoredSourceName(m_Sourcecolname)),
                                 t.Value(3, m_Destcolname)}};
        result = StoreNumberedKey(SaveRow(GetConnection(), r), m_Importmapcolumnid);
    });
    return result;
}

bool Importmapcolumn::Delete()
{
    AsRecordOperation(QStringLiteral("Delete"), [&] {
        DeleteRow(GetConnection(), QStringLiteral("ImportMapColumns"), QStringLiteral("Importmapcolumnid"),
                  m_Importmapcolumnid);
    });
    return true;
}
