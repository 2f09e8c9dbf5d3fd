/*
 * Turns the text of a form message into one LEADTemp row and its customdatatemp rows.
 * ProcessWebLead drives the work: NewStagedLead fills the fixed columns, LoadWebLeadMap resolves
 * the map's pairs, ReadWebLead picks and cleans the values without a database, and StoreStagedLead
 * finishes the row and inserts it. Values read from the message are laid over the fixed ones, so a
 * mapped label can replace a default. Column names, map pairs, system rep, origin and region come
 * through CallCache, so a run of messages shares those lookups.
 */
#include "intakelimits.h"
#include "webleadparser.h"

#include "databaseconnection.h"
#include "enginecall.h"
#include "engineconnection.h"
#include "enginelog.h"
#include "enginesettings.h"
#include "importmappairs.h"
#include "installationreceivers.h"
#include "leadvalue.h"
#include "messagelines.h"
#include "recordstore.h"
#include "systemhelpers.h"
#include "transaction.h"
#include "twerror.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

using RecordStore::Select;

namespace Engine {

namespace {
const QString kParserSource = QStringLiteral("ProcessWebLead");
const QString kCustomCampaign = QStringLiteral("-- Custom --");

struct LabelLine
{
    QString label;
    QString value;
};

// Lines end at CR LF only; a line without a colon carries nothing, and a value ends at the
// next colon.
QList<LabelLine> labelLines(const QString &text)
{
    QList<LabelLine> lines;
    for (const QString &line : text.split(QStringLiteral("\r\n"))) {
        if (!line.contains(QLatin1Char(':')))
            continue;
        // The check above ensures at least one colon, so the second piece exists. "Time: 10:30"
        // gives the label "Time" and the value " 10"; the blank in front stays for the cleaning
        // functions to remove.
        const QStringList pieces = line.split(QLatin1Char(':'));
        lines.append({TrimBlanks(pieces.at(0)), pieces.at(1)});
    }
    return lines;
}

} // namespace

// Dates are left out: they would not take a form's free text.
QHash<QString, QString> WritableStagingColumns(const QSqlDatabase &db)
{
    static const QStringList dates = {QStringLiteral("dob"), QStringLiteral("datein"), QStringLiteral("datesold"),
                                      QStringLiteral("dateassigned")};
    return CallCache::Value(QStringLiteral("stagingcolumns"), [&] {
               // Keys are lower case so a map may spell a destination in any case; the values keep
               // the table's own spelling, which StoreStagedLead puts in quotes in its INSERT.
               QHash<QString, QString> columns;
               const QSqlRecord record = db.record(QStringLiteral("LEADTemp"));
               for (int i = 0; i < record.count(); ++i) {
                   const QSqlField field = record.field(i);
                   if (field.metaType().id() == QMetaType::QString && !dates.contains(field.name(), Qt::CaseInsensitive))
                       columns.insert(field.name().toLower(), field.name());
               }
               return QVariant::fromValue(columns);
           })
        .value<QHash<QString, QString>>();
}

WebLeadMap LoadWebLeadMap(const QSqlDatabase &db, long mapId)
{
    const QHash<QString, QString> columns = WritableStagingColumns(db);
    QHash<QString, qint64> customIds;
    WebLeadMap map;
    // The map's column pairs are read once per call, not once per message.
    const QVariant read = CallCache::Value(QStringLiteral("mapcolumns/%1").arg(mapId), [&] {
        return QVariant::fromValue(ImportMapPairs::Read(db, mapId, kParserSource).Pairs());
    });
    for (const ImportMapPairs::Pair &pair : read.value<QList<ImportMapPairs::Pair>>()) {
        const QString label = ImportMapPairs::Key(pair.source);
        const QString &dest = pair.destination;
        // The entry is made before the destination is looked at, so a label without one stays in
        // the map with no column and custom id 0, and ReadWebLead takes nothing from it.
        WebLeadMap::Destination &d = map.labels[label];
        if (dest.isEmpty())
            continue;
        // Column and custom field are looked up independently: one destination name may fill both,
        // one or neither. A name that is no writable column leaves the column empty.
        d.column = columns.value(dest.toLower());
        // Several labels may share a destination, so each spelling is resolved once; an answer of
        // 0 is remembered too.
        auto id = customIds.constFind(dest);
        if (id == customIds.constEnd())
            id = customIds.insert(dest, GetLeadCustomID(dest));
        d.customId = *id;
    }
    return map;
}

WebLeadValues ReadWebLead(const QString &text, const WebLeadMap &map)
{
    WebLeadValues read;
    for (const LabelLine &l : labelLines(text)) {
        // The label goes through the same ImportMapPairs::Key as the map's sources did when
        // loaded; the two must stay alike or no label would be found.
        const auto d = map.labels.constFind(ImportMapPairs::Key(l.label));
        if (d == map.labels.constEnd())
            continue;
        if (!d->column.isEmpty())
            read.columns.insert(d->column, CleanLeadValue(d->column, l.value));
        if (d->customId == 0)
            continue;
        // Each label line its own row, up to a bound: a message repeating one label a
        // hundred thousand times must not stage as many rows.
        if (read.custom.size() >= MaxCustomValues)
            ++read.dropped;
        else
            read.custom.append({d->customId, CleanCustomValue(l.value)});
    }
    return read;
}

namespace {
// The system rep with the lowest id owns new leads. Without one this raises, which stops the
// message before anything is stored.
qint64 systemRepId(const QSqlDatabase &db)
{
    Q_UNUSED(db);
    const QList<QVariantList> rows = CallCache::Rows(
        QStringLiteral("systemrep"), QStringLiteral("SELECT repid FROM Rep WHERE issystem <> 0 ORDER BY repid"), {}, kParserSource);
    if (rows.isEmpty())
        throw TwError(TwErr::NoCurrentRecord, kParserSource,
                      QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                     "Requested operation requires a current record."));
    return rows.first().at(0).toLongLong();
}

// One campaign rule: each col is compared with the val of the same index, op1 stands between the
// first and second condition, op2 between the second and third, and leadCode is the campaign given
// when the rule holds.
struct Rule
{
    QString leadCode;
    QString col[3];
    QString val[3];
    QString op1;
    QString op2;
};

// Rules come in id order, which matters because StoreStagedLead takes the first one that holds.
QList<Rule> campaignRules(const QSqlDatabase &db, long mapId)
{
    QList<Rule> rules;
    QSqlQuery q = Select(db,
                         QStringLiteral("SELECT leadcode, col1, val1, col2, val2, col3, val3, op1, op2 "
                                        "FROM leadimportrules WHERE mapid = ? ORDER BY id"),
                         {qint64(mapId)}, kParserSource);
    while (q.next()) {
        Rule r;
        r.leadCode = RecordStore::Text(q.value(0));
        // Fields and values alternate in the SELECT: i = 0 reads columns 1 and 2, i = 2 reads 5
        // and 6, which leaves 7 and 8 for the operators. Changing the column list means changing
        // these indexes.
        for (int i = 0; i < 3; ++i) {
            r.col[i] = RecordStore::Text(q.value(1 + 2 * i));
            r.val[i] = RecordStore::Text(q.value(2 + 2 * i));
        }
        // Trimmed because joined() compares the operator words exactly and ruleHolds() takes an
        // empty one as no connector.
        r.op1 = RecordStore::Text(q.value(7)).trimmed();
        r.op2 = RecordStore::Text(q.value(8)).trimmed();
        rules.append(r);
    }
    return rules;
}

// Joins two conditions by a rule's operator word; a blank operator ends the phrase.
bool joined(bool left, const QString &op, bool right)
{
    if (op == QLatin1String("And"))
        return left && right;
    if (op == QLatin1String("Or"))
        return left || right;
    // Matching is exact, case included, so with any word other than "And" or "Or" the left
    // condition decides alone.
    return left;
}

// A condition without a field drops out with the connector before it, and so does one
// whose connector is blank; the first condition is joined to the group of the others.
bool ruleHolds(const Rule &r, bool c1, bool c2, bool c3)
{
    const auto used = [](const QString &field, const QString &op) {
        const QString f = field.trimmed();
        return !op.isEmpty() && !f.isEmpty() && f != QLatin1String("--");
    };
    const bool second = used(r.col[1], r.op1);
    const bool third = used(r.col[2], r.op2);
    // The last two conditions are grouped first. With c1 false, "And", c2 false, "Or", c3 true,
    // the result is false && (false || true) = false, where joining from left to right would give
    // true.
    if (second && third)
        return joined(c1, r.op1, joined(c2, r.op2, c3));
    if (second)
        return joined(c1, r.op1, c2);
    // With the second condition gone, the third is joined to the first by its own connector, op2,
    // and op1 plays no part.
    if (third)
        return joined(c1, r.op2, c3);
    return c1;
}
} // namespace

