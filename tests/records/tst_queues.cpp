// E-mail templates and the two outbound queues: the positions the mail engine relies on,
// rows the engine queues itself, keys after Create, and rows deleted under a record.

#include "emailtemplates.h"
#include "modconnection.h"
#include "outboundemailqueues.h"
#include "outboundleadqueues.h"
#include "recordstore.h"
#include "testsupport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QtTest>

using TestSupport::Scalar;

namespace {
// Runs one INSERT and returns the key of the row it made. SQLite keeps last_insert_rowid() per
// connection, so both statements go through GetConnection() and no other insert may come between
// them.
qint64 insert(const QString &sql, const QVariantList &binds = {})
{
    RecordStore::Execute(GetConnection(), sql, binds, QStringLiteral("test"));
    QSqlQuery q = RecordStore::Select(GetConnection(), QStringLiteral("SELECT last_insert_rowid()"), {}, "test");
    // A query stands before its first row until next() is called; value() would give nothing
    // without this step.
    q.next();
    return q.value(0).toLongLong();
}
} // namespace

class TestQueues : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function, so the row counts checked below never include
    // rows of an earlier test.
    void init() { TestSupport::FreshDatabase(); }

    // Reads the row back with SELECT * and column numbers, so a change in the order of the table's
    // columns fails here even if every lookup by name still works.
    void templatesByPosition()
    {
        // The count of 2 further down holds only if the table starts empty, so rows that come with
        // the new database go first.
        RecordStore::Execute(GetConnection(), QStringLiteral("DELETE FROM EmailTemplate"), {}, "t");
        Emailtemplates templates;
        auto first = templates.Create(0, QStringLiteral("Dear customer,"), QStringLiteral("Greeting"), true);
        // A template without text must still be stored and listed. Its text is compared with
        // QString() after the reload, which an empty string equals as well as a null one.
        auto empty = templates.Create(0, QString(), QStringLiteral("Nothing yet"), true);
        QVERIFY(first->Emailtemplateid() > 0);

        QSqlQuery q = RecordStore::Select(GetConnection(),
            QStringLiteral("SELECT * FROM EmailTemplate WHERE emailtemplateid=?"), {first->Emailtemplateid()}, "t");
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), QStringLiteral("Dear customer,"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("Greeting"));

        templates.Load(Emailtemplates::All, {});
        QCOMPARE(templates.Count(), 2);
        // Item() takes a position counted from 1 when given a number and a key when given a
        // string, so Item(1) and Item("1") may be different templates.
        QCOMPARE(templates.Item(1)->Templatedesc(), QStringLiteral("Greeting"));
        const auto byKey = templates.Item(QString::number(empty->Emailtemplateid()));
        QCOMPARE(byKey->Templatedesc(), QStringLiteral("Nothing yet"));
        QCOMPARE(byKey->emailtemplate(), QString());

        // No template has key 9999. Load replaces the two elements held so far with none and does
        // not treat the missing row as an error.
        templates.Load(Emailtemplates::ById, {9999});
        QCOMPARE(templates.Count(), 0);
        // The cast makes a kind that Load does not handle; it must throw, not leave the caller
        // with an empty or stale list.
        QVERIFY_THROWS_EXCEPTION(TwError, templates.Load(static_cast<Emailtemplates::LoadKind>(3), {}));
    }

    // Follows one queued mail from Create to the loss of its row. The last argument of Create
    // decides whether the record is written at once (true) or only held in the collection (false).
    void emailQueueKeysAndVanishedRows()
    {
        Outboundemailqueues queue;
        // The 600 milliseconds are there to be dropped: 14:30:05.600 has to read 14:30:05 right
        // after Create, and the same again once loaded from the table.
        const QDateTime queued(QDate(2024, 5, 2), QTime(14, 30, 5, 600));
        // 300 letters, a line break and outer spaces make 309 characters. Cutting the text at 255,
        // trimming it or changing the line break would fail the comparison after Load.
        const QString body = QString(300, QLatin1Char('x')) + QStringLiteral("\r\n  end  ");
        auto saved = queue.Create(body, 0, queued, 0, QStringLiteral("pat@example.com"), QStringLiteral("Hello"), true);
        QVERIFY(saved->Outboundemailid() > 0);
        QCOMPARE(queue.Item(QString::number(saved->Outboundemailid())), saved);
        QCOMPARE(saved->Origdate(), QDateTime(QDate(2024, 5, 2), QTime(14, 30, 5)));

        // Not saved, so the draft keeps key 0 and adds no row: the table still counts 1 while the
        // collection holds two records.
        auto draft = queue.Create(QString(), 0, {}, 0, {}, {}, false);
        QCOMPARE(queue.Item(QStringLiteral("0")), draft);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM OutboundEmailQueue")), 1);
        // A second unsaved record would need key 0 too, which the draft already holds, so Create
        // has to throw.
        try {
            queue.Create(QString(), 0, {}, 0, {}, {}, false);
            QFAIL("a second element under key 0 was added");
        } catch (const TwError &e) {
            QCOMPARE(e.number(), int32_t(TwErr::DuplicateKey));
        }

        // Load drops the draft and the earlier element and reads the saved row afresh, so the body
        // and date checked next come from the table and not from memory.
        queue.Load(Outboundemailqueues::ById, {saved->Outboundemailid()});
        QCOMPARE(queue.Count(), 1);
        QCOMPARE(queue.Item(1)->Body(), body);
        QCOMPARE(queue.Item(1)->Origdate(), QDateTime(QDate(2024, 5, 2), QTime(14, 30, 5)));

        // A row the mail engine sent and deleted meanwhile is not written again.
        RecordStore::Execute(GetConnection(), QStringLiteral("DELETE FROM OutboundEmailQueue"), {}, "t");
        // The change gives Save something to write. It finds no row under the old key and returns
        // 0, and it must not fall back to inserting the mail again.
        saved->setSubject(QStringLiteral("changed"));
        QCOMPARE(saved->Save(), 0);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM OutboundEmailQueue")), 0);
    }

    void leadQueuePositionsAndEngineRows()
    {
        // A queue row needs an existing lead, as the end of this test shows, so the lead is made
        // first.
        const qint64 lead = insert(QStringLiteral("INSERT INTO Lead (lname) VALUES ('Moss')"));
        Outboundleadqueues queue;
        const QDateTime now(QDate(2024, 6, 1), QTime(8, 0, 0, 250));
        // The spaces around the address are deliberate: the column must hold exactly what was
        // passed in, untrimmed.
        auto row = queue.Create(0, 0, now, lead, now, 0, false, true, QStringLiteral(" rep@example.com "), 4,
                                true, false, QString(), true);
        QVERIFY(row->Outboundleadid() > 0);
        QCOMPARE(queue.Item(QString::number(row->Outboundleadid())), row);
        QCOMPARE(row->Origdate(), QDateTime(QDate(2024, 6, 1), QTime(8, 0)));

        // The engine queues rule-assigned leads naming five columns only.
        insert(QStringLiteral("INSERT INTO OutboundLeadQueue (transid, leadid, repid, recipientsemail, recipienthastw) "
                              "VALUES ('0123456789ABCDEF0123456789ABCDEF', ?, 5, 'other@example.com', 0)"), {lead});

        // The engine reads SELECT * by position: 1 lead, 8 address, 9 in progress, 10 runs
        // the program, 11 last submission, 12 receipt requested.
        QSqlQuery q = RecordStore::Select(GetConnection(),
                                          QStringLiteral("SELECT * FROM OutboundLeadQueue ORDER BY outboundleadid"), {}, "t");
        // Ordered by key, the row from Create comes first and the one inserted by hand second.
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toLongLong(), lead);
        QCOMPARE(q.value(8).toString(), QStringLiteral(" rep@example.com "));
        QCOMPARE(q.value(9).toLongLong(), 0);
        QCOMPARE(q.value(10).toLongLong(), 1);
        // Dates are stored as text to the second: 08:00:00.250 becomes "2024-06-01 08:00:00".
        QCOMPARE(q.value(11).toString(), QStringLiteral("2024-06-01 08:00:00"));
        QCOMPARE(q.value(12).toLongLong(), 1);
        QCOMPARE(q.value(QStringLiteral("subtype")).toLongLong(), 1);
        QVERIFY(q.next());
        QCOMPARE(q.value(8).toString(), QStringLiteral("other@example.com"));
        // What the sender needs of the engine's own rows: a message kind it sends (1 or 2),
        // no attempts yet, not claimed, no status.
        QCOMPARE(q.value(QStringLiteral("subtype")).toLongLong(), 1);
        QCOMPARE(q.value(QStringLiteral("attempts")).toLongLong(), 0);
        QCOMPARE(q.value(9).toLongLong(), 0);
        QCOMPARE(q.value(QStringLiteral("status")).toString(), QString());
        // The five-column INSERT gives no date, so a valid one can only come from the table
        // itself.
        QVERIFY(RecordStore::Date(q.value(11)).isValid());

        queue.Load(Outboundleadqueues::All, {});
        QCOMPARE(queue.Count(), 2);
        QCOMPARE(queue.Item(2)->Transid(), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
        QCOMPARE(queue.Item(2)->RepID(), 5);

        // Rows go with their lead; a record of a vanished row writes nothing.
        RecordStore::Execute(GetConnection(), QStringLiteral("DELETE FROM Lead WHERE leadid=?"), {lead}, "t");
        // Only the Lead row was deleted by hand; the database removes both queue rows that refer
        // to it.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM OutboundLeadQueue")), 0);
        // The record still carries its old key, so Save looks for that row, finds none and returns
        // 0.
        QCOMPARE(row->Save(), 0);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM OutboundLeadQueue")), 0);

        // A row for a lead that does not exist is refused as a Save failure.
        row->setOutboundleadid(0);
        // Key 0 marks the record as new, so this Save inserts where the one before did not. The
        // lead is gone, the database refuses the row, and the caller sees SaveDelete with source
        // "Save".
        try {
            row->Save();
            QFAIL("a queue row without its lead was stored");
        } catch (const TwError &e) {
            QCOMPARE(e.number(), int32_t(TwErr::SaveDelete));
            QCOMPARE(e.source(), QStringLiteral("Save"));
        }
    }
};

TW_TEST_MAIN_CORE(TestQueues)
#include "tst_queues.moc"
