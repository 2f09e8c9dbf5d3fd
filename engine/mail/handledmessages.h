#pragma once
// The messages of one mailbox (a POP3 account, or one folder of an IMAP account) that a
// receive met before and must not read again: handled ones, whose content is stored and
// which only wait to leave the mailbox, and ones over the size limit, which stay unread.
// A handled message is recorded in the transaction that stores what it carried, so a
// receive cut off at any moment neither loses a message nor stores it twice.

#include "maillimits.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class HandledMessages
{
public:
    // TooLarge: left unread for good, a message over the size limit or one without content.
    enum class State { Unknown = -1, Handled = 0, TooLarge = 1 };

    // The largest message a receive downloads; a larger one stays in the mailbox.
    static constexpr qint64 MaxMessageBytes = MailLimits::MessageBytes;

    // `folder` is the IMAP folder's path, empty for POP3.
    HandledMessages(QSqlDatabase db, QString account, QString folder);

    // Names a mailbox across receives: its protocol, user and server host. The port is left
    // out: the same mailbox is reached by more than one (with or without TLS).
    static QString Account(const QString &protocol, const QString &user, const QString &server);

    // Forgets the messages the mailbox no longer lists (so the record stays as small as the
    // mailbox) and reads what is known of the others. Call once the listing is complete.
    void Prune(const QStringList &listed);

    // The handled messages the mailbox no longer lists (removed, or only flagged deleted by
    // a receive that ended before it could expunge them).
    QStringList HandledUnlisted(const QStringList &listed) const;

    State StateOf(const QString &messageId) const;
    bool IsHandled(const QString &messageId) const { return StateOf(messageId) == State::Handled; }

    // Records a message in the caller's transaction: the one that stores what the message
    // carried, or for a message over the size limit the one that logs it. A message without
    // an id (a server that gives none) cannot be recorded and is left out.
    void Record(const QString &messageId, State state);

    // Claims a message as handled in the caller's transaction, the one that stores what it
    // carried, before anything of it is stored. False when the record already holds the
    // message: another receiver on the same mailbox and database (a second program using
    // the engine) claimed it since this receive read the record, and stores it; this one
    // leaves it alone. A message without an id cannot be claimed and is taken.
    bool Claim(const QString &messageId);
    // Gives the claim up again, in the same transaction, for a message that was not handled.
    void Release(const QString &messageId);

private:
    int execute(const QString &sql, const QVariantList &binds);

    QSqlDatabase m_db;
    QString m_account;
    QString m_folder;
    QHash<QString, State> m_known;
};
