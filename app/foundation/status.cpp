/*
 * Names the table behind statuses and writes a status row, found by its previous text so that a
 * rename reaches the old row.
 */
#include "status.h"

const LookupTable &status::Table()
{
    static const LookupTable t{.table = QStringLiteral("Status"), .key = QStringLiteral("statusdescription"),
                               .other = QStringLiteral("is_systemtype"),
                               .allOrder = QStringLiteral("statusdescription DESC")};
    return t;
}

QString status::Save(const QString &previousDescription, bool isNew)
{
    return writeRow(Table(), previousDescription, m_name, isNew).isValid() ? m_name : QString();
}
