/*
 * Makes statuses without storing them, and tests by lead references whether one can be deleted.
 */
#include "statuss.h"

std::shared_ptr<status> Statuss::Create(bool isSystemtype, const QString &statusdescription)
{
    return CreateNamed(isSystemtype, statusdescription);
}

bool Statuss::CanDelete(const QString &description) const
{
    return NoRowRefersTo(QStringLiteral("Lead"), QStringLiteral("statusid"), description);
}
