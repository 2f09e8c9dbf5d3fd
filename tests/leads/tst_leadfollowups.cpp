// Follow-ups: the month loads of the calendar and task list, and what Save stores.

#include "currentuser.h"
#include "leadfollowups.h"
#include "rep.h"
#include "roles.h"
#include "modconnection.h"
#include "recordstore.h"
#include "testsupport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QtTest>

namespace {
// Runs one insert and returns the key SQLite gave the row. The key is read over the same
// connection, because last_insert_rowid() is kept per connection and another one would answer with
// its own last insert.
qint64 insert(const QString &sql, const QVariantList &binds)
{
    RecordStore::Execute(GetConnection(), sql, binds, QStringLiteral("test"));
    QSqlQuery q = RecordStore::Select(GetConnection(), QStringLiteral("SELECT last_insert_rowid()"), {}, "test");
    q.next();
    return q.value(0).toLongLong();
}

// Writes the row by plain SQL instead of through Leadfollowup::Save, so the month loads are tested
// against exact column texts, including lead ids that no lead has.
void followup(const QString &name, const QString &date, const QString &time, qint64 leadId)
{
    insert(QStringLiteral("INSERT INTO LeadFollowups (contactname, followupdate, followuptime, leadid) VALUES (?, ?, ?, ?)"),
           {name, date, time, leadId});
}

// Keeps the order of the list, so a comparison with the result checks the sorting as well as the
// selection.
QStringList names(const Leadfollowups &list)
{
    QStringList r;
    for (const auto &f : list)
        r << f->LeadFullName();
    return r;
}
} // namespace

