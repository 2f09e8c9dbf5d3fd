#pragma once
// One folder of the account's IMAP mailbox, on the account's session: messages by
// "UIDVALIDITY:UID", read without changing a flag, removals expunged (where the server
// can expunge them alone) a thousand at a time. The session is the account's, which logs
// off after its last folder.

#include "imapfolder.h"
#include "mailbox.h"

#include <QHash>
#include <mutex>

class ImapSession;

class ImapMailbox : public Mailbox
{
public:
    // `account` names the IMAP account across receives (HandledMessages::Account).
    ImapMailbox(ImapSession &session, ImapFolder folder, QString account);

    QString Account() const override { return m_account; }
    QString Folder() const override { return m_folder.path; }
    QString FolderName() const override { return m_folder.name; }
    QString Where() const override;
    MailResult List(QList<Item> *items) override;
    MailResult Fetch(const Item &item, QByteArray *message) override;
    MailResult Remove(const QList<Item> &items) override;
    // Each removal opens the folder for writing and the next download opens it read-only
    // again, which costs the server a look at the whole folder both times: handled messages
    // are gathered and taken out a thousand at a time (the session expunges them in slices).
    int RemoveAtOnce() const override { return 1000; }
    int RemoveTogether() const override { return 1000; }
    void RemoveUnlisted(const QStringList &ids) override;
    MailResult LogOff() override { return {}; }
    bool Lost() const override;
    MailResult LostBecause() const override;
    QString LostAt() const override;
    void SetStopCheck(std::function<bool()> stopped) override;
    void WhenAsked(std::function<void()> job) override;

private:
    ImapSession &m_session;
    const ImapFolder m_folder;
    const QString m_account;
    // The message whose reply is being read: Fetch runs on the download thread.
    mutable std::mutex m_readingLock;
    QString m_reading;
};
