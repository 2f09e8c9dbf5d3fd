#pragma once
// Keeps the mail account passwords of the settings row out of the database in clear: they
// are sealed under a random key that only this user can read, and opened again on load.
// Both deliverables read the same stored form, so both go through here.

#include <QString>

namespace MailPassword {

// "enc1:" followed by base64 of the nonce and the sealed text. Creates the key file on first
// use. An empty text stays empty (there is nothing to protect). Throws TwError when the key
// cannot be made or read.
QString Seal(const QString &clearText);

// The clear text of a sealed value. A value without the "enc1:" mark is an older clear
// password and comes back as it stands. A sealed value that cannot be opened (key file
// gone or replaced, value damaged) gives an empty text: the password has to be entered again.
QString Unseal(const QString &storedValue);

// True when the value is in the sealed form.
bool IsSealed(const QString &storedValue);

// Where the key lives: the user's config folder, under "Velmora".
QString KeyFilePath();

} // namespace MailPassword
