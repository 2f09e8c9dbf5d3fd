/*
 * Reads and writes the tables behind a lead message: the lead, the region and status lists, and
 * the custom fields with their values. The caller finds the stored lead first, then adds the list
 * entries, saves the lead and, with the id that gives, its custom values. The store opens no
 * transaction, so the caller decides what is kept together. Field ids and the count of new fields
 * live in the object and carry over between calls to SaveCustomValues.
 */
#include "leadmessagestore.h"

#include "enginecall.h"
#include "enginelog.h"
#include "enginesettings.h"
#include "intakelimits.h"
#include "recordstore.h"
#include "systemhelpers.h"
#include "twerror.h"

#include <QSet>
#include <QSqlQuery>

using RecordStore::ColumnValue;
using RecordStore::SaveRequest;
using RecordStore::Select;

namespace Engine {

namespace {
const QString kStoreSource = QStringLiteral("ParseLeadText");

void addListEntry(const QSqlDatabase &db, const QString &table, const QString &column, const QString &value)
{
    // An entry already in the list is left alone, so repeated messages add no duplicates.
    if (RecordStore::CountWhere(db, table, column, value) != 0)
        return;
    // The text itself is the key of these lists, hence no generated key.
    RecordStore::SaveRow(db, SaveRequest{.table = table, .keyColumn = column, .insert = true, .autoKey = false,
                                         .values = {ColumnValue(column, value)}});
}
} // namespace

LeadMessageStore::LeadMessageStore(QSqlDatabase db) : m_db(std::move(db)) {}

std::optional<LeadMessageStore::StoredLead> LeadMessageStore::Find(const QString &trackingId) const
{
    // The names and region are read along with the owner because SaveLead falls back on them when
    // an update does not send them.
    QSqlQuery q = Select(m_db,
                         QStringLiteral("SELECT leadid, ownercode, owneremail, fname, lname, regioncode "
                                        "FROM Lead WHERE trackingid = ? ORDER BY leadid"),
                         {trackingId}, kStoreSource);
    if (!q.next())
        return std::nullopt;
    return StoredLead{.leadId = q.value(0).toLongLong(),
                      .owner = {.code = RecordStore::Text(q.value(1)), .email = RecordStore::Text(q.value(2))},
                      .fname = q.value(3),
                      .lname = q.value(4),
                      .regionCode = q.value(5)};
}

void LeadMessageStore::AddListEntries(const LeadMessage &message) const
{
    for (const QString &code : message.regionCodes)
        addListEntry(m_db, QStringLiteral("RegionCode"), QStringLiteral("regioncode"), code);
    for (const QString &status : message.statuses)
        addListEntry(m_db, QStringLiteral("Status"), QStringLiteral("statusdescription"), status);
}

// Inserts when stored is empty and otherwise updates that lead. Only columns placed in row are
// written, so an update leaves the others as they are.
qint64 LeadMessageStore::SaveLead(const LeadMessage &message, const std::optional<StoredLead> &stored) const
{
    QMap<QString, QVariant> row;
    for (auto it = message.values.cbegin(); it != message.values.cend(); ++it)
        row.insert(it.key(), it.value());
    row.insert(QStringLiteral("trackingid"), message.trackingId);
    // Set on updates too, so each lead message puts the lead on the system rep. Read admits no
    // repid from a message, so this is the only source.
    row.insert(QStringLiteral("repid"), GetSystemRepId());

    // A name that came as one text ("John Smith") with no first name is split in two.
    const QVariant fname = row.value(QStringLiteral("fname"), stored ? stored->fname : QVariant());
    // Each name falls back on the stored one by itself: an update with a blank first name and no
    // last name line splits the stored last name.
    const QString lname = row.value(QStringLiteral("lname"), stored ? stored->lname : QVariant()).toString();
    // A null first name, neither sent nor stored, is not split; one that was sent empty arrives as
    // a blank and is.
    if (!fname.isNull() && fname.toString().trimmed().isEmpty()) {
        const QStringList parts = lname.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() >= 2) {
            row.insert(QStringLiteral("fname"), parts.at(0));
            row.insert(QStringLiteral("lname"), parts.at(1));
        }
    }

    const QVariant region = row.value(QStringLiteral("regioncode"), stored ? stored->regionCode : QVariant());
    // An update that names no region is tested with the stored one, so a lead whose region has
    // left the list moves to the system region.
    if (region.isNull() || !RegionExists(m_db, region.toString()))
        row.insert(QStringLiteral("regioncode"), NonEmpty(SystemRegion(m_db)));