QString CleanLeadValue(const QString &column, const QString &value)
{
    if (value.isEmpty())
        return QStringLiteral(" ");
    QString v = MessageLines::SingleLine(value);
    v.remove(QLatin1Char('\''));
    v = TrimBlanks(v);
    v.remove(QLatin1Char('\t'));
    // The cut comes last, so the length limit holds for the tidied text, whatever tidying did to
    // it.
    return TidyLeadValue(column, v).left(LeadValueLength);
}

QString CleanCustomValue(const QString &value)
{
    QString v = MessageLines::SingleLine(value);
    v.remove(QLatin1Char('\''));
    // The cut comes before the tabs are removed, so tabs inside the value count towards the limit
    // and the stored text can only end up shorter.
    v = TrimBlanks(v).left(CustomValueLength);
    v.remove(QLatin1Char('\t'));
    // A company or a comment is the sender's text: its case is no name's to tidy.
    return NonEmpty(v);
}

// The result is staged in reserved2, where a campaign rule on the field "Origin" compares it, so
// changing one of these texts also changes which rules match.
QString GetMapOrigin(long mapId)
{
    const QList<QVariantList> rows = CallCache::Rows(QStringLiteral("maporigin/%1").arg(mapId),
                                                     QStringLiteral("SELECT olfolder, maptype FROM ImportMap WHERE mapid = ?"),
                                                     {qint64(mapId)}, QStringLiteral("GetMapOrigin"));
    if (rows.isEmpty())
        return QStringLiteral("Unknown");
    switch (RecordStore::Long(rows.first().at(1))) {
    case 2: return RecordStore::Text(rows.first().at(0));
    case 3: return QStringLiteral("Text Import");
    default: return QStringLiteral("Internet Email");
    }
}

