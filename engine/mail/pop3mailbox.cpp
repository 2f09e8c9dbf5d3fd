/*
 * Lets callers work with messages by unique id while the POP3 session underneath addresses them by
 * number. Open hands out a mailbox only once its session is logged on. List must come next, since
 * it fills the id-to-number map that reading, removal and LostAt look up. WillRead may then
 * announce the reading order, which lets Header name the messages that follow. The remaining calls
 * pass straight to the session.
 */
#include "pop3mailbox.h"

#include "enginelog.h"
#include "enginesettings.h"
#include "handledmessages.h"

namespace {
// "3, 7 and 9"
QString Numbers(const QList<int> &numbers)
{
    QStringList texts;
    for (const int n : numbers)
        texts << QString::number(n);
    // Needs at least one number, as takeLast has nothing to take from an empty list. For 3, 7 and
    // 9 it takes off the 9 and joins the rest as "3, 7"; a single number leaves the list empty and
    // is returned alone.
    const QString last = texts.takeLast();
    return texts.isEmpty() ? last : texts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}
} // namespace

Pop3Mailbox::Pop3Mailbox(const QString &server, const QString &user, const QString &password)
    : m_session(server, user, password), m_user(user),
      m_account(HandledMessages::Account(QStringLiteral("pop3"), user, server))
{
    m_session.SetLogFile(Engine::ProtocolLogFile(QStringLiteral("POP_Log.txt")));
}

std::unique_ptr<Pop3Mailbox> Pop3Mailbox::Open(QString *failure)
{
    const QString user = Engine::GetPopUserName();
    // Plain new, because make_unique cannot reach the private constructor.
    std::unique_ptr<Pop3Mailbox> mailbox(new Pop3Mailbox(Engine::GetPopServer(), user, Engine::GetPopPassword()));
    const MailResult result = mailbox->m_session.LogOn();
    // The failure text is written only here, so the pointer must be valid and its content means
    // nothing after a successful log-on.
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
    // Cleared before the server is asked, so a failed listing leaves no numbers from an earlier
    // one.
    m_numbers.clear();
    QList<Pop3Item> listed;
    const MailResult result = m_session.List(&listed);
    if (!result.Ok())
        return result;
    // Grouped in a pass of its own: whether an id repeats is known only after the whole listing
    // was seen.
    QHash<QString, QList<int>> numbersOf;
    for (const Pop3Item &item : std::as_const(listed))
        numbersOf[item.uid].append(item.number);
    // Ids that name more than one message, or none: what such a message is cannot be told
    // at the next receive, so it is neither read nor removed.
    QStringList unusable;
    if (numbersOf.contains(QString())) {
        const QList<int> &numbers = numbersOf.value(QString());
        unusable << (numbers.size() == 1 ? QStringLiteral("message %1 has no unique id")
                                         : QStringLiteral("messages %1 have no unique id"))
                        .arg(Numbers(numbers));
    }
    items->reserve(listed.size());
    for (const Pop3Item &item : std::as_const(listed)) {
        const QList<int> &numbers = numbersOf.value(item.uid);
        if (item.uid.isEmpty())
            continue;
        if (numbers.size() > 1) {
            // Reported at the first of the group only. If messages 2 and 5 share an id, 2 adds the
            // text naming both and 5 is just skipped.
            if (numbers.first() == item.number)
                unusable << QStringLiteral("messages %1 share the unique id \"%2\"").arg(Numbers(numbers), item.uid);
            continue;
        }
        items->append({item.uid, item.size, QStringLiteral("UIDL ") + item.uid});
        m_numbers.insert(item.uid, item.number);
    }
    if (!unusable.isEmpty())
        Engine::LogMail(QStringLiteral("Error obtaining leads: the mail server lists messages in %1 that cannot be told "
                                       "apart, so they stay there untouched: %2")
                            .arg(Where(), unusable.join(QStringLiteral("; "))),
                        true);
    return result;
}

bool Pop3Mailbox::OffersHeaders() const
{
    return m_session.OffersTop();
}

void Pop3Mailbox::WillRead(const QList<Item> &items)
{
    m_reading.clear();
    m_readingAt.clear();
    m_reading.reserve(items.size());
    for (const Item &item : items) {
        // The size before the append is the index this number is about to get.
        m_readingAt.insert(m_numbers.value(item.id), m_reading.size());
        m_reading.append(m_numbers.value(item.id));
    }
}

MailResult Pop3Mailbox::Header(const Item &item, QByteArray *header)
{
    // The headers of the next messages are asked for while this one is handled.
    constexpr qsizetype kAhead = 16;
    const int number = m_numbers.value(item.id);
    // A message WillRead did not name gets -1 and asks for nothing ahead. With 4, 7 and 9
    // announced, the header of 4 passes 7 and 9 along, and that of 9 an empty list.
    const qsizetype at = m_readingAt.value(number, -1);
    return m_session.Header(number, header, at < 0 ? QList<int>() : m_reading.mid(at + 1, kAhead));
}

void Pop3Mailbox::FetchAhead(const Item &item)
{
    m_session.RetrieveAhead(m_numbers.value(item.id));
}

MailResult Pop3Mailbox::Fetch(const Item &item, QByteArray *message)
{
    return m_session.Retrieve(m_numbers.value(item.id), message);
}

MailResult Pop3Mailbox::Remove(const QList<Item> &items)
{
    QList<QPair<int, QString>> messages;
    messages.reserve(items.size());
    for (const Item &item : items)
        messages.append({m_numbers.value(item.id), item.id});
    return m_session.Delete(messages);
}

QList<MailResult> Pop3Mailbox::RemoveEach(const QList<Item> &items)
{
    QList<QPair<int, QString>> messages;
    messages.reserve(items.size());
    for (const Item &item : items)
        messages.append({m_numbers.value(item.id), item.id});
    QList<MailResult> each;
    // The overall result is dropped; callers get the list the session fills.
    m_session.Delete(messages, &each);
    return each;
}

MailResult Pop3Mailbox::LogOff()
{
    return m_session.LogOff();
}

bool Pop3Mailbox::Lost() const
{
    return m_session.Lost();
}

MailResult Pop3Mailbox::LostBecause() const
{
    return m_session.LostBecause();
}

QString Pop3Mailbox::LostAt() const
{
    const int number = m_session.LostAt();
    // The reverse lookup is unambiguous because List keeps one number per id. A number outside the
    // map also gives an empty id.
    return number > 0 ? m_numbers.key(number) : QString();
}

void Pop3Mailbox::SetStopCheck(std::function<bool()> stopped)
{
    m_session.SetStopCheck(std::move(stopped));
}
