// Lead notes: how each kind of note arises, the forwarding of notes on leads another
// installation owns, and the note collection; the status history records.

#include "lead.h"
#include "leadfixture.h"
#include "leadhistorys.h"
#include "leadnotes.h"
#include "leads.h"
#include "roles.h"
#include "testsupport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QtTest>

using namespace LeadFixture;

class TestLeadNotes : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestSupport::FreshDatabase(); }

    // The operation picks one branch in noteTypes; type and text are what the single resulting row
    // in LeadNotes must hold.
    void noteTypes_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("history line") << "history" << 0 << "Stage changed";
        QTest::newRow("conversion") << "convert" << 0 << "Lead Converted to Quillonex";
        QTest::newRow("manual re-assignment") << "reassign" << 1 << "Lead Manually Assigned to Ray One";
        QTest::newRow("scheduled follow-up") << "followup" << 2 << "Task Created Call back";
        QTest::newRow("mark for deletion") << "mark" << 4 << "Marked: [Duplicate lead]";
    }

    void noteTypes()
    {
        QFETCH(QString, operation);
        QFETCH(int, type);
        QFETCH(QString, text);
        // The re-assignment needs a rep with a row of its own, because the note quotes the name.
        // The lead starts with rep 1, so moving it to this rep is a real change.
        const qint64 ray = addRep("Ray", "One", RoleSalesRep);
        Lead lead;
        lead.setRepID(1);
        const qint64 id = lead.Save();
        // Loads the still empty notes before the operation, so that the lead holds a collection
        // which the later checks can find out of date.
        lead.LoadNotes();
        Leads leads;
        // Uses the same text form as the notedate column. In that form text order is time order,
        // so the stamp can be compared as a string; both limits are inclusive because the form
        // stops at whole seconds.
        const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (operation == "history") lead.AddLeadHistory("Stage changed");
        if (operation == "convert") lead.Convert("Acme");
        if (operation == "reassign") leads.UpdateRep(ray, id);
        if (operation == "followup") leads.AddLeadHistory("Task Created Call back", id, Leadnote::AutoAssigned);
        if (operation == "mark") leads.MarkLeadforDeletion(true, id, "Duplicate lead");
        const QString after = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Exactly one note per operation, which also makes the single-value queries below
        // unambiguous.
        QCOMPARE(count("SELECT COUNT(*) FROM LeadNotes WHERE leadid=?", {id}), 1);
        QCOMPARE(value("SELECT notetype FROM LeadNotes WHERE leadid=?", {id}).toInt(), type);
        // Stamped with the moment it was written, not the day's midnight.
        const QString stamp = value("SELECT notedate FROM LeadNotes WHERE leadid=?", {id}).toString();
        QVERIFY2(before <= stamp && stamp <= after, qPrintable(before + " / " + stamp + " / " + after));
        QCOMPARE(value("SELECT notes FROM LeadNotes WHERE leadid=?", {id}).toString(), text);
        QCOMPARE(value("SELECT notecode FROM LeadNotes WHERE leadid=?", {id}).toString(), QStringLiteral("None"));
        // History written through the lead shows only after the next load of its notes.
        QCOMPARE(lead.NoteObject()->Count(), 0);
        lead.LoadNotes();
        QCOMPARE(lead.NoteObject()->Count(), 1);
        QCOMPARE(lead.NoteCount(), 1);
    }

    // A note is forwarded when a mail account is set, the lead's owner code differs from this
    // installation's code and the owner e-mail holds more than blanks. Each refused row breaks one
    // of these conditions.
    void forwarding_data()
    {
        QTest::addColumn<long>("mailset");
        QTest::addColumn<QString>("ownerEmail");
        QTest::addColumn<QString>("ownerCode");
        QTest::addColumn<bool>("queued");
        QTest::newRow("another installation's lead") << 2L << "owner@example.org" << "THEIRS" << true;
        QTest::newRow("own lead") << 2L << "owner@example.org" << "MINE" << false;
        // The codes are compared with their case, so "mine" counts as another installation than
        // "MINE".
        QTest::newRow("code differs in case only") << 2L << "owner@example.org" << "mine" << true;
        QTest::newRow("no mail account") << 0L << "owner@example.org" << "THEIRS" << false;
        QTest::newRow("owner e-mail only blanks") << 2L << "   " << "THEIRS" << false;
    }

    void forwarding()
    {
        QFETCH(long, mailset);
        QFETCH(QString, ownerEmail);
        QFETCH(QString, ownerCode);
        QFETCH(bool, queued);
        setSettings("MINE", mailset, "me@example.org");
        const qint64 id = addLead("Lee", 1, {{"owneremail", ownerEmail}, {"ownercode", ownerCode}});
        Leadnotes notes;
        // The last argument makes Create save the note at once, and saving is what queues the
        // forward.
        auto note = notes.Create(0, "Called, wants a quote", QDateTime::currentDateTime(), id, Leadnote::UserNote, true);
        QVERIFY(note->Leadnoteid() > 0);
        QCOMPARE(count("SELECT COUNT(*) FROM OutboundNoteQueue"), queued ? 1 : 0);
        // The remaining steps deal with a waiting forward, which these rows do not have.
        if (!queued)
            return;
        // What the mail engine reads to build the Lead Note message.
        QSqlQuery q = RecordStore::Select(
            GetConnection(),
            "SELECT q.leadtrackingid, q.sendto, q.leadid, n.notes, n.notetype, l.trackingid "
            "FROM OutboundNoteQueue q JOIN LeadNotes n ON n.leadnoteid = q.noteid JOIN Lead l ON l.leadid = q.leadid",
            {}, "test");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), q.value(5).toString());
        QCOMPARE(q.value(1).toString(), ownerEmail);
        QCOMPARE(q.value(2).toLongLong(), id);
        QCOMPARE(q.value(3).toString(), QStringLiteral("Called, wants a quote"));
        QCOMPARE(q.value(4).toInt(), 1);
        // Ends the SELECT, so that no open read is left on the queue while the statements below
        // change it.
        q.finish();
        // Saved again while its forward waits (also after a failed send), the note is not
        // queued twice: the waiting forward reads the note as it is when it goes.
        exec("UPDATE OutboundNoteQueue SET status = 'Connection refused', attempts = 1");
        note->setNotes("Called twice");
        QCOMPARE(note->Save(), note->Leadnoteid());
        QCOMPARE(count("SELECT COUNT(*) FROM OutboundNoteQueue"), 1);
        // Once its forward is on its way with the old text, the change goes in one of its own.
        exec("UPDATE OutboundNoteQueue SET status = 'Sending'");
        note->setNotes("Called three times");
        QCOMPARE(note->Save(), note->Leadnoteid());
        // One row is being sent with the old text, and a second one waits with the new text.
        QCOMPARE(count("SELECT COUNT(*) FROM OutboundNoteQueue"), 2);
    }

    void collection()
    {
        const qint64 id = addLead("Lee", 1);
        Leadnotes notes;
        // With false as last argument the note exists only in the collection and no row is
        // written.
        notes.Create(0, "unsaved", QDateTime::currentDateTime(), id, 1, false);
        QCOMPARE(count("SELECT COUNT(*) FROM LeadNotes"), 0);

        // The 999 milliseconds show that the stored date is cut and not rounded: it must end in
        // 04:05:06, not 04:05:07.
        const QDateTime when(QDate(2026, 2, 3), QTime(4, 5, 6, 999));
        for (const char *text : {"one", "two", "three"})
            notes.Create(0, text, when, id, 1, true);
        QCOMPARE(value("SELECT notedate FROM LeadNotes WHERE notes='one'").toString(),
                 QStringLiteral("2026-02-03 04:05:06"));
        // Rows written elsewhere without a date or a type.
        exec("INSERT INTO LeadNotes (notes, leadid) VALUES ('bare', ?)", {id});

        // Load replaces what the collection held. It had four notes including "unsaved";
        // afterwards it has the four stored rows, with "one" first and "bare" last.
        notes.Load(Leadnotes::OfLead, {id});
        QCOMPARE(notes.Count(), 4);
        // Takes a position counted from 1, deletes the row as well, and moves the later notes up:
        // "three" goes from 3 to 2.
        notes.Remove(2);
        QCOMPARE(notes.Count(), 3);
        QCOMPARE(count("SELECT COUNT(*) FROM LeadNotes WHERE notes='two'"), 0);
        QCOMPARE(notes.Item(1)->Notes(), QStringLiteral("one"));
        QCOMPARE(notes.Item(2)->Notes(), QStringLiteral("three"));
        const auto bare = notes.Item(3);
        // A missing type reads as 0 and a missing date as the moment of loading. The minute of
        // tolerance covers the time the test itself takes.
        QCOMPARE(bare->NoteType(), 0);
        QVERIFY(qAbs(bare->NotesDate().secsTo(QDateTime::currentDateTime())) < 60);

        // A lead without notes is not an error: the collection is just empty, and then even
        // position 1 is out of range.
        notes.Load(Leadnotes::OfLead, {9999});
        QCOMPARE(notes.Count(), 0);
        QVERIFY_THROWS_EXCEPTION(TwError, notes.Item(1));
        QVERIFY_THROWS_EXCEPTION(TwError, notes.Load(static_cast<Leadnotes::LoadKind>(4)));
    }

    void saveErrorsAreRecordErrors()
    {
        Leadnotes notes;
        try {
            // There is no lead 9999, so the save inside Create fails. The caller must get a
            // TwError with the number and source of a failed save, not a bare database error.
            notes.Create(0, "no such lead", QDateTime::currentDateTime(), 9999, 1, true);
            QFAIL("no error");
        } catch (const TwError &e) {
            QCOMPARE(e.number(), TwErr::SaveDelete);
            QCOMPARE(e.source(), QStringLiteral("Save"));
        }
        Leadnote gone;
        // Setting an id by hand makes Save treat the note as an existing row. No row has this id,
        // so it returns 0 without throwing.
        gone.setLeadnoteid(9999);
        QCOMPARE(gone.Save(), 0);
    }

    void statusHistory()
    {
        Leadhistorys history;
        const auto item = history.Create(0, 7, 3, true);
        QVERIFY(item->Leadhistoryid() > 0);
        history.Create(0, 7, 4, true);
        history.Load(Leadhistorys::All);
        QCOMPARE(history.Count(), 2);
        // Gets the record's id as text, whereas Leadnotes::Remove is given a position in the
        // collection.
        history.Remove(QString::number(item->Leadhistoryid()));
        // Reading by id from the database shows that the row itself is gone, not only the entry in
        // the collection.
        history.Load(Leadhistorys::ById, {item->Leadhistoryid()});
        QCOMPARE(history.Count(), 0);
    }
};

TW_TEST_MAIN_CORE(TestLeadNotes)
#include "tst_leadnotes.moc"
