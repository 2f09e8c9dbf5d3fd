// The settings row: one row rewritten in place, the blanks the mail engine expects, the
// run's shared settings object, and the mail passwords sealed under the user's key.

#include "generalinfos.h"
#include "mailpassword.h"
#include "modconnection.h"
#include "modsharedobject.h"
#include "recordstore.h"
#include "testsupport.h"
#include "twerror.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

using RecordStore::Execute;

using TestSupport::Scalar;
using TestSupport::Text;
using TestSupport::Exec;

namespace {

// Only the two passwords and the save flag vary. The fixed values are the ones
// emptyTableThenSaveAddsTheRowOnce reads back, so changing one here means changing it there. With
// save false the record exists only in memory.
std::shared_ptr<Generalinfo> create(Generalinfos &infos, const QString &password,
                                    const QString &smtpPassword, bool save)
{
    return infos.Create(QStringLiteral("Acme"), QStringLiteral("Ann"), QStringLiteral("ann@acme.test"),
                        QStringLiteral("Lee"), QStringLiteral("smtp.acme.test"), 2, true,
                        QStringLiteral("pop.acme.test"), QStringLiteral("ann"), password,
                        QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), 2, 5, QStringLiteral("NA"),
                        QStringLiteral("(###) ###-####  Ext. ###"), QStringLiteral("(###) ###-####"),
                        true, QStringLiteral("ann.smtp"), smtpPassword, save);
}
} // namespace

