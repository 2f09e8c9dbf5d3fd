#include "pop3mailbox.h"

#include "enginelog.h"
#include "enginesettings.h"
#include "handledmessages.h"

Pop3Mailbox::Pop3Mailbox(const QString &server, const QString &user, const QString &password)
    : m_session(server, user, password), m_user(user),
      m_account(HandledMessages::Account(QStringLiteral("pop3"), user, server))
{
    m_session.SetLogFile(Engine::ProtocolLogFile(QStringLiteral("POP_Log.txt")));
}

std::unique_ptr<Pop3Mailbox> Pop3Mailbox::Open(QString *failure)
{
    const QString user = Engine::GetPopUserName();
    std::unique_ptr<Pop3Mailbox> mailbox(new Pop3Mailbox(Engine::GetPopServer(), user, Engine::GetPopPassword()));
    const MailResult result = mailbox->m_session.LogOn();
    if (!result.Ok()) {
        *failure = result.IncomingMessage(MailResult::Wording::Engine, user);
        return nullptr;
    }
    return mailbox;
}

QString Pop3Mailbox::Where() const
{
    return QStringLiteral("the mailbox of ") + m_user;
}

MailResult Pop3Mailbox::List(QList<Item> *items)
{
    items->clear();
    m_numbers.clear();
    QList<Pop3Item> listed;
    const MailResult result = m_session.List(&listed);
    if (!result.Ok())
        return result;
    items->reserve(listed.size());
    for (const Pop3Item &item : std::as_const(listed)) {
        items->append({item.uid, item.size, QStringLiteral("UIDL ") + item.uid});
        m_numbers.insert(item.uid, item.number);
    }
    return result;
}

bool Pop3Mailbox::OffersHeaders() const
{
    return m_session.OffersTop();
}

MailResult Pop3Mailbox::Header(const Item &item, QByteArray *header)
{
    return m_session.Header(m_numbers.value(item.id), header);
}

MailResult Pop3Mailbox::Fetch(const Item &item, QByteArray *message)
{
    return m_session.Retrieve(m_numbers.value(item.id), message);
}

MailResult Pop3Mailbox::Remove(const QList<Item> &items)
{
    MailResult result;
    for (const Item &item : items) {
        result = m_session.Delete(m_numbers.value(item.id), item.id);
        if (!result.Ok())
            return result;
    }
    return result;
}

MailResult Pop3Mailbox::LogOff()
{
    return m_session.LogOff();
}

bool Pop3Mailbox::Lost() const
{
    return m_session.Lost();
}
