#include "inetmail.h"

#include "engineconnection.h"
#include "enginelog.h"
#include "enginesettings.h"
#include "installsettings.h"
#include "mailcomposer.h"
#include "mailmessage.h"
#include "messageclassification.h"
#include "messagedispatch.h"
#include "pop3session.h"
#include "recordstore.h"
#include "smtpsender.h"
#include "twerror.h"

#include <QSqlQuery>

namespace {
const QString kSource = QStringLiteral("GetLeads from Internet");
}

long INetMail::GetMapCount()
{
    QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(),
                                      QStringLiteral("SELECT COUNT(*) FROM ImportMap WHERE maptype IN (1, 2) AND inactive = 0"),
                                      {}, QStringLiteral("GetMapCount"));
    return q.next() ? long(q.value(0).toLongLong()) : 0;
}

bool INetMail::SendMail(const QString &subject, const QString &body, const QString &sendTo, QString &err)
{
    const QString server = Engine::GetSmtpServer();
    const QString from = Engine::GetUserFromAddress();
    std::unique_ptr<SmtpSender> sender;
    if (Engine::GetSmtpAuth())
        sender = std::make_unique<SmtpSender>(server, Engine::GetSmtpUserName(), Engine::GetSmtpPassword());
    else
        sender = std::make_unique<SmtpSender>(server);
    const MailResult result = sender->Send(from, sendTo, MailComposer::Compose(from, sendTo, subject, body));
    if (result.Ok())
        return true;
    QString text = MailResult::SendText(result.Code(), MailResult::Wording::Engine);
    // A code without a text of its own would leave the queue row without any reason.
    if (text.isEmpty())
        text = result.Detail();
    Engine::LogMail(QStringLiteral("Error sending your message to ") + sendTo, true);
    Engine::LogMail(text, true);
    err = text;
    return false;
}

bool INetMail::GetLeads()
{
    bool leadSeen = false;
    try {
        const QString account = Engine::GetPopUserName();
        Pop3Session session(Engine::GetPopServer(), account, Engine::GetPopPassword());
        session.SetLogFile(InstallSettings::DataFolder() + QStringLiteral("/Reports/POP_Log.txt"));
        MailResult result = session.LogOn();
        if (!result.Ok()) {
            const QString text = MailResult::IncomingText(result.Code(), MailResult::Wording::Engine, account);
            Engine::LogMail(QStringLiteral("Error: ") + text, false);
            Engine::DebugLog(kSource, QStringLiteral("Error attempting to Log On: & ") + text);
            return false;
        }
        Engine::DebugLog(kSource, QStringLiteral("Logged On"));
        QList<Pop3Item> items;
        result = session.List(&items);
        if (!result.Ok()) {
            Engine::LogMail(QStringLiteral("Error: ") + MailResult::IncomingText(result.Code(), MailResult::Wording::Engine, account),
                            false);
            return false;
        }
        Engine::DebugLog(kSource, QStringLiteral("(%1) Messages found").arg(items.size()));

        // Each message on its own: one that fails stays in the mailbox and is read again at
        // the next receive, while the others are handled and deleted at log-off.
        for (const Pop3Item &item : items) {
            try {
                QByteArray raw;
                result = session.Retrieve(item.number, &raw);
                if (!result.Ok())
                    throw TwError(result.Code(), kSource,
                                  MailResult::IncomingText(result.Code(), MailResult::Wording::Engine, account));
                const MailMessage message = MailMessage::Parse(raw);
                long mapId = 0;
                QString leadCode;
                const long kind = Engine::ClassifyMessage(message.SenderAddress(), message.Subject(), message.SenderName(),
                                                          QString(), mapId, leadCode);
                Engine::DebugLog(kSource, QStringLiteral("From: ") + message.SenderAddress() + QStringLiteral(" Subject: ")
                                              + message.Subject());
                if (kind < 1 || kind > 8)
                    continue;
                leadSeen = true;
                if (!Engine::DispatchMessage(message, kind, mapId, leadCode))
                    continue;
                result = session.Delete(item.number, item.uid);
                if (!result.Ok())
                    Engine::LogMail(QStringLiteral("Error obtaining leads: the handled message \"%1\" could not be deleted: %2")
                                        .arg(message.Subject(), result.Detail()),
                                    true);
            } catch (const TwError &e) {
                Engine::LogMail(QStringLiteral("Error obtaining leads: ") + e.description(), true);
            }
        }
        session.LogOff();
    } catch (const TwError &e) {
        Engine::LogMail(QStringLiteral("Error obtaining leads: ") + e.description(), true);
    }
    return leadSeen;
}
