#pragma once
// The column pairs of an import map (source label or heading -> destination column or
// custom field) as every intake reads them: the web-lead parser, the text-file folder
// monitor and the program's map records with the text import. Labels compare without
// regard to case. A map that holds one source name twice cannot say where that label's
// value goes, so reading it fails with the collection's duplicate-key error, whichever
// path reads it, and nothing is taken from the map.

#include "columntable.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class ImportMapPairs
{
public:
    struct Pair
    {
        qint64 id = 0;
        qint64 mapId = 0;
        QString source;
        QString destination;
    };

    // The columns of ImportMapColumns in the order Pair holds them; the map records write
    // through the same table.
    static const ColumnTable &Columns();

    // The pairs of one map in the order they were stored, or (AllMaps) every map's.
    static constexpr qint64 AllMaps = -1;
    static ImportMapPairs Read(const QSqlDatabase &db, qint64 mapId, const QString &source);
    // The same rule over pairs already read, for callers that keep the rows themselves.
    static ImportMapPairs FromPairs(QList<Pair> pairs, const QString &source);

    const QList<Pair> &Pairs() const { return m_pairs; }
    bool Contains(const QString &label) const { return m_index.contains(Key(label)); }
    // The destination the label feeds; empty when the map has no such label or the pair
    // has no destination.
    QString Destination(const QString &label) const;

    // How a label or source name is compared.
    static QString Key(const QString &label) { return label.toCaseFolded(); }

private:
    QList<Pair> m_pairs;
    QHash<QString, qsizetype> m_index;
};