// Each test writes through Generalinfos and Generalinfo and then checks the result from two sides:
// the raw column by SQL and the value after a new Load. The two differ on purpose for passwords,
// which are sealed in the table and clear in the object.
class TestGeneralinfo : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test and every data row, so each starts with no GeneralInfo row and may
    // count rows from zero.
    void init() { TestSupport::FreshDatabase(); }

    void emptyTableThenSaveAddsTheRowOnce()
    {
        Generalinfos infos;
        infos.Load(Generalinfos::All);
        QCOMPARE(infos.Count(), 0);

        // Create has already stored the row. The Save that follows must find and update it, or the
        // count below would be 2.
        auto info = create(infos, QStringLiteral("pop-pw"), QStringLiteral("smtp-pw"), true);
        info->setAutoCheck(7);
        info->setUserlname(QStringLiteral("Lane"));
        info->Save();
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM GeneralInfo")), 1);

        infos.Load(Generalinfos::All);
        QCOMPARE(infos.Count(), 1);
        // Items are numbered from 1.
        auto back = infos.Item(1);
        QCOMPARE(back->Usercompany(), QStringLiteral("Acme"));
        // create passed "Lee"; "Lane" shows that the second save reached the table.
        QCOMPARE(back->Userlname(), QStringLiteral("Lane"));
        QCOMPARE(back->Userfromaddress(), QStringLiteral("ann@acme.test"));
        QCOMPARE(back->AutoAssign(), 2);
        QCOMPARE(back->UseMapi(), true);
        QCOMPARE(back->UserPOPServer(), QStringLiteral("pop.acme.test"));
        QCOMPARE(back->Username(), QStringLiteral("ann"));
        QCOMPARE(back->Password(), QStringLiteral("pop-pw"));
        QCOMPARE(back->AccessCode(), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
        QCOMPARE(back->MailSet(), 2);
        QCOMPARE(back->AutoLimit(), 5);
        QCOMPARE(back->DefMapiFolder(), QStringLiteral("NA"));
        QCOMPARE(back->PhoneFormatWork(), QStringLiteral("(###) ###-####  Ext. ###"));
        QCOMPARE(back->PhoneFormatOther(), QStringLiteral("(###) ###-####"));
        QCOMPARE(back->SMTPAuth(), true);
        QCOMPARE(back->SMTPUserName(), QStringLiteral("ann.smtp"));
        QCOMPARE(back->SMTPPWD(), QStringLiteral("smtp-pw"));
        // It was set to 7 before the save, yet reads 0 after loading: this value lasts only as
        // long as the object and is not carried over by the row.
        QCOMPARE(back->AutoCheck(), 0);
    }

    // Empty text has two stored forms. The seven mail columns get a single blank, the other seven
    // an empty string. The two password columns are among the first, so an empty password is
    // stored as a plain blank and not sealed.
    void emptyTextsAreStoredAsTheEngineExpects_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        for (const char *c : {"Userfromaddress", "Usersmtpserver", "userpopserver", "username", "password",
                              "smtpusername", "smtppwd"})
            QTest::newRow(c) << c << " ";
        for (const char *c : {"Usercompany", "Userfname", "Userlname", "accesscode", "defmapifolder", "phwork", "phother"})
            QTest::newRow(c) << c << "";
    }

    void emptyTextsAreStoredAsTheEngineExpects()
    {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        Generalinfos infos;
        // Every text is a null string; the final true stores the row at once.
        infos.Create({}, {}, {}, {}, {}, 0, false, {}, {}, {}, {}, 0, 0, {}, {}, {}, false, {}, {}, true);
        QCOMPARE(Text(QStringLiteral("SELECT %1 FROM GeneralInfo").arg(column)), stored);

        // And come back exactly so: a blank stays a blank.
        infos.Load(Generalinfos::All);
        auto info = infos.Item(1);
        // The seven fields match the seven columns listed with a blank in the data function. A
        // column moved between the two lists there must be moved here too.
        const QStringList got = {info->Userfromaddress(), info->Usersmtpserver(), info->UserPOPServer(),
                                 info->Username(), info->Password(), info->SMTPUserName(), info->SMTPPWD()};
        QCOMPARE(got, QStringList(7, QStringLiteral(" ")));
    }

    // Save targets the table's first row, whichever object it is called on. Rows (first, empty)
    // and (second, empty) become (second, Changed) and (second, empty): the whole second record
    // lands on row one, and row two stays as it was. The number of rows does not change.
    void saveRewritesTheFirstOfTwoRows()
    {
        Exec(QStringLiteral("INSERT INTO GeneralInfo (Userfname) VALUES ('first')"));
        Exec(QStringLiteral("INSERT INTO GeneralInfo (Userfname) VALUES ('second')"));
        Generalinfos infos;
        infos.Load(Generalinfos::All);
        QCOMPARE(infos.Count(), 2);
        QCOMPARE(infos.Item(1)->Userfname(), QStringLiteral("first"));

        auto second = infos.Item(2);
        second->setUsercompany(QStringLiteral("Changed"));
        second->Save();
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM GeneralInfo")), 2);
        QCOMPARE(Text(QStringLiteral("SELECT Userfname FROM GeneralInfo WHERE Usercompany='Changed'")),
                 QStringLiteral("second"));
        infos.Load(Generalinfos::All);
        QCOMPARE(infos.Item(1)->Usercompany(), QStringLiteral("Changed"));
        QCOMPARE(infos.Item(2)->Usercompany(), QString());
    }

    void saveErrorIsTheRecordError()
    {
        Generalinfos infos;
        auto info = create(infos, QStringLiteral("pw"), QStringLiteral("pw"), false);
        // SQLite refuses writes on the connection while this is on. It is set after the record is
        // made with save false, so Save is the call that meets the refusal.
        Exec(QStringLiteral("PRAGMA query_only=ON"));
        try {
            info->Save();
            QFAIL("a save on a read-only database succeeded");
        } catch (const TwError &e) {
            // The caller sees the record's own error number and source, with a text to show.
            QCOMPARE(e.number(), TwErr::SaveDelete);
            QCOMPARE(e.source(), QStringLiteral("Save"));
            QVERIFY(!e.description().isEmpty());
        }
    }

    void theRunSharesOneSettingsObject()
    {
        // No settings object exists until one is assigned; the getter then returns null, so
        // callers have to check.
        QVERIFY(!GetCurrentGeneralinfo());
        Generalinfos infos;
        CurrentGeneralinfo = create(infos, QStringLiteral("pw"), QString(), true);
        GetCurrentGeneralinfo()->setAutoLimit(9);
        // This compares pointers: list, getter and global variable share one object, so the 9 set
        // through the getter is seen through the others without a save.
        QCOMPARE(GetCurrentGeneralinfo(), infos.Item(1));
        QCOMPARE(CurrentGeneralinfo->AutoLimit(), 9);
        // The record outlives the list it came from.
        infos.Clear();
        QCOMPARE(GetCurrentGeneralinfo()->AutoLimit(), 9);
        ReleaseCurrentGeneralinfo();
        // The saved row is still in the table, so the getter does not load it by itself; it stays
        // null until someone assigns the object again.
        QVERIFY(!GetCurrentGeneralinfo());
    }

    // --- mail passwords --------------------------------------------------------------

    void passwordsAreStoredSealed_data()
    {
        // The rows cover text that a byte-wise encoding would lose, a password that already begins
        // with the prefix of sealed values, and outer blanks that must not be trimmed.
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "s3cret";
        QTest::newRow("not Latin-1") << QString::fromUtf8("pässwörd € ключ");
        QTest::newRow("looks sealed") << "enc1:abc";
        QTest::newRow("blanks around") << " pw ";
    }

    void passwordsAreStoredSealed()
    {
        QFETCH(QString, password);
        Generalinfos infos;
        // The suffix makes the two passwords differ, so mixed-up columns would show when they are
        // read back.
        create(infos, password, password + QStringLiteral("-smtp"), true);
        for (const char *column : {"password", "smtppwd"}) {
            const QString stored = Text(QStringLiteral("SELECT %1 FROM GeneralInfo").arg(QLatin1String(column)));
            // For the "looks sealed" row the prefix proves nothing, as the raw password starts
            // with it as well. There the reading back below decides.
            QVERIFY2(stored.startsWith(QStringLiteral("enc1:")), qPrintable(stored));
            QVERIFY(!stored.contains(QStringLiteral("s3cret")));
        }
        // A new nonce each time: the same password never gives the same stored text.
        QVERIFY(MailPassword::Seal(password) != MailPassword::Seal(password));

        infos.Load(Generalinfos::All);
        QCOMPARE(infos.Item(1)->Password(), password);
        QCOMPARE(infos.Item(1)->SMTPPWD(), password + QStringLiteral("-smtp"));

        const QFile key(MailPassword::KeyFilePath());
        QVERIFY(key.exists());
        QCOMPARE(key.size(), 32);
        // Qt can report the current user's rights as User bits beside the Owner bits, so those two
        // are masked out. What remains must be exactly read and write for the owner; any group,
        // other or execute bit fails.
        QCOMPARE(key.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
    }

    void legacyClearPasswordIsReadAsItStands()
    {
        Generalinfos infos;
        create(infos, QStringLiteral("x"), QStringLiteral("y"), true);
        // Writes clear text past the class, as a row would hold it that was never sealed. Without
        // the "enc1:" prefix a value is returned unchanged, so such rows keep working until their
        // next save.
        Exec(QStringLiteral("UPDATE GeneralInfo SET password='old pop', smtppwd='old smtp'"));
        infos.Load(Generalinfos::All);
        auto info = infos.Item(1);
        QCOMPARE(info->Password(), QStringLiteral("old pop"));
        QCOMPARE(info->SMTPPWD(), QStringLiteral("old smtp"));
        // The next save puts them in the sealed form.
        info->Save();
        QVERIFY(Text(QStringLiteral("SELECT password FROM GeneralInfo")).startsWith(QStringLiteral("enc1:")));
        QVERIFY(Text(QStringLiteral("SELECT smtppwd FROM GeneralInfo")).startsWith(QStringLiteral("enc1:")));
    }

    void sealedValueThatCannotBeOpenedReadsEmpty_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("key file replaced") << "key";
        QTest::newRow("value altered") << "value";
        QTest::newRow("value cut short") << "short";
    }

    void sealedValueThatCannotBeOpenedReadsEmpty()
    {
        QFETCH(QString, damage);
        QString sealed = MailPassword::Seal(QStringLiteral("secret"));
        // Opened once undamaged, so that the empty result at the end can only come from the
        // damage.
        QCOMPARE(MailPassword::Unseal(sealed), QStringLiteral("secret"));
        // The old value was sealed under the removed key, so losing the key file means the stored
        // passwords have to be entered again.
        if (damage == QLatin1String("key")) {
            QVERIFY(QFile::remove(MailPassword::KeyFilePath()));
            // A new key is made on the next seal; the old value stays closed.
            QCOMPARE(MailPassword::Unseal(MailPassword::Seal(QStringLiteral("new"))), QStringLiteral("new"));
        } else if (damage == QLatin1String("value")) {
            // mid(5) skips the five characters of "enc1:" and leaves the Base64 part. Flipping the
            // lowest bit of the last byte keeps the length, so the change has to be noticed from
            // the content alone.
            QByteArray box = QByteArray::fromBase64(sealed.mid(5).toLatin1());
            box[box.size() - 1] = char(box.at(box.size() - 1) ^ 1);
            sealed = QStringLiteral("enc1:") + QString::fromLatin1(box.toBase64());
        } else {
            // Four Base64 characters give just three bytes: the prefix is right, but the sealed
            // content is cut short.
            sealed = QStringLiteral("enc1:AAAA");
        }
        // All three kinds of damage end in an empty text and not in an exception, so a caller
        // cannot tell them apart.
        QCOMPARE(MailPassword::Unseal(sealed), QString());
    }
};

TW_TEST_MAIN_CORE(TestGeneralinfo)
#include "tst_generalinfo.moc"
