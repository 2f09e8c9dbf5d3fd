/*
 * Matches a message's subject and sender against the active e-mail import maps and, failing that,
 * compares the subject with the four installation subjects. ClassifyMessage does this with the
 * database at hand; MessageSieve copies the maps when it is built, so that MayBeLead can answer
 * without one. Both get their rows through mapsSql under the same cache key and match through
 * searchItems and itemMatches, so a change to the matching reaches both.
 */
#include "messageclassification.h"

#include "enginecall.h"
#include "engineconnection.h"
#include "installationmessages.h"
#include "recordstore.h"
#include "smtpdelivery.h"
#include "twerror.h"

#include <QSqlQuery>
#include <QStringList>

namespace Engine {

namespace {
// The search texts of a map: each closed by ";", so the text after the last ";" is not one
// of them; without any ";" the whole text is the one item.
QStringList searchItems(const QString &searchForText)
{
    if (!searchForText.contains(QLatin1Char(';')))
        return {searchForText.toLower()};
    // "Quote;RFQ;" splits into "Quote", "RFQ" and an empty rest, which is dropped; "Quote;RFQ"
    // therefore yields just "quote".
    QStringList items = searchForText.split(QLatin1Char(';'));
    items.removeLast();
    for (QString &item : items)
        item = item.toLower();
    return items;
}

bool itemMatches(const QString &searchOn, const QString &item, const QString &subject,
                 const QString &senderAddress, const QString &senderName)
{
    // The item is already in lower case from searchItems, so only the message's side is lowered
    // here. A subject need only begin with the item, while an address or a name must equal it
    // whole.
    if (searchOn == QLatin1String("Subject:"))
        return subject.toLower().trimmed().startsWith(item);
    if (searchOn == QLatin1String("From Address:"))
        return senderAddress.toLower() == item;
    if (searchOn == QLatin1String("From:"))
        return senderName.toLower() == item;
    return false;
}
} // namespace

namespace {
QString mapsSql(const QString &folderName, QVariantList *binds)
{
    // Callers read these columns by position, 0 to 3, so their order must not change without them.
    // The ordering by mapid decides which of two matching maps wins.
    QString sql = QStringLiteral("SELECT searchon, searchfortext, mapid, leadcode FROM ImportMap WHERE ")
                  + Engine::ActiveEmailMaps();
    if (!folderName.isEmpty()) {
        sql += QStringLiteral(" AND UPPER(olfolder) = UPPER(?)");
        *binds << folderName;
    }
    return sql + QStringLiteral(" ORDER BY mapid");
}

bool isMarkerSubject(const QString &subject)
{
    return subject == InstallationMessages::NewLeadSubject || subject == InstallationMessages::LeadUpdateSubject
        || subject == InstallationMessages::LeadNoteSubject || subject == InstallationMessages::RepUpdateSubject;
}
} // namespace

MessageSieve::MessageSieve(const QString &folderName)
{
    QVariantList binds;
    const QString sql = mapsSql(folderName, &binds);
    for (const QVariantList &map : CallCache::Rows(QStringLiteral("maps/") + folderName, sql, binds,
                                                   QStringLiteral("MessageSieve"))) {
        // With either column null, IsValidWeblead can raise. The sieve does not work out for which
        // messages, so it lets all of them through rather than hide one from the classification.
        if (map.at(1).isNull() || map.at(3).isNull())
            m_everything = true;
        else
            m_maps.append({map.at(0).toString(), searchItems(map.at(1).toString())});
    }
}

bool MessageSieve::MayBeLead(const QString &senderAddress, const QString &subject, const QString &senderName) const
{
    if (m_everything || isMarkerSubject(subject))
        return true;
    for (const Map &map : m_maps)
        for (const QString &item : map.items)
            if (itemMatches(map.searchOn, item, subject, senderAddress, senderName))
                return true;
    return false;
}

long ClassifyMessage(const QString &senderAddress, const QString &subject, const QString &senderName,
                     const QString &folderName, long &mapId, QString &leadCode)
{
    QString code;
    // Maps go first, so a message with an installation subject that also matches a map is a web
    // lead. A lead format of 0 makes it NotALead although mapId and leadCode are already set.
    const long found = IsValidWeblead(subject, senderAddress, senderName, code, folderName);
    if (found > 0) {
        mapId = found;
        leadCode = code;
        return GetLeadFormat(found);
    }
    if (subject == InstallationMessages::NewLeadSubject)
        return NewLead;
    if (subject == InstallationMessages::LeadUpdateSubject)
        return LeadUpdate;
    if (subject == InstallationMessages::LeadNoteSubject)
        return LeadNote;
    if (subject == InstallationMessages::RepUpdateSubject)
        return RepUpdate;
    return NotALead;
}

long IsValidWeblead(const QString &subject, const QString &senderAddress, const QString &senderName,
                    QString &leadCode, const QString &folderName)
{
    const QString source = QStringLiteral("IsValidWeblead");
    try {
        QVariantList binds;
        const QString sql = mapsSql(folderName, &binds);
        // The maps are read once per call and folder, not once per message.
        for (const QVariantList &map : CallCache::Rows(QStringLiteral("maps/") + folderName, sql, binds, source)) {
            // A null search text raises as soon as the loop reaches its map, even if a later map
            // would match; a null campaign code raises only once its own map has matched.
            if (map.at(1).isNull())
                throw TwError(TwErr::InvalidUseOfNull, source, QStringLiteral("Invalid use of Null"));
            const QString searchOn = map.at(0).toString();
            for (const QString &item : searchItems(map.at(1).toString())) {
                if (!itemMatches(searchOn, item, subject, senderAddress, senderName))
                    continue;
                if (map.at(3).isNull())
                    throw TwError(TwErr::InvalidUseOfNull, source, QStringLiteral("Invalid use of Null"));
                leadCode = map.at(3).toString();
                return long(map.at(2).toLongLong());
            }
        }
        return 0;
    } catch (const TwError &e) {
        // Number and text are kept and the source becomes this function, whichever inner call
        // raised the error.
        throw TwError(e.number(), source, e.description());
    }
}

long GetLeadFormat(long mapId)
{
    // The key carries the map id because the cached row belongs to that one map.
    const QList<QVariantList> rows = CallCache::Rows(QStringLiteral("leadformat/%1").arg(mapId),
                                                     QStringLiteral("SELECT leadformat FROM ImportMap WHERE mapid = ?"),
                                                     {qint64(mapId)}, QStringLiteral("GetLeadFormat"));
    if (rows.isEmpty())
        return 0;
    return long(RecordStore::Long(rows.first().at(0)));
}

} // namespace Engine
