#include "textleadimport.h"

#include "delimitedreader.h"
#include "importmap.h"
#include "importmapcolumn.h"
#include "importmappairs.h"
#include "importmapcolumns.h"
#include "importmaps.h"
#include "lead.h"
#include "leadcustomcolumnss.h"
#include "leadentry.h"
#include "leadrowwriter.h"
#include "modconnection.h"
#include "singleline.h"
#include "systemhelpers.h"
#include "transaction.h"
#include "twerror.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {
const QString kImportSource = QStringLiteral("TextLeadImport");
constexpr int kCustomValueLength = 254;

struct LeadField
{
    const char *caption;
    const char *column;
};

constexpr LeadField kLeadFields[] = {
    {"First Name", "fname"}, {"Last Name", "lname"},   {"Address1", "address1"},
    {"Address2", "address2"}, {"City", "city"},         {"State", "state"},
    {"Zip", "zip"},           {"Home Phone", "hphone"}, {"Work Phone", "wphone"},
    {"Fax", "fax"},           {"Email", "email"},       {"Cell", "cell"},
    {"County", "county"},     {"Country", "country"},   {"Region Code", "regioncode"},
    {"Current State", "currstate"}};

// Headings are compared as the map stores them: without ":" and without regard to case.
QString HeadingKey(const QString &heading)
{
    return ImportMapPairs::Key(Importmapcolumn::StoredSourceName(TrimBlanks(heading)));
}

void OpenFile(QFile &file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw TwError(TwErr::Fail, kImportSource, QStringLiteral("The file was not found"));
}

QStringList TrimmedHeadings(const QStringList &fields)
{
    QStringList headings;
    headings.reserve(fields.size());
    // Hashed, so a heading line of a hundred thousand columns is checked at once.
    QSet<QString> keys;
    keys.reserve(fields.size());
    for (const QString &f : fields) {
        const QString h = TrimBlanks(f);
        const QString key = h.toCaseFolded();
        if (keys.contains(key))
            throw TwError(TwErr::DuplicateKey, kImportSource,
                          QStringLiteral("The heading \"%1\" appears twice in the file").arg(h));
        keys.insert(key);
        headings << h;
    }
    return headings;
}

TwError Refused(const QString &path, const TwError &e, const QString &tail = QString())
{
    return TwError(e.number(), kImportSource,
                   QStringLiteral("The file %1 cannot be imported: %2%3")
                       .arg(QDir::toNativeSeparators(path), e.description(), tail));
}

// Reads the whole file once before anything is written, so a file the reader refuses
// (a quote never closed, a line past the limits) is reported with its line and no lead of
// it is stored, instead of a part of it going in under a success message.
bool StopAsked(const TextLeadImport::Control &control)
{
    return control.stop && control.stop();
}

bool HoldAsked(const TextLeadImport::Control &control)
{
    return control.holdAsked && control.held && control.holdAsked();
}

// Outside a transaction only: waits while the caller holds the import; true to stop.
bool StopOrHold(const TextLeadImport::Control &control)
{
    if (StopAsked(control))
        return true;
    if (HoldAsked(control))
        return control.held();
    return false;
}

void CheckWholeFile(const QString &path, QChar delimiter, const TextLeadImport::Progress &progress,
                    const TextLeadImport::Control &control)
{
    QFile file(path);
    OpenFile(file);
    const qint64 total = file.size();
    DelimitedReader reader(file, delimiter);
    QStringList fields;
    QElapsedTimer clock;
    clock.start();
    try {
        while (reader.ReadRecord(fields)) {
            // Nothing is written yet: a hold waits right here.
            if (StopOrHold(control))
                return;
            if (progress && clock.elapsed() >= 100) {
                clock.restart();
                progress(QStringLiteral("Checking the file"), reader.bytesRead(), total);
            }
        }
    } catch (const TwError &e) {
        if (e.number() != DelimitedReader::MalformedFile)
            throw;
        throw Refused(path, e, QStringLiteral("\nNothing was imported."));
    }
}

