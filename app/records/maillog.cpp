/*
 * Reads and empties the mail log table, holding no state of its own. To collect the errors of one
 * engine call, take LastId before the call and pass it to ErrorsAfter afterwards.
 */
#include "maillog.h"

#include "modconnection.h"
#include "recordstore.h"

using namespace RecordStore;

void MailLog::Load(const std::function<void(const Entry &)> &addRow)
{
    QSqlQuery q = Select(GetConnection(),
                         QStringLiteral("SELECT actiondate, action, iserr FROM maillog "
                                        "ORDER BY actiondate DESC, maillogid DESC"),
                         {}, QStringLiteral("LoadLog"));
    // Each row is handed on while the query is still open, so an exception from addRow ends the
    // listing at that row.
    while (q.next())
        addRow({Date(q.value(0)), Text(q.value(1)), YesNo(q.value(2))});
}

void MailLog::Clear()
{
    Execute(GetConnection(), QStringLiteral("DELETE FROM maillog"), {}, QStringLiteral("Clear"));
}

qint64 MailLog::LastId()
{
    QSqlQuery q = Select(GetConnection(), QStringLiteral("SELECT MAX(maillogid) FROM maillog"), {},
                         QStringLiteral("MailLog"));
    // MAX over an empty table still returns one row, holding Null, which toLongLong turns into 0.
    return q.next() ? q.value(0).toLongLong() : 0;
}

QStringList MailLog::ErrorsAfter(qint64 after, qint64 upTo)
{
    QStringList texts;
    // With after 40 and upTo 45 the rows 41 to 45 qualify; with upTo 0 the second condition holds
    // for every row and all after 40 qualify. upTo is bound twice because each question mark takes
    // its own value.
    QSqlQuery q = Select(GetConnection(),
                         QStringLiteral("SELECT action FROM maillog WHERE iserr <> 0 AND maillogid > ? "
                                        "AND (? <= 0 OR maillogid <= ?) ORDER BY maillogid"),
                         {after, upTo, upTo}, QStringLiteral("MailLog"));
    while (q.next())
        texts << Text(q.value(0));
    return texts;
}
