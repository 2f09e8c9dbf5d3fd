/*
 * Works on a fixture user's Maildir directly on disk, so a test can fill, empty and inspect a
 * mailbox without talking to the mail server. Paths start from Root and FolderDir, which follow
 * the current user, and both delivery functions end in Place. The user and the delivery counter
 * are shared by the whole process and have no lock. Place creates no directories, so a folder
 * needs MakeFolder before its first delivery, and again after Clear.
 */
#include "mailboxfixture.h"

#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUuid>

namespace MailboxFixture {
namespace {
QString g_user = QLatin1String(User);
// Never reset, not even by Clear or UseUser, so this process does not give two messages the same
// name.
int g_delivered = 0;

QString Root()
{
    return TestSupport::MailFixture(QStringLiteral("paths/maildir")) + QLatin1Char('/') + g_user;
}

// Writes the message under tmp/ and moves it in, as a delivery agent does: into new/, or
// into cur/ with the given flags.
void Place(const QByteArray &message, const QString &folder, const QString &flags)
{
    const QString dir = FolderDir(folder);
    // The first delivery is named "<seconds>.000001.tw". The zero padding makes names from the
    // same second sort as text in delivery order.
    const QString name =
        QStringLiteral("%1.%2.tw").arg(QDateTime::currentSecsSinceEpoch()).arg(++g_delivered, 6, 10, QLatin1Char('0'));
    QFile f(dir + QStringLiteral("/tmp/") + name);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write into %s", qPrintable(dir));
    f.write(message);
    f.close();
    // Opened up before the rename, so the message already has its permissions when it appears in
    // new/ or cur/.
    OpenUp(f.fileName());
    // Null and empty flags differ: null goes to new/, an empty string goes to cur/ with a bare
    // ":2," suffix, and "T" ends the name in ":2,T".
    QFile::rename(f.fileName(), flags.isNull() ? dir + QStringLiteral("/new/") + name
                                               : dir + QStringLiteral("/cur/") + name + QStringLiteral(":2,") + flags);
}
} // namespace

QString FolderDir(const QString &folder)
{
    if (folder.isEmpty() || folder == QLatin1String("INBOX"))
        return Root();
    // Maildir++ keeps nested folders side by side in the root, so "Leads/Sub" becomes
    // "<root>/.Leads.Sub".
    QString name = folder;
    name.replace(QLatin1Char('/'), QLatin1Char('.'));
    return Root() + QStringLiteral("/.") + name;
}

void OpenUp(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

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
    // Folder names start with a dot, so they are listed only with Hidden; "." and ".." would pass
    // the dot test below, so they must be left out here.
    for (const QString &folder : root.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        if (folder.startsWith(QLatin1Char('.')))
            QDir(root.filePath(folder)).removeRecursively();
    for (const QString &f : root.entryList({QStringLiteral("dovecot*")}, QDir::Files))
        root.remove(f);
}

void MakeFolder(const QString &path)
{
    const QString dir = FolderDir(path);
    // The empty entry stands for the folder itself, since OpenUp changes just the one path it is
    // given.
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
    Place(message, folder, deleted ? QStringLiteral("T") : QString());
}

void DeliverFlagged(const QByteArray &message, const QString &folder, const QString &flags)
{
    Place(message, folder, flags);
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
                    // Drops the nine characters of "Subject: " and the CR that splitting at LF
                    // leaves behind; stopping here keeps a similar line in the body from counting.
                    subjects << QString::fromUtf8(line.mid(9).trimmed());
                    break;
                }
        }
    }
    subjects.sort();
    return subjects;
}

QByteArray Message(const QString &subject, const QByteArray &body)
{
    // The fresh Message-ID keeps two messages with the same subject and body distinct.
    return "From: Sender <sender@example.com>\r\nTo: transport@example.com\r\nSubject: " + subject.toUtf8()
           + "\r\nMessage-ID: <" + QUuid::createUuid().toString(QUuid::Id128).toLatin1() + "@example.com>\r\n\r\n"
           + body;
}
} // namespace MailboxFixture
