#pragma once
// A mailbox in memory for the receive loop's tests, with the failures a server can have:
// a download that fails, a removal that fails, a connection that drops at a given request.
// Removals take effect at the log-off, as over POP3; a dropped connection forgets them. It
// is called from the loop's download thread and the test's alike.

#include "mailbox.h"

#include <QHash>
#include <functional>
#include <mutex>

class FakeMailbox : public Mailbox
{
public:
    struct Message
    {
        QString id;
        QByteArray raw;
        qint64 size = -1; // as listed; -1: the size of raw
    };

    explicit FakeMailbox(QString account = QStringLiteral("fake user@mail.example"), QString folderName = QString());

    // Adds a message at the end; its id is "m<n>" in adding order unless given.
    QString Add(const QByteArray &raw, qint64 listedSize = -1, QString id = QString());
    // The subjects of the messages the mailbox holds, in order.
    QStringList Subjects() const;
    int Count() const;

    // The failures to meet. The request numbers count every request since the last
    // Reconnect (listing, header, download, removal, log-off), from 1.
    void FailDownloadOf(const QString &id);
    void FailRemovalOf(const QString &id);
    void DropAtRequest(int request);
    // Whether to offer headers alone.
    void SetOffersHeaders(bool offers) { m_offersHeaders = offers; }
    // How many handled messages the loop gathers before it removes them (RemoveTogether).
    void SetRemoveTogether(int count) { m_removeTogether = count; }
    // Called on every download with the message's id (on the loop's download thread).
    void OnDownload(std::function<void(const QString &id)> hook) { m_onDownload = std::move(hook); }
    // A new session: the connection is whole again, the failures are gone, the request
    // count and what the loop asked for start anew.
    void Reconnect();

    // What the loop asked for.
    QStringList Downloaded() const;
    QStringList HeadersRead() const;
    bool LoggedOff() const;

    QString Account() const override { return m_account; }
    QString Folder() const override { return m_folderName; }
    QString FolderName() const override { return m_folderName; }
    QString Where() const override { return QStringLiteral("the fake mailbox"); }
    MailResult List(QList<Item> *items) override;
    bool OffersHeaders() const override { return m_offersHeaders; }
    MailResult Header(const Item &item, QByteArray *header) override;
    MailResult Fetch(const Item &item, QByteArray *message) override;
    MailResult Remove(const QList<Item> &items) override;
    int RemoveTogether() const override { return m_removeTogether; }
    MailResult LogOff() override;
    bool Lost() const override;

private:
    // Counts a request; false when the connection is (now) dropped.
    bool request();
    const Message *find(const QString &id) const;

    mutable std::mutex m_mutex;
    const QString m_account;
    const QString m_folderName;
    QList<Message> m_messages;
    QStringList m_removed; // since the last log-off, taking effect at the next
    QStringList m_failDownload;
    QStringList m_failRemoval;
    QStringList m_downloaded;
    QStringList m_headers;
    int m_requests = 0;
    int m_dropAt = 0;
    bool m_lost = false;
    bool m_loggedOff = false;
    bool m_offersHeaders = false;
    int m_removeTogether = 1;
    int m_added = 0;
    std::function<void(const QString &)> m_onDownload;
};
