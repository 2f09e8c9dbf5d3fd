// Where the program finds the files it ships: beside itself in a build, under its install
// prefix's share/tarnwick/ once installed, and nowhere else.

#include "shippedfiles.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestShippedFiles : public QObject
{
    Q_OBJECT

private slots:
    void lookup_data()
    {
        QTest::addColumn<QStringList>("present");   // files made under the prefix
        QTest::addColumn<QString>("expected");      // found where, relative to the prefix; empty: not found
        const QString beside = QStringLiteral("bin/reports/leads.html");
        const QString shared = QStringLiteral("share/tarnwick/reports/leads.html");
        QTest::newRow("build: beside the program") << QStringList{beside} << beside;
        QTest::newRow("installed: under the prefix") << QStringList{shared} << shared;
        QTest::newRow("beside the program wins") << QStringList{shared, beside} << beside;
        QTest::newRow("missing") << QStringList{} << QString();
        QTest::newRow("another program's folder is not ours")
            << QStringList{QStringLiteral("share/other/reports/leads.html")} << QString();
    }

    void lookup()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        QTemporaryDir prefix;
        QDir root(prefix.path());
        root.mkpath(QStringLiteral("bin"));
        for (const QString &f : present) {
            root.mkpath(QFileInfo(f).path());
            QFile file(root.filePath(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString found = ShippedFile(QStringLiteral("reports/leads.html"), root.filePath(QStringLiteral("bin")));
        QCOMPARE(found, expected.isEmpty() ? QString() : QFileInfo(root.filePath(expected)).absoluteFilePath());
    }

    // Without a folder given, the running program's own folder is the one looked in.
    void runningProgramsFolder()
    {
        const QString name = QStringLiteral("shipped-%1.txt").arg(QCoreApplication::applicationPid());
        QFile file(QDir(QCoreApplication::applicationDirPath()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(ShippedFile(name), QFileInfo(file).absoluteFilePath());
        file.remove();
        QCOMPARE(ShippedFile(name), QString());
    }
};

TW_TEST_MAIN_CORE(TestShippedFiles)
#include "tst_shippedfiles.moc"
