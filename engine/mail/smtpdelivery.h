#pragma once
// What both mail clients do the same way: send through the settings row's SMTP server and
// pick and count the active e-mail import maps.

#include <QString>

namespace Engine {

// Sends one message (with the SMTP log-in when the settings ask for it). True when it was
// handed over; otherwise err says why, and `stalled` whether the server was reached but
// stopped answering or the send was stopped meanwhile. Settings that cannot be read raise
// TwError.
bool SendBySmtp(const QString &subject, const QString &body, const QString &sendTo, QString &err,
                bool *stalled = nullptr);

// The condition on ImportMap that picks the active e-mail maps (POP3 and IMAP account maps
// not marked inactive): the maps a receive matches mail against, counts and walks.
QString ActiveEmailMaps();

long CountActiveMaps();

} // namespace Engine
