#include "smtpdelivery.h"

#include "enginecall.h"
#include "engineconnection.h"
#include "enginesettings.h"
#include "mailcomposer.h"
#include "recordstore.h"
#include "smtpsender.h"

#include <QSqlQuery>
#include <memory>

namespace Engine {

bool SendBySmtp(const QString &subject, const QString &body, const QString &sendTo, QString &err, bool *stalled)
{
    if (stalled)
        *stalled = false;
    const QString server = GetSmtpServer();
    const QString from = GetUserFromAddress();
    std::unique_ptr<SmtpSender> sender;
    if (GetSmtpAuth())
        sender = std::make_unique<SmtpSender>(server, GetSmtpUserName(), GetSmtpPassword());
    else
        sender = std::make_unique<SmtpSender>(server);
    sender->SetStopCheck(EngineStop::Check());
    const MailResult result = sender->Send(from, sendTo, MailComposer::Compose(from, sendTo, subject, body));
    if (result.Ok())
        return true;
    err = result.SendMessage(MailResult::Wording::Engine);
    if (stalled)
        *stalled = result.Code() == MailResult::SendNoAnswer || result.Code() == MailResult::SendCancelled;
    // A server that stopped answering said its last words about an earlier command.
    const qsizetype said = result.Code() == MailResult::SendNoAnswer ? -1 : result.Detail().indexOf(QStringLiteral("(server: "));
    if (said >= 0) {
        // The server's own words say which address or rule it refused; they follow the
        // general text so the Outbox shows them.
        if (err != result.Detail())
            err += QLatin1Char(' ') + result.Detail().mid(said);
    } else if (result.Code() == MailResult::SendBadRecipient || result.Code() == MailResult::SendBadFrom) {
        // Refused before the server was asked: the reason is ours.
        err += QStringLiteral(" (") + result.Detail() + QLatin1Char(')');
    }
    return false;
}

QString ActiveEmailMaps()
{
    return QStringLiteral("maptype IN (1, 2) AND inactive = 0");
}

long CountActiveMaps()
{
    QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(),
                                      QStringLiteral("SELECT COUNT(*) FROM ImportMap WHERE ") + ActiveEmailMaps(),
                                      {}, QStringLiteral("GetMapCount"));
    return q.next() ? long(q.value(0).toLongLong()) : 0;
}

} // namespace Engine
