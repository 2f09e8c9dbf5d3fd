/*
 * Turns a password into a storable text with libsodium's Argon2id and checks a password against
 * such a text. Hash draws a fresh salt, derives the hash and stores both behind a tag; Verify
 * takes the salt back out, derives again and compares. A stored value that does not decode to this
 * form is compared as plain text, and IsHashed tells the two kinds apart.
 */
#include "passwordhash.h"

#include "twerror.h"

#include <QByteArray>
#include <sodium.h>

namespace {
const QString kTag = QStringLiteral("$a2$");
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 16;
// The salt length is part of the stored form, so a library with another size must stop the build.
static_assert(kSaltBytes == crypto_pwhash_SALTBYTES, "salt size of the stored form");
static_assert(kHashBytes >= crypto_pwhash_BYTES_MIN, "hash size of the stored form");

void ensureInit()
{
    // sodium_init returns 1 when it has already run, so repeated calls do no harm and only a
    // negative result is a failure.
    if (sodium_init() < 0)
        throw TwError(TwErr::Fail, QStringLiteral("PasswordHash"),
                      QStringLiteral("The password library could not be started."));
}

QByteArray derive(const QString &password, const unsigned char *salt)
{
    const QByteArray clear = password.toUtf8();
    QByteArray out(int(kHashBytes), '\0');
    // The two limits are not stored with the hash. Changing either one makes every hash already
    // stored fail to verify.
    if (crypto_pwhash(reinterpret_cast<unsigned char *>(out.data()), kHashBytes, clear.constData(),
                      quint64(clear.size()), salt, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                      crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw TwError(TwErr::Fail, QStringLiteral("PasswordHash"),
                      QStringLiteral("Not enough memory to protect the password."));
    return out;
}

// Salt and hash of a stored value; empty when the value is not in the hashed form.
QByteArray decoded(const QString &stored)
{
    if (!stored.startsWith(kTag))
        return {};
    const auto result = QByteArray::fromBase64Encoding(stored.mid(kTag.size()).toLatin1(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    // Exactly 32 bytes are accepted, 16 of salt and then 16 of hash.
    if (!result || result.decoded.size() != int(kSaltBytes + kHashBytes))
        return {};
    return result.decoded;
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Takes the same time wherever the bytes differ. It reads one length from both sides, hence
    // the size check first.
    return sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}
} // namespace

namespace PasswordHash {

QString Hash(const QString &password)
{
    ensureInit();
    unsigned char salt[kSaltBytes];
    randombytes_buf(salt, sizeof salt);
    QByteArray both(reinterpret_cast<const char *>(salt), int(kSaltBytes));
    both += derive(password, salt);
    return kTag + QString::fromLatin1(both.toBase64());
}

bool IsHashed(const QString &stored)
{
    return !decoded(stored).isEmpty();
}

bool Verify(const QString &stored, const QString &password)
{
    // Without this, an empty stored value would match an empty password in the plain comparison
    // below.
    if (stored.isEmpty())
        return false;
    ensureInit();
    const QByteArray parts = decoded(stored);
    if (parts.isEmpty())
        return sameBytes(stored.toUtf8(), password.toUtf8());
    const auto *salt = reinterpret_cast<const unsigned char *>(parts.constData());
    return sameBytes(derive(password, salt), parts.mid(int(kSaltBytes)));
}

} // namespace PasswordHash