// Calls the progress function at most ten times a second, and at once for the first label
// of each kind (lead values, custom values, the assignment), so every step shows.
class Throttle
{
public:
    explicit Throttle(const TextLeadImport::Progress &progress) : m_progress(progress) { m_clock.start(); }
    void Tell(const QString &kind, const QString &value, qint64 done, qint64 total, bool force = false)
    {
        if (!m_progress)
            return;
        const bool firstOfKind = !m_kindsTold.contains(kind);
        if (!force && !firstOfKind && m_clock.elapsed() < 100)
            return;
        m_kindsTold.insert(kind);
        m_clock.restart();
        m_progress(kind + value, done, total);
    }

private:
    const TextLeadImport::Progress &m_progress;
    QElapsedTimer m_clock;
    QSet<QString> m_kindsTold;
};

struct Source
{
    int position;           // in the line
    int column = -1;        // in the writer's lead columns, for lead fields
    qint64 customId = 0;    // for custom fields
};

// Returns false when the caller asked to hold the import: the transaction is then to be
// rolled back, not committed.
bool ImportLeads(const QList<TextLeadImport::FieldRow> &rows, QChar delimiter,
                 const TextLeadImport::MapSettings &map, bool assign, bool send,
                 TextLeadImport::Outcome &outcome, const TextLeadImport::Progress &progress,
                 const TextLeadImport::Control &control)
{
    QFile file(map.path);
    OpenFile(file);
    const qint64 total = file.size();
    DelimitedReader reader(file, delimiter);
    QStringList fields;
    if (!reader.ReadRecord(fields))
        return true;
    const QStringList headings = TrimmedHeadings(fields);
    QStringList headingKeys;
    for (const QString &h : headings)
        headingKeys << h.toCaseFolded();

    // The columns every line sets, then the matched lead fields.
    QStringList columns{QStringLiteral("email"), QStringLiteral("reserved2"), QStringLiteral("ownercode"),
                        QStringLiteral("trackingid"), QStringLiteral("leadcode"), QStringLiteral("repid")};
    QList<Source> leadSources, customSources;
    for (const auto &row : rows) {
        if (row.fileColumn == TextLeadImport::NoColumn())
            continue;
        const int position = int(headingKeys.indexOf(TrimBlanks(row.fileColumn).toCaseFolded()));
        if (position < 0)
            continue;
        if (row.custom) {
            customSources << Source{position, -1, row.customId};
        } else {
            int column = int(columns.indexOf(row.destination));
            if (column < 0) {
                column = int(columns.size());
                columns << row.destination;
            }
            leadSources << Source{position, column, 0};
        }
    }

    const QSqlDatabase db = GetConnection();
    LeadRowWriter writer(db, columns);
    const QString ownerCode = GetOwnerCode();
    const qint64 systemRep = GetSystemRepId();
    Throttle throttle(progress);
    Lead assigner;

    const QString leadLabel = QStringLiteral("Importing lead: ");
    const QString dataLabel = QStringLiteral("Importing data: ");
    const QString assignLabel = QStringLiteral("Determining Lead Assignment");
    while (reader.ReadRecord(fields)) {
        if (StopAsked(control)) {
            outcome.stopped = true;
            return true;
        }
        if (HoldAsked(control))
            return false;
        QVariantList values(columns.size());
        bool anyValue = false;
        QString shownLead, shownData;
        for (const Source &s : leadSources) {
            const QString raw = s.position < fields.size() ? fields.at(s.position) : QString();
            const QString value = LeadEntry::TidyValue(columns.at(s.column), OneLine(raw));
            if (value.isEmpty())
                continue;
            values[s.column] = value;
            anyValue = true;
            if (shownLead.isEmpty())
                shownLead = raw;
        }
        QList<std::pair<qint64, QString>> customValues;
        for (const Source &s : customSources) {
            const QString raw = s.position < fields.size() ? fields.at(s.position) : QString();
            // A custom value is the file's text: a quoted value of several lines (notes)
            // keeps them, and its case is the writer's.
            const QString value = TrimBlanks(raw).left(kCustomValueLength);
            if (!TrimBlanks(value).isEmpty())
                customValues.append({s.customId, value});
            if (shownData.isEmpty())
                shownData = raw;
        }
        // A line of empty fields (a spreadsheet's trailing rows) is no lead.
        if (!anyValue && customValues.isEmpty())
            continue;

        if (!values[0].isValid())
            values[0] = QStringLiteral(" ");
        values[1] = QStringLiteral("Text Import");
        values[2] = ownerCode;
        values[3] = NewGuidString();
        values[4] = map.campaign;
        values[5] = systemRep;

        throttle.Tell(leadLabel, shownLead, reader.bytesRead(), total);
        // A refused statement undoes only itself, so a line the database refuses is taken
        // back by removing its lead (its custom values go with it); the run goes on.
        qint64 leadId = 0;
        try {
            leadId = writer.InsertLead(values);
            if (!customSources.isEmpty())
                throttle.Tell(dataLabel, shownData, reader.bytesRead(), total);
            for (const auto &[customId, value] : customValues)
                writer.InsertCustomValue(leadId, customId, value);
            AssignmentWriter::Sending sending = AssignmentWriter::Sending::None;
            if (assign) {
                throttle.Tell(assignLabel, QString(), reader.bytesRead(), total);
                sending = assigner.FindAssignments(leadId, send);
            }
            ++outcome.imported;
            outcome.sending.Add(sending);
        } catch (const TwError &) {
            if (leadId > 0)
                writer.RemoveLead(leadId);
            ++outcome.skipped;
        }
    }
    throttle.Tell(QStringLiteral("Imported"), QString(), total, total, true);
    return true;
}

