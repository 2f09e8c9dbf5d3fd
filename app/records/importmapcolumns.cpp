#include "importmapcolumns.h"

#include "databaseconnection.h"
#include "firstloadvalue.h"
#include "recordstore.h"

#include <QStringList>

using namespace RecordStore;

void Importmapcolumns::Load(LoadKind kind, const QVariantList &values)
{
    Clear();
    QString sql;
    QVariantList binds;
    switch (kind) {
    case AllPairs:
        sql = QStringLiteral("SELECT * FROM ImportMapColumns ORDER BY Importmapcolumnid");
        break;
    case PairsOfMap:
        // In the order the pairs were stored: the map's index would otherwise sort them by label.
        sql = QStringLiteral("SELECT * FROM ImportMapColumns WHERE importmapid=? ORDER BY Importmapcolumnid");
        binds << Long(FirstLoadValue(values));
        break;
    default:
        break;
    }
    LoadRows(sql, binds, [this](const QSqlQuery &q) {
        Create(Long(q.value(0)), Long(q.value(1)), Text(q.value(2)), Text(q.value(3)), false, true);
    });
}

Importmapcolumns::Ptr Importmapcolumns::Create(qint64 id, qint64 mapId, const QString &sourceName,
                                               const QString &destName, bool save, bool keyed)
{
    auto pair = std::make_shared<Importmapcolumn>();
    pair->setImportmapcolumnid(id);
    pair->setImportmapid(mapId);
    pair->setSourcecolname(sourceName);
    pair->setDestcolname(destName);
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
            if (columnDelimiter.isEmpty() || !line.contains(columnDelimiter))
                continue;
            const QStringList pieces = line.split(columnDelimiter);
            if (!pairs.Contains(pieces.at(0)))
                continue;
            const QString dest = pairs.Item(pieces.at(0))->Destcolname();
            if (dest.isEmpty())
                continue;
            matched = true;
            // A destination without a column here (a custom field) is skipped; a later
            // line for the same column wins.
            const QString column = DatabaseConnection::QuotedColumn(db, QStringLiteral("LEADIMPORT"), dest);
            if (column.isEmpty())
                continue;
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
        if (columns.isEmpty()) {
            Execute(db, QStringLiteral("INSERT INTO LEADIMPORT DEFAULT VALUES"), {}, QStringLiteral("ParseBody"));
            return;
        }
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        Execute(db,
                QStringLiteral("INSERT INTO LEADIMPORT (%1) VALUES (%2)")
                    .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                values, QStringLiteral("ParseBody"));
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), QStringLiteral("ParseBody"));
    }
}
