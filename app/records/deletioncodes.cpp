/*
 * Reads the deletion reasons from the database into a plain string list, which is empty when the
 * table has no rows.
 */
#include "deletioncodes.h"

#include "modconnection.h"
#include "recordstore.h"

#include <QSqlQuery>

QStringList Deletioncodes::LoadReasons()
{
    QSqlQuery q = RecordStore::Select(GetConnection(), QStringLiteral("SELECT deletioncode FROM deletioncodes"), {},
                                      QStringLiteral("LoadReasons"));
    QStringList reasons;
    while (q.next())
        reasons << q.value(0).toString();
    return reasons;
}
