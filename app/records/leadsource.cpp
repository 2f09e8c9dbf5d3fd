/*
 * Saves and deletes a lead source whose key is its own name. With no number to tell a new source
 * from a stored one, Save first tries to rewrite the row and inserts when that finds none, both
 * inside one transaction.
 */
#include "leadsource.h"

#include "modconnection.h"
#include "recordstore.h"
#include "transaction.h"

void Leadsource::Save()
{
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [this] {
        QSqlDatabase db = GetConnection();
        Transaction transaction(db);
        // The name is both the key searched for and a value written. A source loaded as "Web" and
        // renamed "Site" therefore saves to the row "Site", adding it if need be, and the row
        // "Web" stays.
        RecordStore::SaveRequest r{.table = QStringLiteral("LeadSource"),
                                   .keyColumn = QStringLiteral("sourcename"), .key = m_sourcename,
                                   .autoKey = false,
                                   .values = {RecordStore::ColumnValue(QStringLiteral("is_systemtype"), m_isSystemtype),
                                              RecordStore::ColumnValue(QStringLiteral("sourcename"), m_sourcename)}};
        // An invalid result means no row of this name was rewritten. The same request is then sent
        // again as an insert.
        if (!RecordStore::SaveRow(db, r).isValid()) {
            r.insert = true;
            RecordStore::SaveRow(db, r);
        }
        transaction.commit();
    });
}

bool Leadsource::Delete()
{
    RecordStore::AsRecordOperation(QStringLiteral("Delete"), [this] {
        RecordStore::DeleteRow(GetConnection(), QStringLiteral("LeadSource"),
                               QStringLiteral("sourcename"), m_sourcename);
    });
    return true;
}
