#pragma once
// Applies the messages other installations send about shared leads: a new or updated lead
// from the installation that owns it, and a note or a rep change from the installation of
// the lead's rep. A message is applied only when its sender (and owner code) belong to the
// lead it touches. True: the message is done with and may leave the mailbox; false: it
// stays for the next receive.

#include <QString>

namespace Engine {

// New Lead and Lead Update: the lead is found (or made) by its tracking id.
bool ParseLeadText(const QString &senderAddress, const QString &subject, const QString &body);
bool ProcessLeadNote(const QString &senderAddress, const QString &subject, const QString &body);
bool ProcessRepUpdate(const QString &senderAddress, const QString &subject, const QString &body);

// Hands a message of kind 5 to 8 to its receiver; any other kind is not applied (false).
bool ReceiveInstallationMessage(long kind, const QString &senderAddress, const QString &subject,
                                const QString &body);

bool RegionExists(const QString &regionCode);
QString GetSystemRegion();
qint64 GetLeadCustomID(const QString &columnName);

} // namespace Engine
