/*
 * Loads the column pairs of import maps, keyed by source name, and uses them to turn the text of a
 * lead message into a row of LEADIMPORT. ParseLeadBody loads the map's pairs into a list of its
 * own, so the entries of the object it is called on stay untouched. RemoveAll, unlike that,
 * changes both the table and this list.
 */
#include "importmapcolumns.h"

#include "databaseconnection.h"
#include "firstloadvalue.h"
#include "importmappairs.h"
#include "recordstore.h"

#include <QStringList>

using namespace RecordStore;

void Importmapcolumns::Load(LoadKind kind, const QVariantList &values)
{
    // The list is emptied before the kind and values are checked, so a load that throws does not
    // bring the former pairs back.
    Clear();
    qint64 mapId = ImportMapPairs::AllMaps;
    switch (kind) {
    case AllPairs:
        break;
    case PairsOfMap:
        mapId = Long(FirstLoadValue(values));
        break;
    default:
        throw TwError(TwErr::Fail, QStringLiteral("Load"), QStringLiteral("The load kind is not known to this list."));
    }
    // The one reader of map pairs: a repeated source name fails the load as it fails every intake.
    const ImportMapPairs pairs = ImportMapPairs::Read(GetConnection(), mapId, QStringLiteral("Load"));
    for (const ImportMapPairs::Pair &p : pairs.Pairs())
        Create(p.id, p.mapId, p.source, p.destination, false, true);
}

Importmapcolumns::Ptr Importmapcolumns::Create(qint64 id, qint64 mapId, const QString &sourceName,
                                               const QString &destName, bool save, bool keyed)
{
    auto pair = std::make_shared<Importmapcolumn>();
    pair->setImportmapcolumnid(id);
    pair->setImportmapid(mapId);
    pair->setSourcecolname(sourceName);
    pair->setDestcolname(destName);
    // The key is the source name, not the id, so the pair can be added before it is saved. If Save
    // then throws, the pair is already in the list.
    Add(pair, keyed ? sourceName : QString());
    if (save)
        pair->Save();
    return pair;
}

void Importmapcolumns::RemoveAll(qint64 mapId)
{
    try {
        Execute(GetConnection(), QStringLiteral("DELETE FROM ImportMapColumns WHERE importmapid=?"), {mapId},
                QStringLiteral("RemoveALL"));
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), QStringLiteral("RemoveALL"));
    }
    // Reached after a successful delete; on an error the list is kept. Pairs of other maps held
    // here are dropped from the list as well, though their rows stay.
    Clear();
}

void Importmapcolumns::ParseLeadBody(const QString &columnDelimiter, const QString &leadText, qint64 mapId)
{
    try {
        const QSqlDatabase db = GetConnection();
        Importmapcolumns pairs;
        pairs.Load(PairsOfMap, {mapId});

        QStringList columns;
        QVariantList values;
        bool matched = false;
        const QStringList lines = leadText.split(QStringLiteral("\r\n"));
        for (const QString &line : lines) {
            // An empty delimiter would be "contained" in any line and split it between characters.
            // Past this test a line has at least two pieces, so at(1) below is in range.
            if (columnDelimiter.isEmpty() || !line.contains(columnDelimiter))
                continue;
            const QStringList pieces = line.split(columnDelimiter);
            if (!pairs.Contains(pieces.at(0)))
                continue;
            // With ":" as delimiter, "Name: Ann" gives the label "Name" and the value " Ann", its
            // blank kept. The value is the text up to a second delimiter, if there is one.
            const QString dest = pairs.Item(pieces.at(0))->Destcolname();
            if (dest.isEmpty())
                continue;
            // Set before the column is looked up, so a lead whose labels lead only to custom
            // fields still gets a row.
            matched = true;
            // A destination without a column here (a custom field) is skipped; a later
            // line for the same column wins.
            const QString column = DatabaseConnection::QuotedColumn(db, QStringLiteral("LEADIMPORT"), dest);
            if (column.isEmpty())
                continue;
            // columns and values run in step, one value per column at the same index. Replacing
            // the value keeps a column from being named twice, which an INSERT does not accept.
            const int at = columns.indexOf(column);
            if (at >= 0) {
                values[at] = pieces.at(1);
            } else {
                columns << column;
                values << pieces.at(1);
            }
        }
        if (!matched)
            return;
        // Three outcomes: no known label stores nothing, known labels without a column here store
        // a row of defaults, and otherwise the collected values are inserted.
        if (columns.isEmpty()) {
            Execute(db, QStringLiteral("INSERT INTO LEADIMPORT DEFAULT VALUES"), {}, QStringLiteral("ParseBody"));
            return;
        }
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        // Column names cannot be bound, so their quoted forms go into the text while the values
        // are bound. The two-string arg() fills both places at once, so a "%2" inside a column
        // name is not replaced.
        Execute(db,
                QStringLiteral("INSERT INTO LEADIMPORT (%1) VALUES (%2)")
                    .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                values, QStringLiteral("ParseBody"));
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), QStringLiteral("ParseBody"));
    }
}
