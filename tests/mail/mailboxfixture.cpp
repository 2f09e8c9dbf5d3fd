/*
 * Works on the Maildir directly through the file system, without going through a mail server. All
 * paths start from g_user, so UseUser redirects every later call until it is called again; Clear
 * does not reset it. Deliver does not create directories, so MakeFolder must come first for any
 * folder other than the inbox.
 */
#include "mailboxfixture.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace MailboxFixture {
namespace {
QString g_user = QLatin1String(User);

QString Root()
{
    return TestSupport::MailFixture(QStringLiteral("paths/maildir")) + QLatin1Char('/') + g_user;
}

QString FolderDir(const QString &folder)
{
    if (folder.isEmpty())
        return Root();
    QString name = folder;
    // Folders lie flat beside each other: "Leads/Sub" becomes ".Leads.Sub" under the root, not a
    // directory inside ".Leads".
    name.replace(QLatin1Char('/'), QLatin1Char('.'));
    return Root() + QStringLiteral("/.") + name;
}

void OpenUp(const QString &path)
{
    // Setting the mode explicitly gets past the umask, so a process under another account can
    // read, move and delete here.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}
} // namespace

void UseUser(const QString &user)
{
    g_user = user;
}

QString Server(const char *portKey)
{
    return QStringLiteral("127.0.0.1:") + TestSupport::MailFixture(QString::fromLatin1(portKey));
}

void Clear()
{
    QDir root(Root());
    for (const QString &sub : {QStringLiteral("new"), QStringLiteral("cur")}) {
        QDir d(root.filePath(sub));
        for (const QString &f : d.entryList(QDir::Files))
            d.remove(f);
    }
    // Names with a leading dot are listed only with QDir::Hidden. The inbox's own cur, new and tmp
    // have no dot and stay.
    for (const QString &folder : root.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        if (folder.startsWith(QLatin1Char('.')))
            QDir(root.filePath(folder)).removeRecursively();
}

void MakeFolder(const QString &path)
{
    const QString dir = FolderDir(path);
    for (const char *sub : {"", "/cur", "/new", "/tmp"}) {
        QDir().mkpath(dir + QLatin1String(sub));
        OpenUp(dir + QLatin1String(sub));
    }
    // Maildir++ marks a folder with this file.
    QFile marker(dir + QStringLiteral("/maildirfolder"));
    marker.open(QIODevice::WriteOnly);
    marker.close();
    OpenUp(marker.fileName());
}

void Deliver(const QByteArray &message, const QString &folder, bool deleted)
{
    const QString dir = FolderDir(folder);
    const QString name = QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tw");
    QFile f(dir + QStringLiteral("/tmp/") + name);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write into %s", qPrintable(dir));
    f.write(message);
    f.close();
    OpenUp(f.fileName());
    // The message is complete and opened up before the rename, so a reader of new or cur never
    // meets half a file. In Maildir names, ":2,T" carries the trashed flag.
    QFile::rename(f.fileName(), deleted ? dir + QStringLiteral("/cur/") + name + QStringLiteral(":2,T")
                                        : dir + QStringLiteral("/new/") + name);
}

QStringList Subjects(const QString &folder)
{
    QStringList subjects;
    for (const QString &sub : {QStringLiteral("/new"), QStringLiteral("/cur")}) {
        QDir d(FolderDir(folder) + sub);
        for (const QString &name : d.entryList(QDir::Files)) {
            QFile f(d.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &line : f.readAll().split('\n'))
                if (line.startsWith("Subject: ")) {
                    // 9 is the length of "Subject: "; trimmed() also drops the "\r" left by
                    // splitting at "\n". Only the first such line counts.
                    subjects << QString::fromUtf8(line.mid(9).trimmed());
                    break;
                }
        }
    }
    // File names are random, so listing order means nothing.
    subjects.sort();
    return subjects;
}

QByteArray Message(const QString &subject, const QByteArray &body)
{
    return "From: Sender <sender@example.com>\r\nTo: transport@example.com\r\nSubject: " + subject.toUtf8()
           + "\r\nMessage-ID: <" + QUuid::createUuid().toString(QUuid::Id128).toLatin1() + "@example.com>\r\n\r\n"
           + body;
}
} // namespace MailboxFixture