QString GetCampaignRegion(const QString &leadCode)
{
    const QList<QVariantList> rows = CallCache::Rows(QStringLiteral("campaignregion/") + leadCode,
                                                     QStringLiteral("SELECT regioncode FROM LeadCampaign WHERE leadcode = ?"),
                                                     {leadCode}, QStringLiteral("GetCampaignRegion"));
    // A null region counts as none, while an empty text that is not null is returned as stored.
    if (rows.isEmpty() || rows.first().at(0).isNull())
        return QStringLiteral(" -Unknown-");
    return rows.first().at(0).toString();
}

StagedLead NewStagedLead(const QSqlDatabase &db, long mapId, const QString &leadCode, const QString &ownerEmail)
{
    // Trimmed once here, so the region lookup, the stored leadcode and the later comparison with
    // "-- Custom --" all see the same text.
    const QString campaign = leadCode.trimmed();
    StagedLead lead;
    QMap<QString, QVariant> &row = lead.row;
    row.insert(QStringLiteral("leadtype"), 1);
    row.insert(QStringLiteral("regioncode"), GetCampaignRegion(campaign));
    row.insert(QStringLiteral("leadcode"), campaign);
    row.insert(QStringLiteral("repid"), systemRepId(db));
    row.insert(QStringLiteral("datesold"), QDate(1901, 1, 1).startOfDay());
    row.insert(QStringLiteral("trackingid"), NewGuidString());
    row.insert(QStringLiteral("ownercode"), GetOwnerCode());
    row.insert(QStringLiteral("owneremail"), ownerEmail);
    row.insert(QStringLiteral("datein"), QDateTime::currentDateTime());
    row.insert(QStringLiteral("currstate"), QStringLiteral(" -Unknown-"));
    row.insert(QStringLiteral("statusid"), QStringLiteral("- New -"));
    row.insert(QStringLiteral("issold"), 0);
    row.insert(QStringLiteral("hasnotes"), 0);
    row.insert(QStringLiteral("reserved2"), GetMapOrigin(mapId));
    return lead;
}

