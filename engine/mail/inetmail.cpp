#include "inetmail.h"

#include "enginelog.h"
#include "enginesettings.h"
#include "installsettings.h"
#include "mailmessage.h"
#include "messageclassification.h"
#include "messagedispatch.h"
#include "pop3session.h"
#include "smtpdelivery.h"
#include "twerror.h"

namespace {
const QString kSource = QStringLiteral("GetLeads from Internet");
}

long INetMail::GetMapCount()
{
    return Engine::CountActiveMaps();
}

bool INetMail::SendMail(const QString &subject, const QString &body, const QString &sendTo, QString &err)
{
    if (Engine::SendBySmtp(subject, body, sendTo, err))
        return true;
    Engine::LogMail(QStringLiteral("Error sending your message to ") + sendTo, true);
    Engine::LogMail(err, true);
    return false;
}

bool INetMail::GetLeads()
{
    bool leadSeen = false;
    try {
        const QString account = Engine::GetPopUserName();
        Pop3Session session(Engine::GetPopServer(), account, Engine::GetPopPassword());
        session.SetLogFile(Engine::ProtocolLogFile(QStringLiteral("POP_Log.txt")));
        MailResult result = session.LogOn();
        if (!result.Ok()) {
            const QString text = MailResult::IncomingText(result.Code(), MailResult::Wording::Engine, account);
            Engine::LogMail(QStringLiteral("Error: ") + text, true);
            Engine::DebugLog(kSource, QStringLiteral("Error attempting to Log On: & ") + text);
            return false;
        }
        Engine::DebugLog(kSource, QStringLiteral("Logged On"));
        QList<Pop3Item> items;
        result = session.List(&items);
        if (!result.Ok()) {
            Engine::LogMail(QStringLiteral("Error: ") + MailResult::IncomingText(result.Code(), MailResult::Wording::Engine, account),
                            true);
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
