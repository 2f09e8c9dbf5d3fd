#pragma once
// The account's POP3 mailbox, on a session of its own: messages by their UIDL, headers by
// TOP where the server offers it, removals as DELE, which take effect at the log-off.
// Messages whose UIDL is missing or repeated cannot be told apart across sessions: they
// are left out of the listing, untouched, with one mail-log row naming them.

#include "mailbox.h"
#include "pop3session.h"

#include <QHash>
#include <memory>

class Pop3Mailbox : public Mailbox
{
public:
    // Logs on with the account of the settings row; none, with `failure` saying why, when
    // the server refused or could not be reached.
    static std::unique_ptr<Pop3Mailbox> Open(QString *failure);

    QString Account() const override { return m_account; }
    QString Where() const override;
    MailResult List(QList<Item> *items) override;
    bool OffersHeaders() const override;
    MailResult Header(const Item &item, QByteArray *header) override;
    MailResult Fetch(const Item &item, QByteArray *message) override;
    void WillRead(const QList<Item> &items) override;
    void FetchAhead(const Item &item) override;
    MailResult Remove(const QList<Item> &items) override;
    QList<MailResult> RemoveEach(const QList<Item> &items) override;
    int RemoveAtOnce() const override { return 50; }
    MailResult LogOff() override;
    bool Lost() const override;
    MailResult LostBecause() const override;
    QString LostAt() const override;
    void SetStopCheck(std::function<bool()> stopped) override;

private:
    Pop3Mailbox(const QString &server, const QString &user, const QString &password);

    Pop3Session m_session;
    QString m_user;
    QString m_account;
    QHash<QString, int> m_numbers; // of the listing, by UIDL; only ids that name one message
    QList<int> m_reading;          // the numbers WillRead named, in order
    QHash<int, qsizetype> m_readingAt; // where each number is in m_reading
};
