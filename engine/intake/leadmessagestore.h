#pragma once
// Stores a lead message from another installation on the engine's connection: the lead
// found by its tracking id, then inserted or updated, the region codes and statuses the
// message asks for, its custom fields and values. Every statement is fixed text with bound
// values; a message adds at most MaxNewEntries custom fields. The caller holds the
// transaction.

#include "leadmessage.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

namespace Engine {

class LeadMessageStore
{
public:
    // A lead this installation already holds.
    struct StoredLead
    {
        qint64 leadId = 0;
        LeadOwner owner;
        QVariant fname;
        QVariant lname;
        QVariant regionCode;
    };

    explicit LeadMessageStore(QSqlDatabase db);

    // The first lead with that tracking id, if any.
    std::optional<StoredLead> Find(const QString &trackingId) const;
    // Adds the region codes and statuses the message names that are not listed yet.
    void AddListEntries(const LeadMessage &message) const;
    // Inserts the lead (none stored) or updates it, handed to the system rep; a name sent as
    // one text is split and an unknown region becomes the system region. Returns the lead's
    // id, 0 when the update found no row. Throws TwError.
    qint64 SaveLead(const LeadMessage &message, const std::optional<StoredLead> &stored) const;
    // Replaces the lead's values of each custom field the message names, creating missing
    // fields up to the limit; a value that cannot be stored is skipped. Returns how many
    // values were dropped because their field would have been one too many.
    qsizetype SaveCustomValues(qint64 leadId, const LeadMessage &message);

    static bool RegionExists(const QSqlDatabase &db, const QString &regionCode);
    static QString SystemRegion(const QSqlDatabase &db);
    static qint64 CustomFieldId(const QSqlDatabase &db, const QString &name);

private:
    QSqlDatabase m_db;
    QHash<QString, qint64> m_fieldIds; // field name to id; 0: not stored, none may be added
    qsizetype m_newFields = 0;
};

} // namespace Engine
