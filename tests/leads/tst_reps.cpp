// Users: password hashes and the sign-in lookup, the load kinds, saving, and the
// per-status lead statistics.

#include "leadfixture.h"
#include "passwordhash.h"
#include "reps.h"
#include "roles.h"
#include "testsupport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QtTest>

using namespace LeadFixture;

// Runs Reps and PasswordHash against a database that init() makes afresh before each test function
// and each data row, so no case sees another's reps. Reps::Create goes through the class under
// test, while addRep writes a row as given, clear passwords included. The tests then load, save or
// remove through Reps and check the collection, the table by direct SQL, or both.
class TestReps : public QObject
{
    Q_OBJECT

    static QStringList names(const Reps &reps)
    {
        // Keeps the collection's order, so comparing the joined names also checks sorting. No reps
        // joins to an empty string.
        QStringList out;
        for (const auto &rep : reps)
            out << rep->Firstname();
        return out;
    }

private slots:
    void init() { TestSupport::FreshDatabase(); }

    void passwordHash()
    {
        const QString stored = PasswordHash::Hash(QStringLiteral("s3cret"));
        QVERIFY(stored.startsWith(QStringLiteral("$a2$")));
        QVERIFY(stored.size() <= 50);
        QVERIFY(PasswordHash::IsHashed(stored));
        QVERIFY(stored != PasswordHash::Hash(QStringLiteral("s3cret")));   // a fresh salt each time
        QVERIFY(PasswordHash::Verify(stored, QStringLiteral("s3cret")));
        QVERIFY(!PasswordHash::Verify(stored, QStringLiteral("S3cret")));
        QVERIFY(!PasswordHash::Verify(stored, QString()));
        // An old clear value verifies as it stands; an empty one verifies nothing.
        QVERIFY(!PasswordHash::IsHashed(QStringLiteral("legacy")));
        QVERIFY(PasswordHash::Verify(QStringLiteral("legacy"), QStringLiteral("legacy")));
        QVERIFY(!PasswordHash::Verify(QStringLiteral("legacy"), QStringLiteral("legacY")));
        // Without this rule a rep with no stored password could sign in by leaving the password
        // blank.
        QVERIFY(!PasswordHash::Verify(QString(), QString()));
    }

