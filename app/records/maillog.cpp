#include "maillog.h"

#include "modconnection.h"
#include "recordstore.h"

namespace Maillog {

qint64 LastId()
{
    QSqlQuery q = RecordStore::Select(GetConnection(), QStringLiteral("SELECT MAX(maillogid) FROM maillog"), {},
                                      QStringLiteral("Maillog"));
    return q.next() ? q.value(0).toLongLong() : 0;
}

QStringList ErrorsAfter(qint64 after, qint64 upTo)
{
    QStringList texts;
    QSqlQuery q = RecordStore::Select(GetConnection(),
                                      QStringLiteral("SELECT action FROM maillog WHERE iserr <> 0 AND maillogid > ? "
                                                     "AND (? <= 0 OR maillogid <= ?) ORDER BY maillogid"),
                                      {after, upTo, upTo}, QStringLiteral("Maillog"));
    while (q.next())
        texts << RecordStore::Text(q.value(0));
    return texts;
}

void Clear()
{
    RecordStore::Execute(GetConnection(), QStringLiteral("DELETE FROM maillog"), {}, QStringLiteral("Unload"));
}

} // namespace Maillog