    SaveRequest request{.table = QStringLiteral("Lead"), .keyColumn = QStringLiteral("leadid"),
                        .key = stored ? QVariant(stored->leadId) : QVariant(), .insert = !stored, .autoKey = true};
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        request.values.append(ColumnValue(it.key(), it.value()));
    return RecordStore::SaveRow(m_db, request).toLongLong();
}

// Returns how many values found no field because the limit on new ones was reached. A value that
// fails in the database is logged and passed over, and is not part of that number.
qsizetype LeadMessageStore::SaveCustomValues(qint64 leadId, const LeadMessage &message)
{
    qsizetype dropped = 0;
    // A value sent again replaces the one stored, so updates never pile up copies.
    QSet<qint64> replaced;
    for (const LeadMessage::Custom &c : message.custom) {
        try {
            auto id = m_fieldIds.constFind(c.key);
            if (id == m_fieldIds.constEnd()) {
                qint64 found = CustomFieldId(m_db, c.key);
                // With 20 fields already added, an unknown name keeps found at 0, while values for
                // existing fields are still stored.
                if (found == 0 && m_newFields < MaxNewEntries) {
                    // GetLeadCustomID may have remembered 0 for this name, which stops being true
                    // with the row added next.
                    CallCache::Forget(QStringLiteral("customid/"));
                    found = RecordStore::SaveRow(
                                m_db, SaveRequest{.table = QStringLiteral("LeadCustomColumns"),
                                                  .keyColumn = QStringLiteral("leadcustomid"), .insert = true,
                                                  .autoKey = true,
                                                  .values = {ColumnValue(QStringLiteral("columnname"), c.key),
                                                             ColumnValue(QStringLiteral("columntype"), QStringLiteral("NA")),
                                                             ColumnValue(QStringLiteral("leadtypeid"), 1)}})
                                .toLongLong();
                    ++m_newFields;
                }
                // A 0 is remembered as well, so further values under a name that got no field are
                // dropped without another query. A failed insert never gets here, so the next
                // value of that name tries again.
                id = m_fieldIds.insert(c.key, found);
            }
            if (*id == 0) {
                ++dropped;
                continue;
            }
            // The stored values are deleted once per field and message. If "a" is stored and the
            // message brings "b" and "c" for the same field, "a" goes and both new ones stay;
            // deleting every time would leave only "c". Ids are compared, not names, because two
            // spellings may lead to one field.
            if (!replaced.contains(*id)) {
                RecordStore::Execute(m_db, QStringLiteral("DELETE FROM customdata WHERE leadid = ? AND leadcustomid = ?"),
                                     {leadId, *id}, kStoreSource);
                replaced.insert(*id);
            }
            RecordStore::SaveRow(m_db, SaveRequest{.table = QStringLiteral("customdata"),
                                                   .keyColumn = QStringLiteral("customdataid"), .insert = true,
                                                   .autoKey = true,
                                                   .values = {ColumnValue(QStringLiteral("customdata"), c.value),
                                                              ColumnValue(QStringLiteral("leadcustomid"), *id),
                                                              ColumnValue(QStringLiteral("leadid"), leadId)}});
        } catch (const TwError &e) {
            DebugLog(kStoreSource, QStringLiteral("Custom value %1 not stored: %2").arg(c.key, e.description()));
        }
    }
    return dropped;
}

bool LeadMessageStore::RegionExists(const QSqlDatabase &db, const QString &regionCode)
{
    return Select(db, QStringLiteral("SELECT regioncode FROM RegionCode WHERE regioncode = ?"), {regionCode},
                  QStringLiteral("RegionExists"))
        .next();
}

QString LeadMessageStore::SystemRegion(const QSqlDatabase &db)
{
    // Gives an empty text when no region is marked as the system's; SaveLead passes it through
    // NonEmpty before storing it.
    QSqlQuery q = Select(db, QStringLiteral("SELECT regioncode FROM RegionCode WHERE is_systemtype <> 0"), {},
                         QStringLiteral("GetSystemRegion"));
    return q.next() ? RecordStore::Text(q.value(0)) : QString();
}

qint64 LeadMessageStore::CustomFieldId(const QSqlDatabase &db, const QString &name)
{
    QSqlQuery q = Select(db, QStringLiteral("SELECT leadcustomid FROM LeadCustomColumns WHERE columnname = ?"), {name},
                         QStringLiteral("GetLeadCustomID"));
    // 0 stands for no such field, and SaveCustomValues relies on that to decide whether to add
    // one.
    return q.next() ? q.value(0).toLongLong() : 0;
}

} // namespace Engine