    void signIn_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("found");
        QTest::newRow("right") << "ann" << "annpw" << "Ann";
        // The user name is stored as "Ann", so both "ann" and "ANN" show that the name lookup
        // ignores case. Passwords do not: "OLDPW" must fail against "oldpw".
        QTest::newRow("name in other case") << "ANN" << "annpw" << "Ann";
        QTest::newRow("wrong password") << "ann" << "nope" << "";
        // The password is right here, so only the inactive flag can keep Ina out.
        QTest::newRow("inactive") << "ina" << "inapw" << "";
        QTest::newRow("legacy clear value") << "old" << "oldpw" << "Old";
        QTest::newRow("legacy, wrong") << "old" << "OLDPW" << "";
        QTest::newRow("no password stored") << "nopw" << "" << "";
        QTest::newRow("empty user name") << "" << "" << "";
    }

    void signIn()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, found);
        Reps reps;
        auto ann = reps.Create(QString(), QString(), QStringLiteral("Ann"), QString(), false, QStringLiteral("A"),
                               QString(), 0, QString(), false, QStringLiteral("Ann"), QStringLiteral("annpw"),
                               RoleManager, 0, true);
        QVERIFY(ann->RepID() > 0);
        QVERIFY(PasswordHash::IsHashed(value(QStringLiteral("SELECT pwd FROM Rep WHERE repid=?"), {ann->RepID()}).toString()));
        reps.Create(QString(), QString(), QStringLiteral("Ina"), QString(), true, QStringLiteral("I"), QString(), 0,
                    QString(), false, QStringLiteral("ina"), QStringLiteral("inapw"), RoleSalesRep, 0, true);
        // addRep writes the password unhashed, which gives the legacy clear value; Create would
        // have hashed it.
        addRep(QStringLiteral("Old"), QStringLiteral("O"), RoleSalesRep, 0, QString(), QStringLiteral("old"),
               QStringLiteral("oldpw"));
        addRep(QStringLiteral("Nopw"), QStringLiteral("N"), RoleSalesRep, 0, QString(), QStringLiteral("nopw"));

        Reps login;
        login.Load(Reps::SignIn, {username, password});
        QCOMPARE(names(login).join(','), found);
        // Item counts from 1. The guard is needed because a refused sign-in loads no item to look
        // at.
        if (!found.isEmpty())
            QVERIFY(login.Item(1)->Password().isEmpty());   // the loaded rep carries no password
    }

    void legacyValueIsHashedWhenPasswordSet()
    {
        const qint64 id = addRep(QStringLiteral("Old"), QStringLiteral("O"), RoleSalesRep, 0, QString(),
                                 QStringLiteral("old"), QStringLiteral("oldpw"));
        Reps reps;
        reps.Load(Reps::ById, {id});
        reps.Item(1)->setFax(QString());
        reps.Item(1)->Save();
        // Saving without a new password leaves the stored value alone.
        QCOMPARE(value(QStringLiteral("SELECT pwd FROM Rep WHERE repid=?"), {id}).toString(), QStringLiteral("oldpw"));
        // The null fax is stored as one space, not as NULL or an empty string.
        QCOMPARE(value(QStringLiteral("SELECT fax FROM Rep WHERE repid=?"), {id}).toString(), QStringLiteral(" "));
        reps.Item(1)->setPassword(QStringLiteral("newpw"));
        reps.Item(1)->Save();
        const QString stored = value(QStringLiteral("SELECT pwd FROM Rep WHERE repid=?"), {id}).toString();
        QVERIFY(PasswordHash::IsHashed(stored));
        Reps login;
        login.Load(Reps::SignIn, {QStringLiteral("old"), QStringLiteral("oldpw")});
        QCOMPARE(login.Count(), 0);
        login.Load(Reps::SignIn, {QStringLiteral("old"), QStringLiteral("newpw")});
        QCOMPARE(login.Count(), 1);
    }

    void loadKinds_data()
    {
        QTest::addColumn<Reps::LoadKind>("kind");
        QTest::addColumn<QString>("expected");
        // Seeded system rep "-Unassigned-" sorts first by first name.
        QTest::newRow("all") << Reps::All << "-Unassigned-,Ann,Bea,Cid,Dan,Eve";
        QTest::newRow("all but system") << Reps::NotSystem << "Ann,Bea,Cid,Dan,Eve";
        // Dan is a manager as well, but inactive, so Bea is the one left.
        QTest::newRow("active managers") << Reps::ActiveManagers << "Bea";
        // Bea is the signed-in user and Cid has her as manager; Eve has none.
        QTest::newRow("current user and his reps") << Reps::CurrentUserTeam << "Bea,Cid";
        // Dan's hastw is set to 1, so he alone drops out.
        QTest::newRow("without the program") << Reps::WithoutProgram << "-Unassigned-,Ann,Bea,Cid,Eve";
        QTest::newRow("system rep") << Reps::SystemRep << "-Unassigned-";
    }

    void loadKinds()
    {
        QFETCH(Reps::LoadKind, kind);
        QFETCH(QString, expected);
        addRep(QStringLiteral("Ann"), QStringLiteral("A"), RoleAdministrator);
        const qint64 bea = addRep(QStringLiteral("Bea"), QStringLiteral("B"), RoleManager);
        addRep(QStringLiteral("Cid"), QStringLiteral("C"), RoleSalesRep, bea);
        const qint64 dan = addRep(QStringLiteral("Dan"), QStringLiteral("D"), RoleManager, 0, QString(), QString(),
                                  QString(), true);
        exec(QStringLiteral("UPDATE Rep SET hastw=1 WHERE repid=?"), {dan});
        addRep(QStringLiteral("Eve"), QStringLiteral("E"), RoleSalesRep);
        // Qualified because the test slot signIn() hides the fixture function of that name inside
        // this class.
        LeadFixture::signIn(RoleManager, bea);
        Reps reps;
        reps.Load(kind);
        QStringList got = names(reps);
        // The order of this kind is not checked, so the names are sorted first; the other kinds
        // must come back in the order listed.
        if (kind == Reps::CurrentUserTeam)
            got.sort();
        QCOMPARE(got.join(','), expected);
    }

    void unknownLoadKindIsRefused()
    {
        Reps reps;
        QVERIFY_THROWS_EXCEPTION(TwError, reps.Load(static_cast<Reps::LoadKind>(9)));
    }

    void missingRepLoadsNothing()
    {
        Reps reps;
        reps.Load(Reps::ById, {999});
        QCOMPARE(reps.Count(), 0);
    }

    void saveOfMissingRepStoresNothing()
    {
        Rep gone;
        // Setting an id by hand gives a rep that claims to be stored; with no such row, Save
        // reports 0 instead of throwing.
        gone.setRepID(999);
        QCOMPARE(gone.Save(), 0);
    }

    void removeDeletesThatRep()
    {
        addRep(QStringLiteral("Ann"), QStringLiteral("A"), RoleSalesRep);
        const qint64 bea = addRep(QStringLiteral("Bea"), QStringLiteral("B"), RoleSalesRep);
        Reps reps;
        reps.Load(Reps::NotSystem);
        // The key is the rep id as text. Remove must drop the rep from the collection and delete
        // its row, with no Save call.
        reps.Remove(QString::number(bea));
        QCOMPARE(names(reps).join(','), QStringLiteral("Ann"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Rep WHERE repid=?"), {bea}), 0);
    }

    void statistics()
    {
        const qint64 rep = addRep(QStringLiteral("Ann"), QStringLiteral("A"), RoleSalesRep);
        addLead(QStringLiteral("a"), rep);
        addLead(QStringLiteral("b"), rep);
        // This id matches no status, so the lead is counted under a null status name.
        addLead(QStringLiteral("c"), rep, {{"statusid", "No such status"}});
        // A lead of another rep tells the two statistics apart: three new leads over all reps (a,
        // b and d), but two for Ann.
        addLead(QStringLiteral("d"), 1);
        Reps reps;
        RowArray all = reps.GetRepStatsSales();
        RowArray mine = reps.GetRepStatsManager(rep);
        // Turns rows into "status=count" text from columns 0 and 1; Value takes the column first,
        // then the row. Sorting makes the comparison independent of row order.
        auto asText = [](const RowArray &rows) {
            QStringList out;
            for (int r = 0; r < rows.RowCount(); ++r)
                out << (rows.Value(0, r).isNull() ? QStringLiteral("<none>") : rows.Value(0, r).toString())
                        + QLatin1Char('=') + rows.Value(1, r).toString();
            out.sort();
            return out.join(',');
        };
        QCOMPARE(asText(all), QStringLiteral("- New -=3,<none>=1"));
        QCOMPARE(asText(mine), QStringLiteral("- New -=2,<none>=1"));
        // A rep without leads gives no rows at all, not rows with count 0.
        QVERIFY(reps.GetRepStatsManager(999).IsEmpty());
    }
};

TW_TEST_MAIN_CORE(TestReps)
#include "tst_reps.moc"
