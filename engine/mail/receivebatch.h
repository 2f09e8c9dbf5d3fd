#pragma once
// Handled messages committed together, with the database's write lock never held across a
// network request. A batch is first read: its messages are retrieved, parsed and classified
// into memory with no transaction open, until it holds a number of messages, a budget of
// bytes or a fraction of a second of retrieval, whichever comes first. Then what they carry
// is stored in one transaction, each message in its own savepoint so a failing one undoes
// only itself, and committed. The messages of a batch leave the mailbox only after its
// commit, so a receive cut off at any moment has either stored a message or left it in the
// mailbox; and a server that stalls keeps the program's other writes waiting for nothing.

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class ReceiveBatch
{
public:
    // Stores what a message carried in the batch's transaction and says whether it is
    // handled (it then leaves the mailbox after the commit). A failure it raises is logged
    // and undoes only this message, which stays in the mailbox.
    using Store = std::function<bool()>;

    // `remove` takes the handled messages of a committed batch out of the mailbox, in the
    // order they were handled; it reports its own failures.
    ReceiveBatch(QSqlDatabase db, std::function<void(const QStringList &ids)> remove);
    // Messages read but not stored are dropped: they stay in the mailbox for the next receive.
    ~ReceiveBatch();
    ReceiveBatch(const ReceiveBatch &) = delete;
    ReceiveBatch &operator=(const ReceiveBatch &) = delete;

    // Call before a message of `bytes` is retrieved (0 when it is not): stores the batch read
    // so far when it is full, old enough, or would go over its byte budget with the message.
    void Next(qint64 bytes);
    // Adds a message read into memory (`bytes` of it held by `store`) to the batch; no store
    // means it was stored by an earlier receive and only waits to leave the mailbox.
    void Add(const QString &id, qint64 bytes, Store store);
    // Stores the batch's messages, commits, and removes the handled ones. A failed commit is
    // raised; nothing of the batch is stored then and its messages stay.
    void Commit();

    static constexpr int MaxMessages = 100;
    static constexpr int MaxMilliseconds = 250;
    // Larger than the largest message a receive downloads, so a batch holds at least one.
    static constexpr qint64 MaxBytes = 16 * 1024 * 1024;

private:
    struct Read
    {
        QString id;
        Store store;
    };

    QSqlDatabase m_db;
    std::function<void(const QStringList &)> m_remove;
    std::vector<Read> m_read;
    qint64 m_bytes = 0;
    QElapsedTimer m_age;
};
