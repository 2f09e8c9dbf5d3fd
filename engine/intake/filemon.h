#pragma once
// Watches the folders of active text import maps set to search automatically: each new
// comma- or tab-separated file there is staged line by line as leads, recorded so it is
// never taken twice, and moved into OLD_FILE in the data folder. Nothing starts a scan
// yet; ScanFolders is the whole pass.

#include "importmappairs.h"
#include "keyedcollection.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace Engine {

// One column heading of a file: the heading as it stands and its position from 0.
struct ColHeader
{
    QString ColumnName;
    qint32 ColumnOrder = 0;
};

// A file's headings keyed by position in decimal ("0", "1", ...).
class ColHeaders : public KeyedCollection<ColHeader>
{
public:
    Ptr Add(qint32 columnOrder, const QString &columnName, const QString &key);
};

// The value without double quotes, percent signs, apostrophes and asterisks.
QString StripChars(const QString &value);

class FileMon
{
public:
    // One pass over every watched folder. Never raises: a file that cannot be staged whole
    // stays in its folder, unrecorded, with a mail-log row naming it, and the pass goes on.
    void ScanFolders();

    // Stages one data line of a file read through the map's column pairs: one LEADTemp
    // row and its custom values, with the map's campaign or the one its rules choose. A
    // line without mapped lead data stages nothing. Raises on a database failure.
    bool Parse(const QStringList &values, long mapId, const QString &leadCode, const ColHeaders &headers);

    // The folder taken files are moved into.
    static QString OldFileFolder();
    // The folder a map watches: its search text without the closing ";" and final separator.
    static QString WatchedFolder(const QString &searchForText);

private:
    QString GetDestColumn(const QString &heading, long mapId);
    bool IsFileImported(const QString &path);
    bool AddImportedFile(const QString &path);
    // Moves each file into OLD_FILE, under a free name when its own is taken there.
    void MoveToOldFiles(const QStringList &paths);
    void ImportFile(const QString &path, const QString &searchOn, long mapId, const QString &leadCode);

    // The column pairs of the map being read.
    long m_pairsMapId = -1;
    ImportMapPairs m_pairs;
};

} // namespace Engine