qint64 SaveTextMap(const QList<TextLeadImport::FieldRow> &rows, const TextLeadImport::MapSettings &map)
{
    Importmaps maps;
    const auto saved = maps.Create(map.mapId, map.description, QStringLiteral(" "), QStringLiteral(" "),
                                   map.autoScan, map.tab ? QStringLiteral("TAB") : QStringLiteral("COMMA"),
                                   map.folder, false, map.path, 3, map.inactive, map.campaign, 0,
                                   QString(), true);
    const qint64 mapId = saved->MapID();
    if (mapId <= 0)
        throw TwError(TwErr::Fail, kImportSource, QStringLiteral("The text map to update no longer exists"));
    // Without a file nothing was matched: the stored pairs stay exactly as they are.
    if (!map.fileRead)
        return mapId;

    // The pairs the matching asks for: every matched field, a heading matched twice for
    // its first field only.
    struct Pair
    {
        QString source;
        QString destination;
    };
    QList<Pair> wanted;
    QSet<QString> sources, destinations;
    for (const auto &row : rows) {
        destinations.insert(row.destination.toCaseFolded());
        if (row.fileColumn == TextLeadImport::NoColumn())
            continue;
        const QString source = Importmapcolumn::StoredSourceName(TrimBlanks(row.fileColumn));
        if (source.isEmpty() || sources.contains(source.toCaseFolded()))
            continue;
        sources.insert(source.toCaseFolded());
        wanted.append({source, row.destination});
    }
    Importmapcolumns stored;
    stored.Load(Importmapcolumns::PairsOfMap, {mapId});
    // A stored pair for a field the table does not list was never shown, so it stays
    // unless its heading now feeds a listed field.
    for (const auto &pair : stored) {
        const QString source = pair->Sourcecolname();
        if (!destinations.contains(pair->Destcolname().toCaseFolded()) && !sources.contains(source.toCaseFolded())) {
            sources.insert(source.toCaseFolded());
            wanted.append({source, pair->Destcolname()});
        }
    }
    // Unchanged pairs keep their rows and ids; the others go before the new ones come, as
    // a map holds one pair per heading.
    for (const auto &pair : stored) {
        const auto same = std::find_if(wanted.begin(), wanted.end(), [&](const Pair &w) {
            return w.source.compare(pair->Sourcecolname(), Qt::CaseInsensitive) == 0
                   && w.destination.compare(pair->Destcolname(), Qt::CaseInsensitive) == 0;
        });
        if (same != wanted.end())
            wanted.erase(same);
        else
            pair->Delete();
    }
    for (const Pair &w : wanted) {
        Importmapcolumn pair;
        pair.setImportmapid(mapId);
        pair.setSourcecolname(w.source);
        pair.setDestcolname(w.destination);
        if (pair.CanSave())
            pair.Save();
    }
    return mapId;
}
} // namespace

QString TextLeadImport::NoColumn()
{
    return QStringLiteral("[ None ]");
}

