#pragma once
// Handled messages committed together: what a receive stores for its messages goes into
// one transaction per batch (a batch ends after a number of messages or a fraction of a
// second, whichever comes first), each message in its own savepoint so a failing one undoes
// only itself. The messages of a batch leave the mailbox only after its commit, so a
// receive cut off at any moment has either stored a message or left it in the mailbox.

#include "transaction.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class ReceiveBatch
{
public:
    // `remove` takes the handled messages of a committed batch out of the mailbox, in the
    // order they were handled; it reports its own failures.
    ReceiveBatch(QSqlDatabase db, std::function<void(const QStringList &ids)> remove);
    // An open batch is rolled back: its messages stay in the mailbox for the next receive.
    ~ReceiveBatch();
    ReceiveBatch(const ReceiveBatch &) = delete;
    ReceiveBatch &operator=(const ReceiveBatch &) = delete;

    // Opens the batch's transaction unless one is open; call before a message is stored.
    void Begin();
    // The message's store is in the open batch; it leaves the mailbox after the commit.
    void Handled(const QString &id);
    // Commits the batch when it is full or old enough.
    void Next();
    // Commits the open batch and removes its messages. A failed commit is raised; nothing
    // of the batch is stored then and its messages stay.
    void Commit();

    static constexpr int MaxMessages = 200;
    static constexpr int MaxMilliseconds = 250;

private:
    QSqlDatabase m_db;
    std::function<void(const QStringList &)> m_remove;
    std::optional<Transaction> m_tx;
    QElapsedTimer m_age;
    QStringList m_handled;
    int m_messages = 0;
};