// The lead is taken by value: the name split and the campaign choice change this copy, not the
// caller's.
qint64 StoreStagedLead(const QSqlDatabase &db, StagedLead lead, long mapId)
{
    QMap<QString, QVariant> &row = lead.row;
    // A name given as "Last, First" in the last-name field, with no first-name label.
    if (!row.contains(QStringLiteral("fname"))) {
        const QString lname = row.value(QStringLiteral("lname")).toString();
        if (lname.contains(QLatin1Char(','))) {
            // "Doe, Jane" becomes lname "Doe" and fname "Jane"; the comma ensures a second part. A
            // mapped first-name label prevents the split even when its value was blank, since only
            // the presence of the column is tested.
            const QStringList parts = lname.split(QLatin1Char(','));
            row.insert(QStringLiteral("lname"), parts.at(0).trimmed());
            row.insert(QStringLiteral("fname"), parts.at(1).trimmed());
        }
    }

    if (row.value(QStringLiteral("leadcode")).toString() == kCustomCampaign) {
        // When a label was repeated, rules test the first value read, although each value gets its
        // own row below. Lead columns work the other way round: there the last line has already
        // won.
        QHash<qint64, QString> firstCustomValue;
        for (const auto &c : lead.custom)
            if (!firstCustomValue.contains(c.customId))
                firstCustomValue.insert(c.customId, c.value);
        DebugLog(kParserSource, QStringLiteral("Finding custom lead campaign for MapID %1").arg(mapId));
        // Rule field names that mean a lead column; they are matched exactly, and any other name
        // is taken as a custom field.
        static const QHash<QString, QString> leadFields = {
            {QStringLiteral("City"), QStringLiteral("city")},     {QStringLiteral("State"), QStringLiteral("state")},
            {QStringLiteral("Zip"), QStringLiteral("zip")},       {QStringLiteral("County"), QStringLiteral("county")},
            {QStringLiteral("Country"), QStringLiteral("country")}, {QStringLiteral("Origin"), QStringLiteral("reserved2")}};
        auto holds = [&](const QString &field, const QString &value) {
            if (leadFields.contains(field)) {
                const QVariant staged = row.value(leadFields.value(field));
                const QString s = staged.toString();
                // A column that is missing or empty never matches, not even a rule whose value is
                // empty too.
                return !s.isEmpty() && s.compare(value, Qt::CaseInsensitive) == 0;
            }
            const qint64 customId = GetLeadCustomID(field);
            // An unknown custom field, or one the message did not carry, makes the condition false
            // rather than raising.
            if (customId == 0 || !firstCustomValue.contains(customId))
                return false;
            return firstCustomValue.value(customId).compare(value, Qt::CaseInsensitive) == 0;
        };
        for (const Rule &r : campaignRules(db, mapId)) {
            // All three are worked out even where the rule leaves a field blank; ruleHolds drops
            // the unused ones, so their results do no harm.
            const bool c1 = holds(r.col[0], r.val[0]);
            const bool c2 = holds(r.col[1], r.val[1]);
            const bool c3 = holds(r.col[2], r.val[2]);
            const bool assigns = ruleHolds(r, c1, c2, c3);
            if (assigns) {
                row.insert(QStringLiteral("leadcode"), r.leadCode);
                // The first rule that holds decides. When none does, the lead keeps "-- Custom --"
                // as its campaign.
                break;
            }
        }
    }

    // The lead and its custom values are stored together or not at all, so a failed
    // message leaves nothing behind to be staged twice when it is read again.
    Transaction tx(db);
    DebugLog(kParserSource, QStringLiteral("Attempting update"));
    // The row's columns are the staging table's own (its writable columns and the fixed
    // ones above), so the statement is the same for every lead of a map and is kept for
    // the call.
    QString names, marks;
    QVariantList values;
    // Names, marks and values grow in the same pass, so each mark meets its own value: two columns
    // give "city","zip" with ?,? and two values. QMap iterates in key order, so equal column sets
    // give the same statement text.
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        names += (names.isEmpty() ? QStringLiteral("\"") : QStringLiteral(",\"")) + it.key() + QLatin1Char('"');
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
        values.append(it.value());
    }
    // Filled in by the insert below and then written to each custom row, so the lead row has to go
    // in first.
    qint64 leadId = 0;
    CallCache::Execute(QStringLiteral("INSERT INTO \"LEADTemp\" (%1) VALUES (%2)").arg(names, marks), values,
                       QStringLiteral("Save"), &leadId);
    DebugLog(kParserSource, QStringLiteral("Update complete"));
    for (const auto &c : lead.custom)
        CallCache::Execute(QStringLiteral("INSERT INTO customdatatemp (customdata, leadid, leadcustomid) VALUES (?, ?, ?)"),
                           {c.value, leadId, c.customId}, QStringLiteral("Save"));
    tx.commit();
    return leadId;
}