class TestLeadfollowups : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row. The signed-in user is reset
    // along with the database, because monthLoads leaves a Sales Rep signed in and that state
    // would reach the next row.
    void init()
    {
        TestSupport::FreshDatabase();
        CurrentUser().setRole(RoleAdministrator);
        CurrentUser().setRepID(0);
    }

    // The rows share the follow-ups that monthLoads inserts and differ in the kind of load, the
    // day passed in and who is signed in. The digit in a row's name is the number of the load
    // kind.
    void monthLoads_data()
    {
        QTest::addColumn<Leadfollowups::LoadKind>("kind");
        QTest::addColumn<QVariant>("day");
        QTest::addColumn<int>("rep");   // the signed-in rep: 0 none, 1 Ann, 2 Bob
        QTest::addColumn<QStringList>("expected");
        // Sorted by date, then by the time text: the 2nd, the 10th with "10:00 AM" before "6:00
        // AM" because "1" sorts before "6", the 15th, then the 31st at 00:00 and at 23:30.
        const QStringList march{"b-2", "a-10am", "a-6am", "gone", "no lead", "b-31"};
        QTest::newRow("4: every follow-up of the month") << Leadfollowups::OfMonth << QVariant(QDate(2024, 3, 17)) << 0 << march;
        QTest::newRow("4: month from a date and time") << Leadfollowups::OfMonth << QVariant(QDateTime(QDate(2024, 3, 31), QTime(23, 59)))
                                                       << 0 << march;
        QTest::newRow("4: month from a date text") << Leadfollowups::OfMonth << QVariant(QStringLiteral("2024-03-01")) << 0 << march;
        QTest::newRow("6: only those whose lead exists") << Leadfollowups::OfMonthWithLead << QVariant(QDate(2024, 3, 1)) << 0
                                                         << QStringList{"b-2", "a-10am", "a-6am", "b-31"};
        // The same kind as in the row above, but with Ann signed in as Sales Rep: b-2 and b-31
        // drop out because their lead is Bob's.
        QTest::newRow("6: a Sales Rep's month holds his leads only") << Leadfollowups::OfMonthWithLead << QVariant(QDate(2024, 3, 1)) << 1
                                                                     << QStringList{"a-10am", "a-6am"};
        QTest::newRow("5: leads of Ann") << Leadfollowups::OfMonthForRep << QVariant(QDate(2024, 3, 9)) << 1 << QStringList{"a-10am", "a-6am"};
        QTest::newRow("5: leads of Bob") << Leadfollowups::OfMonthForRep << QVariant(QDate(2024, 3, 9)) << 2 << QStringList{"b-2", "b-31"};
        // The only February row lies on the 29th at noon, so a month taken as 28 days, or one
        // ending at midnight of its last day, would come back empty.
        QTest::newRow("6: February of a leap year") << Leadfollowups::OfMonthWithLead << QVariant(QDate(2024, 2, 1)) << 0 << QStringList{"feb"};
        QTest::newRow("4: December runs to the year's end") << Leadfollowups::OfMonth << QVariant(QDate(2023, 12, 5)) << 0
                                                            << QStringList{"dec"};
    }

    void monthLoads()
    {
        QFETCH(Leadfollowups::LoadKind, kind);
        QFETCH(QVariant, day);
        QFETCH(int, rep);
        QFETCH(QStringList, expected);

        // The database chooses these keys, so the data rows can only say 1 or 2 and the test maps
        // that to the real rep id further down.
        const qint64 ann = insert(QStringLiteral("INSERT INTO Rep (lastname) VALUES (?)"), {QStringLiteral("Ann")});
        const qint64 bob = insert(QStringLiteral("INSERT INTO Rep (lastname) VALUES (?)"), {QStringLiteral("Bob")});
        const qint64 annLead = insert(QStringLiteral("INSERT INTO Lead (lname, repid) VALUES ('x', ?)"), {ann});
        const qint64 bobLead = insert(QStringLiteral("INSERT INTO Lead (lname, repid) VALUES ('y', ?)"), {bob});
        // Text order of the time column decides within a day: 10:00 AM before 6:00 AM.
        followup(QStringLiteral("a-6am"), QStringLiteral("2024-03-10 00:00:00"), QStringLiteral("6:00 AM"), annLead);
        followup(QStringLiteral("a-10am"), QStringLiteral("2024-03-10 00:00:00"), QStringLiteral("10:00 AM"), annLead);
        followup(QStringLiteral("b-2"), QStringLiteral("2024-03-02 00:00:00"), QStringLiteral(" -"), bobLead);
        // Half an hour before midnight on the last day: an upper limit of "2024-03-31 00:00:00"
        // would lose this row.
        followup(QStringLiteral("b-31"), QStringLiteral("2024-03-31 23:30:00"), QStringLiteral(" -"), bobLead);
        // Neither 0 nor 999 is the id of a lead here. OfMonth lists this row and the next one,
        // while OfMonthWithLead leaves both out.
        followup(QStringLiteral("no lead"), QStringLiteral("2024-03-31 00:00:00"), QStringLiteral(" -"), 0);
        followup(QStringLiteral("gone"), QStringLiteral("2024-03-15 00:00:00"), QStringLiteral(" -"), 999);
        // The first moment after March, which shows that the end of the month is exclusive.
        followup(QStringLiteral("april"), QStringLiteral("2024-04-01 00:00:00"), QStringLiteral(" -"), annLead);
        followup(QStringLiteral("feb"), QStringLiteral("2024-02-29 12:00:00"), QStringLiteral(" -"), annLead);
        followup(QStringLiteral("dec"), QStringLiteral("2023-12-31 18:00:00"), QStringLiteral(" -"), annLead);
        // Same month and day, one year earlier: it would slip in if only the month number were
        // compared.
        followup(QStringLiteral("march-last-year"), QStringLiteral("2023-03-10 00:00:00"), QStringLiteral(" -"), annLead);

        // With rep 0 the administrator set by init stays signed in. The rep is not an argument of
        // Load, so the signed-in user is the only way to choose one.
        if (rep) {
            CurrentUser().setRepID(rep == 1 ? ann : bob);
            CurrentUser().setRole(RoleSalesRep);
        }
        Leadfollowups list;
        list.Load(kind, {day});
        QCOMPARE(names(list), expected);
    }

    void saveStoresBlanksAndWholeSeconds()
    {
        Leadfollowup f;
        // The date of a new follow-up is not an invalid QDateTime but midnight of 30 December
        // 1899, the zero point of OLE dates.
        QCOMPARE(f.Followupdate(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        f.setFollowupdate(QDateTime(QDate(2024, 3, 5), QTime(9, 15, 30, 750)));
        // The setter cuts the milliseconds off and does not round: 9:15:30.750 becomes 9:15:30,
        // not 9:15:31.
        QCOMPARE(f.Followupdate(), QDateTime(QDate(2024, 3, 5), QTime(9, 15, 30)));
        f.setFollowupDateEnd(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        f.setReminderSet(true);
        f.setReminderDate(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        f.setIsTask(true);
        const qint64 id = f.Save();
        QVERIFY(id > 0);
        QCOMPARE(f.Leadfollowupid(), id);

        // No WHERE is needed, since init left the table empty and Save has added one row.
        QSqlQuery q = RecordStore::Select(GetConnection(),
            QStringLiteral("SELECT followuptype, followupmemo, reminderinterval, contactname, followuptime, "
                           "followupdate, reminderdatetime, leadid, istask FROM LeadFollowups"), {}, "t");
        QVERIFY(q.next());
        // Type, memo and reminder interval were not set, and Save writes them as a single blank.
        // Contact name and time below come back as empty text, which a null column would also
        // give.
        QCOMPARE(q.value(0).toString(), QStringLiteral(" "));
        QCOMPARE(q.value(1).toString(), QStringLiteral(" "));
        QCOMPARE(q.value(2).toString(), QStringLiteral(" "));
        QCOMPARE(q.value(3).toString(), QString());
        QCOMPARE(q.value(4).toString(), QString());
        QCOMPARE(q.value(5).toString(), QStringLiteral("2024-03-05 09:15:30"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("2024-03-05 09:00:00"));
        QCOMPARE(q.value(7).toLongLong(), 0);
        QCOMPARE(q.value(8).toLongLong(), 1);

        // A loaded follow-up never holds the stored reminder moment.
        Leadfollowups list;
        list.Load(Leadfollowups::ById, {id});
        QCOMPARE(list.Count(), 1);
        QCOMPARE(list.Item(1)->ReminderDate(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        // The flag survives the load although the moment belonging to it does not.
        QVERIFY(list.Item(1)->ReminderSet());
        QCOMPARE(list.Item(1)->Followupdate(), QDateTime(QDate(2024, 3, 5), QTime(9, 15, 30)));

        // Rewriting keeps the row; a row deleted meanwhile is not written again.
        f.setFollowupmemo(QStringLiteral("call back"));
        // The object took over its id at the first Save, so this one updates that row and returns
        // the same id.
        QCOMPARE(f.Save(), id);
        QVERIFY(f.Delete());
        // Zero tells the caller that there was no row left to update. The object still keeps its
        // old id, so the id alone does not prove that a row exists.
        QCOMPARE(f.Save(), 0);
        QCOMPARE(f.Leadfollowupid(), id);
    }

    void unknownKindsFail()
    {
        Leadfollowups list;
        // Gives the list an entry first, so that the count of 0 after the failed load shows that
        // Load empties the list before it throws.
        list.Create(false, {}, {}, {}, false, {}, {}, {}, 0, false, {}, {}, 0, false);
        QVERIFY_THROWS_EXCEPTION(TwError, list.Load(static_cast<Leadfollowups::LoadKind>(3), {QDate(2024, 3, 1)}));
        QCOMPARE(list.Count(), 0);
        QVERIFY_THROWS_EXCEPTION(TwError, list.Load(Leadfollowups::OfMonth, {QStringLiteral("not a date")}));
        // A load by id without an id is refused like an unknown kind or an unreadable date.
        QVERIFY_THROWS_EXCEPTION(TwError, list.Load(Leadfollowups::ById, {}));
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
TW_TEST_MAIN_CORE(TestLeadfollowups)
#include "tst_leadfollowups.moc"
