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
    while (q.next())
        addRow({Date(q.value(0)), Text(q.value(1)), YesNo(q.value(2))});
}

void MailLog::Clear()
{
    Execute(GetConnection(), QStringLiteral("DELETE FROM maillog"), {}, QStringLiteral("Clear"));
}
