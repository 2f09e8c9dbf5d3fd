/*
 * Imports leads from delimited text files found in the folders that the active import maps name.
 * ScanFolders passes each file not yet recorded to ImportFile, which takes the first record as
 * headings and stages the later ones through Parse. The leads and the file's path are committed in
 * one transaction, and only then is the file moved to the old-file folder. A TwError from one file
 * is logged and the scan goes on with the next.
 */
#include "intakelimits.h"
#include "filemon.h"

#include "delimitedreader.h"
#include "engineconnection.h"
#include "enginelog.h"
#include "enginesettings.h"
#include "installationreceivers.h"
#include "leadvalue.h"
#include "privatefiles.h"
#include "installsettings.h"
#include "recordstore.h"
#include "singleline.h"
#include "systemhelpers.h"
#include "transaction.h"
#include "twerror.h"
#include "webleadparser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSqlQuery>

namespace Engine {

namespace {
const QString kFileMonSource = QStringLiteral("FileMon");
const QString kParseSource = QStringLiteral("ProcessWebLead");

// A lead column keeps one line, tidied for its column as the lead window tidies it.
QString CleanedLeadValue(const QString &column, const QString &value)
{
    // The cut comes last, so the length limit holds for the tidied text and not for the raw one.
    return TidyLeadValue(column, StripChars(OneLine(value))).left(LeadValueLength);
}

// A custom value is the sender's text: a quoted value of several lines (notes) keeps them.
QString CleanedCustomValue(const QString &value)
{
    return NonEmpty(TrimBlanks(StripChars(value)).left(CustomValueLength));
}

bool IsLeadFile(const QString &path)
{
    static const QMimeDatabase mime;
    // MatchExtension goes by the file name alone: the contents are not read, so an empty file is
    // classed the same as a full one.
    const QString name = mime.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    return name == QLatin1String("text/plain") || name == QLatin1String("text/csv");
}

QString FreeName(const QDir &folder, const QString &fileName)
{
    if (!folder.exists(fileName))
        return fileName;
    const QFileInfo info(fileName);
    const QString suffix = info.completeSuffix().isEmpty() ? QString() : QLatin1Char('.') + info.completeSuffix();
    for (int n = 1;; ++n) {
        // The number goes before the first dot: when leads.north.csv is taken, the next names
        // tried are "leads (1).north.csv" and "leads (2).north.csv".
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(info.baseName()).arg(n).arg(suffix);
        if (!folder.exists(candidate))
            return candidate;
    }
}
} // namespace

ColHeaders::Ptr ColHeaders::Add(qint32 columnOrder, const QString &columnName, const QString &key)
{
    auto header = std::make_shared<ColHeader>(ColHeader{columnName, columnOrder});
    // The base class must be named here, since this class's own Add hides the inherited one.
    KeyedCollection<ColHeader>::Add(header, key);
    return header;
}

QString StripChars(const QString &value)
{
    QString out = value;
    for (const QChar c : {QLatin1Char('"'), QLatin1Char('%'), QLatin1Char('\''), QLatin1Char('*')})
        out.remove(c);
    return out;
}

QString FileMon::OldFileFolder()
{
    return InstallSettings::DataFolder() + QStringLiteral("/OLD_FILE");
}

QString FileMon::WatchedFolder(const QString &searchForText)
{
    QString folder = searchForText;
    // The semicolon goes first so that separators before it can be trimmed too: "/srv/leads/;"
    // becomes "/srv/leads". The size test below keeps a lone "/" as the root folder.
    if (folder.endsWith(QLatin1Char(';')))
        folder.chop(1);
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

void FileMon::ScanFolders()
{
    try {
        LogMail(QStringLiteral("Searching Database for Import types=3"), false);
        struct Map
        {
            QString searchOn, folder, leadCode;
            long mapId;
        };
        // The maps are copied out and the query ends with its block, so no read is left open on it
        // when ImportFile starts its write transaction.
        QList<Map> maps;
        {
            QSqlQuery q = RecordStore::Select(
                EngineConnection::GetConnection(),
                QStringLiteral("SELECT searchon, searchfortext, mapid, leadcode FROM ImportMap "
                               "WHERE maptype = 3 AND inactive = 0 AND autosearch <> 0 ORDER BY mapid"),
                {}, kFileMonSource);
            while (q.next())
                maps.append({RecordStore::Text(q.value(0)), WatchedFolder(RecordStore::Text(q.value(1))),
                             RecordStore::Text(q.value(3)), long(q.value(2).toLongLong())});
        }
        const QString old = OldFileFolder();
        LogMail(QStringLiteral("Testing existence of folder: ") + old, false);
        // Made before any file is looked at; if it cannot be made the scan ends here, with nothing
        // imported that could not be moved away.
        if (!QDir(old).exists()) {
            LogMail(QStringLiteral("Creating new folder: ") + old, false);
            if (!PrivateFiles::MakeDataFolder(QStringLiteral("OLD_FILE")))
                throw TwError(TwErr::Fail, kFileMonSource, QStringLiteral("The folder %1 cannot be created").arg(old));
        }
        for (const Map &map : maps) {
            LogMail(QStringLiteral("Attempting to view folder: ") + map.folder, false);
            const QDir folder(map.folder);
            // The empty name needs its own test, because a QDir built from an empty path means the
            // current directory, which exists.
            if (map.folder.isEmpty() || !folder.exists())
                continue;
            LogMail(QStringLiteral("Folder exists. Parsing files."), false);
            // The listing is taken once, in name order, so moving files out during the loop does
            // not disturb it.
            const QFileInfoList files = folder.entryInfoList(QDir::Files, QDir::Name);
            for (const QFileInfo &file : files) {
                static const QMimeDatabase mime;
                LogMail(QStringLiteral("Examining file: %1 Type:%2")
                            .arg(file.fileName(), mime.mimeTypeForFile(file, QMimeDatabase::MatchExtension).comment()),
                        false);
                const QString path = file.absoluteFilePath();
                // Files are recognised by their absolute path. One whose leads were committed but
                // whose move failed is therefore skipped on the next scan and not staged twice.
                if (!IsLeadFile(path) || IsFileImported(path))
                    continue;
                LogMail(QStringLiteral("Adding file to database"), false);
                try {
                    ImportFile(path, map.searchOn, map.mapId, map.leadCode);
                } catch (const TwError &e) {
                    LogMail(QStringLiteral("The text file %1 was not imported: %2").arg(path, e.description()), true);
                }
            }
        }
    } catch (const TwError &e) {
        LogMail(QStringLiteral("Error scanning text import folders: ") + e.description(), true);
    }
}

void FileMon::ImportFile(const QString &path, const QString &searchOn, long mapId, const QString &leadCode)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TwError(TwErr::Fail, kFileMonSource, file.errorString());
    // An empty file may still be being written: it waits for a later pass, unrecorded.
    if (file.size() == 0)
        return;
    const QChar delimiter = searchOn == QLatin1String("TAB") ? QLatin1Char('\t') : QLatin1Char(',');
    DelimitedReader reader(file, delimiter);
    QStringList fields;
    if (!reader.ReadRecord(fields))
        return;
    ColHeaders headers;
    // The key is the position as text, "0", "1" and so on, which is how Parse finds the heading
    // for a value. Repeated headings thus stay separate.
    for (int i = 0; i < fields.size(); ++i)
        headers.Add(i, fields.at(i), QString::number(i));

    // The file's leads and its record are stored together; the file moves once they are.
    const QSqlDatabase db = EngineConnection::GetConnection();
    {
        // An error in any record leaves this block without a commit, which rolls back every lead
        // of the file and its record, so a later scan can try the file again.
        Transaction tx(db);
        while (reader.ReadRecord(fields))
            Parse(fields, mapId, leadCode, headers);
        AddImportedFile(path);
        tx.commit();
    }
    // Closed before the rename, since some platforms refuse to rename an open file.
    file.close();
    MoveToOldFiles({path});
}

QString FileMon::GetDestColumn(const QString &heading, long mapId)
{
    // Parse asks for each value, so the pairs of the last map used are kept. Changes to that map
    // go unseen until another map has been asked for. The id is set after the read, so a read that
    // throws is not taken for a loaded map.
    if (m_pairsMapId != mapId) {
        m_pairs = ImportMapPairs::Read(EngineConnection::GetConnection(), mapId, QStringLiteral("GetDestColumn"));
        m_pairsMapId = mapId;
    }
    return m_pairs.Destination(heading);
}

bool FileMon::Parse(const QStringList &values, long mapId, const QString &leadCode, const ColHeaders &headers)
{
    try {
        const QSqlDatabase db = EngineConnection::GetConnection();
        StagedLead lead = NewStagedLead(db, mapId, leadCode, GetUserFromAddress());
        lead.row.insert(QStringLiteral("regioncode"), QStringLiteral(" -Unknown-"));
        // The line is a prospect's details: the trace says which map, not what it holds.
        DebugLog(QStringLiteral("Parsing Text Lead"), QStringLiteral("Parsing: map %1, %2 values").arg(mapId).arg(values.size()));
        // Destinations are matched in lower case against this list, and one that is not in it
        // never becomes a column of the row.
        const QHash<QString, QString> columns = WritableStagingColumns(db);

        bool leadData = false;
        for (int i = 0; i < values.size(); ++i) {
            const QString key = QString::number(i);
            // A record may be longer than the heading line: with three headings and five values,
            // positions 3 and 4 have no key and are skipped.
            if (!headers.Contains(key))
                continue;
            const QString dest = GetDestColumn(headers.Item(key)->ColumnName, mapId);
            const QString column = columns.value(dest.toLower());
            if (dest.isEmpty() || column.isEmpty())
                continue;
            lead.row.insert(column, CleanedLeadValue(column, values.at(i)));
            leadData = true;
        }
        // A record with no value for a writable column is dropped here, before custom values are
        // looked at, so custom values alone do not make a lead. It counts as success and the file
        // goes on.
        if (!leadData)
            return true;
        // A separate pass over the same values: a heading whose destination is both a column and a
        // custom field fills both. An id of 0 means there is no such custom field.
        for (int i = 0; i < values.size(); ++i) {
            const QString key = QString::number(i);
            if (!headers.Contains(key))
                continue;
            const QString dest = GetDestColumn(headers.Item(key)->ColumnName, mapId);
            const qint64 customId = dest.isEmpty() ? 0 : GetLeadCustomID(dest);
            if (customId == 0)
                continue;
            lead.custom.append({customId, CleanedCustomValue(values.at(i))});
        }
        StoreStagedLead(db, lead, mapId);
        return true;
    } catch (const TwError &e) {
        DebugLog(kParseSource, QStringLiteral("Error occurred: ") + e.description());
        // Thrown on with the same number and text but this source, so that ImportFile's
        // transaction is abandoned; swallowing it would commit the file with a lead missing.
        throw TwError(e.number(), kParseSource, e.description());
    }
}

bool FileMon::IsFileImported(const QString &path)
{
    QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(),
                                      QStringLiteral("SELECT 1 FROM TextImportFiles WHERE filename = ?"), {path},
                                      QStringLiteral("IsFileImported"));
    return q.next();
}

bool FileMon::AddImportedFile(const QString &path)
{
    // Called inside ImportFile's transaction, so the path is recorded only if the leads are.
    RecordStore::Execute(EngineConnection::GetConnection(),
                         QStringLiteral("INSERT INTO TextImportFiles (filename) VALUES (?)"), {path},
                         QStringLiteral("AddImportedFile"));
    return true;
}

void FileMon::MoveToOldFiles(const QStringList &paths)
{
    const QDir old(OldFileFolder());
    if (!old.exists())
        PrivateFiles::MakeDataFolder(QStringLiteral("OLD_FILE"));
    for (const QString &path : paths) {
        // A free name is needed because QFile::rename does not overwrite: it fails when the target
        // exists.
        const QString target = old.filePath(FreeName(old, QFileInfo(path).fileName()));
        if (!QFile::rename(path, target))
            throw TwError(TwErr::Fail, QStringLiteral("MoveToOldFiles"),
                          QStringLiteral("The file %1 could not be moved to %2").arg(path, target));
        // A lead file taken into the data folder is the installation's now, not the share's.
        PrivateFiles::Restrict(target);
    }
}

} // namespace Engine