bool ProcessWebLead(const QString &text, long mapId, const QString &leadCode, const QString &ownerEmail)
{
    try {
        const QSqlDatabase db = EngineConnection::GetConnection();
        // The text is a prospect's details: the trace says which message, not what it holds.
        StagedLead lead = NewStagedLead(db, mapId, leadCode, ownerEmail);
        DebugLog(kParserSource, QStringLiteral("Processing: map %1, %2 characters").arg(mapId).arg(text.size()));

        const WebLeadValues read = ReadWebLead(text, LoadWebLeadMap(db, mapId));
        // Only staging columns count here: a message whose labels reach custom fields alone is not
        // staged. Nothing has been written yet, so returning leaves no trace in the tables.
        if (read.columns.isEmpty())
            return false;
        for (auto it = read.columns.cbegin(); it != read.columns.cend(); ++it)
            lead.row.insert(it.key(), it.value());
        lead.custom = read.custom;
        StoreStagedLead(db, lead, mapId);
        // Reported only after the lead is stored. Values are dropped only once the list is full,
        // so the limit plus the dropped count is the number the message carried.
        if (read.dropped > 0)
            LogMail(QStringLiteral("A web lead of map %1 carried %2 custom values; the %3 beyond the first %4 were "
                                   "dropped")
                        .arg(mapId)
                        .arg(MaxCustomValues + read.dropped)
                        .arg(read.dropped)
                        .arg(MaxCustomValues),
                    true);
        return true;
    } catch (const TwError &e) {
        try {
            DebugLog(kParserSource, QStringLiteral("Error occurred: ") + e.description());
        } catch (const TwError &) {
            // The trace must not hide the failure it reports.
        }
        // Number and description are kept for the caller; the source becomes "ProcessWebLead"
        // whichever function raised.
        throw TwError(e.number(), kParserSource, e.description());
    }
}

} // namespace Engine
