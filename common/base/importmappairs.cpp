/*
 * Loads an import map's column pairs from the database and indexes them by case-folded source
 * name. Read fetches the rows and hands them to FromPairs, which builds the index and refuses
 * duplicates; Destination then goes from a label through the index to its position in the pair
 * list.
 */
#include "importmappairs.h"

#include "recordstore.h"
#include "twerror.h"

#include <QSqlQuery>

const ColumnTable &ImportMapPairs::Columns()
{
    static const ColumnTable columns(QStringLiteral("ImportMapColumns"),
                                     {"importmapcolumnid", "importmapid", "sourcecolname", "destcolname"});
    return columns;
}

ImportMapPairs ImportMapPairs::Read(const QSqlDatabase &db, qint64 mapId, const QString &source)
{
    // In the order the pairs were stored: the map's index would otherwise sort them by label.
    QVariantList binds;
    QString rest = QStringLiteral("ORDER BY importmapcolumnid");
    if (mapId != AllMaps) {
        rest.prepend(QStringLiteral("WHERE importmapid = ? "));
        binds << mapId;
    }
    QSqlQuery q = RecordStore::Select(db, Columns().Select(rest), binds, source);
    QList<Pair> pairs;
    // The value positions follow the column order given in Columns(), so the two must change
    // together.
    while (q.next())
        pairs.append({RecordStore::Long(q.value(0)), RecordStore::Long(q.value(1)), RecordStore::Text(q.value(2)),
                      RecordStore::Text(q.value(3))});
    return FromPairs(std::move(pairs), source);
}

ImportMapPairs ImportMapPairs::FromPairs(QList<Pair> pairs, const QString &source)
{
    ImportMapPairs read;
    read.m_index.reserve(pairs.size());
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        // Email and EMAIL fold to one key, so the second raises the error and the half-built
        // object is dropped.
        QString key = Key(pairs.at(i).source);
        if (read.m_index.contains(key))
            throw TwError(TwErr::DuplicateKey, source,
                          QStringLiteral("This key is already associated with an element of this collection"));
        read.m_index.insert(std::move(key), i);
    }
    read.m_pairs = std::move(pairs);
    return read;
}

QString ImportMapPairs::Destination(const QString &label) const
{
    const auto at = m_index.constFind(Key(label));
    return at == m_index.constEnd() ? QString() : m_pairs.at(*at).destination;
}
