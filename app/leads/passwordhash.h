#pragma once
// One-way protection of user passwords: Argon2id with a random salt, stored as a short
// version tag plus base64 of salt and hash so that it fits the 50-character column.

#include <QString>

namespace PasswordHash {

// The stored form of a new password (a fresh salt every call).
QString Hash(const QString &password);

// True when the stored value is a hash made by Hash.
bool IsHashed(const QString &stored);

// Whether password matches the stored value. A stored value that is not a hash is an
// old clear password and is compared as it stands; both comparisons take constant time.
// An empty stored value verifies nothing: a user without a password cannot sign in.
bool Verify(const QString &stored, const QString &password);

} // namespace PasswordHash
