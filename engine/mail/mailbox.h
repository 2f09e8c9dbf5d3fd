#pragma once
// One mailbox as a receive reads it: the POP3 account, or one folder of the IMAP account.
// The receive loop asks it for the list of messages (ids that name them across sessions,
// and their sizes), downloads their headers or the whole of them, takes the handled ones
// out once their content is committed, and logs off. Everything else a receive does (the
// record of handled messages, batching, the size limit, classification) is the loop's,
// so it is the same for every kind of mailbox.

#include "mailresult.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Mailbox
{
public:
    struct Item
    {
        QString id;      // names the message across sessions (the record of handled messages keeps it)
        qint64 size = -1; // as the server gives it before download; -1 when it gives none
        QString name;    // how the mail log names the message (its UID)
    };

    virtual ~Mailbox() = default;

    // The record of handled messages this mailbox's messages go to: account and folder.
    virtual QString Account() const = 0;
    virtual QString Folder() const { return {}; }
    // The folder's name as an import map names it; empty for a mailbox without folders.
    virtual QString FolderName() const { return {}; }
    // The mailbox as the mail log names it: "the mailbox of ann", "folder INBOX/Leads".
    virtual QString Where() const = 0;

    // The messages, oldest first.
    virtual MailResult List(QList<Item> *items) = 0;
    // Whether Header can be asked: a header alone leaves the message unread where reading
    // the whole would mark it read.
    virtual bool OffersHeaders() const { return false; }
    virtual MailResult Header(const Item &item, QByteArray *header)
    {
        Q_UNUSED(item) Q_UNUSED(header)
        return MailResult(MailResult::InUnspecified, QStringLiteral("the mailbox gives no headers alone"));
    }
    virtual MailResult Fetch(const Item &item, QByteArray *message) = 0;
    // The messages whose headers (or contents) will be asked for, in that order: a mailbox
    // may ask the server for the next ones while the caller handles one.
    virtual void WillRead(const QList<Item> &items) { Q_UNUSED(items) }
    // Runs `job` once the next request has gone out to the server (at the latest when it
    // ends), so that work it hands to another thread starts while the server answers
    // instead of before the request. Where requests are sent ahead, at once.
    virtual void WhenAsked(std::function<void()> job) { job(); }
    // The message will be fetched after the one fetched next: a mailbox may ask for it now.
    virtual void FetchAhead(const Item &item) { Q_UNUSED(item) }
    // Takes handled messages out of the mailbox; called only after what they carried is
    // committed. At most RemoveAtOnce() of them in one call.
    virtual MailResult Remove(const QList<Item> &items) = 0;
    virtual int RemoveAtOnce() const { return 1; }
    // How many handled messages to gather before they are taken out (the rest go at the end
    // of the walk): where a removal costs the server much more than the messages it takes
    // out, fewer and larger removals leave more of the session to the downloads.
    virtual int RemoveTogether() const { return 1; }
    // Remove, with the result of each message in the order of `items`: a mailbox whose
    // server answers each removal on its own says which it refused; otherwise the one
    // result stands for all.
    virtual QList<MailResult> RemoveEach(const QList<Item> &items)
    {
        return QList<MailResult>(items.size(), Remove(items));
    }
    // Handled messages that the listing no longer shows though the mailbox may still hold
    // them (flagged deleted by a receive that ended before they were gone): taken out now.
    virtual void RemoveUnlisted(const QStringList &ids) { Q_UNUSED(ids) }
    // Ends the session where the mailbox is all of it; the removals then take effect. Fails
    // when the server did not confirm it.
    virtual MailResult LogOff() = 0;
    // The connection dropped: every later request fails.
    virtual bool Lost() const = 0;
    // Why, once Lost(): dropped (InConnectError), stalled (InNoAnswer), stopped
    // (InCancelled) or a reply over the bounds of maillimits.h (InOverLimit).
    virtual MailResult LostBecause() const
    {
        return MailResult(MailResult::InConnectError, QStringLiteral("the connection to the server was lost"));
    }
    // The id of the message whose reply was being read when the connection was lost; empty
    // when it was none's.
    virtual QString LostAt() const { return {}; }
    // Asked while the session waits for the server: true ends it there, as a lost one.
    virtual void SetStopCheck(std::function<bool()> stopped) { Q_UNUSED(stopped) }
};