QList<TextLeadImport::FieldRow> TextLeadImport::MatchingRows()
{
    QList<FieldRow> rows;
    for (const LeadField &f : kLeadFields)
        rows << FieldRow{NoColumn(), QString::fromLatin1(f.caption), QString::fromLatin1(f.column), false, 0};
    Leadcustomcolumnss custom;
    custom.Load(Leadcustomcolumnss::ByLeadType, {1});
    for (const auto &c : custom)
        rows << FieldRow{NoColumn(), c->ColumnName(), c->ColumnName(), true, c->Leadcustomid()};
    return rows;
}

QChar TextLeadImport::FileDelimiter(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QLatin1Char(',');
    return DelimitedReader::DetectDelimiter(file);
}

TextLeadImport::FilePreview TextLeadImport::ReadPreview(const QString &path, QChar delimiter, int maxRows)
{
    QFile file(path);
    OpenFile(file);
    DelimitedReader reader(file, delimiter);
    FilePreview preview;
    QStringList fields;
    try {
        if (!reader.ReadRecord(fields))
            return preview;
        preview.headings = TrimmedHeadings(fields);
        while (preview.rows.size() < maxRows && reader.ReadRecord(fields))
            preview.rows << fields;
    } catch (const TwError &e) {
        if (e.number() != DelimitedReader::MalformedFile)
            throw;
        throw Refused(path, e);
    }
    return preview;
}

void TextLeadImport::ApplyMapColumns(QList<FieldRow> &rows, const QList<std::pair<QString, QString>> &pairs,
                                     const QStringList &headings)
{
    for (const auto &[source, destination] : pairs) {
        for (FieldRow &row : rows) {
            if (row.destination.compare(destination, Qt::CaseInsensitive) != 0)
                continue;
            row.fileColumn = TrimBlanks(source);
            for (const QString &h : headings) {
                if (HeadingKey(h) == HeadingKey(source)) {
                    row.fileColumn = h;
                    break;
                }
            }
            break;
        }
    }
}

TextLeadImport::Outcome TextLeadImport::Finish(const QList<FieldRow> &rows, QChar delimiter,
                                               const MapSettings &map, bool justMap, bool assign,
                                               const Progress &progress, const Control &control, bool send)
{
    Outcome outcome;
    // What a stopped import did is taken back with its transaction; the counts go with it.
    const auto stopped = [&] {
        outcome = Outcome();
        outcome.stopped = true;
        return outcome;
    };
    if (!justMap)
        CheckWholeFile(map.path, delimiter, progress, control);
    if (StopOrHold(control))
        return stopped();
    // A hold rolls back what the transaction wrote, waits without any lock, and on going
    // on writes the file again from its first line: the other programs on the database
    // never wait on the user's answer.
    for (;;) {
        outcome = Outcome();
        outcome.send = send && assign && !justMap;
        {
            Transaction transaction(GetConnection());
            const bool whole = justMap || ImportLeads(rows, delimiter, map, assign, send && assign, outcome, progress, control);
            if (outcome.stopped)
                return stopped();
            if (whole) {
                outcome.mapId = SaveTextMap(rows, map);
                if (StopAsked(control))
                    return stopped();
                if (!HoldAsked(control)) {
                    transaction.commit();
                    return outcome;
                }
            }
        }
        if (StopOrHold(control))
            return stopped();
    }
}

QString TextLeadImport::ResultText(const Outcome &outcome)
{
    const QString imported = outcome.skipped == 0
        ? QStringLiteral("Leads Imported Successfully")
        : QStringLiteral("%1 lead(s) imported; %2 line(s) of the file could not be stored and were skipped.")
              .arg(outcome.imported)
              .arg(outcome.skipped);
    if (!outcome.send)
        return imported;
    return imported + QStringLiteral("\r\n\r\n") + LeadCommands::AssignAndSendBox(outcome.sending).text;
}

QString TextLeadImport::TooLateText(const Outcome &outcome, bool justMap)
{
    if (justMap)
        return QStringLiteral("The text map had already been saved, so it could not be cancelled. No lead was imported.");
    QString text = QStringLiteral("The import had already finished, so it could not be cancelled: %1 lead(s) were "
                                  "imported and stay stored.")
                       .arg(outcome.imported);
    if (outcome.skipped > 0)
        text += QStringLiteral(" %1 line(s) of the file could not be stored and were skipped.").arg(outcome.skipped);
    return text;
}
