/*
 * Encrypts and authenticates a text with libsodium's secret box under a key held in a file, and
 * stores the result as marked base64. Seal may create the key file, while Unseal only reads it,
 * since a new key could not open an older value. The two also fail differently: Seal throws,
 * Unseal returns an empty text. The prefix alone decides whether a stored value is treated as
 * sealed.
 */
#include "mailpassword.h"

#include "twerror.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>
#include <unistd.h>

namespace MailPassword {

namespace {

const QString kPrefix = QStringLiteral("enc1:");

TwError keyError(const QString &what)
{
    return TwError(TwErr::Fail, QStringLiteral("MailPassword"), what);
}

void initSodium()
{
    // A repeated call returns 1, not an error, so this may run before each sealing.
    if (sodium_init() < 0)
        throw keyError(QStringLiteral("The cryptography library could not be initialised."));
}

// The key as stored, or an empty array when there is no usable key file.
QByteArray readKey()
{
    QFile f(KeyFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // One byte more than a key is asked for, so a file that is too long is noticed: 33 bytes read
    // where 32 are wanted means no key.
    const QByteArray key = f.read(crypto_secretbox_KEYBYTES + 1);
    return key.size() == int(crypto_secretbox_KEYBYTES) ? key : QByteArray();
}

// Makes the key file when there is none. The key is written to a private temporary file
// first and then linked into place, so a reader never sees half a key and two processes
// that start at once end up with the same key.
QByteArray readOrCreateKey()
{
    QByteArray key = readKey();
    if (!key.isEmpty())
        return key;
    const QString path = KeyFilePath();
    // A file that is there but unusable is left alone; a new key in its place would make every
    // value sealed under the old one impossible to open.
    if (QFile::exists(path))
        throw keyError(QStringLiteral("The mail password key file %1 is not usable.").arg(path));

    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw keyError(QStringLiteral("The folder %1 could not be created.").arg(folder));

    QByteArray fresh(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(fresh.data(), size_t(fresh.size()));

    // The process id keeps two processes from sharing a temporary file. A leftover of the same
    // name has to go first, because NewOnly refuses an existing file.
    const QString temp = path + QStringLiteral(".%1.tmp").arg(qint64(::getpid()));
    QFile::remove(temp);
    {
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || f.write(fresh) != fresh.size() || !f.flush()) {
            f.remove();
            throw keyError(QStringLiteral("The mail password key file %1 could not be written.").arg(path));
        }
        f.close();
    }
    // Unlike a rename, a link fails when the target exists, so the first process to get here wins
    // and its key is not replaced.
    const int linked = ::link(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData());
    QFile::remove(temp);
    sodium_memzero(fresh.data(), size_t(fresh.size()));
    // A failed link with the file present is a lost race, not an error; the winner's key is read
    // below.
    if (linked != 0 && !QFile::exists(path))
        throw keyError(QStringLiteral("The mail password key file %1 could not be written.").arg(path));

    // Whoever won the race, the file in place is the key.
    key = readKey();
    if (key.isEmpty())
        throw keyError(QStringLiteral("The mail password key file %1 is not usable.").arg(path));
    return key;
}

} // namespace

QString KeyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Velmora/mailpassword.key");
}

bool IsSealed(const QString &storedValue)
{
    return storedValue.startsWith(kPrefix);
}

QString Seal(const QString &clearText)
{
    if (clearText.isEmpty())
        return clearText;
    initSodium();
    QByteArray key = readOrCreateKey();
    const QByteArray plain = clearText.toUtf8();

    // The nonce comes first, then the authentication tag and the encrypted text: 24 + 16 + 8 = 48
    // bytes for an eight-byte password, which is 64 base64 characters after the prefix.
    QByteArray box(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(),
                   Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(box.data());
    // A nonce must not repeat under one key, so each sealing draws a new one; the same password
    // sealed twice gives different texts.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(plain.constData()),
                          quint64(plain.size()), nonce,
                          reinterpret_cast<const unsigned char *>(key.constData()));
    sodium_memzero(key.data(), size_t(key.size()));
    return kPrefix + QString::fromLatin1(box.toBase64());
}

QString Unseal(const QString &storedValue)
{
    if (!IsSealed(storedValue))
        return storedValue;
    const QByteArray box = QByteArray::fromBase64(storedValue.mid(kPrefix.size()).toLatin1());
    // A shorter box would make the sizes computed below negative. Exactly 40 bytes is a sealed
    // empty text.
    if (box.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return {};
    if (sodium_init() < 0)
        return {};
    QByteArray key = readKey();
    if (key.isEmpty())
        return {};

    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    // The sealed size still counts the tag: a box of 48 bytes leaves 24 here and 8 for the clear
    // text.
    const qsizetype sealedSize = box.size() - qsizetype(crypto_secretbox_NONCEBYTES);
    QByteArray plain(sealedSize - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    const int opened = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
        quint64(sealedSize), nonce, reinterpret_cast<const unsigned char *>(key.constData()));
    sodium_memzero(key.data(), size_t(key.size()));
    // Opening fails when the key is another one or any byte was altered, so no garbled password is
    // returned.
    if (opened != 0)
        return {};
    return QString::fromUtf8(plain);
}

} // namespace MailPassword
