// Files and folders in the data folder are the user's alone: made owner-only from the
// start, narrowed when an older program left them open, and folders outside it untouched.

#include "installsettings.h"
#include "privatefiles.h"
#include "testsupport.h"
#include "usersettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Puts files and folders into known states, calls the PrivateFiles and settings functions on them
// and compares the permission bits afterwards. The two constants are the wide-open starting
// states, 0644 for files and 0755 for folders, set explicitly so that the result does not depend
// on the umask. unixPermissions reads the bits back in a form that can be compared with
// FilePermissions and FolderPermissions. The settings test also changes the umask of the whole
// process for a moment and puts it back.
constexpr QFileDevice::Permissions kOpen = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                           | QFileDevice::ReadOther;
// A folder needs the execute bits to be entered; without the owner's, the files in it could not be
// reached.
constexpr QFileDevice::Permissions kOpenFolder = kOpen | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                 | QFileDevice::ExeOther;

// QFileInfo also reports what the current user may do, in separate bits. Left in, they would make
// the comparisons with the owner-only constants fail.
QFileDevice::Permissions unixPermissions(const QString &path)
{
    // Only the bits the file system keeps: the owner's, group's and others'.
    return QFileInfo(path).permissions()
           & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
              | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
              | QFileDevice::ExeOther);
}
} // namespace

class TestPrivateFiles : public QObject
{
    Q_OBJECT
private slots:
    void newFilesAndFoldersAreOwnerOnly()
    {
        QTemporaryDir dir;
        // None of the three folders exists yet, so Open has to make the whole path before the
        // file.
        const QString file = dir.filePath(QStringLiteral("a/b/Reports/POP_Log.txt"));
        QFile f(file);
        QVERIFY(PrivateFiles::Open(f, QIODevice::Append | QIODevice::WriteOnly));
        f.write("x\n");
        f.close();
        QCOMPARE(unixPermissions(file), PrivateFiles::FilePermissions);
        // Each level is checked, as a parent made along the way could be left open while the last
        // folder is right.
        for (const char *folder : {"a", "a/b", "a/b/Reports"})
            QCOMPARE(unixPermissions(dir.filePath(QLatin1String(folder))), PrivateFiles::FolderPermissions);
    }

    void filesLeftOpenAreNarrowed()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("DebugLog.txt"));
        QFile f(file);
        // Opened directly through QFile, so the file exists before PrivateFiles sees it.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(QFile::setPermissions(file, kOpen));
        // Append on an existing file creates nothing, so the permissions have to be changed as
        // part of opening it.
        QVERIFY(PrivateFiles::Open(f, QIODevice::Append | QIODevice::WriteOnly));
        f.close();
        QCOMPARE(unixPermissions(file), PrivateFiles::FilePermissions);
    }

    void dataFolderIsNarrowedOtherFoldersAreNot()
    {
        const QString data = InstallSettings::DataFolder();
        QVERIFY(QDir().mkpath(data));
        // Both folders start at 0755, so the different outcome below comes from the functions and
        // not from how the folders were made.
        QVERIFY(QFile::setPermissions(data, kOpenFolder));
        QTemporaryDir elsewhere;
        QVERIFY(QFile::setPermissions(elsewhere.path(), kOpenFolder));

        // Makes the subfolder and also narrows the data folder above it, which already existed.
        QVERIFY(PrivateFiles::MakeDataFolder(QStringLiteral("OLD_FILE")));
        // Succeeds on a folder that is already there but leaves its permissions as they are.
        QVERIFY(PrivateFiles::MakeFolder(elsewhere.path()));

        QCOMPARE(unixPermissions(data), PrivateFiles::FolderPermissions);
        QCOMPARE(unixPermissions(data + QStringLiteral("/OLD_FILE")), PrivateFiles::FolderPermissions);
        QCOMPARE(unixPermissions(elsewhere.path()), kOpenFolder);
    }

    // The settings name the database and hold the mail set-up: owner-only like the
    // database, whatever the umask, and narrowed when an older program left them open.
    void settingsFilesAreOwnerOnly_data()
    {
        QTest::addColumn<bool>("leftOpen");
        QTest::newRow("made new") << false;
        QTest::newRow("left open by an older program") << true;
    }

    void settingsFilesAreOwnerOnly()
    {
        QFETCH(bool, leftOpen);
        // The QSettings objects serve just to work out the file paths. Both use the same
        // organisation name, so the two files share one folder, and the folder taken from the
        // second holds for the first.
        const QString user = QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmora"),
                                       QStringLiteral("TW"))
                                 .fileName();
        const QString install = QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmora"),
                                          QStringLiteral("Tarnwick"))
                                    .fileName();
        const QString folder = QFileInfo(install).absolutePath();
        for (const QString &path : {user, install}) {
            // Starts both rows without the files, so that nothing from an earlier row or run
            // carries over.
            QFile::remove(path);
            if (!leftOpen)
                continue;
            QVERIFY(QDir().mkpath(folder));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            QVERIFY(QFile::setPermissions(path, kOpen));
            QVERIFY(QFile::setPermissions(folder, kOpenFolder));
        }

        // With a umask of 0 the system takes no bits away, so owner-only results must come from
        // the code itself.
        const mode_t mask = umask(0);
        UserSettings::SaveSetting(QStringLiteral("TW"), QStringLiteral("Mail"), QStringLiteral("Probe"),
                                  QStringLiteral("kept"));
        InstallSettings::EnsureInstalled();
        // Put back before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the process with the wide umask.
        umask(mask);

        QCOMPARE(unixPermissions(user), PrivateFiles::FilePermissions);
        QCOMPARE(unixPermissions(install), PrivateFiles::FilePermissions);
        QCOMPARE(unixPermissions(folder), PrivateFiles::FolderPermissions);
        // Narrowing must not cost the content, so the value written above is read back.
        QCOMPARE(UserSettings::GetSetting(QStringLiteral("TW"), QStringLiteral("Mail"), QStringLiteral("Probe"), {}),
                 QStringLiteral("kept"));
        QCOMPARE(InstallSettings::GetDatabaseName(), QStringLiteral("Tarnwick"));
    }
};

TW_TEST_MAIN_CORE(TestPrivateFiles)
#include "tst_privatefiles.moc"
