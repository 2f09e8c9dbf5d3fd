#pragma once
// Applies the messages other installations send about shared leads: a new or updated lead
// from the installation that owns it, and a note or a rep change from the installation of
// the lead's rep. A message is applied only when its sender (and owner code) belong to the
// lead it touches. True: the message is done with and may leave the mailbox; false: it
// stays for the next receive.

#include "leadmessage.h"

#include <QString>

namespace Engine {

// New Lead and Lead Update: the lead is found (or made) by its tracking id.
bool ParseLeadText(const QString &senderAddress, const QString &subject, const QString &body);
bool ProcessLeadNote(const QString &senderAddress, const QString &subject, const QString &body);
bool ProcessRepUpdate(const QString &senderAddress, const QString &subject, const QString &body);

// Hands a New Lead, Lead Update, Lead Note or Rep Update to its receiver; any other kind
// of message is not applied (false).
bool ReceiveInstallationMessage(long kind, const QString &senderAddress, const QString &subject,
                                const QString &body);

// Why a lead message may not be applied here, or empty: only the owner installation sends
// a lead; it names itself, the message comes from its address, and a lead already here
// (stored, null when none) carries that same owner. ownCode: this installation's code.
QString WhyLeadMessageRefused(const LeadMessage &message, const QString &sender, const QString &ownCode,
                              const LeadOwner *stored);

bool RegionExists(const QString &regionCode);
QString GetSystemRegion();
qint64 GetLeadCustomID(const QString &columnName);

} // namespace Engine
