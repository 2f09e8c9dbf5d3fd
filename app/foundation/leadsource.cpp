/*
 * Stores a lead source under its name, trying an update first and inserting only when no row had
 * that name, with both attempts in one transaction.
 */
#include "leadsource.h"

#include "modconnection.h"
#include "recordstore.h"
#include "transaction.h"

const LookupTable &Leadsource::Table()
{
    static const LookupTable t{.table = QStringLiteral("LeadSource"), .key = QStringLiteral("sourcename"),
                               .other = QStringLiteral("is_systemtype")};
    return t;
}

void Leadsource::Save()
{
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [this] {
        Transaction transaction(GetConnection());
        if (!writeRow(Table(), m_name, m_name, false).isValid())
            writeRow(Table(), m_name, m_name, true);
        transaction.commit();
    });
}
